// The points between the file functions' steps at which a test acts as
// another process would. Not part of the class library's interface: only the
// tests set a hook.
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
