// XML text: values as character data, and the text in the encoding that its
// document declares.
#pragma once

#include "System.h"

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
// encoding do not agree on: in every encoding the C1 controls and the
// private-use characters, whose meaning is a private agreement, and the tag
// characters, which glibc's converters drop; in Big5 also the characters that
// the common Big5 tables read differently (U+00AF, U+02CD, U+2027, U+20AC,
// U+2215, U+2295, U+2299, U+2551-U+255D, U+255F-U+2560, U+2562-U+2569,
// U+256B-U+256C, U+2574, U+2593, U+58BB, U+5AFA, U+6052, U+7881, U+7CA7,
// U+88CF, U+92B9, U+FE51, U+FE68, U+FF0F, U+FF3C, U+FF5E, U+FFE0-U+FFE1,
// U+FFE3, U+FFE5): glibc's table writes them as bytes that the others refuse
// or read as other characters (the euro sign's A3E1 is refused by the older
// tables, A1C2 is U+00AF to some and U+203E to others).
// Raises an Exception for an encoding without a converter and for text that
// is not valid UTF-8.
std::string EncodeXMLText(std::string_view Text, const std::string& Encoding);
// The same for a text handed over in pieces, converted as they come.
std::string EncodeXMLText(const TTextPieces& Text, const std::string& Encoding);

// True when Bytes are all ASCII, which reads the same in Big5 as in UTF-8.
bool IsAscii(std::string_view Bytes);

// Big5 bytes as UTF-8, converted in one pass by the converter that libxml2
// uses for Big5 (glibc's iconv); nothing when Bytes are not valid Big5.
std::optional<std::string> Big5ToUtf8(std::string_view Bytes);
