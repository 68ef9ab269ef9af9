// Internal: the working directory that a launcher names. Not part of the
// class library's interface.
#pragma once

// The environment variable in which a launcher names the directory that the
// program is to work in (a desktop entry's launcher, which would otherwise
// start it in the home directory).
inline constexpr const char* WorkingDirectoryVariable = "CLASSLIB_WORKING_DIRECTORY";

// Where WorkingDirectoryVariable names a directory, makes it and each missing
// directory above it with mode 0700 (private to the user, as the XDG base
// directories are made), and changes into it; an existing one is taken as it
// is. Raises an Exception that names the directory and gives the system's
// reason where it cannot be made or entered. Does nothing where the variable
// is not set or empty.
void EnterNamedWorkingDirectory();
