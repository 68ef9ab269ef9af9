// A click's memory: kept for the next click and given back once the program
// is left alone; and a click that runs out of memory, after which each memo
// shows what it showed before the click or the whole result, never a part of
// it. Those clicks run in a child process whose address space is limited,
// around the least that lets Memo1 show the document and the least that lets
// the click run to its end.
#include "Support.h"

#include <QCoreApplication>
#include <QTest>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

using ClickMemory = Form1Test;

// A click with a long value leaves the memory it freed to the next click,
// which finds it at hand instead of having the system fault it in again page
// by page; once the program has been left alone, the memory goes back. (The
// first clicks still fault some in, while the heap settles: the second holds
// the first one's document in the XML component as it reads its own, and the
// memos' texts grow into blocks that the heap has yet to hold free.)
TEST_F(ClickMemory, IsKeptForTheNextClickAndGivenBackOnceLeftAlone)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator holds freed memory back on purpose";
#endif
    constexpr long Bytes = 8 << 20;
    const long pages = Bytes / sysconf(_SC_PAGESIZE);
    std::string value;
    while (value.size() < static_cast<std::size_t>(Bytes))
        value += "wwwww ";
    Form->Edit1->SetText(value);
    std::vector<long> faults;
    while (faults.size() < 8 && (faults.empty() || faults.back() >= pages / 4))
    {
        const long before = MinorFaults();
        Click(Form->BitBtn1);
        QCoreApplication::processEvents();
        faults.push_back(MinorFaults() - before);
    }
    EXPECT_LT(faults.back(), pages / 4) << "clicks one after another kept faulting their memory in: "
                                        << testing::PrintToString(faults) << " pages";
    ASSERT_EQ(Form->Memo2->Lines->Count(), 2);
    const long kept = ResidentBytes();
    for (int i = 0; i < 30 && kept - ResidentBytes() < Bytes; ++i)
        QTest::qWait(100); // the event loop runs, and nothing else happens
    EXPECT_GE(kept - ResidentBytes(), Bytes) << "of " << kept << " bytes resident after the clicks";
}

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
