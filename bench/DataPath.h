// The click's data path as a small program would write it directly on the
// same libraries, with no window, doing what the program's data path does and
// no more, with glibc's allocator as it comes:
// - compose the record document of two values, each escaped as XML character
//   data: the markup characters as entity references, CR, LF, U+2028 and
//   U+2029 as character references, a character that XML cannot hold refused;
// - encode it in Big5: runs of 16 ASCII characters or more copied, the rest
//   through iconv at most about 512 bytes at a time, each character that Big5
//   lacks asked of iconv once and then written as a character reference;
// - write DataXML.xml, read it back whole;
// - parse it with libxml2, told to take a document of ASCII alone as it
//   stands (XML_PARSE_IGNORE_ENC), any other Big5 decoded to UTF-8 by iconv
//   first;
// - list each element child of the root as "name:text", free the tree, and
//   delete the file.
// The first floor of the click, which ran all the text through iconv both
// ways, is kept beside it (RunDataPathThroughIconv), for comparison only.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace DataPath {

// True for a byte of UTF-8 that the escaping must look at: a control
// character, a markup character, or the lead byte of U+2028/U+2029 (0xE2),
// of a surrogate (0xED) or of U+FFFE/U+FFFF (0xEF).
inline bool NeedsLook(unsigned char Byte)
{
    return (Byte < 0x20) | (Byte == '&') | ((Byte | 2) == '>') | (Byte == 0xE2) | ((Byte | 2) == 0xEF);
}

inline bool IsNotAscii(unsigned char Byte)
{
    return Byte >= 0x80;
}

// The length of the run at the start of Text in which Stops holds for no
// byte, looked at 32 bytes at a time, which the compiler vectorises.
template <typename Predicate>
std::size_t RunLength(std::string_view Text, Predicate Stops)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    std::size_t at = 0;
    for (; at + 32 <= Text.size(); at += 32)
    {
        unsigned char any = 0;
        for (std::size_t i = 0; i < 32; ++i)
            any |= static_cast<unsigned char>(Stops(bytes[at + i]));
        if (any != 0)
            break;
    }
    while (at < Text.size() && !Stops(bytes[at]))
        ++at;
    return at;
}

// Appends Value as XML character data to Out; false for a character that XML cannot hold.
inline bool AppendEscaped(std::string& Out, std::string_view Value)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(Value.data());
    const auto at = [&](std::size_t I) { return I < Value.size() ? bytes[I] : 0U; };
    std::size_t plain = 0;
    for (std::size_t i = RunLength(Value, NeedsLook); i < Value.size(); i += RunLength(Value.substr(i), NeedsLook))
    {
        const unsigned char byte = bytes[i];
        std::string_view reference;
        std::size_t length = 1;
        if (byte == '&')
            reference = "&amp;";
        else if (byte == '<')
            reference = "&lt;";
        else if (byte == '>')
            reference = "&gt;";
        else if (byte == '\n')
            reference = "&#xA;";
        else if (byte == '\r')
            reference = "&#xD;";
        else if (byte < 0x20 && byte != '\t')
            return false;
        else if (byte == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9))
        {
            reference = at(i + 2) == 0xA8 ? "&#x2028;" : "&#x2029;";
            length = 3;
        }
        else if ((byte == 0xEF && at(i + 1) == 0xBF && (at(i + 2) | 1) == 0xBF) ||
                 (byte == 0xED && (at(i + 1) & 0xE0) == 0xA0))
            return false; // U+FFFE, U+FFFF, a surrogate
        if (!reference.empty())
        {
            Out.append(Value.substr(plain, i - plain)).append(reference);
            plain = i + length;
        }
        i += length;
    }
    Out.append(Value.substr(plain));
    return true;
}

