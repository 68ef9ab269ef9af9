// Writing XML text in the encoding that its document declares.
#pragma once

#include <string>
#include <string_view>

// Converts XML text from the system code page to Encoding. A character that
// Encoding lacks becomes a hexadecimal character reference, which is valid
// wherever such characters can stand: in character data and attribute
// values, not in names. So do the characters whose bytes readers of the
// encoding do not agree on: the C1 controls and the private-use characters,
// whose meaning is a private agreement (glibc's Big5 writes some of them as
// bytes that other Big5 tables read as kana, or not at all).
// Raises an Exception for an encoding without a converter and for text that
// is not valid UTF-8.
std::string EncodeXmlText(std::string_view Text, const std::string& Encoding);
