#include "Files.h"

#include "FileSteps_p.h"
#include "System.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

namespace {

class TFileDescriptor
{
public:
    explicit TFileDescriptor(int Descriptor = -1) : descriptor_(Descriptor) {}
    TFileDescriptor(TFileDescriptor&& Other) noexcept : descriptor_(std::exchange(Other.descriptor_, -1)) {}
    TFileDescriptor& operator=(TFileDescriptor&& Other) noexcept
    {
        std::swap(descriptor_, Other.descriptor_);
        return *this;
    }
    ~TFileDescriptor()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }

    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

// What tells the file that SaveToFile wrote from any other under its name.
// It is kept open, so that no other file can get its device and inode numbers
// while it is remembered.
struct TWrittenFile
{
    TFileDescriptor File;
    dev_t Device;
    ino_t Inode;
    off_t Size;
    // What was written, until the file is read back: a rewrite in place shows
    // only in the bytes, since change times are too coarse to show it on some
    // file systems, and on any within one tick of the clock.
    std::optional<std::string> Bytes;
};

// The files that SaveToFile wrote and DeleteFileA has not removed, by full
// name. The file functions take a name, as the platform's do, and a name says
// nothing of which file it stands for by now; what each saved name held is
// kept here, so that FileExists, ReadWholeFile and DeleteFileA can tell the
// saved file from one that another process put in its place.
std::map<std::string, TWrittenFile>& WrittenFiles()
{
    static std::map<std::string, TWrittenFile> files;
    return files;
}

std::function<void(TFileStep, const std::string&)>& FileStepHook()
{
    static std::function<void(TFileStep, const std::string&)> hook;
    return hook;
}

void AfterStep(TFileStep Step, const std::string& Name)
{
    if (FileStepHook())
        FileStepHook()(Step, Name);
}

// The C library's message for Error, untranslated.
std::string EnglishSystemMessage(int Error)
{
    const char* message = strerrordesc_np(Error);
    return message != nullptr ? message : "Unknown error " + std::to_string(Error);
}

// The system's message for Error, in the user's language, as 8-bit text
// (UTF-8). The C library gives it in the locale's character set, which need
// not be UTF-8 (zh_TW.BIG5 gives Big5); where that cannot be converted, the
// message is given in English.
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

// Name against the current working directory; Name itself when that is gone.
std::string FullName(const std::string& Name)
{
    if (Name.starts_with('/'))
        return Name;
    char* directory = ::getcwd(nullptr, 0);
    if (directory == nullptr)
        return Name;
    std::string full = directory;
    std::free(directory);
    return (full.ends_with('/') ? full : full + '/') + Name;
}

TWrittenFile* FindWritten(const std::string& FullName)
{
    const auto found = WrittenFiles().find(FullName);
    return found != WrittenFiles().end() ? &found->second : nullptr;
}

bool IsSameFile(const struct stat& Status, const TWrittenFile& File)
{
    return Status.st_dev == File.Device && Status.st_ino == File.Inode;
}

bool HoldsAsWritten(const struct stat& Status, const TWrittenFile& File)
{
    return S_ISREG(Status.st_mode) && IsSameFile(Status, File) && Status.st_size == File.Size;
}

// One of the reasons the library gives for a file it will not write or read,
// in the user's language; its words are marked with QT_TRANSLATE_NOOP.
std::string Reason(const char* Words)
{
    return QCoreApplication::translate("Files", Words).toStdString();
}

std::string Replaced(const std::string& FullName)
{
    //: %1 is the scratch file's full name
    return Format(QCoreApplication::translate("Files", "%1 was replaced or removed after it was saved"), {FullName});
}

[[noreturn]] void RaiseReplaced(const std::string& FullName)
{
    throw Exception(Replaced(FullName));
}

// Raises unless Name still holds Written, the file as SaveToFile left it.
void RequireAsWritten(const std::string& Name, const std::string& FullName, const TWrittenFile& Written)
{
    struct stat status
    {
    };
    if (::lstat(Name.c_str(), &status) != 0 || !HoldsAsWritten(status, Written))
        RaiseReplaced(FullName);
}

[[noreturn]] void RaiseCannotWrite(const std::string& FullName, const std::string& Reason)
{
    //: %1 is the scratch file's full name, %2 the reason: the system's message, or one of the reasons given here
    throw Exception(Format(QCoreApplication::translate("Files", "Cannot write %1: %2"), {FullName, Reason}));
}

[[noreturn]] void RaiseCannotRead(const std::string& Name, const std::string& Reason)
{
    //: %1 is a file's name, %2 the reason: the system's message, or one of the reasons given here
    throw Exception(Format(QCoreApplication::translate("Files", "Cannot read %1: %2"), {Name, Reason}));
}

// Why SaveToFile must not replace what stands under Name; empty when it may.
// Only a regular file with no other name that the user may write is taken to
// be the program's own: anything else was put there on purpose, and refusing
// it loses nothing. Replacing a file ignores its permissions, so a file that
// could not be opened for writing would be destroyed.
std::string RefusalReason(const std::string& Name)
{
    struct stat status
    {
    };
    if (::lstat(Name.c_str(), &status) != 0)
        return errno == ENOENT ? "" : SystemMessage(errno);
    if (S_ISREG(status.st_mode) && status.st_nlink > 1)
        return Reason(QT_TRANSLATE_NOOP("Files", "the file has other names as well"));
    if (S_ISREG(status.st_mode))
        return ::faccessat(AT_FDCWD, Name.c_str(), W_OK, AT_EACCESS) == 0 ? "" : SystemMessage(errno);
    if (S_ISLNK(status.st_mode))
        return Reason(QT_TRANSLATE_NOOP("Files", "it is a symbolic link"));
    if (S_ISDIR(status.st_mode))
        return SystemMessage(EISDIR);
    if (S_ISFIFO(status.st_mode))
        return Reason(QT_TRANSLATE_NOOP("Files", "it is a named pipe"));
    if (S_ISSOCK(status.st_mode))
        return Reason(QT_TRANSLATE_NOOP("Files", "it is a socket"));
    return Reason(QT_TRANSLATE_NOOP("Files", "it is a device"));
}

// True when the directory that Name is in takes new files but lets none be
// removed or renamed (append-only): every file made there would stay, and
// the system would say so only once a file is there. False where the file
// system keeps no such flag.
bool IsAppendOnlyDirectoryOf(const std::string& Name)
{
    const std::size_t slash = Name.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : Name.substr(0, slash + 1);
    const TFileDescriptor file(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    int flags = 0;
    return file.Get() >= 0 && ::ioctl(file.Get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// The bytes kept of Written, once the open File has been read to its end and
// found to hold just those; raises otherwise. Read in pieces, so that no
// second copy of the file is held, and never past one byte more than written.
std::string ReadBackAsWritten(int File, const std::string& Name, const std::string& FullName, TWrittenFile& Written)
{
    std::string_view expected = *Written.Bytes;
    std::array<char, 65536> piece{};
    while (true)
    {
        const ssize_t count = ::read(File, piece.data(), std::min(piece.size(), expected.size() + 1));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            RaiseCannotRead(Name, SystemMessage(errno));
        if (count == 0)
            break;
        const std::string_view read(piece.data(), static_cast<std::size_t>(count));
        if (!expected.starts_with(read))
            RaiseReplaced(FullName);
        expected.remove_prefix(read.size());
    }
    if (!expected.empty())
        RaiseReplaced(FullName);
    std::string bytes = std::move(*Written.Bytes);
    Written.Bytes.reset();
    return bytes;
}

// A new empty file under a free name beside Name, readable and writable by its
// owner only; removed again unless it has taken Name.
class TNewFile
{
public:
    explicit TNewFile(const std::string& Name) : path_(Name + ".XXXXXX"), file_(::mkostemp(path_.data(), O_CLOEXEC)) {}
    TNewFile(const TNewFile&) = delete;
    TNewFile& operator=(const TNewFile&) = delete;
    ~TNewFile()
    {
        if (Created() && !placed_)
            ::unlink(path_.c_str());
    }

    bool Created() const { return file_.Get() >= 0; }
    int Descriptor() const { return file_.Get(); }
    // The file, open, once it has taken Name.
    TFileDescriptor Take() { return std::move(file_); }

    // Puts the file in place of Name; the error, or 0.
    int Place(const std::string& Name)
    {
        placed_ = ::rename(path_.c_str(), Name.c_str()) == 0;
        return placed_ ? 0 : errno;
    }

private:
    std::string path_;
    TFileDescriptor file_;
    bool placed_ = false;
};

// The error of writing all of Bytes, or 0.
int WriteAll(int Descriptor, std::string_view Bytes)
{
    while (!Bytes.empty())
    {
        const ssize_t written = ::write(Descriptor, Bytes.data(), Bytes.size());
        if (written < 0 && errno != EINTR)
            return errno;
        if (written > 0)
            Bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

} // namespace

void SaveToFile(const std::string& Name, std::string Bytes)
{
    const std::string fullName = FullName(Name);
    if (const std::string reason = RefusalReason(Name); !reason.empty())
        RaiseCannotWrite(fullName, reason);
    if (IsAppendOnlyDirectoryOf(Name))
        RaiseCannotWrite(fullName, Reason(QT_TRANSLATE_NOOP(
                                       "Files", "no file can be removed from the directory (it is append-only)")));
    // Creating the file shows that the directory can be written to, so the
    // name can be removed again; until it is placed, nothing else has changed.
    TNewFile file(Name);
    if (!file.Created())
        RaiseCannotWrite(fullName, SystemMessage(errno));
    struct stat status
    {
    };
    int error = WriteAll(file.Descriptor(), Bytes);
    if (error == 0)
        error = file.Place(Name);
    if (error == 0 && ::fstat(file.Descriptor(), &status) != 0)
        error = errno;
    if (error != 0)
        RaiseCannotWrite(fullName, SystemMessage(error));
    WrittenFiles().insert_or_assign(
        fullName, TWrittenFile{file.Take(), status.st_dev, status.st_ino, status.st_size, std::move(Bytes)});
    AfterStep(TFileStep::Saved, Name);
}

bool FileExists(const std::string& Name)
{
    const std::string fullName = FullName(Name);
    if (const TWrittenFile* written = FindWritten(fullName))
    {
        RequireAsWritten(Name, fullName, *written);
        return true;
    }
    struct stat status
    {
    };
    return ::stat(Name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string ReadWholeFile(const std::string& Name)
{
    const std::string fullName = FullName(Name);
    TWrittenFile* written = FindWritten(fullName);
    struct stat status
    {
    };
    // Checked before opening as well: opening a pipe or a device could block or act.
    if (written != nullptr)
        RequireAsWritten(Name, fullName, *written);
    else if (::stat(Name.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        RaiseCannotRead(Name, Reason(QT_TRANSLATE_NOOP("Files", "it is not a regular file")));
    const TFileDescriptor file(
        ::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (written != nullptr ? O_NOFOLLOW : 0)));
    if (file.Get() < 0 && written != nullptr)
        RaiseReplaced(fullName);
    if (file.Get() < 0)
        RaiseCannotRead(Name, SystemMessage(errno));
    if (::fstat(file.Get(), &status) != 0)
        RaiseCannotRead(Name, SystemMessage(errno));
    if (written != nullptr && !HoldsAsWritten(status, *written))
        RaiseReplaced(fullName);
    if (!S_ISREG(status.st_mode))
        RaiseCannotRead(Name, Reason(QT_TRANSLATE_NOOP("Files", "it is not a regular file")));
    if (written != nullptr && written->Bytes)
    {
        std::string bytes = ReadBackAsWritten(file.Get(), Name, fullName, *written);
        AfterStep(TFileStep::Read, Name);
        return bytes;
    }

    // At most the size that the file had when it was opened, or was saved with.
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t length = 0;
    while (length < bytes.size())
    {
        const ssize_t count = ::read(file.Get(), bytes.data() + length, bytes.size() - length);
        if (count < 0 && errno != EINTR)
            RaiseCannotRead(Name, SystemMessage(errno));
        if (count == 0)
            break;
        length += static_cast<std::size_t>(std::max<ssize_t>(count, 0));
    }
    if (written != nullptr && length != bytes.size())
        RaiseReplaced(fullName);
    bytes.resize(length);
    return bytes;
}

namespace {

std::string CannotDelete(const std::string& FullName, const std::string& Reason)
{
    //: %1 is the scratch file's full name, %2 the system's reason
    return Format(QCoreApplication::translate("Files", "Cannot delete %1: %2"), {FullName, Reason});
}

// Removes Name, as DeleteFileA does; why it could not, or nothing when it did.
std::string Delete(const std::string& Name)
{
    const std::string fullName = FullName(Name);
    const TWrittenFile* written = FindWritten(fullName);
    struct stat status
    {
    };
    if (::lstat(Name.c_str(), &status) != 0 || (written != nullptr && !IsSameFile(status, *written)))
    {
        const int error = errno;
        const bool saved = written != nullptr;
        WrittenFiles().erase(fullName);
        return saved ? Replaced(fullName) : CannotDelete(fullName, SystemMessage(error));
    }
    // Another process could still put a file under the name between the check
    // above and this call: the system offers no removal on condition.
    if (S_ISDIR(status.st_mode))
        return CannotDelete(fullName, SystemMessage(EISDIR));
    if (::unlink(Name.c_str()) != 0)
        return CannotDelete(fullName, SystemMessage(errno));
    WrittenFiles().erase(fullName);
    return {};
}

} // namespace

bool DeleteFileA(const std::string& Name)
{
    return Delete(Name).empty();
}

void DeleteSavedFile(const std::string& Name)
{
    if (const std::string failure = Delete(Name); !failure.empty())
        throw Exception(failure);
}

void SetFileStepHook(std::function<void(TFileStep Step, const std::string& Name)> Hook)
{
    FileStepHook() = std::move(Hook);
}
