#include "shared/Text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace forms::text {

namespace {

struct LowerRange {
    char32_t first, last;
    std::uint8_t stride;
    std::int32_t delta;
};

struct CodeRange {
    char32_t first, last;
};

#include "shared/UnicodeTables.inc"

constexpr char32_t kReplacement = 0xFFFD;

bool IsExtend(char32_t c) {
    const auto* range =
        std::upper_bound(std::begin(kExtendRanges), std::end(kExtendRanges), c,
                         [](char32_t v, const CodeRange& r) { return v < r.first; });
    return range != std::begin(kExtendRanges) && c <= std::prev(range)->last;
}

char32_t SimpleLower(char32_t c) {
    const auto* range =
        std::upper_bound(std::begin(kLowerRanges), std::end(kLowerRanges), c,
                         [](char32_t v, const LowerRange& r) { return v < r.first; });
    if (range == std::begin(kLowerRanges)) return c;
    const LowerRange& r = *std::prev(range);
    if (c > r.last || (c - r.first) % r.stride != 0) return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + r.delta);
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool IsRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Emoji that a zero-width joiner ties to the one before.
bool IsPictographic(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0x2764;
}

enum class Jamo { None, L, V, T, LV, LVT };

Jamo JamoOf(char32_t c) {
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C)) return Jamo::L;
    if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6)) return Jamo::V;
    if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB)) return Jamo::T;
    if (c >= 0xAC00 && c <= 0xD7A3) return (c - 0xAC00) % 28 == 0 ? Jamo::LV : Jamo::LVT;
    return Jamo::None;
}

bool JamoJoin(Jamo before, Jamo after) {
    switch (before) {
        case Jamo::L:
            return after == Jamo::L || after == Jamo::V || after == Jamo::LV || after == Jamo::LVT;
        case Jamo::LV:
        case Jamo::V:
            return after == Jamo::V || after == Jamo::T;
        case Jamo::LVT:
        case Jamo::T:
            return after == Jamo::T;
        case Jamo::None:
            return false;
    }
    return false;
}

// A letter or digit of a word, for the final sigma: anything but spaces,
// punctuation and controls.
bool IsWordCharacter(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (IsControl(c) || c == 0xA0 || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F)) {
        return false;
    }
    return !IsExtend(c);
}

// Whether the capital sigma at text[at] ends a word: a word character
// before it and none after it, combining marks passed over.
bool EndsWord(std::u32string_view text, std::size_t at) {
    std::size_t before = at;
    while (before > 0 && IsExtend(text[before - 1])) --before;
    if (before == 0 || !IsWordCharacter(text[before - 1])) return false;
    std::size_t after = at + 1;
    while (after < text.size() && IsExtend(text[after])) ++after;
    return after == text.size() || !IsWordCharacter(text[after]);
}

}  // namespace

std::u32string DecodeUtf8(std::string_view bytes) {
    std::u32string out;
    out.reserve(bytes.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            out += static_cast<char32_t>(lead);
            ++i;
            continue;
        }
        // The length the lead byte announces, and the range its second byte
        // must lie in (which rules out overlong forms, surrogates and values
        // beyond U+10FFFF).
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        char32_t value = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        }
        std::size_t taken = 1;
        while (length != 0 && taken < length && i + taken < bytes.size()) {
            const unsigned char next = byte(i + taken);
            if (next < low || next > high) break;
            value = (value << 6) | (next & 0x3F);
            low = 0x80;
            high = 0xBF;
            ++taken;
        }
        out += taken == length ? value : kReplacement;
        i += taken;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view characters) {
    std::string out;
    out.reserve(characters.size());
    for (char32_t c : characters) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u32string ToLower(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\u0130') {
            out += U"i\u0307";  // İ: an i that keeps its dot
        } else if (c == U'\u03A3') {
            out += EndsWord(text, i) ? U'\u03C2' : U'\u03C3';
        } else {
            out += SimpleLower(c);
        }
    }
    return out;
}

bool IsCharacterBoundary(std::u32string_view text, std::size_t at) {
    if (at == 0 || at >= text.size()) return true;
    const char32_t before = text[at - 1];
    const char32_t after = text[at];
    if (before == U'\r' && after == U'\n') return false;
    if (IsControl(before) || IsControl(after)) return true;
    if (JamoJoin(JamoOf(before), JamoOf(after))) return false;
    if (IsExtend(after)) return false;
    if (before == U'\u200D' && IsPictographic(after)) return false;
    if (IsRegionalIndicator(before) && IsRegionalIndicator(after)) {
        // Flags are pairs: a boundary falls after an even run of them.
        std::size_t run = 0;
        while (run < at && IsRegionalIndicator(text[at - 1 - run])) ++run;
        return run % 2 == 0;
    }
    return true;
}

