// Internal: how the class library has libxml2 parse. Not part of the library's interface.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <memory>
#include <string>

// Frees what libxml2 hands out, each with its own function; the deleter of
// every TXMLPtr.
struct TXMLFree
{
    void operator()(xmlDoc* Doc) const { xmlFreeDoc(Doc); }
    void operator()(xmlChar* Text) const { xmlFree(Text); }
    void operator()(xmlParserCtxt* Context) const { xmlFreeParserCtxt(Context); }
};

// Owns a document, a string or a parser context from libxml2.
template <class T>
using TXMLPtr = std::unique_ptr<T, TXMLFree>;

// While it lives, libxml2 loads nothing outside the document it parses (no
// DTD, no entity) and prints nothing: failures reach the caller as the
// parser's last error instead. libxml2 keeps both settings process-wide; the
// previous ones come back afterwards, so that other users of libxml2 in the
// process are not affected.
class TQuietIsolatedParsing
{
public:
    TQuietIsolatedParsing()
        : loader_(xmlGetExternalEntityLoader()), errorFunction_(xmlGenericError), errorContext_(xmlGenericErrorContext)
    {
        xmlSetExternalEntityLoader(RefuseExternalEntity);
        xmlSetGenericErrorFunc(nullptr, Ignore);
    }
    TQuietIsolatedParsing(const TQuietIsolatedParsing&) = delete;
    TQuietIsolatedParsing& operator=(const TQuietIsolatedParsing&) = delete;
    ~TQuietIsolatedParsing()
    {
        xmlSetGenericErrorFunc(errorContext_, errorFunction_);
        xmlSetExternalEntityLoader(loader_);
    }

private:
    static xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }
    static void Ignore(void*, const char*, ...) {}

    xmlExternalEntityLoader loader_;
    xmlGenericErrorFunc errorFunction_;
    void* errorContext_;
};

// The parser's reason for Error, without the line break that libxml2 ends it
// with; Fallback when there is none.
inline std::string ErrorReason(const xmlError* Error, const char* Fallback)
{
    std::string reason = Error != nullptr && Error->message != nullptr ? Error->message : Fallback;
    while (!reason.empty() && reason.back() == '\n')
        reason.pop_back();
    return reason;
}
