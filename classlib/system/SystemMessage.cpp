#include "SystemMessage_p.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstring>
#include <string_view>

namespace {

// The C library's message for Error, untranslated.
std::string EnglishSystemMessage(int Error)
{
    const char* message = strerrordesc_np(Error);
    return message != nullptr ? message : "Unknown error " + std::to_string(Error);
}

} // namespace

std::string SystemMessage(int Error)
{
    const std::string_view message = std::strerror(Error);
    const char* characterSet = nl_langinfo(CODESET);
    if (std::string_view(characterSet) == "UTF-8")
        return std::string(message);
    const iconv_t converter = iconv_open("UTF-8", characterSet);
    if (converter == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's failure
        return EnglishSystemMessage(Error);
    // A byte of any character set is at most one character, of at most four bytes in UTF-8.
    std::string text(message.size() * 4, '\0');
    char* in = const_cast<char*>(message.data()); // iconv takes its input as char**, and only reads it
    std::size_t inLeft = message.size();
    char* out = text.data();
    std::size_t outLeft = text.size();
    const std::size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<std::size_t>(-1))
        return EnglishSystemMessage(Error);
    text.resize(text.size() - outLeft);
    return text;
}
