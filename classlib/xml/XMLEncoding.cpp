#include "XMLEncoding.h"

#include "Scan_p.h"
#include "System.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <strings.h>
#include <utility>

namespace {

// An iconv converter between two encodings, from UTF-8 unless told otherwise;
// closed with its owner.
class TConverter
{
public:
    explicit TConverter(const std::string& Encoding, const char* From = "UTF-8")
        : converter_(iconv_open(Encoding.c_str(), From))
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

// About the most input taken by one call of the converter, so that a
// character that it cannot convert costs little (see Convert). Big5 output
// is at most twice as long, UTF-8 from Big5 one and a half times.
constexpr std::size_t ChunkSize = 512;
// ASCII runs at least this long are copied past the converter, where the
// encoding keeps ASCII as it is; shorter ones, as between the words of
// Chinese text, go through it with their neighbours, one call for all.
constexpr std::size_t LeastCopiedRun = 16;

constexpr char32_t NoCharacter = 0xFFFFFFFF;

// The code points First to Last.
struct TCodePointRun
{
    char32_t First;
    char32_t Last;
};

// A set of code points of the Basic Multilingual Plane, a bit each, made at
// compile time from runs: one look-up a character, in the loop over Chinese text.
class TBmpSet
{
public:
    constexpr TBmpSet(std::initializer_list<TCodePointRun> Runs)
    {
        for (const TCodePointRun& run : Runs)
            for (char32_t c = run.First; c <= run.Last; ++c)
                bits_[c / 64] |= std::uint64_t{1} << (c % 64);
    }

