#include "classlib/LibXml2.h"

#include "classlib/System.h"

#include <dlfcn.h>

namespace {

template <class T>
void Bind(void* Library, T& Entry, const char* Name)
{
    Entry = reinterpret_cast<T>(dlsym(Library, Name));
    if (Entry == nullptr)
        throw Exception(std::string("libxml2 has no ") + Name);
}

TLibXml2 Open()
{
    // By its name, from where the system keeps libraries, as the loader finds
    // the libraries that the program is linked with.
    void* library = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        throw Exception(std::string("Cannot load libxml2: ") + dlerror());
    TLibXml2 xml{};
    Bind(library, xml.NewParserCtxt, "xmlNewParserCtxt");
    Bind(library, xml.FreeParserCtxt, "xmlFreeParserCtxt");
    Bind(library, xml.CtxtReadMemory, "xmlCtxtReadMemory");
    Bind(library, xml.CtxtGetLastError, "xmlCtxtGetLastError");
    Bind(library, xml.SAX2EntityDecl, "xmlSAX2EntityDecl");
    Bind(library, xml.DocGetRootElement, "xmlDocGetRootElement");
    Bind(library, xml.FreeDoc, "xmlFreeDoc");
    Bind(library, xml.NodeGetContent, "xmlNodeGetContent");
    Bind(library, xml.IsBlankNode, "xmlIsBlankNode");
    Bind(library, xml.UnlinkNode, "xmlUnlinkNode");
    Bind(library, xml.FreeNode, "xmlFreeNode");
    Bind(library, xml.GetExternalEntityLoader, "xmlGetExternalEntityLoader");
    Bind(library, xml.SetExternalEntityLoader, "xmlSetExternalEntityLoader");
    Bind(library, xml.SetGenericErrorFunc, "xmlSetGenericErrorFunc");
    Bind(library, xml.GetUTF8Char, "xmlGetUTF8Char");
    Bind(library, xml.GenericError, "__xmlGenericError");
    Bind(library, xml.GenericErrorContext, "__xmlGenericErrorContext");
    Bind(library, xml.Free, "xmlFree");
    return xml; // the library stays open for the rest of the run
}

} // namespace

const TLibXml2& LibXml2()
{
    // A failed opening raises out of the initialisation, and the next call tries again.
    static const TLibXml2 entries = Open();
    return entries;
}
