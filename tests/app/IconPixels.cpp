// icon_pixels PNG...: prints each picture as a window's _NET_WM_ICON holds
// it and `xprop -notype -f _NET_WM_ICON 32c` shows it: width, height, then
// every pixel as a non-premultiplied ARGB number, row by row.
#include <QGuiApplication>
#include <QImage>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QImage image =
            QImage(QString::fromLocal8Bit(argv[i])).convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) {
            std::fprintf(stderr, "icon_pixels: cannot read %s\n", argv[i]);
            return 1;
        }
        QStringList numbers{QString::number(image.width()), QString::number(image.height())};
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) numbers << QString::number(image.pixel(x, y));
        }
        std::printf("%s\n", qPrintable(numbers.join(QStringLiteral(", "))));
    }
    return 0;
}
