// The points between the file functions' steps at which a test acts as
// another process would, and a switch to write as on a file system that
// has no unnamed files. Not part of the class library's interface: only the
// tests use them.
#pragma once

#include <functional>
#include <string>

enum class TFileStep {
    Saved, // SaveToFile has put the file under its name
    Read,  // ReadWholeFile has read a saved file back
};

// Runs Hook with the step and the name given after each such step, until set
// to nothing.
void SetFileStepHook(std::function<void(TFileStep Step, const std::string& Name)> Hook);

// While false, SaveToFile writes its bytes to a named file, as it does where
// the file system has no unnamed files (O_TMPFILE). True at start.
void SetUnnamedFilesUsed(bool Used);
