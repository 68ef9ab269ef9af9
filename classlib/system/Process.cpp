#include "Process_p.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace {

// Opens /dev/null on each of descriptors 0 to 2 that is closed. A new
// descriptor is the lowest one free, so the closed ones are taken in order.
void OpenClosedStandardStreams()
{
    for (int stream = 0; stream <= 2; ++stream)
        if (::fcntl(stream, F_GETFD) == -1 && errno == EBADF && ::open("/dev/null", O_RDWR) != stream)
            return;
}

void SetUpProcess(int /*Argc*/, char** /*Argv*/, char** /*Environment*/)
{
    OpenClosedStandardStreams();
    std::signal(SIGPIPE, SIG_IGN);
}

// The program's pre-initialization array runs before the initializers of
// every shared library and of the program itself: nothing can open a file
// before it. Only a program can have one, and the class library is linked
// into the program.
[[maybe_unused]] __attribute__((section(".preinit_array"), used)) void (*const setUpProcess)(int, char**,
                                                                                             char**) = SetUpProcess;

// The descriptors open, of at most Limit; all of them where not one more can
// be opened, and the standard streams alone where /proc cannot tell.
long OpenFileDescriptors(long Limit)
{
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return errno == EMFILE || errno == ENFILE ? Limit : 3;
    long open = -1; // the directory's own
    while (const dirent* entry = ::readdir(descriptors))
        if (entry->d_name[0] != '.')
            ++open;
    ::closedir(descriptors);
    return std::max(open, 0L);
}

} // namespace

long FreeFileDescriptors()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    const rlim_t raised = std::min<rlim_t>(limit.rlim_max, std::max<rlim_t>(limit.rlim_cur, FD_SETSIZE));
    if (raised > limit.rlim_cur)
    {
        limit.rlim_cur = raised;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    const long allowed = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, 1L << 30));
    return std::max(allowed - OpenFileDescriptors(allowed), 0L);
}
