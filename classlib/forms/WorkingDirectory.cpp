#include "WorkingDirectory_p.h"

#include "LocaleText_p.h"
#include "System.h"
#include "SystemMessage_p.h"

#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void RaiseCannotUse(const std::string& Directory, int Error)
{
    //: %1 is a directory's full name, %2 the system's reason
    throw Exception(Format(QCoreApplication::translate("Forms", "Cannot use the working directory %1: %2"),
                           {ShownFileName(Directory), SystemMessage(Error)}));
}

} // namespace

void EnterNamedWorkingDirectory()
{
    const char* named = std::getenv(WorkingDirectoryVariable);
    if (named == nullptr || *named == '\0')
        return;
    const std::string directory = named;
    // As mkdir -p does, from the top: a directory that is there already
    // reports EEXIST before any lack of permission to write beside it.
    for (std::size_t end = directory.find('/', 1);; end = directory.find('/', end + 1))
    {
        const std::string path = directory.substr(0, end);
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            RaiseCannotUse(directory, errno);
        if (end == std::string::npos)
            break;
    }
    if (::chdir(directory.c_str()) != 0)
        RaiseCannotUse(directory, errno);
}
