// What the field tests at a million characters and more share: the lengths,
// the text whose end a plain line edit can show alone, and the comparison of
// the two pictures.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

// Words of seven x's, then eight W's: `length` characters in all, a
// multiple of 8.
inline QString HugeText(int length) {
    QString whole;
    whole.reserve(length + 1);
    while (whole.size() < length - 8) whole += "xxxxxxx ";
    whole += "WWWWWWWW";
    return whole;
}

// A data function's rows, in a column "length": the huge texts the field
// tests hold, from a million characters to ten million.
inline void AddHugeLengths() {
    QTest::addColumn<int>("length");
    QTest::newRow("a million characters") << 1'000'000;
    QTest::newRow("two million characters") << 2'000'000;
    QTest::newRow("ten million characters") << 10'000'000;
}

// Where a plain line edit's text may start to show the same end of
// HugeText(length): at least 400 characters before the end, after a whole
// number of 64 words. Widths are in 64ths of a pixel, so that its glyphs
// stand at the same fractions of a pixel as the whole text's, and it starts
// at a word, so that a word under the pointer is the same word.
inline int SameEndFrom(int length) {
    return (length - 400) / 512 * 512;
}

// Where two pictures of one size differ, leaving out `skip`: the smallest
// rectangle that holds every pixel that differs (empty where none does),
// and how many do.
inline QRect Differing(const QImage& a, const QImage& b, const QRect& skip = {},
                       int* count = nullptr) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32),
                 y = b.convertToFormat(QImage::Format_RGB32);
    QRect differ;
    int n = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            if (skip.contains(column, row)) continue;
            if (x.pixel(column, row) != y.pixel(column, row)) {
                differ |= QRect(column, row, 1, 1);
                ++n;
            }
        }
    }
    if (count != nullptr) *count = n;
    return differ;
}

// The same, said: empty when the pictures are the same.
inline QString Difference(const QImage& a, const QImage& b, const QRect& skip = {}) {
    if (a.size() != b.size())
        return QString("sizes %1x%2 and %3x%4")
            .arg(a.width())
            .arg(a.height())
            .arg(b.width())
            .arg(b.height());
    int count = 0;
    const QRect differ = Differing(a, b, skip, &count);
    if (count == 0) return {};
    return QString("%1 pixels differ, within %2,%3 %4x%5")
        .arg(count)
        .arg(differ.x())
        .arg(differ.y())
        .arg(differ.width())
        .arg(differ.height());
}
