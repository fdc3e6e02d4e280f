#include "console/Encoding.h"

#include <cctype>

#include "console/Terminal.h"

namespace console {

namespace {

using terminal::GbkToWide;
using terminal::Utf8ToGbk;

bool IsAscii(char b) { return static_cast<unsigned char>(b) < 0x80; }

// Writes one character of the Basic Multilingual Plane in UTF-8; returns the end.
char* PutUtf8(wchar_t c, char* out) {
  const auto u = static_cast<unsigned>(c);
  if (u < 0x80) {
    *out++ = static_cast<char>(u);
    return out;
  }
  if (u >= 0x800) *out++ = static_cast<char>(0xE0 | u >> 12);
  *out++ = static_cast<char>(u >= 0x800 ? 0x80 | (u >> 6 & 0x3F) : 0xC0 | u >> 6);
  *out++ = static_cast<char>(0x80 | (u & 0x3F));
  return out;
}

// Length of the UTF-8 character at the start of s as its bytes frame it, 0 when they
// frame none; whether it is well formed is left to the conversion.
std::size_t Utf8Length(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  const std::size_t length = lead < 0x80   ? 1
                             : lead < 0xC2 ? 0
                             : lead < 0xE0 ? 2
                             : lead < 0xF0 ? 3
                             : lead < 0xF5 ? 4
                                           : 0;
  if (length == 0 || s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0u) != 0x80u) return 0;
  return length;
}

// Length of the character of the GBK family at the start of s: 1 for ASCII, 2 for a
// GBK pair, 4 for a GB18030 four-byte character, 0 for a stray byte.
std::size_t GbkLength(std::string_view s) {
  if (IsAscii(s[0])) return 1;
  if (IsGbkPair(s)) return 2;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (s.size() >= 4 && !IsAscii(s[0]) && digit(s[1]) && !IsAscii(s[2]) && digit(s[3])) return 4;
  return 0;
}

// One typed character as a two-byte GBK character, or "?" when it has no such form.
// "€", for one, is the lone byte 80 in the C library's GBK, which no GBK reader
// takes for a character.
std::string TwoByteGbk(std::string_view typed, Encoding from) {
  if (from == Encoding::Gbk) {
    std::wstring wide;
    return typed.size() == 2 && GbkToWide(typed, wide) ? std::string(typed) : "?";
  }
  std::string gbk;
  return Utf8ToGbk(typed, gbk) && gbk.size() == 2 && IsGbkPair(gbk) ? gbk : "?";
}

// The ambiguous characters all lie in GBK's rows A1, A2 and A9: their places in
// AMBIGUOUS, indexed by those rows and the trail byte, -1 where there is none. (A
// character outside those rows would make at() fail, and the build with it.)
constexpr int RowOf(char lead) {
  return lead == '\xA1' ? 0 : lead == '\xA2' ? 1 : lead == '\xA9' ? 2 : -1;
}
constexpr auto AMBIGUOUS_PLACES = [] {
  std::array<std::array<int, 256>, 3> places{};
  for (auto& row : places)
    for (int& place : row) place = -1;
  for (std::size_t k = 0; k < AMBIGUOUS.size(); ++k)
    places.at(RowOf(AMBIGUOUS[k].gbk[0]))[static_cast<unsigned char>(AMBIGUOUS[k].gbk[1])] =
        static_cast<int>(k);
  return places;
}();

// The place of a GBK pair in AMBIGUOUS, or -1 when it is no ambiguous character.
int AmbiguousIndex(char lead, char trail) {
  const int row = RowOf(lead);
  return row < 0 ? -1 : AMBIGUOUS_PLACES[row][static_cast<unsigned char>(trail)];
}

}  // namespace

bool IsGbkPair(std::string_view s) {
  if (s.size() < 2) return false;
  const auto lead = static_cast<unsigned char>(s[0]);
  const auto trail = static_cast<unsigned char>(s[1]);
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

Encoding EncodingFromLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string charset;
  for (const char* name : {lcAll, lcCtype, lang}) {
    if (name == nullptr || *name == '\0') continue;
    const std::string_view locale = name;
    const std::size_t dot = locale.find('.');
    // Without a charset, zh_CN is the Chinese locale of GB2312.
    if (dot == std::string_view::npos) {
      if (locale.substr(0, locale.find('@')) == "zh_CN") charset = "GB2312";
      break;
    }
    for (const char c : locale.substr(dot + 1, locale.find('@') - dot - 1))
      charset += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    break;
  }
  const bool gbk = charset == "GBK" || charset == "GB2312" || charset == "GB18030" ||
                   charset == "CP936" || charset == "EUCCN" || charset == "EUC-CN";
  return gbk ? Encoding::Gbk : Encoding::Utf8;
}

std::string Padded(std::string_view gbk, const Widths& widths) {
  if (widths.wide == Widths::AllWide().wide) return std::string(gbk);
  // A character grows by two bytes at most: a pair followed by "─".
  std::string padded(2 * gbk.size(), '\0');
  char* out = padded.data();
  const char* const end = gbk.data() + gbk.size();
  for (const char* in = gbk.data(); in < end;) {
    const char lead = *out++ = *in++;
    // A stray byte is passed on, and the byte after it looked at afresh.
    if (IsAscii(lead) || in == end || !IsGbkPair({in - 1, 2})) continue;
    const char trail = *out++ = *in++;
    const int k = AmbiguousIndex(lead, trail);
    if (k < 0 || widths.wide[k]) continue;
    if (AMBIGUOUS[k].line) {
      *out++ = AMBIGUOUS[0].gbk[0];
      *out++ = AMBIGUOUS[0].gbk[1];
    } else {
      *out++ = ' ';
    }
  }
  padded.resize(static_cast<std::size_t>(out - padded.data()));
  return padded;
}

std::wstring ToWide(std::string_view gbk) {
  std::wstring wide;
  // The C library's GBK takes a lone byte 80 for the euro sign, which no GBK
  // console shows; text with that byte goes the long way with the other stray bytes.
  if (gbk.find('\x80') == std::string_view::npos && GbkToWide(gbk, wide)) return wide;
  wide.clear();
  std::wstring one;
  for (std::size_t i = 0; i < gbk.size();) {
    if (IsAscii(gbk[i])) {
      wide += static_cast<wchar_t>(gbk[i++]);
    } else if (IsGbkPair(gbk.substr(i, 2))) {
      wide += GbkToWide(gbk.substr(i, 2), one) ? one : L"?";
      i += 2;
    } else {
      wide += L'?';
      ++i;
    }
  }
  return wide;
}

std::string ToUtf8(std::string_view gbk, const Widths& widths) {
  const std::wstring wide = ToWide(Padded(gbk, widths));
  // Three bytes at most for a character.
  std::string utf8(3 * wide.size(), '\0');
  char* end = utf8.data();
  for (const wchar_t c : wide) end = PutUtf8(c, end);
  utf8.resize(static_cast<std::size_t>(end - utf8.data()));
  return utf8;
}

std::string ToGbk(std::string_view typed, Encoding from) {
  std::string gbk;
  for (std::size_t i = 0; i < typed.size();) {
    const std::string_view rest = typed.substr(i);
    const std::size_t length = from == Encoding::Gbk ? GbkLength(rest) : Utf8Length(rest);
    i += length == 0 ? 1 : length;
    if (length == 0) gbk += '?';
    else if (length == 1) gbk += rest[0];
    else gbk += TwoByteGbk(rest.substr(0, length), from);
  }
  return gbk;
}

}  // namespace console
