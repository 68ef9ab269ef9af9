// The file functions of the run time and of the operating system that the
// program uses. Relative names resolve against the current working directory.
#pragma once

#include <string>

// True when Name is an existing file (a directory is not a file).
bool FileExists(const std::string& Name);

// Removes the file Name; false when it could not be removed. Never removes a directory.
bool DeleteFileA(const std::string& Name);
