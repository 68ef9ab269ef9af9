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
    std::size_t inLeft = Text.size();
    char buffer[4096];
    while (inLeft > 0)
    {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        encoded.append(buffer, static_cast<std::size_t>(out - buffer));
        if (result != static_cast<std::size_t>(-1) || error == E2BIG)
            continue;
        // The converter stopped at a character that the encoding lacks.
        int length = static_cast<int>(std::min<std::size_t>(inLeft, 4));
        const int codePoint = error == EILSEQ ? xmlGetUTF8Char(reinterpret_cast<const xmlChar*>(in), &length) : -1;
        if (codePoint < 0)
            throw Exception("Cannot convert text to " + Encoding + ": it is not valid UTF-8");
        encoded += CharacterReference(codePoint);
        in += length;
        inLeft -= static_cast<std::size_t>(length);
    }
    return encoded;
}
