// What the application object gives every window: the program's icon, and an
// edge to every event, where whatever its handling raises is shown and the
// window goes on.
#include "Support.h"

#include <QIcon>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <functional>
#include <new>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using ApplicationTest = Form1Test;

QImage Argb(const QImage& Image)
{
    return Image.convertToFormat(QImage::Format_ARGB32);
}

TEST_F(ApplicationTest, WindowIconIsThe32By32PictureOfMainIcon)
{
    const QImage expected = Argb(QImage(QStringLiteral(MAINICON_FILE), "XPM"));
    ASSERT_EQ(expected.size(), QSize(32, 32));
    // A few pixels as the XPM text draws them, so that the comparison below
    // does not rest on the XPM reader alone.
    EXPECT_EQ(expected.pixel(0, 0), 0x00000000u) << "transparent corner";
    EXPECT_EQ(expected.pixel(5, 2), 0xff000000u) << "black outline";
    EXPECT_EQ(expected.pixel(12, 14), 0xff000080u) << "navy bracket";
    EXPECT_EQ(expected.pixel(17, 14), 0xff800000u) << "maroon slash";

    const QIcon icon = Form->Handle()->windowIcon();
    ASSERT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
    const QImage shown = Argb(icon.pixmap(QSize(32, 32), 1.0).toImage());
    ASSERT_EQ(shown.size(), expected.size());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(shown.pixel(x, y), expected.pixel(x, y)) << "at " << x << "," << y;
}

// A widget of Qt's whose handling of key presses, mouse presses and wheel
// turns raises what Raise raises, as a part of Qt that runs out of memory
// does.
class TFailingWidget : public QWidget
{
public:
    std::function<void()> Raise;

protected:
    // Ctrl pressed alone, as a paste starts, does nothing.
    void keyPressEvent(QKeyEvent* Event) override
    {
        if (Event->key() != Qt::Key_Control)
            Raise();
    }
    void mousePressEvent(QMouseEvent* /*Event*/) override { Raise(); }
    void wheelEvent(QWheelEvent* /*Event*/) override { Raise(); }
};

struct Raised : TableCase
{
    std::function<void(QWidget* Widget)> Deliver; // a real event to the widget
    std::function<void()> Raise;
    std::string Shown;
};

class EventEdge : public Form1Test, public testing::WithParamInterface<Raised>
{
};

TEST_P(EventEdge, ShowsWhatTheHandlingOfAnEventRaisesAndGoesOn)
{
    TFailingWidget widget;
    widget.Raise = GetParam().Raise;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    widget.setFocus();
    GetParam().Deliver(&widget);
    EXPECT_EQ(Recorder().Shown, std::vector<std::string>{GetParam().Shown});

    // The next events are delivered as ever.
    widget.hide();
    Recorder().Shown.clear();
    TypeInto(Form->Edit1, "after");
    Click(Form->BitBtn1);
    EXPECT_TRUE(Recorder().Shown.empty());
    EXPECT_EQ(Form->Memo2->Lines->Strings(0), "L1:after");
}

const char* const NotEnoughMemory = "There is not enough memory for the value";

// Clicks Widget. When an exception unwinds through it, Qt does not destroy the
// copy of the event that it makes for the widget (it is built without
// cleanups for exceptions); that leak is Qt's, and LeakSanitizer lets it pass.
void ClickLeavingQtsCopy(QWidget* Widget)
{
#if defined(__SANITIZE_ADDRESS__)
    const __lsan::ScopedDisabler qtLeavesItsCopy;
#endif
    QTest::mouseClick(Widget, Qt::LeftButton);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventEdge,
    testing::Values(Raised{"APasteOutOfMemory", [](QWidget* W) { QTest::keyClick(W, Qt::Key_V, Qt::ControlModifier); },
                           [] { throw std::bad_alloc(); }, NotEnoughMemory},
                    Raised{"AClickOutOfMemory", ClickLeavingQtsCopy, [] { throw std::bad_alloc(); }, NotEnoughMemory},
                    Raised{"AWheelTurnOutOfMemory",
                           [](QWidget* W) {
                               QWheelEvent wheel(QPointF(5, 5), W->mapToGlobal(QPointF(5, 5)), {}, {0, 120},
                                                 Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                               QApplication::sendEvent(W, &wheel);
                           },
                           [] { throw std::bad_alloc(); }, NotEnoughMemory},
                    Raised{"AnExceptionOfTheLibrary", [](QWidget* W) { QTest::keyClick(W, Qt::Key_A); },
                           [] { throw Exception("the library's message"); }, "the library's message"},
                    Raised{"AStandardException", [](QWidget* W) { QTest::keyClick(W, Qt::Key_A); },
                           [] { throw std::runtime_error("what it says"); }, "what it says"},
                    Raised{"SomethingElse", [](QWidget* W) { QTest::keyClick(W, Qt::Key_A); }, [] { throw 42; }, ""}),
    CaseName());

} // namespace
