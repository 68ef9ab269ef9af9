// Ten thousand clicks with changing texts: every listing right, no scratch
// file left behind, and no memory growth once warmed up.
#include "Support.h"

#include "Files.h"

#include <QTest>

#include <fstream>
#include <unistd.h>

namespace {

// Resident memory of this process in bytes.
long ResidentBytes()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool MeasuresMemory = false; // the sanitizer holds freed memory back on purpose
#else
constexpr bool MeasuresMemory = true;
#endif

using Soak = Form1Test;

TEST_F(Soak, TenThousandClicksListRightLeaveNoFileAndDoNotGrow)
{
    constexpr int Clicks = 10000;
    constexpr int WarmUp = 1000;
    long warmedUp = 0;
    for (int i = 0; i < Clicks; ++i)
    {
        if (i == WarmUp)
            warmedUp = ResidentBytes();
        // The texts change on every click; typing them all would only slow the soak.
        const std::string text1 = "v" + std::to_string(i) + std::string(i % 5, ' ') + "<&>";
        const std::string text2 = i % 3 == 0 ? "" : "\xE4\xB8\xAD" + std::to_string(i * 7) + "\xF0\x9F\x98\x80";
        Form->Edit1->SetText(text1);
        Form->Edit2->SetText(text2);
        Click(Form->BitBtn1);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->Memo2->GetText(), "L1:" + text1 + "\nL2:" + text2 + "\n") << "click " << i;
        ASSERT_FALSE(FileExists("DataXML.xml")) << "click " << i;
    }
    EXPECT_TRUE(Recorder().Shown.empty());
    if (MeasuresMemory)
    {
        EXPECT_LT(ResidentBytes() - warmedUp, 2L << 20) << "resident memory grew after warm-up";
    }
}

} // namespace
