// Checks that an icon shows the same picture as the reference image: the
// icon is SIZE x SIZE pixels, and each cell of the reference's grid, read at
// its centre, has the reference pixel's colour (any fully transparent pixel
// matches any other).
//   icon_check REFERENCE ICON SIZE
#include <QImage>
#include <QString>

#include <cstdio>

namespace {

bool SameColour(QRgb a, QRgb b)
{
    return a == b || (qAlpha(a) == 0 && qAlpha(b) == 0);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: icon_check REFERENCE ICON SIZE\n");
        return 2;
    }
    const QImage reference = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    const QImage icon = QImage(QString::fromLocal8Bit(argv[2])).convertToFormat(QImage::Format_ARGB32);
    const int size = QString::fromLocal8Bit(argv[3]).toInt();
    if (reference.isNull() || icon.isNull())
    {
        std::fprintf(stderr, "icon_check: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    if (icon.width() != size || icon.height() != size)
    {
        std::fprintf(stderr, "%s: %d x %d pixels, not %d x %d\n", argv[2], icon.width(), icon.height(), size, size);
        return 1;
    }
    int differing = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
        {
            const QRgb expected = reference.pixel(x, y);
            const QRgb found =
                icon.pixel((2 * x + 1) * size / (2 * reference.width()), (2 * y + 1) * size / (2 * reference.height()));
            if (!SameColour(expected, found) && differing++ == 0)
                std::fprintf(stderr, "%s: pixel (%d, %d) is #%08x, not #%08x\n", argv[2], x, y, found, expected);
        }
    if (differing > 0)
    {
        std::fprintf(stderr, "%s: %d of %d pixels differ from %s\n", argv[2], differing,
                     reference.width() * reference.height(), argv[1]);
        return 1;
    }
    return 0;
}
