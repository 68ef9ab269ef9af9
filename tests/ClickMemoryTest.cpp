// A click that runs out of memory: each memo shows what it showed before the
// click or the whole result, never a part of it. The clicks run in a child
// process whose address space is limited, around the least that lets Memo1
// show the document and the least that lets the click run to its end.
#include "Support.h"

#include <cstdio>
#include <sstream>
#include <sys/wait.h>

namespace {

struct ClickUnderLimit
{
    std::string Budget, Memo1, Memo2, Shown;
};

std::vector<ClickUnderLimit> ClicksUnderLimits(const std::string& Command, int& Status)
{
    std::vector<ClickUnderLimit> clicks;
    FILE* child = ::popen(Command.c_str(), "r");
    char line[4096];
    while (child != nullptr && std::fgets(line, sizeof line, child) != nullptr)
    {
        std::istringstream fields(line);
        ClickUnderLimit click;
        fields >> click.Budget >> click.Memo1 >> click.Memo2;
        std::getline(fields >> std::ws, click.Shown);
        if (click.Memo1.starts_with("memo1="))
            clicks.push_back(click);
    }
    Status = child != nullptr ? ::pclose(child) : -1;
    return clicks;
}

using ClickOutOfMemory = ScratchDirectoryTest;

TEST_F(ClickOutOfMemory, LeavesEachMemoAsItWasOrWhole)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not go with a limit on the address space";
#endif
    // 4 MiB in Edit1, and budgets searched in steps of 256 KiB.
    int status = 0;
    const std::vector<ClickUnderLimit> clicks =
        ClicksUnderLimits(std::string(CLICK_UNDER_LIMIT) + " 4194304 262144", status);
    ASSERT_FALSE(clicks.empty());
    EXPECT_EQ(status, 0) << "the child died; its last click had " << clicks.back().Budget << " bytes";
    int failed = 0;
    int failedAfterMemo1 = 0;
    for (const ClickUnderLimit& click : clicks)
    {
        EXPECT_NE(click.Memo1, "memo1=part") << "with " << click.Budget << " bytes: " << click.Shown;
        EXPECT_NE(click.Memo2, "memo2=part") << "with " << click.Budget << " bytes: " << click.Shown;
        failed += click.Shown.starts_with("shown=") && click.Shown != "shown=" ? 1 : 0;
        failedAfterMemo1 += click.Memo1 == "memo1=whole" && click.Shown != "shown=" ? 1 : 0;
    }
    EXPECT_GT(failed, 0) << "no click ran out of memory";
    EXPECT_GT(failedAfterMemo1, 0) << "no click ran out after Memo1 showed the document";
    EXPECT_EQ(clicks.back().Shown, "shown=") << "the last click, with the most room, ran to its end";
}

} // namespace
