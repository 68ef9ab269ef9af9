// The XML document component: loading, failures, safety and the DOM it hands out.
#include "ReadByLibxml2.h"
#include "Support.h"

#include "XMLDoc.h"
#include "XMLEncoding.h"

#include <QString>

namespace {

// The tests write XML text to a file in the scratch directory, have one TXMLDocument load it, and
// compare either the DOM it hands out, flattened to name:text lines, or the message of the
// exception it raises. Load and LoadFailure drive the same component, so a test can load again and
// see what state the previous load left behind. The Big5 tests also give the same bytes to
// ReadByLibxml2 and demand the same result. File names are relative, so they rely on the base
// fixture having entered its scratch directory.
class XMLDocumentTest : public ScratchDirectoryTest
{
protected:
    // Loads Text from a file and returns the component, active.
    TXMLDocument& Load(const std::string& Text, const std::string& File = "doc.xml")
    {
        // The file has to be written first: on a component that is already active, SetFileName
        // loads at once. SetActive then serves the first load and any load after a failure, when
        // the component is inactive.
        WriteFileBytes(File, Text);
        document.SetFileName(ToWideString(File));
        document.SetActive(true);
        return document;
    }

    // Each child of the root element as name:text, as the program lists them.
    std::vector<std::string> Listing()
    {
        std::vector<std::string> lines;
        // Raises when no document is active, so a listing is possible only after a successful
        // load. Only direct children get a line, but an element's text includes that of its
        // descendants.
        const auto children = document.GetDocumentElement()->GetChildNodes();
        lines.reserve(static_cast<std::size_t>(children->GetCount()));
        for (std::int32_t i = 0; i < children->GetCount(); ++i)
            lines.push_back(ToSystemString(children->Get(i)->GetNodeName()) + ":" +
                            ToSystemString(children->Get(i)->GetText()));
        return lines;
    }

    // Gives "no exception" when Text loads after all; the document then stays active and can still
    // be listed.
    std::string LoadFailure(const std::string& Text)
    {
        return RaisedMessage([&] { Load(Text); });
    }

    TXMLDocument document{nullptr};
};

TEST_F(XMLDocumentTest, StartsInactiveAndActivationLoadsTheNamedFile)
{
    EXPECT_FALSE(document.GetActive());
    Load("<Data><L1>abc</L1><L2>xyz</L2></Data>");
    EXPECT_TRUE(document.GetActive());
    EXPECT_EQ(ToSystemString(document.GetDocumentElement()->GetNodeName()), "Data");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"L1:abc", "L2:xyz"}));
}

TEST_F(XMLDocumentTest, LayoutWhitespaceIsNoChildButTextIsKeptExactly)
{
    // Blanks between elements give no child, while the three blanks that are the whole content of
    // L1 and the one in the CDATA section are kept.
    Load("<?xml version=\"1.0\"?>\r\n<Data>\r\n  <L1>   </L1>\n\t<L2> a  b </L2>\n<L3><![CDATA[ ]]></L3>\n</Data>\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"L1:   ", "L2: a  b ", "L3: "}));

    Load("<p> lead <b>bold</b> <i>it</i> </p>");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"#text: lead ", "b:bold", "#text: ", "i:it", "#text: "}))
        << "mixed content keeps its whitespace";
}

TEST_F(XMLDocumentTest, TextDecodesReferencesAndNamesFollowTheDom)
{
    Load("<x:r xmlns:x=\"urn:x\"><x:a>&lt;&amp;&gt;&quot;&apos;&#x4E2D;&#65;</x:a><!--c--><?pi data?></x:r>");
    // The literal is split before the A because \xAD would otherwise take it as a further hex
    // digit. Names keep their prefix, and a comment and a processing instruction count as
    // children.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"x:a:<&>\"'\xE4\xB8\xAD"
                                                   "A",
                                                   "#comment:c", "pi:data"}));
}

TEST_F(XMLDocumentTest, DecodesTheDeclaredEncoding)
{
    // A4 A4 is the Big5 code of U+4E2D, which comes back as the UTF-8 bytes E4 B8 AD.
    Load("<?xml version=\"1.0\" encoding=\"Big5\"?><Data><L1>\xA4\xA4</L1></Data>");
    EXPECT_EQ(Listing(), std::vector<std::string>{"L1:\xE4\xB8\xAD"});
}

