/*
 * Converts text between UTF-8 and UTF-16; on the way to UTF-8, an unpaired surrogate keeps its
 * value as three bytes, where Qt's encoder would substitute another character.
 */
#include "classlib/System.h"

#include "classlib/Utf8.h"

#include <QString>

std::u16string ToWideString(std::string_view Text)
{
    return QStringFromUtf8(Text).toStdU16String();
}

namespace {

bool IsUnpairedSurrogate(std::u16string_view Text, std::size_t I)
{
    const QChar c(Text[I]);
    if (c.isHighSurrogate())
        return I + 1 == Text.size() || !QChar(Text[I + 1]).isLowSurrogate();
    return c.isLowSurrogate() && (I == 0 || !QChar(Text[I - 1]).isHighSurrogate());
}

void AppendUtf8(std::string& Out, std::u16string_view Run)
{
    const QByteArray bytes = QStringView(Run.data(), static_cast<qsizetype>(Run.size())).toUtf8();
    Out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace

std::string ToSystemString(std::u16string_view Text)
{
    std::string text;
    text.reserve(Text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < Text.size(); ++i)
    {
        // The mask matches D800 to DFFF; a proper pair stays in the run, so its halves are encoded
        // together as four bytes.
        if ((Text[i] & 0xF800) != 0xD800 || !IsUnpairedSurrogate(Text, i))
            continue;
        AppendUtf8(text, Text.substr(run, i - run));
        const char16_t unit = Text[i];
        // The three-byte UTF-8 pattern, applied to the lone unit: 0xD800 gives ED A0 80.
        text += static_cast<char>(0xE0 | (unit >> 12));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (unit & 0x3F));
        run = i + 1;
    }
    // The rest after the last unpaired surrogate, or the whole text when there was none.
    AppendUtf8(text, Text.substr(run));
    return text;
}
