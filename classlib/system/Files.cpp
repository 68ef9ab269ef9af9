#include "Files.h"

#include "FileSteps_p.h"
#include "LocaleText_p.h"
#include "System.h"
#include "SystemMessage_p.h"

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <compare>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <random>
#include <utility>
#include <vector>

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

// Where a name stands: its directory, opened once, and its last part, which
// the system calls take relative to that directory. A directory renamed or
// replaced afterwards changes nothing of what the name stands for here.
struct TPlace
{
    TFileDescriptor Directory;
    std::string Base;
};

// Name's place. Its directory is opened for reading, so that its flags and
// entries can be read, and only as a path where the user may not read it;
// not opened at all (-1, with errno set) where it cannot be reached.
TPlace PlaceOf(const std::string& Name)
{
    const std::size_t slash = Name.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : Name.substr(0, slash);
    TPlace place{TFileDescriptor(), slash == std::string::npos ? Name : Name.substr(slash + 1)};
    int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 && errno == EACCES)
        descriptor = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    place.Directory = TFileDescriptor(descriptor);
    return place;
}

// What a saved file was saved as: the name as given and, for a relative one,
// the working directory it was given in. A rename of that directory leaves
// the directory itself, and so the key, as it was.
struct TNameKey
{
    dev_t Device;
    ino_t Inode;
    std::string Name;

    auto operator<=>(const TNameKey&) const = default;
};

TNameKey KeyOf(const std::string& Name)
{
    struct stat status
    {
    };
    if (Name.starts_with('/') || ::stat(".", &status) != 0)
        return {0, 0, Name};
    return {status.st_dev, status.st_ino, Name};
}

// What tells the file that SaveToFile wrote from any other under its name.
// It is kept open, so that no other file can get its device and inode numbers
// while it is remembered, and it is read back through this descriptor.
struct TWrittenFile
{
    TPlace Place;
    std::string Shown; // its full name as the user knew it at the save, for messages
    TFileDescriptor File;
    dev_t Device;
    ino_t Inode;
    off_t Size;
    // What was written, until the file is read back: a rewrite in place shows
    // only in the bytes, since change times are too coarse to show it on some
    // file systems, and on any within one tick of the clock.
    std::optional<std::string> Bytes;
    // Found rewritten in place: what it holds is another program's now, and
    // it is kept as a file put in its place is.
    bool Changed = false;
};

// The files that SaveToFile wrote and DeleteFileA has not removed. The file
// functions take a name, as the platform's do, and a name says nothing of
// which file it stands for by now; what each saved name held is kept here,
// so that FileExists, ReadWholeFile and DeleteFileA deal with the saved file
// in the directory it was saved in, and tell it from one that another
// process put in its place.
std::map<TNameKey, TWrittenFile>& WrittenFiles()
{
    static std::map<TNameKey, TWrittenFile> files;
    return files;
}

