// The click's data path as a small program would write it directly on the
// libraries, with no window: compose the record document of two values,
// convert it to Big5 with iconv, write it to DataXML.xml, read it back, parse
// it with libxml2, list the children of its root, and delete the file. The
// floor of the click; the escaping of the values is the class library's.
#pragma once

#include "XMLEncoding.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iconv.h>
#include <string>
#include <unistd.h>

// The record document of the two values.
inline std::string RecordDocument(const std::string& Value1, const std::string& Value2)
{
    return R"(<?xml version="1.0" encoding="Big5"?>)"
           "\n<Data>\n<L1>" +
           XMLCharacterData(Value1, "Edit1", "Label1") + "</L1>\n<L2>" + XMLCharacterData(Value2, "Edit2", "Label2") +
           "</L2>\n</Data>\n";
}

// Big5 bytes of UTF-8 Text; a character that Big5 lacks becomes a character reference.
inline std::string ToBig5(const std::string& Text)
{
    static iconv_t converter = iconv_open("BIG5", "UTF-8");
    std::string out;
    out.reserve(Text.size());
    char* in = const_cast<char*>(Text.data());
    std::size_t inLeft = Text.size();
    char buffer[4096];
    while (inLeft > 0)
    {
        char* at = buffer;
        std::size_t left = sizeof buffer;
        const bool lacking =
            iconv(converter, &in, &inLeft, &at, &left) == static_cast<std::size_t>(-1) && errno == EILSEQ;
        out.append(buffer, static_cast<std::size_t>(at - buffer));
        if (lacking)
        {
            int length = static_cast<int>(std::min<std::size_t>(inLeft, 4));
            char reference[16];
            std::snprintf(reference, sizeof reference, "&#x%X;",
                          static_cast<unsigned>(xmlGetUTF8Char(reinterpret_cast<const xmlChar*>(in), &length)));
            out += reference;
            in += length;
            inLeft -= static_cast<std::size_t>(length);
        }
    }
    return out;
}

// The whole of the file Name, or an empty text.
inline std::string ReadFile(const char* Name)
{
    std::string bytes;
    if (FILE* file = std::fopen(Name, "rb"))
    {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

// The listing of the two values after the round trip, one "name:text" line
// per child of the root; an empty text when a step failed.
inline std::string RunDataPath(const std::string& Value1, const std::string& Value2)
{
    {
        const std::string big5 = ToBig5(RecordDocument(Value1, Value2));
        FILE* file = std::fopen("DataXML.xml", "wb");
        const bool written = file != nullptr && std::fwrite(big5.data(), 1, big5.size(), file) == big5.size();
        if (file == nullptr || std::fclose(file) != 0 || !written)
            return {};
    }
    const std::string bytes = ReadFile("DataXML.xml");
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "DataXML.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
    std::string listing;
    if (doc != nullptr && xmlDocGetRootElement(doc) != nullptr)
        for (xmlNode* child = xmlDocGetRootElement(doc)->children; child != nullptr; child = child->next)
        {
            xmlChar* content = xmlNodeGetContent(child);
            listing += reinterpret_cast<const char*>(child->name) + std::string(":") +
                       reinterpret_cast<const char*>(content) + "\n";
            xmlFree(content);
        }
    xmlFreeDoc(doc);
    ::unlink("DataXML.xml");
    return listing;
}
