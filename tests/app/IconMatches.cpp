// xprop -notype -f _NET_WM_ICON 32c -id WINDOW _NET_WM_ICON | icon_matches PNG
//
// Whether a window's _NET_WM_ICON (width, height, then each pixel as an
// ARGB number, for each of its pictures) holds the picture of the PNG file,
// at its size. Colours may differ by a step or two in a channel: the toolkit
// passes them through premultiplied alpha. Exits 0 when one matches.
#include <QGuiApplication>
#include <QImage>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: icon_matches PNG < xprop-output\n");
        return 2;
    }
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "icon_matches: cannot read %s\n", argv[1]);
        return 2;
    }
    QString carried = QTextStream(stdin).readAll();
    carried = carried.mid(carried.indexOf(u'=') + 1);
    std::vector<quint32> numbers;
    for (const QString& number : carried.split(u',', Qt::SkipEmptyParts)) {
        numbers.push_back(number.trimmed().toUInt());
    }
    for (std::size_t at = 0; at + 2 <= numbers.size();) {
        const quint32 width = numbers[at], height = numbers[at + 1];
        const std::size_t pixels = std::size_t{width} * height;
        if (at + 2 + pixels > numbers.size()) break;
        if (int(width) == image.width() && int(height) == image.height()) {
            int largest = 0;
            for (std::size_t i = 0; i < pixels; ++i) {
                const QRgb mine = image.pixel(int(i % width), int(i / width));
                const QRgb theirs = numbers[at + 2 + i];
                for (int shift : {0, 8, 16, 24}) {
                    const int difference =
                        std::abs(int((mine >> shift) & 0xFF) - int((theirs >> shift) & 0xFF));
                    if (difference > largest) largest = difference;
                }
            }
            std::printf("%ux%u: the largest difference in a channel is %d\n", width, height,
                        largest);
            return largest <= 2 ? 0 : 1;
        }
        at += 2 + pixels;
    }
    std::printf("no %dx%d picture\n", image.width(), image.height());
    return 1;
}
