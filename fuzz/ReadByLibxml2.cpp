/*
 * Parses bytes held in memory with libxml2 and turns the outcome into one result, either the root
 * element's text or a single line that names the fault.
 */
#include "ReadByLibxml2.h"

#include "XMLParsing_p.h"

TReadByLibxml2 ReadByLibxml2(std::string_view Data, const std::string& Name)
{
    // Declared first and so destroyed last: its settings hold until the document and the context
    // are freed.
    const TQuietIsolatedParsing isolated;
    const TXMLPtr<xmlParserCtxt> context(xmlNewParserCtxt());
    const TXMLPtr<xmlDoc> doc(xmlCtxtReadMemory(
        context.get(), Data.data(), static_cast<int>(Data.size()), Name.c_str(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE));
    if (!doc || context->wellFormed == 0 || xmlDocGetRootElement(doc.get()) == nullptr)
    {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        const std::string reason = ErrorReason(error, "not a well-formed XML document");
        // Without a positive line number the message is just "NAME: REASON".
        return {false, error != nullptr && error->line > 0
                           ? Name + ", line " + std::to_string(error->line) + ": " + reason
                           : Name + ": " + reason};
    }
    const TXMLPtr<xmlChar> content(xmlNodeGetContent(xmlDocGetRootElement(doc.get())));
    return {true, reinterpret_cast<const char*>(content.get())};
}
