#include "toolkit/qt/QtApplication.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QString>

#include <cstdlib>

namespace {

bool isSet(const char* value)
{
    return value && value[0];
}

// Qt reads the platform's name from the environment once, as it starts; the variable goes
// again afterwards, so that the programs Nimbrel starts (a browser) choose their own.
std::unique_ptr<QApplication> startQt(int& argc, char** argv)
{
    const bool askX11
        = x11UnderWayland(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM"));
    if (askX11)
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    auto application = std::make_unique<QApplication>(argc, argv);
    if (askX11)
        ::unsetenv("QT_QPA_PLATFORM");
    return application;
}

}

bool x11UnderWayland(const char* waylandDisplay, const char* display, const char* qpaPlatform)
{
    return isSet(waylandDisplay) && isSet(display) && !qpaPlatform;
}

QtApplication::QtApplication(int& argc, char** argv)
    : m_application(startQt(argc, argv))
{
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("Nimbrel");
}

QtApplication::~QtApplication() = default;

int QtApplication::exec()
{
    return QApplication::exec();
}

bool QtApplication::showsWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

bool QtApplication::modalDialogHoldsInput()
{
    return QApplication::activeModalWidget() != nullptr;
}

void showMessageBox(std::string_view caption, std::string_view text, MessageBoxIcon icon)
{
    QMessageBox::Icon shown = QMessageBox::NoIcon;
    switch (icon) {
    case MessageBoxIcon::None:
        break;
    case MessageBoxIcon::Information:
        shown = QMessageBox::Information;
        break;
    case MessageBoxIcon::Warning:
        shown = QMessageBox::Warning;
        break;
    case MessageBoxIcon::Error:
        shown = QMessageBox::Critical;
        break;
    case MessageBoxIcon::Question:
        shown = QMessageBox::Question;
        break;
    }
    QMessageBox box(shown, QString::fromUtf8(caption.data(), qsizetype(caption.size())),
        QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok);
    // QDialog::exec would make the box modal to the whole program, and a Tesk's alert would
    // freeze every tile until it is dismissed; shown plainly, it waits in a loop of its own.
    box.setWindowModality(Qt::NonModal);
    QEventLoop loop;
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    box.show();
    box.activateWindow();
    loop.exec();
}