// Every character that the Big5 writer can produce reads back as it was
// written, by the component, which decodes Big5 itself, and by libxml2.
TEST_F(XMLDocumentTest, EveryCharacterReadsBackTheSameBothWays)
{
    // Every character that XML can hold, all of the BMP and a sample of the
    // other planes; markup and line breaks too, escaped as character data.
    QString all;
    // The step is 1 below U+10000 and 97 over most of the planes above, so U+10000 is followed by
    // U+10061.
    for (char32_t c = 0x9; c <= 0x10FFFF; c += (c < 0x10000 || (c >= 0xE0000 && c < 0xE0080) ? 1 : 97))
    {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        // XML 1.0 allows no other control characters below U+0020, no surrogates and neither
        // U+FFFE nor U+FFFF, not even as references.
        if ((c >= 0x20 || c == 0x9 || c == 0xA || c == 0xD) && !surrogate && c != 0xFFFE && c != 0xFFFF)
            all += QString::fromUcs4(&c, 1);
    }
    const std::string text = all.toStdString();
    // Characters that Big5 lacks can only be written as references. A carriage return needs one
    // too, since a parser turns a raw one into a line feed.
    const std::string bytes = EncodeXMLText("<?xml version=\"1.0\" encoding=\"Big5\"?>\n<a>" +
                                                XMLCharacterData(text, "Edit1", "Label1") + "</a>\n",
                                            "Big5");
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole text twice.
    EXPECT_TRUE(ToSystemString(Load(bytes).GetDocumentElement()->GetText()) == text) << "read by the component";
    EXPECT_TRUE(ReadByLibxml2(bytes, "doc.xml").TextOrFault == text) << "read by libxml2";
}

struct OddBig5 : TableCase
{
    std::string Bytes;
};

class Big5Document : public XMLDocumentTest, public testing::WithParamInterface<OddBig5>
{
};

// A document that declares Big5, faulty or odd, is read as libxml2 reads it:
// the same text, or the same fault with its reason and line, whether its
// bytes are Big5 or not.
TEST_P(Big5Document, IsReadAsLibxml2ReadsIt)
{
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"Big5\"?>\n" + GetParam().Bytes;
    // Holds the text or the fault's message, so one comparison covers both outcomes and also fails
    // when only one of the two readers refuses the bytes.
    std::string read;
    try
    {
        read = ToSystemString(Load(bytes).GetDocumentElement()->GetText());
    }
    catch (const Exception& E)
    {
        read = E.Message();
        EXPECT_FALSE(document.GetActive());
    }
    EXPECT_EQ(read, ReadByLibxml2(bytes, "doc.xml").TextOrFault);
}

INSTANTIATE_TEST_SUITE_P(Cases, Big5Document,
                         testing::Values(OddBig5{"MismatchedTag", "<Data>\n<L1>\xA4\xA4</L2>\n</Data>\n"},
                                         OddBig5{"Unclosed", "<Data>\n<L1>\xA4\xA4\xA4\xE5</L1>\n"},
                                         OddBig5{"UndefinedEntity", "<Data>\n\n<L1>&nope;</L1>\n</Data>\n"},
                                         OddBig5{"ReferenceToNoCharacter", "<Data>\n<L1>\xA4\xA4&#x1;</L1>\n</Data>\n"},
                                         OddBig5{"ByteThatIsNoBig5", "<Data>\n<L1>a\xFF\xFF"
                                                                     "b</L1>\n</Data>\n"},
                                         OddBig5{"LeadByteAtTheEnd", "<L1>\xA4\xA4</L1>\xA4"},
                                         OddBig5{"LineBreaksOfEveryKind", "<L1>a\r\n\xA4\xA4\rb\n</L1>"},
                                         OddBig5{"TrailBytesInTheAsciiRange",
                                                 "<L1>\xA4\x40\xA4\x7E" + std::string(40, 'w') + "\xA4\x40</L1>"},
                                         OddBig5{"TextAfterTheRoot", "<Data/>\n\n\n<More/>\n"}),
                         CaseName());

TEST_F(XMLDocumentTest, SettingTheFileNameWhileActiveLoadsThatFile)
{
    Load("<a><first/></a>");
    WriteFileBytes("doc.xml", "<a><second/></a>");
    // The name is the one already set; setting it again must still read the changed file.
    document.SetFileName(u"doc.xml");
    EXPECT_EQ(Listing(), std::vector<std::string>{"second:"});
}

TEST_F(XMLDocumentTest, NodesKeepTheirDocumentAfterAReload)
{
    Load("<a><old>kept</old></a>");
    // Taken before the reload and used after it, so the node has to keep its former document
    // alive.
    const auto old = document.GetDocumentElement()->GetChildNodes()->Get(0);
    Load("<b/>", "other.xml");
    EXPECT_EQ(ToSystemString(old->GetText()), "kept");
    EXPECT_FALSE(document.GetDocumentElement()->HasChildNodes());
}

TEST_F(XMLDocumentTest, AnIllFormedFileRaisesWithItsLineAndLeavesTheComponentInactive)
{
    // rfind with position 0 matches only at the start, which leaves the parser's own wording after
    // the line number open.
    EXPECT_EQ(LoadFailure("<Data>\n<L1>a<b</L1>\n</Data>").rfind("doc.xml, line 2: ", 0), 0u);
    EXPECT_FALSE(document.GetActive());
    EXPECT_THROW(document.GetDocumentElement(), Exception);

    Load("<Data><L1>fine</L1></Data>");
    EXPECT_EQ(Listing(), std::vector<std::string>{"L1:fine"}) << "a later activation tries again";
}

TEST_F(XMLDocumentTest, AFailedReloadAlsoLeavesTheComponentInactive)
{
    Load("<a/>");
    WriteFileBytes("doc.xml", "not xml");
    // The component is active, so the setter itself loads and raises; the former document must not
    // stay active under the new name.
    EXPECT_THROW(document.SetFileName(u"doc.xml"), Exception);
    EXPECT_FALSE(document.GetActive());
}

