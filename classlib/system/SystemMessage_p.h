// Internal: the system's messages for error numbers. Not part of the class
// library's interface.
#pragma once

#include <string>

// The system's message for Error (an errno value), in the user's language, as
// 8-bit text (UTF-8). The C library gives it in the locale's character set,
// which need not be UTF-8 (zh_TW.BIG5 gives Big5); where that cannot be
// converted, the message is given in English.
std::string SystemMessage(int Error);
