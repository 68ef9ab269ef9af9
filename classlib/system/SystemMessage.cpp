/*
 * Turns an error number into text, trying the locale's wording before the untranslated one.
 */
#include "SystemMessage_p.h"

#include "LocaleText_p.h"

#include <cstring>

namespace {

// The C library's message for Error, untranslated.
std::string EnglishSystemMessage(int Error)
{
    const char* message = strerrordesc_np(Error);
    // Null means the C library has no such error: 9999 gives "Unknown error 9999".
    return message != nullptr ? message : "Unknown error " + std::to_string(Error);
}

} // namespace

std::string SystemMessage(int Error)
{
    return FromLocaleCharacterSet(std::strerror(Error)).value_or(EnglishSystemMessage(Error));
}
