#pragma once

#include "toolkit/Toolkit.h"

#include <memory>

class Dispatcher;
class QtMonitorSource;

// The toolkit on Qt Widgets over X11. Built on the user-interface thread after the
// QApplication, from the dispatcher that hands work to that thread; lives until exit.
class QtToolkit final : public Toolkit
{
public:
    explicit QtToolkit(Dispatcher&);
    ~QtToolkit() override;

    bool isUserInterfaceThread() const override;
    void post(std::function<void()>) override;
    bool send(std::function<void()>) override;
    std::unique_ptr<Peer> createPeer(PeerKind, Component&) override;
    MonitorSource& monitorSource() override;
    int trackPopupMenu(const PopupMenu&, Point, Component* owner) override;
    void messageBox(std::string_view text, std::string_view title, MessageBoxIcon) override;
    bool askYesNo(std::string_view text, std::string_view title) override;
    Point cursorPosition() override;
    void beep() override;

private:
    Dispatcher& m_dispatcher;
    std::unique_ptr<QtMonitorSource> m_monitors;
};
