// Internal: where the first character of interest in a long text stands,
// found fast. Not part of the class library's interface.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

// The index of the first unit of Text from From on for which Stops holds
// (given the unit as an unsigned number), else the length of Text. Blocks of
// units are tested without an early exit first, a loop that the compiler
// vectorises: texts of megabytes pass here.
template <typename Unit, typename Predicate>
std::size_t FindFirst(std::basic_string_view<Unit> Text, std::size_t From, Predicate Stops)
{
    using Unsigned = std::make_unsigned_t<Unit>;
    constexpr std::size_t BlockLength = 32;
    const Unit* units = Text.data();
    for (; From + BlockLength <= Text.size(); From += BlockLength)
    {
        Unsigned any = 0; // as wide as a unit: a bool here keeps the loop scalar
        for (std::size_t i = 0; i < BlockLength; ++i)
            any |= static_cast<Unsigned>(Stops(static_cast<Unsigned>(units[From + i])));
        if (any != 0)
            break;
    }
    while (From < Text.size() && !Stops(static_cast<Unsigned>(units[From])))
        ++From;
    return From;
}
