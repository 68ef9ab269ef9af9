// The point between the file functions' steps at which a test acts as another
// process would. Not part of the class library's interface: only the tests
// set a hook.
#pragma once

#include <functional>
#include <string>

// Runs Hook with the name given after each successful SaveToFile, until set
// to nothing.
void SetAfterSaveHook(std::function<void(const std::string& Name)> Hook);
