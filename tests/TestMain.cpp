// Runs the tests on Qt's offscreen platform, with an application
// object that records the exceptions it would show.
#include "Support.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests))
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        Application = &Recorder();
        Application->Initialize();
    }
    return RUN_ALL_TESTS();
}
