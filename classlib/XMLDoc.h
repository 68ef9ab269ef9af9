// XML support, on libxml2.
#pragma once

#include "classlib/System.h"

#include <string>
#include <string_view>

// Converts XML text from the system code page to Encoding with the converter
// that libxml2 uses to read that encoding, so that writer and reader agree.
// A character that Encoding lacks becomes a hexadecimal character reference,
// which is valid wherever such characters can stand: in character data and
// attribute values, not in names.
std::string EncodeXmlText(std::string_view Text, const std::string& Encoding);
