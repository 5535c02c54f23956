// Qt's own messages (about the session, the platform, fonts) are no part of the tool's output:
// the tool writes no log and no trace. A developer who wants them sets ZEL_QT_MESSAGES.
#pragma once

namespace zel::ui {

// The environment variable that keeps Qt's messages on stderr when set to anything but "" or "0".
inline constexpr const char* kQtMessagesVariable = "ZEL_QT_MESSAGES";

// From here on Qt's messages are dropped, unless the variable asks for them. A fatal message
// still goes out: the process ends with it, and should not end unexplained.
void silenceQtMessages();

}  // namespace zel::ui
