#include "System.h"

#include "Utf8_p.h"

#include <QString>
#include <QStringEncoder>

#include <algorithm>
#include <array>

std::u16string ToWideString(std::string_view Text)
{
    // Decoded straight into the result: megabyte values pass through here.
    QStringDecoder decoder = Utf8Decoder();
    std::u16string wide(static_cast<std::size_t>(decoder.requiredSpace(static_cast<qsizetype>(Text.size()))), u'\0');
    const QChar* end = decoder.appendToBuffer(reinterpret_cast<QChar*>(wide.data()),
                                              QByteArrayView(Text.data(), static_cast<qsizetype>(Text.size())));
    wide.resize(static_cast<std::size_t>(end - reinterpret_cast<const QChar*>(wide.data())));
    return wide;
}

namespace {

bool IsUnpairedSurrogate(std::u16string_view Text, std::size_t I)
{
    const QChar c(Text[I]);
    if (c.isHighSurrogate())
        return I + 1 == Text.size() || !QChar(Text[I + 1]).isLowSurrogate();
    return c.isLowSurrogate() && (I == 0 || !QChar(Text[I - 1]).isHighSurrogate());
}

// Appends the UTF-8 form of Run to Out; false when Run holds an unpaired
// surrogate, which the encoder turns into a question mark. The run goes
// through a buffer on the stack a piece at a time, so that only the bytes
// written are ever touched, not the three per character that the encoder
// asks room for.
bool AppendUtf8(std::string& Out, std::u16string_view Run)
{
    constexpr std::size_t PieceLength = 4096;
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    std::array<char, 3 * PieceLength> buffer; // written before it is read
    Out.reserve(Out.size() + Run.size());
    while (!Run.empty())
    {
        std::size_t length = std::min(Run.size(), PieceLength);
        if (length < Run.size() && QChar::isHighSurrogate(Run[length - 1]))
            --length; // a surrogate pair stays in one piece
        const char* end =
            encoder.appendToBuffer(buffer.data(), QStringView(Run.data(), static_cast<qsizetype>(length)));
        Out.append(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
        Run.remove_prefix(length);
    }
    return !encoder.hasError();
}

// The UTF-8 form of Text with each unpaired surrogate in its three-byte form.
std::string KeepingSurrogates(std::u16string_view Text)
{
    std::string text;
    text.reserve(Text.size());
    std::size_t run = 0;
    for (std::size_t i = 0; i < Text.size(); ++i)
    {
        if ((Text[i] & 0xF800) != 0xD800 || !IsUnpairedSurrogate(Text, i))
            continue;
        AppendUtf8(text, Text.substr(run, i - run));
        const char16_t unit = Text[i];
        text += static_cast<char>(0xE0 | (unit >> 12));
        text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (unit & 0x3F));
        run = i + 1;
    }
    AppendUtf8(text, Text.substr(run));
    return text;
}

} // namespace

std::string ToSystemString(std::u16string_view Text)
{
    std::string text;
    AppendSystemString(text, Text);
    return text;
}

void AppendSystemString(std::string& Out, std::u16string_view Text)
{
    // One pass through Qt's encoder; only a text with an unpaired surrogate goes the slow way.
    const std::size_t start = Out.size();
    if (AppendUtf8(Out, Text))
        return;
    Out.resize(start);
    Out += KeepingSurrogates(Text);
}

std::string Format(const QString& Sentence, std::initializer_list<std::string_view> Args)
{
    const std::string sentence = Sentence.toStdString();
    std::string message;
    message.reserve(sentence.size());
    for (std::size_t i = 0; i < sentence.size(); ++i)
    {
        const std::size_t number = i + 1 < sentence.size() ? static_cast<std::size_t>(sentence[i + 1] - '0') : 0;
        if (sentence[i] == '%' && number >= 1 && number <= Args.size())
        {
            message.append(Args.begin()[number - 1]);
            ++i;
        }
        else
            message += sentence[i];
    }
    return message;
}
