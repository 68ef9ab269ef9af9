// XML text: values as character data, and the text in the encoding that its
// document declares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Text (UTF-8, as the class library hands it out) as XML character data, so
// that a reader gets every character back as it stands: the markup characters
// become entity references, and line breaks and the line and paragraph
// separators character references, so that the data stays on one line of the
// document. Raises an Exception for a character that XML 1.0 cannot hold in
// any form (a control character other than tab, line feed and carriage
// return, U+FFFE, U+FFFF, an unpaired surrogate), naming the field that Text
// comes from by its name and its label, and the character by its code point.
std::string XMLCharacterData(std::string_view Text, const std::string& Field, const std::string& Label);

// Converts XML text from the system code page to Encoding. A character that
// Encoding lacks becomes a hexadecimal character reference, which is valid
// wherever such characters can stand: in character data and attribute
// values, not in names. So do the characters whose bytes readers of the
// encoding do not agree on: the C1 controls and the private-use characters,
// whose meaning is a private agreement (glibc's Big5 writes some of them as
// bytes that other Big5 tables read as kana, or not at all).
// Raises an Exception for an encoding without a converter and for text that
// is not valid UTF-8.
std::string EncodeXMLText(std::string_view Text, const std::string& Encoding);

// True when Bytes are all ASCII, which reads the same in Big5 as in UTF-8.
bool IsAscii(std::string_view Bytes);

// Big5 bytes as UTF-8, converted in one pass by the converter that libxml2
// uses for Big5 (glibc's iconv); nothing when Bytes are not valid Big5.
std::optional<std::string> Big5ToUtf8(std::string_view Bytes);
