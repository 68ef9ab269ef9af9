// Internal: libxml2, opened when the class library first needs it rather than
// at every start. Showing the window needs no XML; mapping the library and
// binding its symbols at start made up half of what the program's start-up
// cost beyond Qt's own.
#pragma once

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>
#include <libxml/xmlstring.h>

// The entry points of libxml2 that the class library calls, typed as the
// headers declare them.
struct TLibXml2
{
    decltype(&xmlNewParserCtxt) NewParserCtxt;
    decltype(&xmlFreeParserCtxt) FreeParserCtxt;
    decltype(&xmlCtxtReadMemory) CtxtReadMemory;
    decltype(&xmlCtxtGetLastError) CtxtGetLastError;
    decltype(&xmlSAX2EntityDecl) SAX2EntityDecl;
    decltype(&xmlDocGetRootElement) DocGetRootElement;
    decltype(&xmlFreeDoc) FreeDoc;
    decltype(&xmlNodeGetContent) NodeGetContent;
    decltype(&xmlIsBlankNode) IsBlankNode;
    decltype(&xmlUnlinkNode) UnlinkNode;
    decltype(&xmlFreeNode) FreeNode;
    decltype(&xmlGetExternalEntityLoader) GetExternalEntityLoader;
    decltype(&xmlSetExternalEntityLoader) SetExternalEntityLoader;
    decltype(&xmlSetGenericErrorFunc) SetGenericErrorFunc;
    decltype(&xmlGetUTF8Char) GetUTF8Char;
    // Where the error function and its context currently set are kept: what
    // the headers' xmlGenericError and xmlGenericErrorContext read.
    decltype(&__xmlGenericError) GenericError;
    decltype(&__xmlGenericErrorContext) GenericErrorContext;
    // libxml2's deallocator, a variable of the library.
    decltype(&xmlFree) Free;
};

// libxml2, opened on the first call and kept open; raises Exception when it
// cannot be opened.
const TLibXml2& LibXml2();
