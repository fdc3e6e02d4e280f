#pragma once

// Inside the program every text is GBK bytes. These functions carry text across
// the boundary to a terminal that may speak UTF-8 instead.

#include <string>
#include <string_view>

namespace console {

enum class Encoding { Gbk, Utf8 };

// The terminal's encoding as the locale variables name it: the charset of the first
// non-empty of LC_ALL, LC_CTYPE and LANG (the part after '.' up to '@'; zh_CN alone
// is GB2312). GBK and its relatives (GB2312, EUC-CN, GB18030, CP936) pass through
// unchanged; everything else, unset included, means UTF-8.
Encoding EncodingFromLocale(const char* lcAll, const char* lcCtype, const char* lang);

// Whether s starts with a two-byte GBK character: a lead byte 81..FE and a trail
// byte 40..FE other than 7F.
bool IsGbkPair(std::string_view s);

// The UTF-8 form of GBK text. A character that a UTF-8 terminal shows one column
// wide is padded to the two columns it takes on a GBK console: with "─" when a line
// goes out of it to the right, so frames stay joined, with a blank otherwise. A byte
// that is not part of a two-byte GBK character (nor ASCII) becomes '?'.
std::string ToUtf8(std::string_view gbk);

// Typed text in the terminal's encoding, as GBK. A character that has no two-byte
// GBK form (a GB18030 four-byte character among them), or a byte that is not part
// of a valid character, becomes one '?'.
std::string ToGbk(std::string_view typed, Encoding from);

}  // namespace console
