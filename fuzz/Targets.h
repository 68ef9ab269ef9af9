// The fuzz targets' bodies, shared by the fuzzers and by the regression test
// that replays every input they ever found. Each returns what went wrong,
// or an empty string when the input was handled as it must be.
#pragma once

#include <string>
#include <string_view>

// Brings up Qt offscreen and moves into a scratch working directory.
void PrepareFuzzing();

// The form-description reader on arbitrary bytes: it builds a form or raises an Exception.
std::string FuzzFormReader(std::string_view Data);

// A click with arbitrary texts in both edits, entered as UTF-16 code units
// (little-endian, split at the first U+0000):
// the listing equals the texts, or the click raises the error for
// characters that XML cannot hold. Never a scratch file left.
std::string FuzzRoundTrip(std::string_view Data);

// The XML document component on an arbitrary file: it loads, or raises an Exception.
std::string FuzzXMLDocument(std::string_view Data);
