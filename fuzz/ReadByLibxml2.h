// What libxml2 itself makes of a document, for the fuzz target and the tests
// that hold the XML document component to it.
#pragma once

#include <string>
#include <string_view>

struct TReadByLibxml2
{
    bool Loaded = false;
    std::string TextOrFault;
};

// Parses Data, named Name, with the component's options, decoding it by its
// declaration: the text of its root element, or its fault in the component's
// words ("NAME, line N: REASON").
TReadByLibxml2 ReadByLibxml2(std::string_view Data, const std::string& Name);
