#include "classlib/XMLEncoding.h"

#include "classlib/System.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <libxml/xmlstring.h>
#include <optional>
#include <utility>

namespace {

// An iconv converter from UTF-8 to an encoding, closed with its owner.
class TConverter
{
public:
    explicit TConverter(const std::string& Encoding) : converter_(iconv_open(Encoding.c_str(), "UTF-8"))
    {
        if (converter_ == Invalid())
            //: %1 names an encoding (Big5)
            throw Exception(
                Format(QCoreApplication::translate("XMLEncoding", "No converter for the encoding %1"), {Encoding}));
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;
    ~TConverter() { iconv_close(converter_); }

    operator iconv_t() const { return converter_; }

private:
    // iconv_open's value for failure, (iconv_t)-1, is a pointer made from an integer.
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); } // NOLINT(performance-no-int-to-ptr)

    iconv_t converter_;
};

// Input taken by one call of the converter: the most, and the least after a
// character that it could not convert. Big5 output is at most twice as long.
constexpr std::size_t ChunkSize = 512;
constexpr std::size_t SmallChunkSize = 8;

// The length of the character at In when it goes around the converter as a
// reference, else 0: the tag characters (U+E0000 to U+E007F), which glibc's
// converters drop without a word; the C1 controls (U+0080 to U+009F) and the
// private-use characters (U+E000 to U+F8FF), whose bytes Big5 tables do not
// agree on.
std::size_t DivertedLength(const char* In, const char* End)
{
    const auto byte = [&](std::ptrdiff_t I) { return I < End - In ? static_cast<unsigned char>(In[I]) : 0U; };
    if (byte(0) == 0xF3 && byte(1) == 0xA0 && (byte(2) == 0x80 || byte(2) == 0x81))
        return 4;
    if (byte(0) == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F)
        return 2;
    if (byte(0) == 0xEE || (byte(0) == 0xEF && byte(1) >= 0x80 && byte(1) <= 0xA3))
        return 3;
    return 0;
}

// The length of the next chunk of at most Size bytes of UTF-8 text from In,
// ending at a character boundary and before any character that goes around
// the converter.
std::size_t ChunkLength(const char* In, const char* End, std::size_t Size)
{
    const char* cut = In + std::min<std::size_t>(Size, static_cast<std::size_t>(End - In));
    while (cut != End && cut > In + 1 && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80)
        --cut;
    for (const char* at = In; at < cut; ++at)
        if (DivertedLength(at, End) != 0)
            return static_cast<std::size_t>(at - In);
    return static_cast<std::size_t>(cut - In);
}

std::string CharacterReference(int CodePoint)
{
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(CodePoint));
    return reference;
}

Exception NotUtf8(const std::string& Encoding)
{
    //: %1 names an encoding (Big5)
    return Exception(Format(
        QCoreApplication::translate("XMLEncoding", "Cannot convert text to %1: it is not valid UTF-8"), {Encoding}));
}

// Appends a reference to the character at In, of at most Length bytes, and
// returns its length; raises for bytes that are not a character.
std::size_t AppendReference(std::string& Encoded, const char* In, std::ptrdiff_t Length, const std::string& Encoding)
{
    int length = static_cast<int>(std::min<std::ptrdiff_t>(Length, 4));
    const int codePoint = xmlGetUTF8Char(reinterpret_cast<const xmlChar*>(In), &length);
    if (codePoint < 0)
        throw NotUtf8(Encoding);
    Encoded += CharacterReference(codePoint);
    return static_cast<std::size_t>(length);
}

} // namespace

