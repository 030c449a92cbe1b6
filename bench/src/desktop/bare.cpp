// The bare program the desktop is measured against: frameless tool windows at the given
// rectangles ("x,y,w,h" per argument), each painting an opaque gradient, nothing else.
#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

class GradientWindow : public QWidget
{
public:
    GradientWindow()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint)
    {
        // Qt is told each pixel is painted here and no system background is drawn first, so
        // nothing but the gradient reaches the screen.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The gradient runs from corner to corner, so pixels along either diagonal differ in
        // colour once the window has painted.
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(40, 70, 120));
        gradient.setColorAt(1, QColor(190, 210, 240));
        painter.fillRect(rect(), gradient);
    }
};

}

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::unique_ptr<GradientWindow>> windows;
    for (int i = 1; i < argc; ++i) {
        int x, y, w, h;
        // All four numbers must parse: "50,63,182,52" opens a window at 50,63 sized 182x52, while
        // "50,63" exits with status 2.
        if (std::sscanf(argv[i], "%d,%d,%d,%d", &x, &y, &w, &h) != 4) {
            std::fprintf(stderr, "bench_desktop_bare: a window is x,y,w,h, not %s\n", argv[i]);
            return 2;
        }
        auto window = std::make_unique<GradientWindow>();
        window->setGeometry(x, y, w, h);
        window->show();
        // The vector owns every window, so each stays shown until exec returns.
        windows.push_back(std::move(window));
    }
    return QApplication::exec();
}