TWrittenFile* FindWritten(const std::string& Name)
{
    const auto found = WrittenFiles().find(KeyOf(Name));
    return found != WrittenFiles().end() ? &found->second : nullptr;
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

bool unnamedFilesUsed = true;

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

bool IsSameFile(const struct stat& Status, const TWrittenFile& File)
{
    return Status.st_dev == File.Device && Status.st_ino == File.Inode;
}

// One of the reasons the library gives for a file it will not write or read,
// in the user's language; its words are marked with QT_TRANSLATE_NOOP.
std::string Reason(const char* Words)
{
    return QCoreApplication::translate("Files", Words).toStdString();
}

std::string Replaced(const std::string& Shown)
{
    //: %1 is the scratch file's full name
    return Format(QCoreApplication::translate("Files", "%1 was replaced or removed after it was saved"), {Shown});
}

[[noreturn]] void RaiseReplaced(const std::string& Shown)
{
    throw Exception(Replaced(Shown));
}

// Raises, and gives the file up as another's, since its bytes are.
[[noreturn]] void RaiseChanged(TWrittenFile& Written)
{
    Written.Changed = true;
    RaiseReplaced(Written.Shown);
}

// Raises unless the saved file's name still holds Written, the file as
// SaveToFile left it.
void RequireAsWritten(TWrittenFile& Written)
{
    struct stat status
    {
    };
    if (Written.Changed ||
        ::fstatat(Written.Place.Directory.Get(), Written.Place.Base.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || !IsSameFile(status, Written))
        RaiseReplaced(Written.Shown);
    if (status.st_size != Written.Size)
        RaiseChanged(Written);
}

[[noreturn]] void RaiseCannotWrite(const std::string& Shown, const std::string& Reason)
{
    //: %1 is the scratch file's full name, %2 the reason: the system's message, or one of the reasons given here
    throw Exception(Format(QCoreApplication::translate("Files", "Cannot write %1: %2"), {Shown, Reason}));
}

[[noreturn]] void RaiseCannotRead(const std::string& Name, const std::string& Reason)
{
    //: %1 is a file's name, %2 the reason: the system's message, or one of the reasons given here
    throw Exception(Format(QCoreApplication::translate("Files", "Cannot read %1: %2"), {ShownFileName(Name), Reason}));
}

// Why SaveToFile must not replace what stands under the name at Place; empty
// when it may. Only a regular file with no other name that the user may
// write is taken to be the program's own: anything else was put there on
// purpose, and refusing it loses nothing. Replacing a file ignores its
// permissions, so a file that could not be opened for writing would be
// destroyed.
std::string RefusalReason(const TPlace& Place)
{
    struct stat status
    {
    };
    if (::fstatat(Place.Directory.Get(), Place.Base.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? "" : SystemMessage(errno);
    if (S_ISREG(status.st_mode) && status.st_nlink > 1)
        return Reason(QT_TRANSLATE_NOOP("Files", "the file has other names as well"));
    if (S_ISREG(status.st_mode))
        return ::faccessat(Place.Directory.Get(), Place.Base.c_str(), W_OK, AT_EACCESS) == 0 ? ""
                                                                                             : SystemMessage(errno);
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

// True when Directory takes new files but lets none be removed or renamed
// (append-only): every file made there would stay, and the system would say
// so only once a file is there. False where the file system keeps no such
// flag, or the directory could only be opened as a path.
bool IsAppendOnly(int Directory)
{
    int flags = 0;
    return ::ioctl(Directory, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_APPEND_FL) != 0;
}

// --- Files under a partial name ----------------------------------------------------
//
// Where a file cannot be written without a name, it is written under a
// partial name beside the one it is to take: Base.partial-XXXXXX, with six
// random letters and digits. Its writer locks it (flock) before it writes a
// byte, and holds the lock while it lives, so that once the lock can be
// taken, the writer is gone. A writer that was killed outright leaves it
// behind, and the next save beside it removes it.

constexpr std::string_view PartialInfix = ".partial-";
constexpr std::size_t PartialLetters = 6;
// An empty one may be a writer's that has made it and not locked it yet.
constexpr std::time_t EmptyPartialAge = 60;

std::string PartialName(const std::string& Base)
{
    static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = Base + std::string(PartialInfix);
    for (std::size_t i = 0; i < PartialLetters; ++i)
        name += Letters[random() % Letters.size()];
    return name;
}

bool IsPartialName(std::string_view Name, std::string_view Base)
{
    if (!Name.starts_with(Base) || !Name.substr(Base.size()).starts_with(PartialInfix))
        return false;
    const std::string_view letters = Name.substr(Base.size() + PartialInfix.size());
    return letters.size() == PartialLetters && std::all_of(letters.begin(), letters.end(), [](char C) {
               return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9');
           });
}

// Locks File as a writer's while this process has it open; where the file
// system offers no locks, it stays unlocked, and no save removes it.
void LockAsWritersFile(int File)
{
    ::flock(File, LOCK_EX | LOCK_NB);
}

// Removes Name in Directory when it is a file under a partial name that its
// writer left behind: a regular file of the user's with no other name, for
// its owner alone, that no living writer holds locked, and not an empty one
// made in the last minute. Another process could still put a file under the
// name between the last check and the removal: the system offers no removal
// on condition.
void RemoveIfLeftBehind(int Directory, const std::string& Name)
{
    struct stat named
    {
    };
    struct stat status
    {
    };
    // Checked before opening: opening a pipe or a device could block or act.
    if (::fstatat(Directory, Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return;
    const TFileDescriptor file(::openat(Directory, Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || status.st_dev != named.st_dev ||
        status.st_ino != named.st_ino)
        return;
    const bool writersOwn =
        S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
    if (!writersOwn || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0)
        return;
    if (status.st_size == 0 && std::time(nullptr) - status.st_ctime < EmptyPartialAge)
        return;
    if (::fstatat(Directory, Name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == status.st_dev &&
        named.st_ino == status.st_ino)
        ::unlinkat(Directory, Name.c_str(), 0);
}

// Removes the files under partial names of Place's that their writers left
// behind. Nothing is removed where the directory cannot be read.
void RemoveLeftBehind(const TPlace& Place)
{
    const int copy = ::openat(Place.Directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return;
    DIR* entries = ::fdopendir(copy);
    if (entries == nullptr)
    {
        ::close(copy);
        return;
    }
    // Gathered first: removing entries while reading could skip others.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries))
        if (IsPartialName(entry->d_name, Place.Base))
            names.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const std::string& name : names)
        RemoveIfLeftBehind(Place.Directory.Get(), name);
}

// A new file under a partial name beside Place's, readable and writable by
// its owner only and locked as its writer's; removed again unless it has
// taken Place's name.
class TPartialFile
{
public:
    explicit TPartialFile(const TPlace& Place) : place_(Place)
    {
        for (int attempt = 0; attempt < 100 && !Created() && error_ == EEXIST; ++attempt)
        {
            name_ = PartialName(Place.Base);
            file_ = TFileDescriptor(::openat(place_.Directory.Get(), name_.c_str(),
                                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            error_ = Created() ? 0 : errno;
        }
        if (Created())
            LockAsWritersFile(file_.Get());
    }
    TPartialFile(const TPartialFile&) = delete;
    TPartialFile& operator=(const TPartialFile&) = delete;
    ~TPartialFile()
    {
        if (Created() && !placed_)
            ::unlinkat(place_.Directory.Get(), name_.c_str(), 0);
    }

    bool Created() const { return file_.Get() >= 0; }
    // Why it could not be made.
    int Error() const { return error_; }
    int Descriptor() const { return file_.Get(); }
    // The file, open, once it has taken the name.
    TFileDescriptor Take() { return std::move(file_); }

    // Puts the file in place of the name; the error, or 0.
    int Place()
    {
        placed_ = ::renameat(place_.Directory.Get(), name_.c_str(), place_.Directory.Get(), place_.Base.c_str()) == 0;
        return placed_ ? 0 : errno;
    }

private:
    const TPlace& place_;
    std::string name_;
    TFileDescriptor file_;
    int error_ = EEXIST;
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

// Gives the unnamed file File the name Name in Directory; the error, or 0.
// A process may link a file by its descriptor alone only where it may read
// any file; others link it through its entry in /proc.
int GiveName(int File, int Directory, const std::string& Name)
{
    const std::string entry = "/proc/self/fd/" + std::to_string(File);
    if (::linkat(AT_FDCWD, entry.c_str(), Directory, Name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error != EEXIST && ::linkat(File, "", Directory, Name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return error;
}

// Puts the unnamed file File under Place's name; the error, or 0. Where the
// name is free, the file takes it in one step. Otherwise it goes in under a
// partial name, as its writer's, and from there over the file it replaces.
int PutInPlace(int File, const TPlace& Place)
{
    const int directory = Place.Directory.Get();
    int error = GiveName(File, directory, Place.Base);
    std::string partial;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt)
    {
        partial = PartialName(Place.Base);
        error = GiveName(File, directory, partial);
    }
    if (error != 0 || partial.empty())
        return error;
    if (::renameat(directory, partial.c_str(), directory, Place.Base.c_str()) == 0)
        return 0;
    error = errno;
    ::unlinkat(directory, partial.c_str(), 0);
    return error;
}

// True when the error of naming an unnamed file says that this process
// cannot name one (without /proc, or without the right to its entries
// there), rather than that the directory takes no name.
bool CannotNameUnnamedFiles(int Error)
{
    return Error == ENOENT || Error == EACCES || Error == EPERM;
}

// The error of writing Bytes to a new file, for its owner only, and putting
// it under Place's name, or 0; File is then that file, open. The file has no
// name while it is written, where the file system allows, so that a writer
// killed outright leaves nothing; otherwise it has a partial name. Where no
// unnamed file can be made (the file system makes none, or the directory is
// gone), the error is the one of making a named file, which says why.
int WriteNewFile(const TPlace& Place, std::string_view Bytes, TFileDescriptor& File)
{
    if (unnamedFilesUsed)
    {
        TFileDescriptor unnamed(::openat(Place.Directory.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (unnamed.Get() >= 0)
        {
            // Locked before it may get a partial name.
            LockAsWritersFile(unnamed.Get());
            if (const int error = WriteAll(unnamed.Get(), Bytes); error != 0)
                return error;
            const int error = PutInPlace(unnamed.Get(), Place);
            if (error == 0)
                File = std::move(unnamed);
            if (!CannotNameUnnamedFiles(error))
                return error;
        }
    }
    TPartialFile partial(Place);
    if (!partial.Created())
        return partial.Error();
    if (const int error = WriteAll(partial.Descriptor(), Bytes); error != 0)
        return error;
    if (const int error = partial.Place(); error != 0)
        return error;
    File = partial.Take();
    return 0;
}

// --- Reading back -------------------------------------------------------------------

// The bytes kept of Written, once its file has been read to its end and
// found to hold just those; raises otherwise. Read in pieces, so that no
// second copy of the file is held, and never past one byte more than written.
std::string ReadBackAsWritten(TWrittenFile& Written, const std::string& Name)
{
    std::string_view expected = *Written.Bytes;
    std::array<char, 65536> piece{};
    off_t offset = 0;
    while (true)
    {
        const ssize_t count =
            ::pread(Written.File.Get(), piece.data(), std::min(piece.size(), expected.size() + 1), offset);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            RaiseCannotRead(Name, SystemMessage(errno));
        if (count == 0)
            break;
        const std::string_view read(piece.data(), static_cast<std::size_t>(count));
        if (!expected.starts_with(read))
            RaiseChanged(Written);
        expected.remove_prefix(read.size());
        offset += count;
    }
    if (!expected.empty())
        RaiseChanged(Written);
    std::string bytes = std::move(*Written.Bytes);
    Written.Bytes.reset();
    return bytes;
}

// The bytes of the saved file Written, read through its own descriptor: at
// the first read, as written or not at all; later, as many as were written.
std::string ReadSaved(TWrittenFile& Written, const std::string& Name)
{
    RequireAsWritten(Written);
    if (Written.Bytes)
    {
        std::string bytes = ReadBackAsWritten(Written, Name);
        AfterStep(TFileStep::Read, Name);
        return bytes;
    }
    std::string bytes(static_cast<std::size_t>(Written.Size), '\0');
    std::size_t length = 0;
    while (length < bytes.size())
    {
        const ssize_t count =
            ::pread(Written.File.Get(), bytes.data() + length, bytes.size() - length, static_cast<off_t>(length));
        if (count < 0 && errno != EINTR)
            RaiseCannotRead(Name, SystemMessage(errno));
        if (count == 0)
            RaiseChanged(Written);
        length += static_cast<std::size_t>(std::max<ssize_t>(count, 0));
    }
    return bytes;
}

} // namespace

void SaveToFile(const std::string& Name, std::string Bytes)
{
    const std::string shown = ShownFileName(FullName(Name));
    TPlace place = PlaceOf(Name);
    if (place.Directory.Get() < 0)
        RaiseCannotWrite(shown, SystemMessage(errno));
    if (const std::string reason = RefusalReason(place); !reason.empty())
        RaiseCannotWrite(shown, reason);
    if (IsAppendOnly(place.Directory.Get()))
        RaiseCannotWrite(
            shown, Reason(QT_TRANSLATE_NOOP("Files", "no file can be removed from the directory (it is append-only)")));
    RemoveLeftBehind(place);
    // Creating the file shows that the directory can be written to, so the
    // name can be removed again; until it is placed, nothing else has changed.
    TFileDescriptor file;
    if (const int error = WriteNewFile(place, Bytes, file); error != 0)
        RaiseCannotWrite(shown, SystemMessage(error));
    struct stat status
    {
    };
    ::fstat(file.Get(), &status);
    WrittenFiles().insert_or_assign(KeyOf(Name), TWrittenFile{std::move(place), shown, std::move(file), status.st_dev,
                                                              status.st_ino, status.st_size, std::move(Bytes)});
    AfterStep(TFileStep::Saved, Name);
}

bool FileExists(const std::string& Name)
{
    if (TWrittenFile* written = FindWritten(Name))
    {
        RequireAsWritten(*written);
        return true;
    }
    struct stat status
    {
    };
    return ::stat(Name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string ReadWholeFile(const std::string& Name)
{
    if (TWrittenFile* written = FindWritten(Name))
        return ReadSaved(*written, Name);
    struct stat status
    {
    };
    // Checked before opening as well: opening a pipe or a device could block or act.
    if (::stat(Name.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        RaiseCannotRead(Name, Reason(QT_TRANSLATE_NOOP("Files", "it is not a regular file")));
    const TFileDescriptor file(::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0)
        RaiseCannotRead(Name, SystemMessage(errno));
    if (!S_ISREG(status.st_mode))
        RaiseCannotRead(Name, Reason(QT_TRANSLATE_NOOP("Files", "it is not a regular file")));

    // At most the size that the file had when it was opened.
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
    bytes.resize(length);
    return bytes;
}

namespace {

std::string CannotDelete(const std::string& Shown, const std::string& Reason)
{
    //: %1 is the scratch file's full name, %2 the system's reason
    return Format(QCoreApplication::translate("Files", "Cannot delete %1: %2"), {Shown, Reason});
}

// Removes the saved file Written, in the directory it was saved in, unless
// another file has taken its place or it has been written into since.
std::string DeleteSaved(std::map<TNameKey, TWrittenFile>::iterator Written)
{
    const TWrittenFile& written = Written->second;
    const int directory = written.Place.Directory.Get();
    struct stat status
    {
    };
    if (written.Changed || ::fstatat(directory, written.Place.Base.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !IsSameFile(status, written) || status.st_size != written.Size)
    {
        std::string replaced = Replaced(written.Shown);
        WrittenFiles().erase(Written);
        return replaced;
    }
    // Another process could still put a file under the name between the check
    // above and this call: the system offers no removal on condition.
    if (::unlinkat(directory, written.Place.Base.c_str(), 0) != 0)
        return CannotDelete(written.Shown, SystemMessage(errno));
    WrittenFiles().erase(Written);
    return {};
}

// Removes Name, as DeleteFileA does; why it could not, or nothing when it did.
std::string Delete(const std::string& Name)
{
    if (const auto written = WrittenFiles().find(KeyOf(Name)); written != WrittenFiles().end())
        return DeleteSaved(written);
    struct stat status
    {
    };
    if (::lstat(Name.c_str(), &status) != 0)
        return CannotDelete(ShownFileName(FullName(Name)), SystemMessage(errno));
    if (S_ISDIR(status.st_mode))
        return CannotDelete(ShownFileName(FullName(Name)), SystemMessage(EISDIR));
    if (::unlink(Name.c_str()) != 0)
        return CannotDelete(ShownFileName(FullName(Name)), SystemMessage(errno));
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

void SetUnnamedFilesUsed(bool Used)
{
    unnamedFilesUsed = Used;
}
