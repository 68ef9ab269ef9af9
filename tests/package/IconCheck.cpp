// Checks that an icon shows the same picture as the reference image: the
// icon is SIZE x SIZE pixels, and
// - where it is at least as large as the reference, each cell of the
//   reference's grid, read at its centre, has the reference pixel's colour
//   (any fully transparent pixel matches any other);
// - where it is smaller, each of its pixels is the average of the reference
//   pixels that it covers, weighted by how much of it each covers, so that
//   a line one pixel wide shows as a fainter line, not as gaps.
//   icon_check REFERENCE ICON SIZE
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

bool SameColour(QRgb a, QRgb b)
{
    return a == b || (qAlpha(a) == 0 && qAlpha(b) == 0);
}

// The number of the icon's pixels that are not the average of the reference
// pixels they cover, each weighted by the area it covers (premultiplied,
// within Tolerance); reports the first.
int AveragesDiffering(const QImage& Reference, const QImage& Icon, const char* Name)
{
    constexpr double Tolerance = 1;
    const QImage reference = Reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage icon = Icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int size = icon.width();
    const double cell = static_cast<double>(size) / reference.width(); // a reference pixel's width in icon pixels
    const auto channels = [](QRgb C) {
        return std::array<double, 4>{1.0 * qAlpha(C), 1.0 * qRed(C), 1.0 * qGreen(C), 1.0 * qBlue(C)};
    };
    // How much of icon pixel I the reference pixel U covers, from 0 to 1.
    const auto overlap = [&](int I, int U) {
        return std::max(0.0, std::min(I + 1.0, (U + 1) * cell) - std::max(1.0 * I, U * cell));
    };
    int differing = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            std::array<double, 4> average{};
            for (int v = 0; v < reference.height(); ++v)
                for (int u = 0; u < reference.width(); ++u)
                    if (const double weight = overlap(x, u) * overlap(y, v); weight > 0)
                        for (std::size_t c = 0; c < 4; ++c)
                            average[c] += weight * channels(reference.pixel(u, v))[c];
            const std::array<double, 4> found = channels(icon.pixel(x, y));
            bool close = true;
            for (std::size_t c = 0; c < 4; ++c)
                close = close && std::abs(found[c] - average[c]) <= Tolerance;
            if (!close && differing++ == 0)
                std::fprintf(stderr,
                             "%s: pixel (%d, %d) is #%08x (premultiplied), where the pixels it covers average "
                             "#%02x%02x%02x%02x\n",
                             Name, x, y, icon.pixel(x, y), static_cast<int>(std::lround(average[0])),
                             static_cast<int>(std::lround(average[1])), static_cast<int>(std::lround(average[2])),
                             static_cast<int>(std::lround(average[3])));
        }
    return differing;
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
    if (size < reference.width())
    {
        const int differing = AveragesDiffering(reference, icon, argv[2]);
        if (differing > 0)
            std::fprintf(stderr, "%s: %d of %d pixels are not averages of %s\n", argv[2], differing, size * size,
                         argv[1]);
        return differing > 0 ? 1 : 0;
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
