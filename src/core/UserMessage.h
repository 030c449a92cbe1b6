#pragma once

#include <functional>
#include <string_view>

// Messages to the user: always written to standard error and, when a message-box handler is
// set (the entry point sets one when a display exists), shown in a message box. Returns when
// the box is dismissed.
void showMessage(std::string_view caption, std::string_view text);

// Called on the thread that shows the message: the handler takes the box to the user-interface
// thread itself (runOnUserInterfaceThread with Handover::Wait).
using MessageBoxHandler = std::function<void(std::string_view caption, std::string_view text)>;
void setMessageBoxHandler(MessageBoxHandler handler);

// A line on standard error, for what the program cannot show yet.
void notice(std::string_view text);
