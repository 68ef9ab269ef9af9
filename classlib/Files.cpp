/*
 * Wraps stat and unlink, reporting any failure as plain false.
 */
#include "classlib/Files.h"

#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const std::string& Name)
{
    struct stat status
    {
    };
    // stat follows links, so a dangling one counts as missing.
    return ::stat(Name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool DeleteFileA(const std::string& Name)
{
    return ::unlink(Name.c_str()) == 0;
}
