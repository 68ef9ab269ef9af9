// Internal: text in the character set of the process's locale (LC_CTYPE),
// which need not be UTF-8 (zh_TW.BIG5 has Big5), and the class library's
// 8-bit text, which is UTF-8. Not part of the class library's interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text in the locale's character set as UTF-8; nothing when it is not valid
// text of that set.
std::optional<std::string> FromLocaleCharacterSet(std::string_view Text);

// UTF-8 text in the locale's character set, for a terminal of that locale; a
// character that the set lacks comes out as the C library transliterates it,
// or as a question mark. In the C locale the bytes stay as they are: it says
// nothing of the terminal, which is mostly UTF-8.
std::string ToLocaleCharacterSet(std::string_view Text);

// A file name as a user of the locale reads it, for a message: its bytes as
// text of the locale's character set (a directory named in a Big5 locale
// holds Big5), in UTF-8; the bytes as they are where they are not such text.
std::string ShownFileName(std::string_view Name);