std::string_view FileNameOf(std::string_view path, std::string_view separators) {
    const std::size_t last = path.find_last_of(separators);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string TitleFromFileName(std::string_view fileName) {
    std::u32string name = DecodeUtf8(fileName);
    name.erase(std::min(name.find(U'.'), name.size()));
    if (name.empty()) return {};
    // The first character joined as a character, not as a string of one: at
    // -O3, GCC 12 takes joining two strings here for an overlapping copy.
    return EncodeUtf8(name.front() + ToLower(std::u32string_view(name).substr(1)));
}

namespace {

// The text with every isolate that is open at a line break closed before it
// and opened again after it: each line a toolkit lays out alone then holds
// its isolates whole.
std::u32string IsolatedPerLine(std::u32string_view text) {
    std::u32string out;
    out.reserve(text.size() + 8);
    bool open = false;
    for (char32_t c : text) {
        if (c == U'\n' && open) {
            out += kPopDirectionalIsolate;
            out += U'\n';
            out += kFirstStrongIsolate;
            continue;
        }
        if (c == kFirstStrongIsolate) open = true;
        if (c == kPopDirectionalIsolate) open = false;
        out += c;
    }
    return out;
}

}  // namespace

std::string ShownInErrorBox(std::string_view text, std::size_t quotedOffset,
                            std::size_t quotedLength, bool breakLongRuns) {
    std::u32string shortened = DecodeUtf8(text);
    // The quoted part in characters, [quotedBegin, quotedEnd).
    std::size_t quotedBegin = std::u32string::npos, quotedEnd = std::u32string::npos;
    if (quotedLength > 0 && quotedOffset + quotedLength <= text.size()) {
        quotedBegin = DecodeUtf8(text.substr(0, quotedOffset)).size();
        quotedEnd = quotedBegin + DecodeUtf8(text.substr(quotedOffset, quotedLength)).size();
    }
    std::size_t ellipsis = std::u32string::npos;  // where " … " begins, if it does
    if (shortened.size() > kShownWhole) {
        std::size_t head = kShownHead;
        while (!IsCharacterBoundary(shortened, head)) --head;
        std::size_t tail = shortened.size() - kShownTail;
        while (!IsCharacterBoundary(shortened, tail)) ++tail;
        // A place in the part cut out goes to the " … " that stands for it:
        // the quoted part's beginning before it, its end after it.
        const auto kept = [&](std::size_t at, std::size_t cutTo) {
            if (at == std::u32string::npos || at < head) return at;
            return at >= tail ? at - tail + head + 3 : cutTo;
        };
        quotedBegin = kept(quotedBegin, head);
        quotedEnd = kept(quotedEnd, head + 3);
        shortened = shortened.substr(0, head) + U" \u2026 " + shortened.substr(tail);
        ellipsis = head;
    }
    std::u32string shown;
    shown.reserve(shortened.size() + shortened.size() / kLineLength + 2);
    std::size_t run = 0;  // characters since the last space or line break
    for (std::size_t at = 0; at < shortened.size();) {
        std::size_t next = at + 1;
        while (!IsCharacterBoundary(shortened, next)) ++next;
        const char32_t c = shortened[at];
        // The spaces around the ellipsis join what was cut apart: a run
        // goes on through them, so that the line it is on is no longer.
        const bool joining =
            ellipsis != std::u32string::npos && (at == ellipsis || at == ellipsis + 2);
        run = ((c == U' ' && !joining) || c == U'\n') ? 0 : run + 1;
        if (breakLongRuns && run > kLineLength) {
            shown += U'\n';
            run = 1;
        }
        // The isolates go exactly where the quoted part begins and ends,
        // even inside a character (a mark that combines with the quote).
        for (std::size_t i = at; i < next; ++i) {
            if (i == quotedBegin) shown += kFirstStrongIsolate;
            if (i == quotedEnd) shown += kPopDirectionalIsolate;
            shown += shortened[i];
        }
        at = next;
    }
    if (quotedEnd == shortened.size()) shown += kPopDirectionalIsolate;
    return EncodeUtf8(IsolatedPerLine(shown));
}

namespace {

// Where one line of text, [from, end), breaks to fit `room` as `widthOf`
// measures: each line ends after the last space that fits, or else at the
// last character boundary that does, one character at least on each line.
struct Breaks {
    std::vector<std::size_t> at;  // where each next line begins
    std::size_t inWords = 0;      // of them, how many are not after a space
};

template <class WidthOf>
Breaks BreaksToFit(const std::u32string& text, std::size_t from, std::size_t end, int room,
                   const WidthOf& widthOf) {
    Breaks breaks;
    while (widthOf(from, end) > room) {
        // The longest start of the rest that fits, found by halving, then
        // back to a character boundary.
        std::size_t fits = from, wider = end;
        while (wider - fits > 1) {
            const std::size_t middle = fits + (wider - fits) / 2;
            (widthOf(from, middle) <= room ? fits : wider) = middle;
        }
        while (fits > from && !IsCharacterBoundary(text, fits)) --fits;
        if (fits == from) {
            // Not even one character fits: one alone on its line.
            std::size_t next = from + 1;
            while (next < end && !IsCharacterBoundary(text, next)) ++next;
            if (next >= end) break;  // the last character, wider than the room
            from = next;
            if (text[from - 1] != U' ') ++breaks.inWords;
        } else {
            std::size_t to = fits;
            // After the last space that fits, where one does.
            const std::size_t space = text.rfind(U' ', to - 1);
            if (space != std::u32string::npos && space > from) {
                to = space + 1;
            } else if (text[to - 1] != U' ') {
                ++breaks.inWords;
            }
            from = to;
        }
        breaks.at.push_back(from);
    }
    return breaks;
}

}  // namespace

std::string BrokenToWidth(std::string_view shown, int room,
                          const std::function<int(std::string_view)>& width) {
    const std::u32string text = DecodeUtf8(shown);
    std::u32string out;
    out.reserve(text.size() + 16);
    const auto widthOf = [&](std::size_t from, std::size_t to) {
        // Spaces at a line's end take no room.
        while (to > from && text[to - 1] == U' ') --to;
        return width(EncodeUtf8(std::u32string_view(text).substr(from, to - from)));
    };
    std::size_t line = 0;
    while (line <= text.size()) {
        const std::size_t end = std::min(text.find(U'\n', line), text.size());
        Breaks breaks = BreaksToFit(text, line, end, room, widthOf);
        if (!breaks.at.empty()) {
            // Balanced: as narrow as the line can be broken without more
            // lines or more breaks inside words, so that its lines have
            // similar widths rather than a short last one.
            int narrow = 1, wide = room;
            while (narrow < wide) {
                const int middle = narrow + (wide - narrow) / 2;
                const Breaks tried = BreaksToFit(text, line, end, middle, widthOf);
                if (tried.at.size() <= breaks.at.size() && tried.inWords <= breaks.inWords) {
                    wide = middle;
                } else {
                    narrow = middle + 1;
                }
            }
            Breaks balanced = BreaksToFit(text, line, end, wide, widthOf);
            if (balanced.at.size() <= breaks.at.size() && balanced.inWords <= breaks.inWords)
                breaks = std::move(balanced);
        }
        std::size_t from = line;
        for (const std::size_t at : breaks.at) {
            out.append(text, from, at - from);
            out += U'\n';
            from = at;
        }
        out.append(text, from, end - from);
        if (end == text.size()) break;
        out += U'\n';
        line = end + 1;
    }
    return EncodeUtf8(IsolatedPerLine(out));
}

std::string KeptToLines(std::string_view shown, std::size_t most) {
    const auto lines = static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n')) + 1;
    if (lines <= most) return std::string(shown);
    // The beginning has the larger half: the message reads from it.
    const std::size_t kept = most > 1 ? most - 1 : 1;
    const std::size_t first = kept - kept / 2, last = kept / 2;
    // The end of the first lines, with its break; the start of the last.
    std::size_t head = 0, tail = shown.size();
    for (std::size_t i = 0; i < first; ++i) head = shown.find('\n', head) + 1;
    for (std::size_t i = 0; i < last; ++i) tail = shown.rfind('\n', tail - 1);
    std::string out(shown.substr(0, head));
    out += "\u2026";
    out += shown.substr(tail);
    return out;
}

std::string CopiedFromErrorBox(std::string_view caption, std::string_view text,
                               std::string_view buttonText) {
    const std::string_view rule = "---------------------------\n";
    std::string copied;
    copied.reserve(rule.size() * 4 + caption.size() + text.size() + buttonText.size() + 8);
    copied.append(rule).append(caption).append("\n");
    copied.append(rule).append(text).append("\n");
    copied.append(rule).append(buttonText).append("   \n");
    copied.append(rule);
    return copied;
}

}  // namespace forms::text
