// Images compiled into the program, found by name: the application's icon is
// the one called MAINICON.
//
// An image is XPM, which is C source: an array of strings that a unit of the
// program compiles in and registers with a static TXpmResource. Linking that
// unit is what gives a program the image, and reading it needs no file and no
// image plugin.
#pragma once

#include <string_view>

class TXpmResource
{
public:
    // Registers Xpm under Name for as long as the program runs.
    TXpmResource(const char* Name, const char* const* Xpm);
    TXpmResource(const TXpmResource&) = delete;
    TXpmResource& operator=(const TXpmResource&) = delete;

    // The XPM strings of the image called Name, or nullptr when the program has none.
    static const char* const* Find(std::string_view Name);

private:
    const char* name_;
    const char* const* xpm_;
    const TXpmResource* next_;
};
