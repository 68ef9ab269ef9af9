// The file functions of the run time and of the operating system that the
// program uses. Relative names resolve against the current working directory.
//
// A file written with SaveToFile is remembered by the name it was given (and
// the working directory it was given in) until DeleteFileA removes it. Until
// then FileExists, ReadWholeFile and DeleteFileA deal with that very file
// only, in the directory it was saved in, even when that directory has been
// renamed or another put at its path since: the same file on the same device,
// of the size written, and when read back, holding the bytes written. Another
// file put under the name in the meantime (by another process, or a second
// copy of the program) is reported, never read and never deleted; a file
// rewritten in place is reported too, not read as the saved file, and kept,
// since its bytes are another program's. Messages name the file by its full
// name at the save, as the user knew it.
#pragma once

#include <string>

// Writes Bytes as the file Name, readable and writable by its owner only.
// The bytes go to a new file in the same directory, which then takes the
// name in one step, so no other file is ever written into. The new file has
// no name while it is written, so that a save killed outright leaves none
// behind; where the file system has no unnamed files, it is written under a
// partial name (Name.partial-XXXXXX), and a later save beside it removes
// what a killed save left there. A regular file
// with no other name that the user may write is replaced; anything else under
// the name (a file the user may not write, a symbolic link, a file with other
// names, a pipe, a device, a directory) is refused.
// Raises, leaving the name as it was and nothing beside it, when the name is
// refused, the directory cannot be written to or lets no file be removed
// (append-only), so that the file could not be removed again, or the data
// cannot be written; the message names the full path.
// Bytes are kept until the file is read back, to be compared with what is
// read.
void SaveToFile(const std::string& Name, std::string Bytes);

// True when Name is an existing file (a directory is not a file). Raises for
// a file that SaveToFile wrote and that Name no longer holds.
bool FileExists(const std::string& Name);

// The bytes of the regular file Name. Raises when Name cannot be opened
// without blocking or is not a regular file, and when it is not the file
// that SaveToFile wrote under that name; at most the size written is read.
// The first read of a saved file raises unless the file holds exactly the
// bytes written, which it then hands back.
std::string ReadWholeFile(const std::string& Name);

// Removes the file Name; false when it could not be removed. Never removes a
// directory, nor another file that took the place of one SaveToFile wrote,
// nor such a file rewritten in place.
bool DeleteFileA(const std::string& Name);

// Removes the file Name as DeleteFileA does, and raises when it could not:
// when another file has taken the place of the one saved, which is kept, or
// the file cannot be removed. The message names the full path.
void DeleteSavedFile(const std::string& Name);
