#include "console/Encoding.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cwchar>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <locale.h>
#endif

namespace console {

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A GBK character is a lead byte 81..FE and a trail byte 40..FE other than 7F.
constexpr bool IsGbkLead(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
constexpr bool IsGbkTrail(unsigned char b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
constexpr int GBK_PAIRS = 126 * 191;
constexpr int PairIndex(unsigned char lead, unsigned char trail) {
  return (lead - 0x81) * 191 + (trail - 0x40);
}

enum Pad : unsigned char { PAD_NONE, PAD_BLANK, PAD_LINE };

// One GBK character in UTF-8. Every GBK character lies in the Basic Multilingual
// Plane, so three bytes suffice.
struct Utf8Char {
  char bytes[3];
  unsigned char length;  // 0 until the character has been converted once
  Pad pad;
};

constexpr std::string_view PAD_LINE_TEXT = "\xE2\x94\x80";  // ─
constexpr Utf8Char UNKNOWN = {{'?', 0, 0}, 1, PAD_NONE};

// The box-drawing characters with a line going out to the right.
bool HasLineToRight(char32_t cp) {
  switch (cp) {
    case U'─': case U'┌': case U'┬': case U'├': case U'┼': case U'└': case U'┴':
      return true;
    default:
      return false;
  }
}

char32_t DecodeBmp(const char* s, int length) {
  const auto b = [s](int i) { return static_cast<unsigned char>(s[i]); };
  if (length == 1) return b(0);
  if (length == 2) return (b(0) & 0x1Fu) << 6 | (b(1) & 0x3Fu);
  return (b(0) & 0x0Fu) << 12 | (b(1) & 0x3Fu) << 6 | (b(2) & 0x3Fu);
}

#ifdef _WIN32

int ConvertToUtf8(const char pair[2], char out[3]) {
  wchar_t wide[2];
  if (MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pair, 2, wide, 2) != 1) return 0;
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, 1, out, 3, nullptr, nullptr);
  return n > 0 ? n : 0;
}

// Windows consoles show GBK directly; this path only serves completeness.
bool IsNarrow(char32_t cp) { return cp < 0x1100 || (cp >= 0x2460 && cp <= 0x25FF); }

int ConvertToGbk(const char* utf8, int length, char out[2]) {
  wchar_t wide[2];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, length, wide, 2) != 1) return 0;
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(936, 0, wide, 1, out, 2, nullptr, &lossy);
  return lossy || n <= 0 ? 0 : n;
}

#else

iconv_t Converter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return cd;
}

// Converts one character; returns the length written, 0 when it has no counterpart.
int Convert(iconv_t cd, const char* in, std::size_t inLength, char* out, std::size_t outRoom) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in);
  char* dst = out;
  std::size_t srcLeft = inLength;
  std::size_t dstLeft = outRoom;
  if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) || srcLeft != 0)
    return 0;
  return static_cast<int>(outRoom - dstLeft);
}

int ConvertToUtf8(const char pair[2], char out[3]) {
  static const iconv_t cd = Converter("UTF-8", "GBK");
  return Convert(cd, pair, 2, out, 3);
}

int ConvertToGbk(const char* utf8, int length, char out[2]) {
  static const iconv_t cd = Converter("GBK", "UTF-8");
  return Convert(cd, utf8, static_cast<std::size_t>(length), out, 2);
}

// Asks the C library how a UTF-8 terminal shows the character, whatever the
// process's own locale is.
bool IsNarrow(char32_t cp) {
  static const locale_t utf8 = [] {
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (loc == locale_t{}) loc = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
    return loc;
  }();
  if (utf8 == locale_t{}) return false;
  const locale_t previous = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(cp));
  uselocale(previous);
  return width == 1;
}

#endif

const Utf8Char& Lookup(unsigned char lead, unsigned char trail) {
  static std::array<Utf8Char, GBK_PAIRS> cache{};
  Utf8Char& entry = cache[PairIndex(lead, trail)];
  if (entry.length == 0) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const int n = ConvertToUtf8(pair, entry.bytes);
    if (n == 0) {
      entry = UNKNOWN;
    } else {
      entry.length = static_cast<unsigned char>(n);
      const char32_t cp = DecodeBmp(entry.bytes, n);
      entry.pad = !IsNarrow(cp) ? PAD_NONE : HasLineToRight(cp) ? PAD_LINE : PAD_BLANK;
    }
  }
  return entry;
}

// Length of the well-formed UTF-8 character at the start of s, 0 when there is none.
int Utf8Length(std::string_view s) {
  const auto b = [s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = b(0);
  int length;
  char32_t cp;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) { length = 2; cp = lead & 0x1Fu; }
  else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; cp = lead & 0x0Fu; }
  else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; cp = lead & 0x07u; }
  else return 0;
  if (s.size() < static_cast<std::size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    if ((b(i) & 0xC0u) != 0x80u) return 0;
    cp = cp << 6 | (b(i) & 0x3Fu);
  }
  static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < SMALLEST[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

bool IsGbkPair(std::string_view s) {
  return s.size() >= 2 && IsGbkLead(static_cast<unsigned char>(s[0])) &&
         IsGbkTrail(static_cast<unsigned char>(s[1]));
}

}  // namespace

Encoding EncodingFromLocale(const char* lcAll, const char* lcCtype, const char* lang) {
  std::string_view name;
  for (const char* candidate : {lcAll, lcCtype, lang}) {
    if (candidate != nullptr && *candidate != '\0') {
      name = candidate;
      break;
    }
  }
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return Encoding::Utf8;
  std::string_view charset = name.substr(dot + 1);
  charset = charset.substr(0, charset.find('@'));
  for (std::string_view gbk : {"GBK", "GB2312", "GB18030", "CP936"})
    if (SameIgnoringCase(charset, gbk)) return Encoding::Gbk;
  return Encoding::Utf8;
}

void AppendUtf8(std::string_view gbk, std::string& out) {
  std::size_t i = 0;
  while (i < gbk.size()) {
    const auto byte = static_cast<unsigned char>(gbk[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    if (!IsGbkPair(gbk.substr(i))) {
      out += '?';
      ++i;
      continue;
    }
    const Utf8Char& c = Lookup(byte, static_cast<unsigned char>(gbk[i + 1]));
    out.append(c.bytes, c.length);
    if (c.pad == PAD_LINE) out += PAD_LINE_TEXT;
    else if (c.pad == PAD_BLANK) out += ' ';
    i += 2;
  }
}

std::string ToGbk(std::string_view typed, Encoding from) {
  std::string gbk;
  gbk.reserve(typed.size());
  std::size_t i = 0;
  while (i < typed.size()) {
    const std::string_view rest = typed.substr(i);
    if (static_cast<unsigned char>(rest[0]) < 0x80) {
      gbk += rest[0];
      ++i;
    } else if (from == Encoding::Gbk) {
      // The cache knows which pairs are real characters.
      if (IsGbkPair(rest) && Lookup(rest[0], rest[1]).length > 1) {
        gbk.append(rest.data(), 2);
        i += 2;
      } else {
        gbk += '?';
        ++i;
      }
    } else {
      const int length = Utf8Length(rest);
      char pair[2];
      if (length == 0) {
        gbk += '?';
        ++i;
        continue;
      }
      const int n = length > 3 ? 0 : ConvertToGbk(rest.data(), length, pair);
      if (n == 0) gbk += '?';
      else gbk.append(pair, static_cast<std::size_t>(n));
      i += static_cast<std::size_t>(length);
    }
  }
  return gbk;
}

}  // namespace console
