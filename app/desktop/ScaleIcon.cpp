// Writes an image as a PNG of SIZE x SIZE pixels. Grown, it is scaled by
// nearest neighbour: each source pixel becomes a block, none is blended.
// Shrunk (to the 16, 22 and 24 pixels that menus and panels ask for), each
// pixel is the average of the source pixels it covers, each weighted by how
// much of it it covers, so that a line one pixel wide shows as a fainter
// line; nearest neighbour would drop parts of it.
//   scale_icon SOURCE SIZE OUTPUT
#include <QImage>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Source shrunk to Size x Size pixels, each the average of those it covers.
QImage Shrunk(const QImage& Source, int Size)
{
    const QImage source = Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage shrunk(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A source pixel's width in pixels of the result, and how much of pixel I
    // of the result the source pixel U covers, from 0 to 1.
    const double cell = static_cast<double>(Size) / source.width();
    const auto overlap = [cell](int I, int U) {
        return std::max(0.0, std::min(I + 1.0, (U + 1) * cell) - std::max(1.0 * I, U * cell));
    };
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            std::array<double, 4> sum{};
            for (int v = 0; v < source.height(); ++v)
                for (int u = 0; u < source.width(); ++u)
                    if (const double weight = overlap(x, u) * overlap(y, v); weight > 0)
                    {
                        const QRgb pixel = source.pixel(u, v);
                        sum[0] += weight * qAlpha(pixel);
                        sum[1] += weight * qRed(pixel);
                        sum[2] += weight * qGreen(pixel);
                        sum[3] += weight * qBlue(pixel);
                    }
            // The weights of a pixel add up to 1.
            const auto channel = [&sum](std::size_t C) { return static_cast<int>(std::lround(sum[C])); };
            shrunk.setPixel(x, y, qRgba(channel(1), channel(2), channel(3), channel(0)));
        }
    return shrunk.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: scale_icon SOURCE SIZE OUTPUT\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    const int size = QString::fromLocal8Bit(argv[2]).toInt();
    if (source.isNull() || size <= 0)
    {
        std::fprintf(stderr, "scale_icon: cannot read %s or scale it to %s pixels\n", argv[1], argv[2]);
        return 1;
    }
    const QImage scaled = size < source.width()
                              ? Shrunk(source, size)
                              : source.convertToFormat(QImage::Format_ARGB32)
                                    .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG"))
    {
        std::fprintf(stderr, "scale_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