TEST_F(XMLDocumentTest, AFileThatCannotBeReadIsNamedWithTheReason)
{
    // Naming a missing file on an inactive component reads nothing; the failure comes with the
    // activation.
    document.SetFileName(u"missing.xml");
    EXPECT_EQ(RaisedMessage([&] { document.SetActive(true); }), "Cannot read missing.xml: No such file or directory");
    EXPECT_FALSE(document.GetActive());
}

TEST_F(XMLDocumentTest, ExternalEntitiesAndDtdsAreNeverRead)
{
    WriteFileBytes("secret.txt", "SECRET");
    WriteFileBytes("secret.dtd", "<!ENTITY e \"SECRET\">");
    const std::string documents[] = {
        "<!DOCTYPE d [<!ENTITY e SYSTEM \"secret.txt\">]><d><x>&e;</x></d>",
        "<!DOCTYPE d [<!ENTITY e SYSTEM \"file://" + (Directory / "secret.txt").string() + "\">]><d><x>&e;</x></d>",
        "<!DOCTYPE d SYSTEM \"secret.dtd\"><d><x>&e;</x></d>",
        "<!DOCTYPE d [<!ENTITY % p SYSTEM \"secret.dtd\"> %p;]><d><x>&e;</x></d>",
    };
    for (const std::string& text : documents)
    {
        const std::string failure = LoadFailure(text);
        // Either outcome is accepted: the document is refused, or it loads with the entity empty.
        // The files do exist, so reading one would bring SECRET into the listing or the message.
        if (failure == "no exception")
        {
            EXPECT_EQ(Listing(), std::vector<std::string>{"x:"}) << text;
        }
        EXPECT_EQ(failure.find("SECRET"), std::string::npos) << text;
    }
}

TEST_F(XMLDocumentTest, InternalEntitiesExpandWithinLibxml2sLimits)
{
    Load("<!DOCTYPE d [<!ENTITY e \"expanded\">]><d><x>&e;</x></d>");
    EXPECT_EQ(Listing(), std::vector<std::string>{"x:expanded"});

    std::string laughs = "<!DOCTYPE d [<!ENTITY l0 \"lollollollollollollollollollol\">";
    // Each level refers ten times to the one below, so &l9; would expand to 10^9 copies of l0.
    for (int i = 1; i <= 9; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
            std::string refs;
            for (int j = 0; j < 10; ++j)
                refs += "&l" + std::to_string(i - 1) + ";";
            return refs;
        }() + "\">";
    laughs += "]><d>&l9;</d>";
    EXPECT_NE(LoadFailure(laughs), "no exception") << "a billion laughs are refused";
    // The long comment shows that accepting large input does not also lift the bound on entity
    // expansion.
    const std::string comment(11'000'000, 'c'); // NOLINT(bugprone-string-constructor): past libxml2's limit
    EXPECT_NE(LoadFailure("<!-- " + comment + " -->" + laughs), "no exception")
        << "also after more than libxml2's default limits";
}

TEST_F(XMLDocumentTest, TextsAndDocumentsOverLibxml2sDefaultLimitsLoad)
{
    const std::string text(11'000'000, 'x'); // NOLINT(bugprone-string-constructor): past libxml2's limit
    Load("<?xml version=\"1.0\" encoding=\"Big5\"?>\n<Data>\n<L1>" + text + "</L1>\n<L2>" + text + "</L2>\n</Data>\n");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"L1:" + text, "L2:" + text}));
}

TEST_F(XMLDocumentTest, DeeplyNestedElementsLoad)
{
    // A load or text lookup that recursed once per level would exhaust the stack at this depth.
    constexpr int Depth = 1'000'000;
    std::string text;
    // At depth 2 this would give "<a> <a>  </a> </a>": the innermost element holds two adjoining
    // blanks, the others only blanks beside an element.
    for (int i = 0; i < Depth; ++i)
        text += "<a> ";
    for (int i = 0; i < Depth; ++i)
        text += " </a>";
    Load(text);
    EXPECT_EQ(Listing(), std::vector<std::string>{"a:  "}) << "only the innermost text is more than layout";
}

TEST_F(XMLDocumentTest, ItemsOutsideTheListRaise)
{
    Load("<a><b/></a>");
    const auto children = document.GetDocumentElement()->GetChildNodes();
    // With one child only index 0 is valid; the test tries the first index past the end and a
    // negative one.
    EXPECT_THROW(children->Get(1), Exception);
    EXPECT_THROW(children->Get(-1), Exception);
}

TEST(XMLDocumentVendor, OnlyTheOneImplementationIsKnown)
{
    TXMLDocument document(nullptr);
    EXPECT_NO_THROW(document.SetDOMVendorDesc("MSXML"));
    EXPECT_EQ(RaisedMessage([&] { document.SetDOMVendorDesc("Xerces"); }), "Unknown DOM vendor \"Xerces\"");
}

} // namespace