    constexpr bool Contains(char32_t CodePoint) const
    {
        return CodePoint < 0x10000 && ((bits_[CodePoint / 64] >> (CodePoint % 64)) & 1) != 0;
    }

private:
    std::array<std::uint64_t, 0x10000 / 64> bits_{};
};

// The characters of the BMP that go around the converter as references in
// every encoding: the C1 controls and the private-use characters, whose
// meaning is a private agreement (glibc's Big5 writes some of them as bytes
// that other tables read as kana).
constexpr TBmpSet DivertedEverywhere{{0x0080, 0x009F}, {0xE000, 0xF8FF}};

// In Big5 also the characters whose bytes in glibc's BIG5, the table that
// writes them, the other common readers of Big5 (the Big5, code page 950 and
// HKSCS tables of glibc, Python, ICU and the JDK) do not all read back as
// them: the euro sign (A3E1) and the ETEN extension (F9D6 to F9FE: seven
// ideographs, the double box drawings, the dark shade), which the older tables
// lack, and symbols that some tables read as look-alikes (A1C2 is U+00AF or
// U+203E, A1E3 U+FF5E or U+223C) or not at all. tests/encoding/ derives them
// from the readers.
constexpr TBmpSet DivertedInBig5{
    {0x0080, 0x009F}, {0xE000, 0xF8FF}, // as in every encoding
    {0x00AF, 0x00AF}, {0x02CD, 0x02CD}, {0x2027, 0x2027}, {0x20AC, 0x20AC}, {0x2215, 0x2215}, {0x2295, 0x2295},
    {0x2299, 0x2299}, {0x2551, 0x255D}, {0x255F, 0x2560}, {0x2562, 0x2569}, {0x256B, 0x256C}, {0x2574, 0x2574},
    {0x2593, 0x2593}, {0x58BB, 0x58BB}, {0x5AFA, 0x5AFA}, {0x6052, 0x6052}, {0x7881, 0x7881}, {0x7CA7, 0x7CA7},
    {0x88CF, 0x88CF}, {0x92B9, 0x92B9}, {0xFE51, 0xFE51}, {0xFE68, 0xFE68}, {0xFF0F, 0xFF0F}, {0xFF3C, 0xFF3C},
    {0xFF5E, 0xFF5E}, {0xFFE0, 0xFFE1}, {0xFFE3, 0xFFE3}, {0xFFE5, 0xFFE5},
};

// The characters of the BMP that go around the converter in Encoding.
const TBmpSet& DivertedIn(const std::string& Encoding)
{
    return ::strcasecmp(Encoding.c_str(), "Big5") == 0 ? DivertedInBig5 : DivertedEverywhere;
}

// True for the tag characters (U+E0000 to U+E007F), which glibc's converters
// drop without a word, and so go around the converter as references in every
// encoding.
constexpr bool IsTag(char32_t CodePoint)
{
    return CodePoint >= 0xE0000 && CodePoint <= 0xE007F;
}

// The number of ASCII bytes at the start of Text.
std::size_t AsciiLength(std::string_view Text)
{
    return FindFirst(Text, 0, [](unsigned char Byte) { return Byte >= 0x80; });
}

// The code point and the length of the character that starts Text;
// NoCharacter and 1 for bytes that are not well-formed UTF-8 (an overlong
// form, a surrogate, a code point past U+10FFFF), which are left for the
// converter to refuse.
inline std::pair<char32_t, std::size_t> Utf8Character(std::string_view Text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    const auto continues = [&](std::size_t I) { return I < Text.size() && (bytes[I] & 0xC0) == 0x80; };
    const char32_t lead = bytes[0];
    if (lead < 0x80)
        return {lead, 1};
    if (lead >= 0xC2 && lead <= 0xDF && continues(1))
        return {((lead & 0x1F) << 6) | (bytes[1] & 0x3F), 2};
    if (lead >= 0xE0 && lead <= 0xEF && continues(1) && continues(2))
        if (const char32_t codePoint = ((lead & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F);
            codePoint >= 0x800 && (codePoint < 0xD800 || codePoint > 0xDFFF))
            return {codePoint, 3};
    if (lead >= 0xF0 && lead <= 0xF4 && continues(1) && continues(2) && continues(3))
        if (const char32_t codePoint =
                ((lead & 0x07) << 18) | ((bytes[1] & 0x3F) << 12) | ((bytes[2] & 0x3F) << 6) | (bytes[3] & 0x3F);
            codePoint >= 0x10000 && codePoint <= 0x10FFFF)
            return {codePoint, 4};
    return {NoCharacter, 1};
}

Exception NotUtf8(const std::string& Encoding)
{
    //: %1 names an encoding (Big5)
    return Exception(Format(
        QCoreApplication::translate("XMLEncoding", "Cannot convert text to %1: it is not valid UTF-8"), {Encoding}));
}

// True when Converter writes every ASCII character as its own byte, as Big5
// and the other encodings built on ASCII do.
bool KeepsAscii(iconv_t Converter)
{
    std::array<char, 128> ascii{};
    for (std::size_t i = 0; i < ascii.size(); ++i)
        ascii[i] = static_cast<char>(i);
    std::array<char, 4 * ascii.size()> written{};
    char* in = ascii.data();
    std::size_t inLeft = ascii.size();
    char* out = written.data();
    std::size_t outLeft = written.size();
    const bool converted = iconv(Converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv(Converter, nullptr, nullptr, nullptr, nullptr); // back to the initial state
    return converted && out - written.data() == static_cast<std::ptrdiff_t>(ascii.size()) &&
           std::equal(ascii.begin(), ascii.end(), written.begin());
}

// The length of "&#x10FFFF;", the longest character reference written.
constexpr std::size_t LongestReference = 10;

// Writes the hexadecimal character reference to CodePoint, with no leading
// zeros, at Out; returns its length.
std::size_t WriteReference(char32_t CodePoint, char* Out)
{
    constexpr std::string_view Digits = "0123456789ABCDEF";
    const int digits = std::max(1, (static_cast<int>(std::bit_width(static_cast<std::uint32_t>(CodePoint))) + 3) / 4);
    const std::size_t length = 4 + static_cast<std::size_t>(digits);
    Out[0] = '&';
    Out[1] = '#';
    Out[2] = 'x';
    char* digit = Out + length - 1;
    *digit = ';';
    for (char32_t rest = CodePoint; digit != Out + 3; rest >>= 4)
        *--digit = Digits[rest & 0xF];
    return length;
}

// Writes UTF-8 text in an encoding; a character that goes around the
// converter, or that the encoding lacks, becomes a reference. The characters
// that the encoding turns out to lack are remembered, so that the converter
// is asked about each once, not at every occurrence.
class TXMLTextEncoder
{
public:
    TXMLTextEncoder(const std::string& Encoding, std::size_t Size)
        : converter_(Encoding), encoding_(Encoding), diverted_(DivertedIn(Encoding)),
          keepsAscii_(KeepsAscii(converter_))
    {
        encoded_.reserve(Size);
    }

    void Write(std::string_view Text)
    {
        while (!Text.empty())
        {
            if (const std::size_t length = ConvertibleLength(Text); length > 0)
            {
                Text.remove_prefix(Convert(Text.substr(0, length)));
                continue;
            }
            // A run of ASCII that stays as it is, or a character that goes around the converter.
            if ((static_cast<unsigned char>(Text[0]) & 0x80) == 0)
            {
                const std::size_t run = AsciiLength(Text);
                encoded_.append(Text.substr(0, run));
                Text.remove_prefix(run);
                continue;
            }
            Text.remove_prefix(WriteReferences(Text));
        }
    }

    std::string Take() { return std::move(encoded_); }

private:
    bool Lacks(char32_t CodePoint) const { return lacking_ && (*lacking_)[CodePoint]; }

    // True for a character written as a reference: one that goes around the
    // converter, or that the encoding is known to lack.
    bool IsReferenced(char32_t CodePoint) const
    {
        return diverted_.Contains(CodePoint) || IsTag(CodePoint) || Lacks(CodePoint);
    }

    // The length of the text at the start of Text for the converter: about
    // ChunkSize bytes at most, ending where a character ends, before an
    // ASCII run that is copied and before a character that goes around the
    // converter or that the encoding is known to lack.
    std::size_t ConvertibleLength(std::string_view Text) const
    {
        std::size_t at = 0;
        while (at < Text.size() && at < ChunkSize)
        {
            if ((static_cast<unsigned char>(Text[at]) & 0x80) == 0)
            {
                const std::size_t run = AsciiLength(Text.substr(at, ChunkSize));
                if (keepsAscii_ && run >= LeastCopiedRun)
                    break;
                at += run;
                continue;
            }
            const auto [codePoint, length] = Utf8Character(Text.substr(at));
            if (codePoint != NoCharacter && IsReferenced(codePoint))
                break;
            at += length;
        }
        return at;
    }

    // Writes the characters at the start of Text that go around the converter,
    // as many as follow each other, as references; returns their length. The
    // references are gathered in a buffer and appended a buffer at a time,
    // not one by one, for text of a script that the encoding lacks.
    std::size_t WriteReferences(std::string_view Text)
    {
        std::array<char, 1024> gathered;
        char* out = gathered.data();
        const char* const full = gathered.data() + gathered.size() - LongestReference;
        const std::string_view start = Text;
        while (!Text.empty())
        {
            const auto [codePoint, length] = Utf8Character(Text);
            if (codePoint == NoCharacter || !IsReferenced(codePoint))
                break;
            if (out > full)
            {
                encoded_.append(gathered.data(), out);
                out = gathered.data();
            }
            out += WriteReference(codePoint, out);
            Text.remove_prefix(length);
        }
        encoded_.append(gathered.data(), out);
        return start.size() - Text.size();
    }

    void AppendReference(char32_t CodePoint)
    {
        std::array<char, LongestReference> reference{};
        encoded_.append(reference.data(), WriteReference(CodePoint, reference.data()));
    }

    // Text through the converter; returns the length written. At a character
    // that the encoding lacks, which is remembered and written as a reference,
    // it stops, so that the rest is looked at again: glibc's converter goes
    // back over its whole input after such a character to find where it stopped.
    std::size_t Convert(std::string_view Text)
    {
        // iconv takes its input through a pointer to non-const; it never writes there.
        char* in = const_cast<char*>(Text.data());
        std::size_t inLeft = Text.size();
        std::array<char, 4 * ChunkSize> buffer{};
        int error = E2BIG;
        while (error == E2BIG) // a wide encoding filled the buffer, and the rest goes on in the next round
        {
            char* out = buffer.data();
            std::size_t outLeft = buffer.size();
            const std::size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
            error = errno;
            encoded_.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
            if (result != static_cast<std::size_t>(-1))
                return Text.size();
        }
        if (error != EILSEQ)
            throw NotUtf8(encoding_);
        const auto [codePoint, length] = Utf8Character(std::string_view(in, inLeft));
        if (codePoint == NoCharacter)
            throw NotUtf8(encoding_);
        if (!lacking_)
            lacking_ = std::make_unique<std::bitset<0x110000>>();
        (*lacking_)[codePoint] = true;
        AppendReference(codePoint);
        return Text.size() - inLeft + length;
    }

    const TConverter converter_;
    const std::string& encoding_;
    const TBmpSet& diverted_;
    const bool keepsAscii_;
    std::string encoded_;
    std::unique_ptr<std::bitset<0x110000>> lacking_; // by code point, once the encoding lacks one
};

} // namespace

std::string EncodeXMLText(std::string_view Text, const std::string& Encoding)
{
    TXMLTextEncoder encoder(Encoding, Text.size());
    encoder.Write(Text);
    return encoder.Take();
}

std::string EncodeXMLText(const TTextPieces& Text, const std::string& Encoding)
{
    TXMLTextEncoder encoder(Encoding, Text.Length);
    Text.ForEach([&](std::string_view Piece) { encoder.Write(Piece); });
    return encoder.Take();
}

// --- Big5 to UTF-8 -------------------------------------------------------------

namespace {

// The length of the Big5 text at the start of Bytes that goes through the
// converter, from about Most bytes on cut where a character ends: its
// double-byte characters, each lead byte (0x81 and above) taking the byte
// after it along whatever it is, and the short ASCII runs between them; it
// ends before an ASCII run of LeastCopiedRun bytes, which is copied.
std::size_t ConvertedLength(std::string_view Bytes, std::size_t Most)
{
    std::size_t at = 0;
    while (at < Bytes.size() && at < Most)
    {
        if ((static_cast<unsigned char>(Bytes[at]) & 0x80) != 0)
        {
            at += 2;
            continue;
        }
        const std::size_t ascii = AsciiLength(Bytes.substr(at));
        if (ascii >= LeastCopiedRun)
            break;
        at += ascii;
    }
    return std::min(at, Bytes.size());
}

} // namespace

bool IsAscii(std::string_view Bytes)
{
    return AsciiLength(Bytes) == Bytes.size();
}

std::optional<std::string> Big5ToUtf8(std::string_view Bytes)
{
    const TConverter converter("UTF-8", "BIG5");
    std::string text;
    text.reserve(Bytes.size());
    std::array<char, 3 * ChunkSize> buffer{};
    // iconv takes its input through a pointer to non-const; it never writes there.
    char* in = const_cast<char*>(Bytes.data());
    char* const end = in + Bytes.size();
    while (in != end)
    {
        const std::string_view rest(in, static_cast<std::size_t>(end - in));
        if (const std::size_t ascii = AsciiLength(rest); ascii >= LeastCopiedRun || ascii == rest.size())
        {
            text.append(rest.substr(0, ascii));
            in += ascii;
            continue;
        }
        // About ChunkSize bytes into a buffer that takes three bytes of UTF-8 for each two of Big5.
        std::size_t inLeft = ConvertedLength(rest, ChunkSize);
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
            return std::nullopt;
        text.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
    }
    return text;
}

// --- Character data -------------------------------------------------------------

namespace {

// True for a byte that needs a closer look in character data: markup, the
// controls, and the lead bytes of U+2028 and U+2029 (0xE2), of the surrogates
// (0xED) and of U+FFFE and U+FFFF (0xEF).
constexpr bool NeedsLook(unsigned char Byte)
{
    return (Byte < 0x20) | (Byte == '&') | ((Byte | 2) == '>') | (Byte == 0xE2) | ((Byte | 2) == 0xEF);
}

// The number of bytes at the start of Text that stand for themselves.
std::size_t PlainLength(std::string_view Text)
{
    return FindFirst(Text, 0, NeedsLook);
}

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

std::string XMLCharacterData(std::string_view Text, const std::string& Field, const std::string& Label)
{
    std::string data;
    data.reserve(Text.size());
    std::size_t plain = 0; // the start of the bytes that stand for themselves, not yet copied
    for (std::size_t i = 0; i < Text.size(); ++i)
    {
        i += PlainLength(Text.substr(i));
        if (i == Text.size())
            break;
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
