// The class library's messages: sentences whose placeholders take their
// arguments wherever the translation puts them, each filled in once.
#include "Support.h"

#include <QString>

namespace {

struct Filled : TableCase
{
    const char* Sentence;
    std::vector<std::string> Args;
    std::string Message;
};

class FormatTest : public testing::TestWithParam<Filled>
{
};

TEST_P(FormatTest, FillsEachPlaceholderOnce)
{
    const Filled& filled = GetParam();
    const std::vector<std::string_view> args(filled.Args.begin(), filled.Args.end());
    std::string message;
    switch (args.size())
    {
    case 0: message = Format(QString::fromUtf8(filled.Sentence)); break;
    case 1: message = Format(QString::fromUtf8(filled.Sentence), {args[0]}); break;
    default: message = Format(QString::fromUtf8(filled.Sentence), {args[0], args[1]}); break;
    }
    EXPECT_EQ(message, filled.Message);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FormatTest,
    testing::Values(
        Filled{"InOrder", "Cannot write %1: %2", {"/tmp/a", "Is a directory"}, "Cannot write /tmp/a: Is a directory"},
        // A translation may put the arguments the other way round.
        Filled{"Reordered", "%2：無法寫入 %1", {"/tmp/a", "是個目錄"}, "是個目錄：無法寫入 /tmp/a"},
        // A file name holding a placeholder's spelling stays as it is.
        Filled{"ArgumentLooksLikeAPlaceholder",
               "Cannot write %1: %2",
               {"/tmp/%2", "Is a directory"},
               "Cannot write /tmp/%2: Is a directory"},
        Filled{"PercentSignsThatAreNoPlaceholders", "100% of %1, %3 and %", {"it"}, "100% of it, %3 and %"},
        Filled{"NonAsciiArgument",
               "%1 holds the character %2",
               {"Edit1 (標籤)", "U+0001"},
               "Edit1 (標籤) holds the character U+0001"}),
    CaseName());

} // namespace
