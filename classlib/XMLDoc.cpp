#include "classlib/XMLDoc.h"

#include <libxml/encoding.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <memory>

namespace {

struct EncodingHandlerClose
{
    void operator()(xmlCharEncodingHandler* Handler) const { xmlCharEncCloseFunc(Handler); }
};

// Input taken by one call of the converter: the most, and the least after a
// character that it could not convert. Its output is at most twice as long.
constexpr std::size_t ChunkSize = 512;
constexpr std::size_t SmallChunkSize = 8;

// The length of the next chunk of at most Size bytes of UTF-8 text from In,
// ending at a character boundary.
// glibc's converters drop the Unicode tag characters (U+E0000 to U+E007F)
// without a word; they go around the converter.
bool IsTagCharacter(const char* In, const char* End)
{
    return End - In >= 4 && In[0] == '\xF3' && In[1] == '\xA0' && (In[2] == '\x80' || In[2] == '\x81');
}

// The length of the next chunk of at most Size bytes of UTF-8 text from In,
// ending at a character boundary and before any tag character.
std::size_t ChunkLength(const char* In, const char* End, std::size_t Size)
{
    const char* cut = In + std::min<std::size_t>(Size, static_cast<std::size_t>(End - In));
    while (cut != End && cut > In + 1 && (static_cast<unsigned char>(*cut) & 0xC0) == 0x80)
        --cut;
    for (const char* at = In; at < cut; ++at)
        if (IsTagCharacter(at, End))
            return static_cast<std::size_t>(at - In);
    return static_cast<std::size_t>(cut - In);
}

std::string CharacterReference(int CodePoint)
{
    char reference[16];
    std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(CodePoint));
    return reference;
}

} // namespace

std::string EncodeXmlText(std::string_view Text, const std::string& Encoding)
{
    const std::unique_ptr<xmlCharEncodingHandler, EncodingHandlerClose> handler(
        xmlFindCharEncodingHandler(Encoding.c_str()));
    if (!handler || handler->iconv_out == nullptr)
        throw Exception("No converter for the encoding " + Encoding);
    iconv_t converter = handler->iconv_out;

    std::string encoded;
    encoded.reserve(Text.size());
    char* in = const_cast<char*>(Text.data());
    char* const end = in + Text.size();
    char buffer[2 * ChunkSize];
    // After a character that it cannot convert, glibc's converter goes back
    // over its whole input to find where it stopped, so the input goes in
    // chunks, small ones while such characters come.
    std::size_t chunk = ChunkSize;
    while (in != end)
    {
        if (IsTagCharacter(in, end))
        {
            int length = 4;
            encoded += CharacterReference(xmlGetUTF8Char(reinterpret_cast<const xmlChar*>(in), &length));
            in += length;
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
        chunk = SmallChunkSize;
        // The converter stopped at a character that the encoding lacks.
        int length = static_cast<int>(std::min<std::ptrdiff_t>(end - in, 4));
        const int codePoint = error == EILSEQ ? xmlGetUTF8Char(reinterpret_cast<const xmlChar*>(in), &length) : -1;
        if (codePoint < 0)
            throw Exception("Cannot convert text to " + Encoding + ": it is not valid UTF-8");
        encoded += CharacterReference(codePoint);
        in += length;
    }
    return encoded;
}
