// What the application object gives every window: the program's icon.
#include "Support.h"

#include <QIcon>
#include <QImage>
#include <QWidget>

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

} // namespace
