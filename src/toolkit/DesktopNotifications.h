#pragma once

#include <functional>
#include <string_view>

// The desktop's notification bubbles. A notification has a summary line, a body of plain text
// lines and a default action: activate runs on the user-interface thread when the user
// clicks the notification. Without a notification server nothing is shown, activate never
// runs and nothing fails. Used on the user-interface thread; never waits for the server.
class DesktopNotifications
{
public:
    virtual ~DesktopNotifications() = default;
    virtual void notify(std::string_view summary, std::string_view body, std::function<void()> activate) = 0;
};
