// The Big5 writer against the readers of its bytes, and the conversions
// between 8-bit and wide text: every character survives.
#include "Support.h"

#include "System.h"
#include "XMLEncoding.h"
#include "XMLParsing_p.h"

#include <QString>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <gtest/gtest.h>

namespace {

// The text content of the root element of an XML document, in UTF-8.
std::string ParsedContent(const std::string& Document)
{
    const TXMLPtr<xmlDoc> doc(
        xmlReadMemory(Document.data(), static_cast<int>(Document.size()), "test.xml", nullptr, XML_PARSE_NONET));
    if (!doc)
        return "<parse error>";
    const TXMLPtr<xmlChar> content(xmlNodeGetContent(xmlDocGetRootElement(doc.get())));
    return reinterpret_cast<const char*>(content.get());
}

struct CharacterDataCase : TableCase
{
    std::string Text;
    std::string Data;
};

class XMLCharacterDataOf : public testing::TestWithParam<CharacterDataCase>
{
};

TEST_P(XMLCharacterDataOf, IsWhatAReaderReadsAsTheText)
{
    EXPECT_EQ(XMLCharacterData(GetParam().Text, "Edit1", "Label1"), GetParam().Data);
}

// The characters that need a look (markup, controls, the lead bytes of the
// separators, of the surrogates and of U+FFFE), and their neighbours, which stand.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLCharacterDataOf,
    testing::Values(CharacterDataCase{"Empty", "", ""}, CharacterDataCase{"Plain", "plain text", "plain text"},
                    CharacterDataCase{"Markup", "a<b>&c;", "a&lt;b&gt;&amp;c;"},
                    CharacterDataCase{"EntityLookalike", "&amp;&#65;", "&amp;amp;&amp;#65;"},
                    CharacterDataCase{"LineBreaks", "a\nb\rc\r\n", "a&#xA;b&#xD;c&#xD;&#xA;"},
                    CharacterDataCase{"TabAndDeleteStand", "\t\x7F", "\t\x7F"},
                    CharacterDataCase{"C1ControlStands", "\xC2\x85", "\xC2\x85"},
                    CharacterDataCase{"Separators", "\xE2\x80\xA8x\xE2\x80\xA9", "&#x2028;x&#x2029;"},
                    CharacterDataCase{"NeighboursOfTheSeparators", "\xE2\x80\xA7\xE2\x80\xAA\xE2\x82\xAC",
                                      "\xE2\x80\xA7\xE2\x80\xAA\xE2\x82\xAC"},
                    CharacterDataCase{"LastBeforeTheSurrogates", "\xED\x9F\xBF", "\xED\x9F\xBF"},
                    CharacterDataCase{"SurrogatePair", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                    CharacterDataCase{"NeighboursOfFFFE", "\xEF\xBF\xBD\xEF\xBB\xBF\xEE\x80\x80",
                                      "\xEF\xBF\xBD\xEF\xBB\xBF\xEE\x80\x80"},
                    CharacterDataCase{"CutLeadBytesAtTheEnd", "x\xE2\x80", "x\xE2\x80"},
                    CharacterDataCase{"ChineseBetweenMarkup", "<\xE4\xB8\xAD>", "&lt;\xE4\xB8\xAD&gt;"}),
    CaseName());

struct UnstorableCase : TableCase
{
    std::string Text;
    const char* CodePoint;
};

class XMLCharacterDataRefuses : public testing::TestWithParam<UnstorableCase>
{
};

TEST_P(XMLCharacterDataRefuses, NamingTheFieldAndTheCharacter)
{
    EXPECT_EQ(RaisedMessage([this] { XMLCharacterData(GetParam().Text, "Edit2", "Label2"); }),
              std::string("Edit2 (Label2) holds the character ") + GetParam().CodePoint + ", which XML cannot store");
}

INSTANTIATE_TEST_SUITE_P(Cases, XMLCharacterDataRefuses,
                         testing::Values(UnstorableCase{"Null", std::string(1, '\0'), "U+0000"},
                                         UnstorableCase{"Control", "a\x01", "U+0001"},
                                         UnstorableCase{"LastControl", "<&\x1F", "U+001F"},
                                         UnstorableCase{"FFFE", "x\xEF\xBF\xBE", "U+FFFE"},
                                         UnstorableCase{"FFFF", "\xEF\xBF\xBFx", "U+FFFF"},
                                         UnstorableCase{"FirstHighSurrogate", "\xED\xA0\x80", "U+D800"},
                                         UnstorableCase{"HighSurrogate", "a\xED\xA0\xBD", "U+D83D"},
                                         UnstorableCase{"LowSurrogate",
                                                        "\xED\xB8\x80"
                                                        "b",
                                                        "U+DE00"},
                                         UnstorableCase{"LastLowSurrogate", "\xED\xBF\xBF", "U+DFFF"},
                                         UnstorableCase{"AfterALongRun", std::string(5000, 'w') + "\x02", "U+0002"}),
                         CaseName());

TEST(EncodeXMLText, WritesBig5BytesForBig5Characters)
{
    EXPECT_EQ(EncodeXMLText("\xE4\xB8\xAD", "Big5"), "\xA4\xA4");
    EXPECT_EQ(EncodeXMLText("plain ASCII <&>", "Big5"), "plain ASCII <&>");
}

TEST(EncodeXMLText, WritesOtherCharactersAsHexadecimalReferences)
{
    EXPECT_EQ(EncodeXMLText("a\xC3\xA9z", "Big5"), "a&#xE9;z");
    EXPECT_EQ(EncodeXMLText("\xF0\x9F\x98\x80", "Big5"), "&#x1F600;");
    EXPECT_EQ(EncodeXMLText("a\xF3\xA0\x80\x81", "Big5"), "a&#xE0001;") << "a tag character";
    const std::string run(20, 'w');
    EXPECT_EQ(EncodeXMLText("\xC3\xA9\xE4\xB8\xAD\xC3\xA9" + run + "\xE4\xB8\xAD\xC3\xA9\xC3\xA8\xE4\xB8\xAD", "Big5"),
              "&#xE9;\xA4\xA4&#xE9;" + run + "\xA4\xA4&#xE9;&#xE8;\xA4\xA4")
        << "Big5 characters between those that it lacks, again and again";
}

TEST(EncodeXMLText, WritesAsciiAsItStandsBetweenOtherCharacters)
{
    const std::string run(40, 'w');
    EXPECT_EQ(EncodeXMLText("\xE4\xB8\xAD a \xE4\xB8\xAD" + run + "\xE4\xB8\xAD" + run, "Big5"),
              "\xA4\xA4 a \xA4\xA4" + run + "\xA4\xA4" + run);
    EXPECT_EQ(EncodeXMLText(run + "\xC3\xA9" + run, "Big5"), run + "&#xE9;" + run);
}

struct Diverted : TableCase
{
    const char* Text;
    const char* Written;
};

class EncodeXMLTextAsReference : public testing::TestWithParam<Diverted>
{
};

// Characters whose Big5 bytes readers do not agree on go as references:
// glibc writes the C1 controls and some private-use characters as bytes that
// code page 950 reads as kana or not at all, the euro sign and the ETEN
// extension as bytes that the older Big5 tables refuse, and some symbols as
// bytes that other tables read as look-alikes. The first and last of each
// run, and their neighbours, which stay Big5.
TEST_P(EncodeXMLTextAsReference, WritesTheCharacterAsAReference)
{
    EXPECT_EQ(EncodeXMLText(GetParam().Text, "Big5"), GetParam().Written);
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeXMLTextAsReference,
                         testing::Values(Diverted{"FirstC1Control", "a\xC2\x80z", "a&#x80;z"},
                                         Diverted{"LastC1Control", "\xC2\x9F", "&#x9F;"},
                                         Diverted{"FirstPrivateUse", "\xEE\x80\x80", "&#xE000;"},
                                         Diverted{"FirstPrivateUseThatGlibcWrites", "\xEF\x9A\xB1", "&#xF6B1;"},
                                         Diverted{"LastPrivateUseThatGlibcWrites", "\xEF\xA1\x88\xE4\xB8\xAD",
                                                  "&#xF848;\xA4\xA4"},
                                         Diverted{"LastPrivateUse", "\xEF\xA3\xBF", "&#xF8FF;"},
                                         Diverted{"EuroSign", "1\xE2\x82\xAC", "1&#x20AC;"},
                                         Diverted{"MacronReadAsOverline", "\xC2\xAF", "&#xAF;"},
                                         Diverted{"FullwidthTildeReadAsTildeOperator", "\xEF\xBD\x9E", "&#xFF5E;"},
                                         Diverted{"FullwidthYenSignReadAsYenSign", "\xEF\xBF\xA5", "&#xFFE5;"},
                                         Diverted{"FirstEtenIdeograph", "\xE7\xA2\x81", "&#x7881;"},
                                         Diverted{"FirstEtenDoubleBoxDrawing", "\xE2\x95\x91", "&#x2551;"},
                                         Diverted{"LastEtenDoubleBoxDrawing", "\xE2\x95\xAC", "&#x256C;"},
                                         Diverted{"EtenDarkShade", "\xE2\x96\x93", "&#x2593;"},
                                         Diverted{"BoxDrawingsThatAllTablesHaveStayBig5",
                                                  "\xE2\x95\x90\xE2\x95\x9E\xE2\x95\xAA", "\xA2\xA4\xA2\xA5\xA2\xA6"},
                                         Diverted{"SectionSignStaysBig5", "\xC2\xA7", "\xA1\xB1"},
                                         Diverted{"FullwidthFormStaysBig5", "\xEF\xBC\x81", "\xA1\x49"},
                                         Diverted{"IdeographStaysBig5", "\xE7\xA2\x80", "\xDE\xF0"}),
                         CaseName());

// The characters that only Big5's tables disagree on are written as bytes
// in another encoding; the encoding's name is read in any case.
TEST(EncodeXMLText, WritesReferencesForBig5sDisagreementsInBig5Only)
{
    EXPECT_EQ(EncodeXMLText("\xE2\x82\xAC\xC2\x80", "UTF-8"), "\xE2\x82\xAC&#x80;");
    EXPECT_EQ(EncodeXMLText("\xE2\x82\xAC", "BIG5"), "&#x20AC;");
}

TEST(EncodeXMLText, EveryCharacterComesBackThroughLibxml2)
{
    // Every character of the BMP that XML can hold in character data, a sample
    // of the other planes, and all tag characters, which glibc's converters drop.
    QString all;
    for (char32_t c = 0x20; c <= 0x10FFFF; c += (c < 0x10000 || (c >= 0xE0000 && c < 0xE0080) ? 1 : 97))
    {
        const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
        if (!surrogate && c != '<' && c != '&' && c != 0xFFFE && c != 0xFFFF)
            all += QString::fromUcs4(&c, 1);
    }
    const std::string text = all.toStdString();
    const std::string document =
        "<?xml version=\"1.0\" encoding=\"Big5\"?>\n<a>" + EncodeXMLText(text, "Big5") + "</a>";
    EXPECT_TRUE(ParsedContent(document) == text) << "some character did not survive the round trip";
}

TEST(EncodeXMLText, WritesEncodingsWiderThanTwiceUtf8)
{
    // Four bytes a character, more than the converter's buffer holds for a chunk.
    EXPECT_EQ(EncodeXMLText(std::string(600, 'a'), "UTF-32LE"), [] {
        std::string expected;
        for (int i = 0; i < 600; ++i)
            expected.append("a\0\0\0", 4);
        return expected;
    }());
}

TEST(EncodeXMLText, RejectsUnknownEncodingsAndInvalidText)
{
    EXPECT_THROW(EncodeXMLText("x", "no-such-encoding"), Exception);
    EXPECT_THROW(EncodeXMLText("\xFF", "Big5"), Exception);
}

struct NotUtf8Case : TableCase
{
    const char* Bytes;
};

class EncodeXMLTextRefuses : public testing::TestWithParam<NotUtf8Case>
{
};

// Shapes of UTF-8 that stand for no character are refused, never written as
// references, also where the converter has already met a character that
// Big5 lacks (é).
TEST_P(EncodeXMLTextRefuses, BytesThatAreNotUtf8)
{
    const std::string bytes = GetParam().Bytes;
    EXPECT_THROW(EncodeXMLText(bytes, "Big5"), Exception);
    EXPECT_THROW(EncodeXMLText("\xC3\xA9" + bytes, "Big5"), Exception) << "after a character that Big5 lacks";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeXMLTextRefuses,
    testing::Values(NotUtf8Case{"OverlongTwoBytes", "\xC0\x80"}, NotUtf8Case{"OverlongThreeBytes", "\xE0\x80\xBF"},
                    NotUtf8Case{"OverlongFourBytes", "\xF0\x8F\xBF\xBF"}, NotUtf8Case{"Surrogate", "\xED\xA0\x80"},
                    NotUtf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80"},
                    NotUtf8Case{"FarPastTheLastCodePoint", "\xF7\xBF\xBF\xBF"}, NotUtf8Case{"CutShort", "\xE4\xB8"}),
    CaseName());

// Big5 read back in one pass. A lead byte takes the byte after it along, also
// one in the ASCII range, wherever the converter's input is cut; bytes that
// are no Big5 give nothing, so that libxml2 reads them itself.
TEST(Big5ToUtf8, DecodesEveryRunWhereverTheInputIsCut)
{
    const std::string ascii(40, 'w');
    EXPECT_EQ(Big5ToUtf8(ascii), ascii);
    EXPECT_EQ(Big5ToUtf8("\xA4\x40 \xA4\x7E" + ascii + "\xA1\x40"),
              "\xE4\xB8\x80 \xE6\x89\x8D" + ascii + "\xE3\x80\x80");
    for (const std::size_t lead : {0, 1, 2, 3})
    {
        std::string big5(lead, 'a');
        std::string utf8(lead, 'a');
        for (int i = 0; i < 700; ++i)
        {
            big5 += "\xA4\x40";
            utf8 += "\xE4\xB8\x80";
        }
        EXPECT_EQ(Big5ToUtf8(big5), utf8) << lead << " ASCII bytes before the characters";
    }
    EXPECT_EQ(Big5ToUtf8("a\xFF\xFF" + ascii), std::nullopt);
    EXPECT_EQ(Big5ToUtf8(ascii + "\xA4"), std::nullopt) << "a lead byte without the byte after it";
}

// The scans for the bytes that need a look go through long runs a block at a
// time: the first such byte ends the run at any place of a block.
TEST(LongRuns, EndAtTheFirstByteThatNeedsALookWhereverItStands)
{
    for (std::size_t length = 0; length <= 96; ++length)
    {
        const std::string run(length, 'w');
        EXPECT_EQ(XMLCharacterData(run + "<" + run, "Edit1", "Label1"), run + "&lt;" + run) << length;
        EXPECT_EQ(EncodeXMLText(run + "\xE4\xB8\xAD" + run, "Big5"), run + "\xA4\xA4" + run) << length;
        EXPECT_EQ(Big5ToUtf8(run + "\xA4\x40" + run), run + "\xE4\xB8\x80" + run) << length;
    }
}

// Conversions between 8-bit and wide text keep every code unit.
TEST(TextConversion, KeepsALeadingZeroWidthNoBreakSpace)
{
    EXPECT_EQ(ToWideString("\xEF\xBB\xBFx"), u"\uFEFFx");
    EXPECT_EQ(ToSystemString(u"\uFEFFx"), "\xEF\xBB\xBFx");
}

TEST(TextConversion, KeepsAnUnpairedSurrogateInItsThreeByteForm)
{
    const std::u16string high = {u'a', char16_t(0xD83D)};
    const std::u16string low = {char16_t(0xDE00), u'b'};
    const std::u16string pair = {char16_t(0xD83D), char16_t(0xDE00)};
    EXPECT_EQ(ToSystemString(high), "a\xED\xA0\xBD");
    EXPECT_EQ(ToSystemString(low), "\xED\xB8\x80"
                                   "b");
    EXPECT_EQ(ToSystemString(pair), "\xF0\x9F\x98\x80");
    const std::u16string lowThenHigh = {char16_t(0xDE00), char16_t(0xD83D)};
    EXPECT_EQ(ToSystemString(lowThenHigh), "\xED\xB8\x80\xED\xA0\xBD") << "a low before a high pairs with nothing";
}

// Long texts are converted in pieces; a pair must come through whole wherever it falls.
TEST(TextConversion, KeepsSurrogatePairsWholeInLongTexts)
{
    for (const std::size_t lead : {0, 1})
    {
        std::u16string wide(lead, u'a');
        std::string narrow(lead, 'a');
        for (int i = 0; i < 40000; ++i)
        {
            wide += u"\U0001F600";
            narrow += "\xF0\x9F\x98\x80";
        }
        EXPECT_EQ(ToSystemString(wide), narrow) << lead << " characters before the pairs";
        EXPECT_EQ(ToWideString(narrow), wide) << lead << " characters before the pairs";
    }
}

} // namespace