// The code point and the length of the UTF-8 character that starts Text, which is well formed.
inline std::pair<char32_t, std::size_t> Utf8Character(std::string_view Text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    if (bytes[0] < 0x80)
        return {bytes[0], 1};
    if (bytes[0] < 0xE0)
        return {static_cast<char32_t>((bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F)), 2};
    if (bytes[0] < 0xF0)
        return {static_cast<char32_t>((bytes[0] & 0x0F) << 12 | (bytes[1] & 0x3F) << 6 | (bytes[2] & 0x3F)), 3};
    return {static_cast<char32_t>((bytes[0] & 0x07) << 18 | (bytes[1] & 0x3F) << 12 | (bytes[2] & 0x3F) << 6 |
                                  (bytes[3] & 0x3F)),
            4};
}

// Writes the hexadecimal character reference to CodePoint at Out; returns its length (at most 10).
inline std::size_t WriteReference(char32_t CodePoint, char* Out)
{
    std::array<char, 8> digits{};
    std::size_t count = 0;
    do
    {
        digits[count++] = "0123456789ABCDEF"[CodePoint & 0xF];
        CodePoint >>= 4;
    } while (CodePoint != 0);
    std::size_t length = 0;
    Out[length++] = '&';
    Out[length++] = '#';
    Out[length++] = 'x';
    while (count > 0)
        Out[length++] = digits[--count];
    Out[length++] = ';';
    return length;
}

inline void AppendReference(std::string& Out, char32_t CodePoint)
{
    std::array<char, 16> reference{};
    Out.append(reference.data(), WriteReference(CodePoint, reference.data()));
}

// UTF-8 text in Big5, a character that Big5 lacks as a character reference.
class Big5Writer
{
public:
    Big5Writer() : converter_(iconv_open("BIG5", "UTF-8")) {}
    Big5Writer(const Big5Writer&) = delete;
    Big5Writer& operator=(const Big5Writer&) = delete;
    ~Big5Writer() { iconv_close(converter_); }

    bool Write(std::string_view Text, std::string& Out)
    {
        Out.reserve(Out.size() + Text.size());
        while (!Text.empty())
        {
            const std::size_t ascii = RunLength(Text, IsNotAscii);
            if (ascii >= 16 || ascii == Text.size())
            {
                Out.append(Text.substr(0, ascii));
                Text.remove_prefix(ascii);
                continue;
            }
            if (ascii == 0 && Lacks(Utf8Character(Text).first))
            {
                Text.remove_prefix(WriteReferences(Text, Out));
                continue;
            }
            const std::optional<std::size_t> converted = Convert(Text.substr(0, ConvertibleLength(Text)), Out);
            if (!converted)
                return false;
            Text.remove_prefix(*converted);
        }
        return true;
    }

private:
    bool Lacks(char32_t CodePoint) const { return lacking_ && (*lacking_)[CodePoint]; }

    // The characters known to be lacking at the start of Text as references,
    // gathered on the stack; returns their length.
    std::size_t WriteReferences(std::string_view Text, std::string& Out) const
    {
        std::array<char, 1024> gathered{};
        std::size_t used = 0;
        std::size_t at = 0;
        while (at < Text.size() && IsNotAscii(static_cast<unsigned char>(Text[at])))
        {
            const auto [codePoint, length] = Utf8Character(Text.substr(at));
            if (!Lacks(codePoint))
                break;
            if (used > gathered.size() - 16)
            {
                Out.append(gathered.data(), used);
                used = 0;
            }
            used += WriteReference(codePoint, gathered.data() + used);
            at += length;
        }
        Out.append(gathered.data(), used);
        return at;
    }

    // About 512 bytes at most, ending before a run of 16 ASCII characters and
    // before a character known to be lacking.
    std::size_t ConvertibleLength(std::string_view Text) const
    {
        std::size_t at = 0;
        while (at < Text.size() && at < 512)
        {
            if (!IsNotAscii(static_cast<unsigned char>(Text[at])))
            {
                const std::size_t run = RunLength(Text.substr(at, 512), IsNotAscii);
                if (run >= 16)
                    break;
                at += run;
                continue;
            }
            const auto [codePoint, length] = Utf8Character(Text.substr(at));
            if (Lacks(codePoint))
                break;
            at += length;
        }
        return at;
    }

