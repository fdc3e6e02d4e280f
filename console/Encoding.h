#pragma once

// Inside the program every text is GBK bytes. These functions carry text across
// the boundary to a terminal that may speak UTF-8 instead, and pad the characters
// that a terminal may draw one column wide where a GBK console gives them two.

#include <array>
#include <string>
#include <string_view>

namespace console {

enum class Encoding { Gbk, Utf8 };

// A character that terminals disagree on: East Asian "ambiguous width", drawn one
// column wide or two. A line goes on to its right when it is part of a frame that
// continues there, so its padding is "─" rather than a blank.
struct Ambiguous {
  std::string_view gbk;
  bool line;
};

// The ambiguous characters that the game prints: the board's frame, □ and ⒈ to ⒑.
constexpr std::array<Ambiguous, 22> AMBIGUOUS = {{
    {"\xA9\xA4", true},   // ─
    {"\xA9\xA6", false},  // │
    {"\xA9\xB0", true},   // ┌
    {"\xA9\xD0", true},   // ┬
    {"\xA9\xB4", false},  // ┐
    {"\xA9\xC0", true},   // ├
    {"\xA9\xE0", true},   // ┼
    {"\xA9\xC8", false},  // ┤
    {"\xA9\xB8", true},   // └
    {"\xA9\xD8", true},   // ┴
    {"\xA9\xBC", false},  // ┘
    {"\xA1\xF5", false},  // □
    {"\xA2\xB1", false},  // ⒈
    {"\xA2\xB2", false},  // ⒉
    {"\xA2\xB3", false},  // ⒊
    {"\xA2\xB4", false},  // ⒋
    {"\xA2\xB5", false},  // ⒌
    {"\xA2\xB6", false},  // ⒍
    {"\xA2\xB7", false},  // ⒎
    {"\xA2\xB8", false},  // ⒏
    {"\xA2\xB9", false},  // ⒐
    {"\xA2\xBA", false},  // ⒑
}};

// The character that every terminal draws two columns wide, against which the
// ambiguous ones are measured.
constexpr std::string_view IDEOGRAPHIC_SPACE = "\xA1\xA1";  // 　

// How many columns a terminal gives each character of AMBIGUOUS, in its order: two
// where wide is set. One column, which needs padding, is what a terminal that says
// nothing is taken to draw.
struct Widths {
  std::array<bool, AMBIGUOUS.size()> wide{};

  static Widths AllNarrow() { return Widths{}; }
  static Widths AllWide() {
    Widths widths;
    widths.wide.fill(true);
    return widths;
  }
};

// The terminal's encoding as the locale variables name it: the charset of the first
// non-empty of LC_ALL, LC_CTYPE and LANG (the part after '.' up to '@'; zh_CN alone
// is GB2312). GBK and its relatives (GB2312, EUC-CN, GB18030, CP936) pass through
// unchanged; everything else, unset included, means UTF-8.
Encoding EncodingFromLocale(const char* lcAll, const char* lcCtype, const char* lang);

// Whether s starts with a two-byte GBK character: a lead byte 81..FE and a trail
// byte 40..FE other than 7F.
bool IsGbkPair(std::string_view s);

// GBK text with each ambiguous character that the terminal draws one column wide
// followed by what fills its second column: "─" where a line goes on to the right,
// a blank otherwise. Still GBK, so every platform pads alike.
std::string Padded(std::string_view gbk, const Widths& widths);

// The characters of GBK text. A byte that is not part of a two-byte GBK character
// (nor ASCII), or a pair that GBK leaves unassigned, becomes '?'.
std::wstring ToWide(std::string_view gbk);

// The UTF-8 form of GBK text, padded as the widths say: by default as a terminal
// draws the ambiguous characters that says nothing of their width.
std::string ToUtf8(std::string_view gbk, const Widths& widths = Widths::AllNarrow());

// Typed text in the terminal's encoding, as GBK. A character that has no two-byte
// GBK form (a GB18030 four-byte character among them), or a byte that is not part
// of a valid character, becomes one '?'.
std::string ToGbk(std::string_view typed, Encoding from);

}  // namespace console
