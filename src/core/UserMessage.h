#pragma once

#include <functional>
#include <string_view>

// Messages to the user: always written to standard error and, when there is a message box (the
// entry point gives one when a display exists), shown in it. The entry point builds the run's
// one and hands it to what tells the user something: the start and quit machinery (Lifecycle)
// and the scripts' alert (ScriptServices). Any thread; const once built.
class UserMessages
{
public:
    // Called on the thread that shows the message, and returns when the box is dismissed: the
    // box takes itself to the user-interface thread (runOnUserInterfaceThread with
    // Handover::Wait).
    using MessageBox = std::function<void(std::string_view caption, std::string_view text)>;

    // Standard error only.
    UserMessages() = default;
    explicit UserMessages(MessageBox box)
        : m_box(std::move(box))
    { }

    // Returns when the box is dismissed.
    void show(std::string_view caption, std::string_view text) const;

private:
    MessageBox m_box;
};

// A line on standard error, for what the program cannot show yet.
void notice(std::string_view text);
