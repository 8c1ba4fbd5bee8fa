// title_bar PNG: finds in a screenshot the title bar Qt draws for a window on
// Wayland (a bar 30 px tall in the window's face, the light colour most of
// the screenshot has, with the window's icon at its left and three buttons at
// its right), and prints what its title looks like, one fact a line:
//   frame WIDTH        the frame's width, in pixels
//   room LEFT RIGHT    the columns, from the frame's left edge, that the bar
//                      shows its title in (RIGHT not included)
//   ink FIRST LAST     the first and last columns holding the title's ink
//                      (LAST included), or "ink none"
//   ellipsis yes|no    whether the title ends in "…": three dots on the
//                      baseline, nothing after them
// Exits 1 where it finds no such bar.
#include <QHash>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The bar's layout: 3 px of frame, the title after the icon (22 px, 5 px
// from the frame and from the title) and before the buttons (three 18 px
// wide, 5 px apart, 8 px from the right edge, the title ending 5 px before
// them).
constexpr int kBarHeight = 30;
constexpr int kTitleLeft = 3 + 5 + 22 + 5;
constexpr int kTitleRightRoom = 8 + 3 * 18 + 2 * 5 + 5 - 1;

// The longest run of `colour` in row y: its first column and its length.
std::pair<int, int> LongestRun(const QImage& image, int y, QRgb colour) {
    int best = 0, bestStart = 0;
    for (int x = 0; x < image.width();) {
        if (image.pixel(x, y) != colour) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < image.width() && image.pixel(x, y) == colour) ++x;
        if (x - start > best) best = x - start, bestStart = start;
    }
    return {bestStart, best};
}

struct Run {  // a run of columns with ink, and the rows its ink takes
    int first, last, top, bottom;
};

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: title_bar PNG\n");
        return 2;
    }
    const QImage image =
        QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) {
        std::fprintf(stderr, "title_bar: cannot read %s\n", argv[1]);
        return 1;
    }
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 200) ++counts[image.pixel(x, y)];
        }
    }
    QRgb face = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(face)) face = it.key();
    }

    // The bar's top row is the first with a long run of the face; 3 rows
    // below it, past its rounded corners, that run is the frame's width.
    int top = -1;
    for (int y = 0; y + kBarHeight < image.height() && top < 0; ++y) {
        if (LongestRun(image, y, face).second >= 100) top = y;
    }
    if (top < 0) {
        std::fprintf(stderr, "title_bar: no title bar in %s\n", argv[1]);
        return 1;
    }
    const auto [left, width] = LongestRun(image, top + 3, face);
    const int roomLeft = kTitleLeft, roomRight = width - kTitleRightRoom;
    std::printf("frame %d\nroom %d %d\n", width, roomLeft, roomRight);

    // Ink: darker than halfway from the face to the darkest pixel of the
    // title's room (its text, active or not).
    int darkest = 255;
    for (int y = top + 1; y < top + kBarHeight - 1; ++y) {
        for (int x = roomLeft; x < roomRight; ++x) {
            darkest = std::min(darkest, qGray(image.pixel(left + x, y)));
        }
    }
    const int threshold = (qGray(face) + darkest) / 2;
    std::vector<Run> runs;
    bool inRun = false;
    for (int x = roomLeft; x < roomRight; ++x) {
        int columnTop = -1, columnBottom = -1;
        for (int y = top + 1; y < top + kBarHeight - 1; ++y) {
            if (qGray(image.pixel(left + x, y)) >= threshold) continue;
            if (columnTop < 0) columnTop = y - top;
            columnBottom = y - top;
        }
        if (columnTop < 0) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.push_back({x, x, columnTop, columnBottom});
        Run& run = runs.back();
        run.last = x;
        run.top = std::min(run.top, columnTop);
        run.bottom = std::max(run.bottom, columnBottom);
        inRun = true;
    }
    if (runs.empty()) {
        std::printf("ink none\nellipsis no\n");
        return 0;
    }
    std::printf("ink %d %d\n", runs.front().first, runs.back().last);

    // Three dots, each at most 3 px wide and tall, on the same rows, with
    // their bottom on the baseline: the bottom most of the letters before
    // them share.
    bool ellipsis = runs.size() >= 4;
    if (ellipsis) {
        QHash<int, int> bottoms;
        for (std::size_t i = 0; i + 3 < runs.size(); ++i) ++bottoms[runs[i].bottom];
        int baseline = runs.front().bottom;
        for (auto it = bottoms.cbegin(); it != bottoms.cend(); ++it) {
            if (it.value() > bottoms.value(baseline)) baseline = it.key();
        }
        for (std::size_t i = runs.size() - 3; i < runs.size(); ++i) {
            const Run& dot = runs[i];
            ellipsis = ellipsis && dot.last - dot.first < 3 && dot.bottom - dot.top < 3 &&
                       std::abs(dot.top - runs.back().top) <= 1 &&
                       std::abs(dot.bottom - baseline) <= 1;
        }
    }
    std::printf("ellipsis %s\n", ellipsis ? "yes" : "no");
    return 0;
}
