#include "LocaleText_p.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>

namespace {

// The locale's character set, as the C library names it; nothing for UTF-8
// and for the C locale's ASCII, in which text is taken as it is.
std::optional<std::string> CharacterSetToConvert()
{
    const std::string_view characterSet = nl_langinfo(CODESET);
    if (characterSet == "UTF-8" || characterSet == "ANSI_X3.4-1968")
        return std::nullopt;
    return std::string(characterSet);
}

// Text converted by iconv from the set From to the set To; nothing where
// iconv knows neither set or Text is not valid in From.
std::optional<std::string> Convert(std::string_view Text, const std::string& From, const std::string& To)
{
    const iconv_t converter = iconv_open(To.c_str(), From.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) // NOLINT(performance-no-int-to-ptr): iconv_open's failure
        return std::nullopt;
    std::string converted;
    // iconv takes its input as char**, and only reads it.
    char* in = const_cast<char*>(Text.data());
    std::size_t inLeft = Text.size();
    bool valid = true;
    while (valid && inLeft > 0)
    {
        // A character of any set takes at most four bytes in UTF-8, and a Big5 one two.
        const std::size_t start = converted.size();
        converted.resize(start + inLeft * 4 + 16);
        char* out = converted.data() + start;
        std::size_t outLeft = converted.size() - start;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        converted.resize(converted.size() - outLeft);
        valid = result != static_cast<std::size_t>(-1) || errno == E2BIG;
    }
    iconv_close(converter);
    if (!valid)
        return std::nullopt;
    return converted;
}

} // namespace

std::optional<std::string> FromLocaleCharacterSet(std::string_view Text)
{
    const std::optional<std::string> characterSet = CharacterSetToConvert();
    if (!characterSet)
        return std::string(Text);
    return Convert(Text, *characterSet, "UTF-8");
}

std::string ToLocaleCharacterSet(std::string_view Text)
{
    const std::optional<std::string> characterSet = CharacterSetToConvert();
    if (!characterSet)
        return std::string(Text);
    return Convert(Text, "UTF-8", *characterSet + "//TRANSLIT").value_or(std::string(Text));
}

std::string ShownFileName(std::string_view Name)
{
    return FromLocaleCharacterSet(Name).value_or(std::string(Name));
}
