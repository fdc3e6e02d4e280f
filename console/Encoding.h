#pragma once

// Inside the program every text is GBK bytes. These functions carry text across
// the boundary to a terminal that may speak UTF-8 instead.

#include <cstddef>
#include <string>
#include <string_view>

namespace console {

enum class Encoding { Gbk, Utf8 };

// The terminal's encoding as the locale variables name it: the charset of the first
// non-empty of LC_ALL, LC_CTYPE and LANG (the part after '.' up to '@'). GBK and its
// relatives pass through unchanged; everything else, unset included, means UTF-8.
Encoding EncodingFromLocale(const char* lcAll, const char* lcCtype, const char* lang);

// The UTF-8 form of GBK text. A character that a UTF-8 terminal shows one column
// wide is padded to the two columns it takes on a GBK console: with "─" when a line
// goes out of it to the right, so frames stay joined, with a blank otherwise. A byte
// that is not part of a valid GBK character becomes '?'.
std::string ToUtf8(std::string_view gbk);

// The same, written to out, which must have Utf8Room(gbk.size()) bytes of room.
// Returns the end of what was written.
char* WriteUtf8(std::string_view gbk, char* out);
constexpr std::size_t Utf8Room(std::size_t gbkSize) { return 3 * gbkSize + 8; }

// Typed text in the terminal's encoding, as GBK. A character that GBK lacks, or a
// byte that is not part of a valid character, becomes one '?'.
std::string ToGbk(std::string_view typed, Encoding from);

}  // namespace console