    // Text through iconv; at a character that Big5 lacks, which is remembered
    // and written as a reference, it stops. The length taken, or nothing for
    // text that is not UTF-8.
    std::optional<std::size_t> Convert(std::string_view Text, std::string& Out)
    {
        char* in = const_cast<char*>(Text.data());
        std::size_t inLeft = Text.size();
        std::array<char, 2048> buffer{};
        char* out = buffer.data();
        std::size_t outLeft = buffer.size();
        const bool stopped = iconv(converter_, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1);
        Out.append(buffer.data(), static_cast<std::size_t>(out - buffer.data()));
        if (!stopped)
            return Text.size();
        if (errno != EILSEQ)
            return std::nullopt;
        const auto [codePoint, length] = Utf8Character(std::string_view(in, inLeft));
        if (!lacking_)
            lacking_ = std::make_unique<std::bitset<0x110000>>();
        (*lacking_)[codePoint] = true;
        AppendReference(Out, codePoint);
        return Text.size() - inLeft + length;
    }

    iconv_t converter_;
    std::unique_ptr<std::bitset<0x110000>> lacking_;
};

inline bool WriteFile(const char* Name, std::string_view Bytes)
{
    const int file = ::open(Name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    const bool written = ::write(file, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
    return ::close(file) == 0 && written;
}

inline std::optional<std::string> ReadFile(const char* Name)
{
    const int file = ::open(Name, O_RDONLY | O_CLOEXEC);
    struct stat status
    {
    };
    if (file < 0 || ::fstat(file, &status) != 0)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    for (ssize_t read = 1; got < bytes.size() && read > 0; got += static_cast<std::size_t>(std::max<ssize_t>(read, 0)))
        read = ::read(file, bytes.data() + got, bytes.size() - got);
    ::close(file);
    if (got != bytes.size())
        return std::nullopt;
    return bytes;
}

// Big5 bytes as UTF-8, in one pass of iconv; nothing when they are not Big5.
inline std::optional<std::string> Big5ToUtf8(const std::string& Bytes)
{
    iconv_t converter = iconv_open("UTF-8", "BIG5");
    std::string text(Bytes.size() * 3 / 2 + 1, '\0');
    char* in = const_cast<char*>(Bytes.data());
    std::size_t inLeft = Bytes.size();
    char* out = text.data();
    std::size_t outLeft = text.size();
    const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    if (!converted)
        return std::nullopt;
    text.resize(text.size() - outLeft);
    return text;
}

// The listing of the element children of Document's root, "name:text" a line.
inline std::string Listing(xmlDoc* Document)
{
    std::string listing;
    for (xmlNode* child = xmlDocGetRootElement(Document)->children; child != nullptr; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue; // the layout between the elements
        xmlChar* content = xmlNodeGetContent(child);
        listing.append(reinterpret_cast<const char*>(child->name))
            .append(":")
            .append(reinterpret_cast<const char*>(content))
            .append("\n");
        xmlFree(content);
    }
    return listing;
}

} // namespace DataPath

// The wall time of each step of the data path, added up over the passes.
class DataPathSteps
{
public:
    static constexpr std::array<const char*, 7> Names = {"compose", "encode", "write",      "read",
                                                         "parse",   "list",   "free_delete"};

    // Starts the first step.
    void Start() { last_ = std::chrono::steady_clock::now(); }
    // Ends step Step, which the next one follows.
    void End(std::size_t Step)
    {
        const auto now = std::chrono::steady_clock::now();
        Seconds[Step] += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }

    std::array<double, Names.size()> Seconds{};

private:
    std::chrono::steady_clock::time_point last_;
};

// The record document of the two values; an empty text for a value that XML cannot hold.
inline std::string RecordDocument(const std::string& Value1, const std::string& Value2)
{
    std::string document = R"(<?xml version="1.0" encoding="Big5"?>)"
                           "\n<Data>\n<L1>";
    document.reserve(Value1.size() + Value2.size() + 128);
    if (!DataPath::AppendEscaped(document, Value1))
        return {};
    document += "</L1>\n<L2>";
    if (!DataPath::AppendEscaped(document, Value2))
        return {};
    document += "</L2>\n</Data>\n";
    return document;
}

// The listing of the two values after the round trip, one "name:text" line
// per child of the root; an empty text when a step failed. With Steps, the
// time of each step is added to it.
inline std::string RunDataPath(const std::string& Value1, const std::string& Value2, DataPathSteps* Steps = nullptr)
{
    using namespace DataPath;
    const auto step = [Steps](std::size_t Step) {
        if (Steps != nullptr)
            Steps->End(Step);
    };
    if (Steps != nullptr)
        Steps->Start();
    {
        std::string document = RecordDocument(Value1, Value2);
        step(0);
        std::string big5;
        const bool encoded = !document.empty() && Big5Writer().Write(document, big5);
        std::string().swap(document);
        step(1);
        if (!encoded || !WriteFile("DataXML.xml", big5))
            return {};
    }
    step(2);
    std::optional<std::string> bytes = ReadFile("DataXML.xml");
    if (!bytes)
        return {};
    if (RunLength(*bytes, IsNotAscii) < bytes->size())
    {
        bytes = Big5ToUtf8(*bytes);
        if (!bytes)
            return {};
    }
    step(3);
    xmlDoc* doc = xmlReadMemory(bytes->data(), static_cast<int>(bytes->size()), "DataXML.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING |
                                    XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC);
    std::string().swap(*bytes);
    step(4);
    const std::string listing = doc != nullptr && xmlDocGetRootElement(doc) != nullptr ? Listing(doc) : "";
    step(5);
    xmlFreeDoc(doc);
    ::unlink("DataXML.xml");
    step(6);
    return listing;
}

// --- The first floor, shown beside only -----------------------------------------

// Big5 bytes of UTF-8 Text through iconv, every character of it; a character
// that Big5 lacks becomes a character reference.
inline std::string ToBig5(const std::string& Text)
{
    static iconv_t converter = iconv_open("BIG5", "UTF-8");
    std::string out;
    out.reserve(Text.size());
    char* in = const_cast<char*>(Text.data());
    std::size_t inLeft = Text.size();
    std::array<char, 4096> buffer{};
    while (inLeft > 0)
    {
        char* at = buffer.data();
        std::size_t left = buffer.size();
        const bool lacking =
            iconv(converter, &in, &inLeft, &at, &left) == static_cast<std::size_t>(-1) && errno == EILSEQ;
        out.append(buffer.data(), static_cast<std::size_t>(at - buffer.data()));
        if (lacking)
        {
            int length = static_cast<int>(std::min<std::size_t>(inLeft, 4));
            DataPath::AppendReference(
                out, static_cast<char32_t>(xmlGetUTF8Char(reinterpret_cast<const xmlChar*>(in), &length)));
            in += length;
            inLeft -= static_cast<std::size_t>(length);
        }
    }
    return out;
}

// The click's first floor: the record document (escaped as above) through iconv to Big5 whole, written and read back
// with stdio, and parsed by libxml2, which decodes the Big5 through iconv again. The program no longer does either of
// those conversions for ASCII text.
inline std::string RunDataPathThroughIconv(const std::string& Value1, const std::string& Value2)
{
    const std::string document = RecordDocument(Value1, Value2);
    {
        const std::string big5 = ToBig5(document);
        FILE* file = std::fopen("DataXML.xml", "wb");
        const bool written = file != nullptr && std::fwrite(big5.data(), 1, big5.size(), file) == big5.size();
        if (file == nullptr || std::fclose(file) != 0 || !written)
            return {};
    }
    std::string bytes;
    if (FILE* file = std::fopen("DataXML.xml", "rb"))
    {
        std::array<char, 65536> buffer{};
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
            bytes.append(buffer.data(), got);
        std::fclose(file);
    }
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "DataXML.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
    const std::string listing = doc != nullptr && xmlDocGetRootElement(doc) != nullptr ? DataPath::Listing(doc) : "";
    xmlFreeDoc(doc);
    ::unlink("DataXML.xml");
    return listing;
}