std::string EncodeXmlText(std::string_view Text, const std::string& Encoding)
{
    const TConverter converter(Encoding);
    std::string encoded;
    encoded.reserve(Text.size());
    // iconv takes its input through a pointer to non-const; it never writes there.
    char* in = const_cast<char*>(Text.data());
    char* const end = in + Text.size();
    char buffer[2 * ChunkSize];
    // After a character that it cannot convert, glibc's converter goes back
    // over its whole input to find where it stopped, so the input goes in
    // chunks, small ones while such characters come.
    std::size_t chunk = ChunkSize;
    while (in != end)
    {
        if (DivertedLength(in, end) != 0)
        {
            in += AppendReference(encoded, in, end - in, Encoding);
            continue;
        }
        std::size_t inLeft = ChunkLength(in, end, chunk);
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        encoded.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result != static_cast<std::size_t>(-1))
        {
            chunk = std::min(chunk * 2, ChunkSize);
            continue;
        }
        if (error == E2BIG)
            continue; // a wide encoding filled the buffer; the rest goes on in the next round
        chunk = SmallChunkSize;
        // The converter stopped at a character that the encoding lacks.
        if (error != EILSEQ)
            throw NotUtf8(Encoding);
        in += AppendReference(encoded, in, end - in, Encoding);
    }
    return encoded;
}

// --- Character data -------------------------------------------------------------

namespace {

// The bytes that need a closer look in character data: markup, the controls,
// and the lead bytes of U+2028 and U+2029, of the surrogates and of U+FFFE and U+FFFF.
constexpr std::array<bool, 256> CloserLook = [] {
    std::array<bool, 256> look{};
    for (unsigned byte = 0; byte < 0x20; ++byte)
        look[byte] = true;
    for (const unsigned char byte : {'&', '<', '>', '\xE2', '\xED', '\xEF'})
        look[byte] = true;
    return look;
}();

// The code point of the character at the start of Text when XML cannot hold
// it; none for any other character. An unpaired surrogate comes in the
// three-byte form that UTF-8 would give it.
std::optional<char32_t> Unstorable(std::string_view Text)
{
    const auto byte = [&](std::size_t I) { return I < Text.size() ? static_cast<unsigned char>(Text[I]) : 0U; };
    if (byte(0) < 0x20 && byte(0) != '\t' && byte(0) != '\n' && byte(0) != '\r')
        return byte(0);
    if (byte(0) == 0xEF && byte(1) == 0xBF && (byte(2) == 0xBE || byte(2) == 0xBF))
        return 0xFFFE + (byte(2) - 0xBE);
    if (byte(0) == 0xED && (byte(1) & 0xE0) == 0xA0 && (byte(2) & 0xC0) == 0x80)
        return 0xD000 | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    return std::nullopt;
}

// What stands in character data for the character at the start of Text, and
// that character's length; an empty text when the character stands for itself.
std::pair<std::string_view, std::size_t> Escaped(std::string_view Text)
{
    switch (Text[0])
    {
    case '&': return {"&amp;", 1};
    case '<': return {"&lt;", 1};
    case '>': return {"&gt;", 1};
    case '\n': return {"&#xA;", 1};
    case '\r': return {"&#xD;", 1};
    default: break;
    }
    if (Text.starts_with("\xE2\x80\xA8"))
        return {"&#x2028;", 3};
    if (Text.starts_with("\xE2\x80\xA9"))
        return {"&#x2029;", 3};
    return {{}, 1};
}

std::string CodePointName(char32_t CodePoint)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(CodePoint));
    return name;
}

} // namespace

std::string XmlCharacterData(std::string_view Text, const std::string& Field, const std::string& Label)
{
    std::string data;
    data.reserve(Text.size());
    std::size_t plain = 0; // the start of the bytes that stand for themselves, not yet copied
    for (std::size_t i = 0; i < Text.size(); ++i)
    {
        if (!CloserLook[static_cast<unsigned char>(Text[i])])
            continue;
        const std::string_view rest = Text.substr(i);
        if (const std::optional<char32_t> unstorable = Unstorable(rest))
            //: %1 is a field's name (Edit1), %2 the label that names it to the user, %3 a character's code (U+0001)
            throw Exception(Format(
                QCoreApplication::translate("XMLEncoding", "%1 (%2) holds the character %3, which XML cannot store"),
                {Field, Label, CodePointName(*unstorable)}));
        const auto [reference, length] = Escaped(rest);
        if (reference.empty())
            continue;
        data.append(Text, plain, i - plain).append(reference);
        i += length - 1;
        plain = i + 1;
    }
    return data.append(Text, plain);
}
