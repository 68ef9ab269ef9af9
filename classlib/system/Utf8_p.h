// UTF-8 to Qt text that keeps every character, a leading U+FEFF included:
// QString::fromUtf8 takes a leading byte-order mark for a signature and drops it.
#pragma once

#include <QStringDecoder>

#include <string_view>

inline QStringDecoder Utf8Decoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

inline QString QStringFromUtf8(std::string_view Text)
{
    return Utf8Decoder().decode(QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())));
}
