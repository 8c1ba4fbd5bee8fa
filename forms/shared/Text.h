// The text rules of the form library, the same on every backend: how a
// program's name becomes its title, and what the error box shows and copies.
// Texts are UTF-8; lengths are counted in characters (code points).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace forms::text {

// The bytes as characters; a byte sequence that is no UTF-8 character
// becomes U+FFFD, one for each maximal invalid part, as Unicode recommends.
std::u32string DecodeUtf8(std::string_view bytes);
std::string EncodeUtf8(std::u32string_view characters);

// Lower case by Unicode's full mapping: "İ" becomes two characters, and a
// capital sigma at the end of a word becomes the final "ς".
std::u32string ToLower(std::u32string_view text);

// Whether a user sees a character boundary before text[at]: never inside a
// letter with its combining marks, an emoji sequence, a flag or CR LF.
bool IsCharacterBoundary(std::u32string_view text, std::size_t at);

// The file name at the end of a path: what follows the last separator.
std::string_view FileNameOf(std::string_view path, std::string_view separators);

// The title taken from a program's file name (without its directory): cut
// at its first ".", every character after the first in lower case, the
// first left as it is.
std::string TitleFromFileName(std::string_view fileName);

// Up to this many characters the error box shows a text whole; a longer one
// keeps about its first kShownHead and last kShownTail, joined by " … ".
inline constexpr std::size_t kShownWhole = 1000;
inline constexpr std::size_t kShownHead = 700;
inline constexpr std::size_t kShownTail = 200;
// A run of more characters than this without a space is broken into lines,
// which no message box would break.
inline constexpr std::size_t kLineLength = 80;

// Unicode's isolates: what stands between them keeps its own direction and
// moves nothing around it. A field's text quoted in an English message
// leaves the message left to right, whatever script the field holds.
inline constexpr char32_t kFirstStrongIsolate = U'\u2068';
inline constexpr char32_t kPopDirectionalIsolate = U'\u2069';

// What the error box shows of a text: shortened when long, cut and broken
// only at character boundaries, lines broken with '\n'. The quoted part
// (bytes [quotedOffset, quotedOffset + quotedLength) of the text), as much
// of it as is shown, stands between isolates on each line it reaches.
// `breakLongRuns` false keeps runs longer than kLineLength whole, for a box
// that breaks its lines at its own width wherever they do not fit.
std::string ShownInErrorBox(std::string_view text, std::size_t quotedOffset = 0,
                            std::size_t quotedLength = 0, bool breakLongRuns = true);

// The lines of a shown text broken again where one is wider than `room`, as
// `width` measures it: after the last space that fits, or else at the last
// character boundary that does (one character at least on every line). An
// isolate open at a break is closed before it and opened again after it.
std::string BrokenToWidth(std::string_view shown, int room,
                          const std::function<int(std::string_view)>& width);

// A shown text of more than `most` lines as its first and last lines, `most`
// in all with a line "…" between them for those left out.
std::string KeptToLines(std::string_view shown, std::size_t most);

// What Ctrl+C in the error box copies: the caption, the whole text and the
// button between rules, as Windows copies a message box.
std::string CopiedFromErrorBox(std::string_view caption, std::string_view text,
                               std::string_view buttonText);

}  // namespace forms::text
