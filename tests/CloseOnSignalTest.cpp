// The signals that ask the program to close, as the end of a session, Ctrl+C
// and a closed terminal send them, during a click with more input queued
// behind it: the click under way finishes its work with the scratch file,
// the queued input is dropped, and the windows close.
#include "FileHazards.h"
#include "Support.h"

#include "CloseOnSignal_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <chrono>
#include <csignal>
#include <filesystem>

namespace {

struct CloseSignal : TableCase
{
    int Signal;
    bool Closes = true; // false: the signal was ignored at start, and stays so
};

class SignalDuringAClick : public Form1Test, public testing::WithParamInterface<CloseSignal>
{
protected:
    void TearDown() override
    {
        std::signal(GetParam().Signal, SIG_DFL);
        Form1Test::TearDown();
    }
};

// Queues a click of Button, as the window system hands one over.
void QueueClick(QWidget* Button)
{
    const QPointF centre = QRectF(Button->rect()).center();
    const QPointF global = Button->mapToGlobal(centre);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            Button, new QMouseEvent(type, centre, global, Qt::LeftButton,
                                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier));
}

// Handles events until Done, or 10 seconds have passed.
void HandleEventsUntil(const std::function<bool()>& Done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

TEST_P(SignalDuringAClick, FinishesTheClickDropsTheQueuedInputAndCloses)
{
    if (!GetParam().Closes)
        std::signal(GetParam().Signal, SIG_IGN);
    TypeInto(Form->Edit1, "first");
    const TCloseOnSignal closing;
    int clicks = 0;
    const TAfterFileStep signal(TFileStep::Saved, [&](const std::string&) {
        if (++clicks == 1)
            std::raise(GetParam().Signal);
    });
    for (int i = 0; i < 5; ++i)
    {
        QueueClick(Form->BitBtn1->Handle());
        QCoreApplication::postEvent(Form->Edit1->Handle(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")));
    }
    HandleEventsUntil([&] { return !Form->Handle()->isVisible() || clicks == 5; });

    EXPECT_FALSE(std::filesystem::exists("DataXML.xml")) << "the click under way removes its file";
    if (GetParam().Closes)
    {
        EXPECT_EQ(MemoLines(Form->Memo2), (std::vector<std::string>{"L1:first", "L2:Edit2"}))
            << "the click under way lists what it saved";
        EXPECT_EQ(clicks, 1) << "the queued clicks are dropped";
        EXPECT_EQ(Form->Edit1->GetText(), "first") << "the queued keys are dropped";
        EXPECT_FALSE(Form->Handle()->isVisible());
    }
    else
    {
        EXPECT_EQ(clicks, 5);
        EXPECT_TRUE(Form->Handle()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalDuringAClick,
                         testing::Values(CloseSignal{"SIGTERM", SIGTERM}, CloseSignal{"SIGINT", SIGINT},
                                         CloseSignal{"SIGHUP", SIGHUP},
                                         CloseSignal{"SIGHUPIgnoredAtStart", SIGHUP, false}),
                         CaseName());

} // namespace
