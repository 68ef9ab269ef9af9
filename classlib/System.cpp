#include "classlib/System.h"

#include <QString>

std::u16string ToWideString(std::string_view Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toStdU16String();
}

std::string ToSystemString(std::u16string_view Text)
{
    return QString::fromUtf16(Text.data(), static_cast<qsizetype>(Text.size())).toStdString();
}
