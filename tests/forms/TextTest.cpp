// The text rules beneath the title and the error box: UTF-8, lower case,
// character boundaries, and what the box shows and copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "shared/Text.h"

namespace {

using namespace forms::text;

std::string Printable(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

TEST(Utf8, BadBytesBecomeOneReplacementForEachMaximalPart) {
    struct Case {
        std::string bytes;
        std::u32string characters;
    } const cases[] = {
        {"plain", U"plain"},
        {"\xC3\xA9\xE2\x80\xA6\xF0\x9D\x90\x80", U"é…𝐀"},
        {"\xFF\xFE", U"\uFFFD\uFFFD"},
        {"\xC0\x80", U"\uFFFD\uFFFD"},                      // an overlong form
        {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},            // overlong too
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // a surrogate
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xF0\x9F\x98", U"\uFFFD"},                        // cut short at the end
        {"\xE2\x82"
         "a",
         U"\uFFFDa"},  // cut short before a letter
        {"a\x80"
         "b",
         U"a\uFFFDb"},
        {std::string("\0z", 2), std::u32string(U"\0z", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Printable(c.bytes));
        EXPECT_EQ(DecodeUtf8(c.bytes), c.characters);
        if (c.characters.find(U'\uFFFD') == std::u32string::npos) {
            EXPECT_EQ(EncodeUtf8(c.characters), c.bytes);
        }
    }
}

TEST(LowerCase, FollowsUnicodesFullMapping) {
    struct Case {
        std::u32string text, lower;
    } const cases[] = {
        {U"ABC xyz 123", U"abc xyz 123"},
        {U"ÉCOLE", U"école"},
        {U"ПРИВЕТ", U"привет"},
        {U"ΟΔΟΣ", U"οδος"},          // a sigma ending the word
        {U"ΣΑΣ ΣΟΣ.", U"σας σος."},  // one before a space, one before a full stop
        {U"ΑΣΑ", U"ασα"},            // within a word
        {U"Σ", U"σ"},                // alone, it ends no word
        {U"İ", U"i\u0307"},          // two characters for one
        {U"ǅ", U"ǆ"},                // a title-case letter
        {U"ΩẞÅ", U"ωßå"},            // OHM, CAPITAL SHARP S, ANGSTROM
        {U"𐐀", U"𐐨"},                // beyond the first plane
        {U"ⅫⒶ", U"ⅻⓐ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text));
        EXPECT_EQ(ToLower(c.text), c.lower);
    }
}

TEST(CharacterBoundary, NeverInsideWhatAUserSeesAsOneCharacter) {
    struct Case {
        std::u32string text;
        std::size_t at;
        bool boundary;
    } const cases[] = {
        {U"ab", 1, true},
        {U"e\u0301", 1, false},  // a combining accent
        {U"e\u0301\u0302", 2, false},
        {U"\u0301x", 1, true},  // after a lone mark
        {U"\r\n", 1, false},
        {U"\n\u0301", 1, true},                     // a mark does not join a line break
        {U"\U0001F469\u200D\U0001F4BB", 1, false},  // woman, joiner
        {U"\U0001F469\u200D\U0001F4BB", 2, false},  // joiner, laptop
        {U"\U0001F44D\U0001F3FD", 1, false},        // a skin tone
        {U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 1, false},  // within a flag
        {U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 2, true},   // between two
        {U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", 3, false},
        {U"\u1100\u1161\u11A8", 1, false},  // Hangul jamo: L V T
        {U"\u1100\u1161\u11A8", 2, false},
        {U"\uAC00\u11A8", 1, false},  // a syllable and a final
        {U"\uAC01\u1161", 1, true},
        {U"क\u093F", 1, false},  // a spacing vowel sign
        {U"a", 0, true},
        {U"a", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.text) + " at " + std::to_string(c.at));
        EXPECT_EQ(IsCharacterBoundary(c.text, c.at), c.boundary);
    }
}

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string WithoutLineBreaks(std::string text) {
    std::erase(text, '\n');
    return text;
}

TEST(ErrorBoxShows, UpToAThousandCharactersWholeAndLongerTextsShortened) {
    // Runs of 9 letters and a space: no line is broken.
    const std::string words = Repeat("abcdefghi ", 100);  // 1000 characters
    EXPECT_EQ(ShownInErrorBox(words), words);
    EXPECT_EQ(ShownInErrorBox(Repeat("é", 1000)).size(), 2000u + 12);  // and 12 line breaks
    EXPECT_EQ(WithoutLineBreaks(ShownInErrorBox(Repeat("é", 1000))), Repeat("é", 1000));
    // For a box that breaks lines at its own width, a long run stays whole.
    EXPECT_EQ(ShownInErrorBox(Repeat("é", 1000), 0, 0, false), Repeat("é", 1000));

    const std::string longer = words + "Z";
    EXPECT_EQ(ShownInErrorBox(longer),
              words.substr(0, 700) + " \u2026 " + longer.substr(longer.size() - 200));
}

TEST(ErrorBoxShows, ACutNeverSplitsACharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::string head;  // what is kept before " … "
        std::string tail;  // and after it
    } const cases[] = {
        // An e with three accents from character 698 to 701: the cut at 700
        // falls inside it, so the head ends before it.
        {"accents across the head's cut",
         Repeat("a ", 349) + "e\u0301\u0301\u0301" + Repeat("b ", 400), Repeat("a ", 349), ""},
        // Accents starting exactly at the cut, on the e just before it: the
        // e goes with them.
        {"accents from the head's cut on", Repeat("a ", 349) + "ae\u0301\u0301" + Repeat("b ", 400),
         Repeat("a ", 349) + "a", ""},
        // A flag across the tail's cut: the tail starts after it.
        {"a flag across the tail's cut",
         Repeat("c ", 500) + "\U0001F1E9\U0001F1EA" + Repeat("d ", 99) + "d", Repeat("c ", 350),
         Repeat("d ", 99) + "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shown = ShownInErrorBox(c.text);
        const std::size_t ellipsis = shown.find(" \u2026 ");
        ASSERT_NE(ellipsis, std::string::npos);
        EXPECT_EQ(shown.substr(0, ellipsis), c.head);
        if (!c.tail.empty()) {
            EXPECT_EQ(shown.substr(ellipsis + 5), c.tail);
        }
    }
}

TEST(ErrorBoxShows, LongRunsBrokenIntoLinesOfEighty) {
    struct Case {
        const char* what;
        std::string text, shown;
    } const cases[] = {
        {"eighty", std::string(80, '9'), std::string(80, '9')},
        {"eighty-one", std::string(81, '9'), std::string(80, '9') + "\n9"},
        {"two hundred", std::string(200, '9'),
         std::string(80, '9') + "\n" + std::string(80, '9') + "\n" + std::string(40, '9')},
        {"a space starts a new run", std::string(70, '1') + " " + std::string(70, '2'),
         std::string(70, '1') + " " + std::string(70, '2')},
        {"a line break does too", std::string(70, '1') + "\n" + std::string(70, '2'),
         std::string(70, '1') + "\n" + std::string(70, '2')},
        {"an accented letter is one character, broken before, never within",
         std::string(80, 'x') + "e\u0301" + "y", std::string(80, 'x') + "\ne\u0301y"},
        {"accents count with their letter", Repeat("e\u0301", 81),
         Repeat("e\u0301", 80) + "\ne\u0301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownInErrorBox(c.text), c.shown);
    }
}

TEST(ErrorBoxShows, EveryCharacterKeptOfAMillion) {
    const std::string text =
        std::string("'") + std::string(1'000'000, '9') + "' is not a valid integer value.";
    const std::string shown = WithoutLineBreaks(ShownInErrorBox(text));
    EXPECT_EQ(shown, text.substr(0, 700) + " \u2026 " + text.substr(text.size() - 200));
}

// The isolates as letters a test can read: [ for FSI, ] for PDI.
std::string Marked(std::string shown) {
    for (const auto& [isolate, mark] : {std::pair{"\u2068", "["}, std::pair{"\u2069", "]"}}) {
        for (std::size_t at = 0; (at = shown.find(isolate, at)) != std::string::npos;) {
            shown.replace(at, 3, mark);
        }
    }
    return shown;
}

// A shown text marked as isolated from `from` up to `to`, closed and opened
// again at each line break between.
std::string IsolatedFrom(const std::string& shown, const std::string& from, const std::string& to) {
    const std::size_t begin = shown.find(from), end = shown.rfind(to);
    std::string inside = shown.substr(begin, end - begin);
    for (std::size_t at = 0; (at = inside.find('\n', at)) != std::string::npos; at += 3) {
        inside.replace(at, 1, "]\n[");
    }
    return shown.substr(0, begin) + "[" + inside + "]" + shown.substr(end);
}

TEST(ErrorBoxShows, TheQuotedTextBetweenIsolatesOnEveryLineItReaches) {
    const std::string cutOut =
        std::string(900, 'a') + " '" + std::string(300, 'q') + "' is not a valid integer value.";
    const std::string hebrew = "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
    const std::string tail = "' is not a valid integer value.";
    struct Case {
        const char* what;
        std::string text;
        std::size_t offset, length;
        std::string shown;  // marked
    } const cases[] = {
        {"a plain text", "'abc" + tail, 1, 3, "'[abc]" + tail},
        {"a right-to-left text", "'" + hebrew + tail, 1, hebrew.size(), "'[" + hebrew + "]" + tail},
        {"an override inside stays inside", "'\u202Eevil" + tail, 1, 7, "'[\u202Eevil]" + tail},
        {"an empty text needs none", "''" + tail.substr(1), 1, 0, "''" + tail.substr(1)},
        {"no quoted part", "Unknown exception", 0, 0, "Unknown exception"},
        {"a mark that combines with the quote", "'\u0301x" + tail, 1, 3, "'[\u0301x]" + tail},
        {"quoted up to the end", "ab'cd", 3, 2, "ab'[cd]"},
        {"across a line break of a long run", std::string("'") + std::string(100, 'x') + tail, 1,
         100,
         std::string("'[") + std::string(79, 'x') + "]\n[" + std::string(21, 'x') + "]" + tail},
        {"shortened: both ends kept", std::string("'") + std::string(2000, 'x') + tail, 1, 2000,
         IsolatedFrom(ShownInErrorBox(std::string("'") + std::string(2000, 'x') + tail), "x",
                      tail)},
        {"shortened: the beginning cut out, the isolate from the ellipsis on", cutOut, 902, 300,
         IsolatedFrom(ShownInErrorBox(cutOut), " \u2026 ", tail)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Marked(ShownInErrorBox(c.text, c.offset, c.length)), c.shown);
    }
}

// A long run cut short is joined around " … ": the line it is on is no
// longer than the other lines of the run, so that the box is not as wide as
// two of them.
TEST(ErrorBoxShows, TheLineAroundTheEllipsisIsNoLongerThanTheOthers) {
    for (const std::size_t length : {1001u, 1500u, 2000u, 1000000u}) {
        SCOPED_TRACE(length);
        std::string text(1, '\'');
        text.append(length, 'x').append("' is not a valid integer value.");
        const std::string shown = ShownInErrorBox(text);
        std::size_t start = 0;
        bool sawEllipsis = false;
        while (start <= shown.size()) {
            const std::size_t end = std::min(shown.find('\n', start), shown.size());
            const std::u32string line = DecodeUtf8(shown.substr(start, end - start));
            if (line.find(U'\u2026') != std::u32string::npos) {
                sawEllipsis = true;
                EXPECT_LE(line.size(), kLineLength + 2);  // with the isolates
            }
            start = end + 1;
        }
        EXPECT_TRUE(sawEllipsis);
    }
}

// Ten pixels a character; isolates and combining accents take none.
int TenPixelsACharacter(std::string_view text) {
    int width = 0;
    for (char32_t c : DecodeUtf8(text)) {
        if (c != U'\u2068' && c != U'\u2069' && c != U'\u0301') width += 10;
    }
    return width;
}

TEST(ErrorBoxShows, LinesWiderThanTheBoxBrokenAtSpacesOrElseAnywhere) {
    struct Case {
        const char* what;
        std::string shown;
        int room;
        std::string broken;
    } const cases[] = {
        {"a line that fits", "short", 50, "short"},
        {"at the last space that fits", "one two three", 70, "one two \nthree"},
        {"spaces at a line's end take no room", "abc def", 30, "abc \ndef"},
        {"a run without a space, anywhere", "abcdefghij", 40, "abcd\nefgh\nij"},
        {"each line of several", "abcdef\nab\nabcdef", 30, "abc\ndef\nab\nabc\ndef"},
        {"never inside a character", Repeat("e\u0301", 4), 20,
         Repeat("e\u0301", 2) + "\n" + Repeat("e\u0301", 2)},
        {"a character wider than the room stays one on its line", "ab", 5, "a\nb"},
        {"an isolate closed and opened again at a break", "\u2068abcdef\u2069 x", 30,
         "\u2068abc\u2069\n\u2068def\u2069 \nx"},
        // Balanced: the lines of similar widths, none left short at the end.
        {"balanced: no short last line", "aaa bbb ccc ddd e", 150, "aaa bbb \nccc ddd e"},
        {"balanced over many lines", "aa bb cc dd ee ff gg hh ii", 110,
         "aa bb cc \ndd ee ff \ngg hh ii"},
        {"balanced, never narrower than a word", "abcdefgh ij", 100, "abcdefgh \nij"},
        {"balanced inside a word too", "abcdefghijk", 100, "abcdef\nghijk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BrokenToWidth(c.shown, c.room, TenPixelsACharacter), c.broken);
    }
}

TEST(ErrorBoxShows, ATextTallerThanTheScreenAsItsFirstAndLastLines) {
    struct Case {
        const char* what;
        std::string shown;
        std::size_t most;
        std::string kept;
    } const cases[] = {
        {"fewer lines", "a\nb", 3, "a\nb"},
        {"as many lines", "a\nb\nc", 3, "a\nb\nc"},
        {"one too many", "a\nb\nc\nd", 3, "a\n\u2026\nd"},
        {"the larger half first", "a\nb\nc\nd\ne\nf\ng", 4, "a\nb\n\u2026\ng"},
        {"five of many", "1\n2\n3\n4\n5\n6\n7\n8\n9", 5, "1\n2\n\u2026\n8\n9"},
        {"room for one: its first line", "a\nb\nc", 1, "a\n\u2026"},
        {"lines kept whole, isolates and all", "\u2068ab\u2069\n\u2068cd\u2069\n\u2068ef\u2069", 2,
         "\u2068ab\u2069\n\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeptToLines(c.shown, c.most), c.kept);
    }
}

TEST(ErrorBoxCopies, CaptionTextAndButtonBetweenRules) {
    EXPECT_EQ(CopiedFromErrorBox("Refval", "'x' is not a valid integer value.", "OK"),
              "---------------------------\n"
              "Refval\n"
              "---------------------------\n"
              "'x' is not a valid integer value.\n"
              "---------------------------\n"
              "OK   \n"
              "---------------------------\n");
}

TEST(FileName, IsWhatFollowsTheLastSeparatorOfThePath) {
    struct Case {
        const char* path;
        const char* separators;
        const char* fileName;
    } const cases[] = {
        {"/usr/local/bin/refval", "/", "refval"},
        {"RefVal.exe", "/", "RefVal.exe"},
        {"C:\\Program Files\\RefVal\\RefVal.exe", "\\/", "RefVal.exe"},
        {"C:\\Users/me\\RefVal.exe", "\\/", "RefVal.exe"},  // both kinds in one path
        {"/home/me/back\\slash", "/", "back\\slash"},  // no separator where the system has none
        {"/opt/refval/", "/", ""},
        {"", "/", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameOf(c.path, c.separators), c.fileName);
    }
}

}  // namespace
