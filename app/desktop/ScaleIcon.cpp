// Writes an image as a PNG of SIZE x SIZE pixels, scaled by nearest
// neighbour: each source pixel becomes a block, none is blended.
//   scale_icon SOURCE SIZE OUTPUT
#include <QImage>
#include <QString>

#include <cstdio>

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
    const QImage scaled =
        source.convertToFormat(QImage::Format_ARGB32).scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(QString::fromLocal8Bit(argv[3]), "PNG"))
    {
        std::fprintf(stderr, "scale_icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
