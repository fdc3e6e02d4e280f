#include "console/Encoding.h"

#include <array>
#include <cctype>
#include <cstring>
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

// One GBK character as a UTF-8 terminal gets it: at most three bytes, since every
// GBK character lies in the Basic Multilingual Plane, and at most three more of
// padding. Eight bytes, so that it is copied as one word.
struct Utf8Char {
  char bytes[7];
  unsigned char length;  // 0 until the pair has been looked at, NOT_A_CHARACTER after
};

// The two bytes are no GBK character: the first becomes '?' and the second is read
// again on its own.
constexpr unsigned char NOT_A_CHARACTER = 0xFF;
constexpr Utf8Char NOT_A_PAIR = {{}, NOT_A_CHARACTER};

constexpr std::string_view PAD_LINE = "\xE2\x94\x80";  // ─
constexpr Utf8Char UNKNOWN = {{'?'}, 1};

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

// The Windows build always writes GBK to its console, so nothing is padded there.
bool IsNarrow(char32_t) { return false; }

int ConvertToGbk(const char* utf8, int length, char out[2]) {
  wchar_t wide[2];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, length, wide, 2) != 1) return 0;
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(936, 0, wide, 1, out, 2, nullptr, &lossy);
  return lossy || n <= 0 ? 0 : n;
}

#else

// Converts one character; returns the length written, 0 when it has no counterpart.
int ConvertOne(iconv_t cd, const char* in, std::size_t inLength, char* out, std::size_t outRoom) {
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
  static const iconv_t cd = iconv_open("UTF-8", "GBK");
  return ConvertOne(cd, pair, 2, out, 3);
}

int ConvertToGbk(const char* utf8, int length, char out[2]) {
  static const iconv_t cd = iconv_open("GBK", "UTF-8");
  return ConvertOne(cd, utf8, static_cast<std::size_t>(length), out, 2);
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

Utf8Char ConvertPair(unsigned char lead, unsigned char trail) {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  Utf8Char c{};
  const int n = ConvertToUtf8(pair, c.bytes);
  if (n == 0) return UNKNOWN;
  std::string_view pad;
  const char32_t cp = DecodeBmp(c.bytes, n);
  if (IsNarrow(cp)) pad = HasLineToRight(cp) ? PAD_LINE : " ";
  pad.copy(c.bytes + n, pad.size());
  c.length = static_cast<unsigned char>(n + pad.size());
  return c;
}

// Indexed by the two bytes as they stand; the pages of pairs that never occur are
// never touched.
std::array<Utf8Char, 0x10000> cache;

// The first time a pair is seen.
const Utf8Char& Fill(unsigned char lead, unsigned char trail) {
  Utf8Char& entry = cache[lead << 8 | trail];
  entry = IsGbkLead(lead) && IsGbkTrail(trail) ? ConvertPair(lead, trail) : NOT_A_PAIR;
  return entry;
}

inline const Utf8Char& Lookup(unsigned char lead, unsigned char trail) {
  const Utf8Char& entry = cache[lead << 8 | trail];
  return entry.length != 0 ? entry : Fill(lead, trail);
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

// The room covers the worst case, three bytes out for each byte in, and the
// whole-word copy of the last character.
static_assert(Utf8Room(2) >= 6 + sizeof(Utf8Char));

char* WriteUtf8(std::string_view gbk, char* p) {
  const auto* in = reinterpret_cast<const unsigned char*>(gbk.data());
  const auto* end = in + gbk.size();
  while (in < end) {
    if (*in < 0x80) {
      *p++ = static_cast<char>(*in++);
      continue;
    }
    const Utf8Char& c = end - in >= 2 ? Lookup(in[0], in[1]) : NOT_A_PAIR;
    if (c.length == NOT_A_CHARACTER) {
      *p++ = '?';
      ++in;
      continue;
    }
    std::memcpy(p, &c, sizeof c);
    p += c.length;
    in += 2;
  }
  return p;
}

std::string ToUtf8(std::string_view gbk) {
  std::string out(Utf8Room(gbk.size()), '\0');
  out.resize(static_cast<std::size_t>(WriteUtf8(gbk, out.data()) - out.data()));
  return out;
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
      if (IsGbkPair(rest) && Lookup(static_cast<unsigned char>(rest[0]),
                                    static_cast<unsigned char>(rest[1])).bytes[0] != '?') {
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
