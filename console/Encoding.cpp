#include "console/Encoding.h"

#include <cctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <locale.h>

#include <cwchar>
#endif

namespace console {

namespace {

// A two-byte GBK character is a lead byte 81..FE and a trail byte 40..FE other than 7F.
bool IsGbkLead(char b) { return static_cast<unsigned char>(b) >= 0x81 && b != '\xFF'; }
bool IsGbkTrail(char b) {
  const auto u = static_cast<unsigned char>(b);
  return u >= 0x40 && u <= 0xFE && u != 0x7F;
}
bool IsAscii(char b) { return static_cast<unsigned char>(b) < 0x80; }
bool IsGbkPair(std::string_view s) { return s.size() >= 2 && IsGbkLead(s[0]) && IsGbkTrail(s[1]); }

// Converts the whole text, or fails: false when any part of it has no counterpart.
// GBK text becomes code points (every GBK character lies in the Basic Multilingual
// Plane), so that their widths can be asked; typed UTF-8 becomes GBK.
#ifdef _WIN32
bool GbkToWide(std::string_view gbk, std::wstring& wide) {
  wide.assign(gbk.size(), L'\0');
  const int size = static_cast<int>(gbk.size());
  const int n = gbk.empty() ? 0
                            : MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), size,
                                                  wide.data(), size);
  wide.resize(static_cast<std::size_t>(n));
  return n > 0 || gbk.empty();
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk) {
  std::wstring wide(utf8.size(), L'\0');
  const int size = static_cast<int>(utf8.size());
  const int w =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size);
  if (w <= 0) return false;
  gbk.assign(2 * static_cast<std::size_t>(w), '\0');
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(936, 0, wide.data(), w, gbk.data(),
                                    static_cast<int>(gbk.size()), nullptr, &lossy);
  gbk.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return n > 0 && !lossy;
}
#else
bool Iconv(iconv_t cd, std::string_view in, char* out, std::size_t& outLeft) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  return iconv(cd, &src, &srcLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
}

bool GbkToWide(std::string_view gbk, std::wstring& wide) {
  static const iconv_t cd = iconv_open("WCHAR_T", "GBK");
  wide.assign(gbk.size(), L'\0');
  std::size_t left = wide.size() * sizeof(wchar_t);
  const bool converted = Iconv(cd, gbk, reinterpret_cast<char*>(wide.data()), left);
  wide.resize(wide.size() - left / sizeof(wchar_t));
  return converted;
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk) {
  static const iconv_t cd = iconv_open("GBK", "UTF-8");
  gbk.assign(utf8.size(), '\0');
  std::size_t left = gbk.size();
  const bool converted = Iconv(cd, utf8, gbk.data(), left);
  gbk.resize(gbk.size() - left);
  return converted;
}
#endif

// Length of the well-formed UTF-8 character at the start of s, 0 when there is none.
std::size_t Utf8Length(std::string_view s) {
  const auto b = [s](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t length;
  char32_t cp;
  if (b(0) < 0x80) return 1;
  if (b(0) >= 0xC2 && b(0) <= 0xDF) length = 2, cp = b(0) & 0x1Fu;
  else if (b(0) >= 0xE0 && b(0) <= 0xEF) length = 3, cp = b(0) & 0x0Fu;
  else if (b(0) >= 0xF0 && b(0) <= 0xF4) length = 4, cp = b(0) & 0x07u;
  else return 0;
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((b(i) & 0xC0u) != 0x80u) return 0;
    cp = cp << 6 | (b(i) & 0x3Fu);
  }
  static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < SMALLEST[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return length;
}

// Length of the GBK-family character at the start of s: 1 for ASCII, 2 for a GBK
// pair, 4 for a GB18030 four-byte character, 0 for a stray byte.
std::size_t GbkLength(std::string_view s) {
  if (IsAscii(s[0])) return 1;
  if (IsGbkPair(s)) return 2;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (s.size() >= 4 && IsGbkLead(s[0]) && digit(s[1]) && IsGbkLead(s[2]) && digit(s[3])) return 4;
  return 0;
}

// The box-drawing characters with a line going out to the right.
bool HasLineToRight(char32_t cp) {
  switch (cp) {
    case U'─':
    case U'┌':
    case U'┬':
    case U'├':
    case U'┼':
    case U'└':
    case U'┴': return true;
    default: return false;
  }
}

#ifdef _WIN32
// The Windows build always writes GBK to its console, so nothing is padded there.
struct TerminalWidths {
  bool IsNarrow(wchar_t) const { return false; }
};
#else
// Widths as a UTF-8 terminal shows them, whatever the process's own locale is,
// for as long as the object lives.
class TerminalWidths {
 public:
  TerminalWidths() : previous_(widths_ != locale_t{} ? uselocale(widths_) : locale_t{}) {}
  ~TerminalWidths() {
    if (previous_ != locale_t{}) uselocale(previous_);
  }
  TerminalWidths(const TerminalWidths&) = delete;
  TerminalWidths& operator=(const TerminalWidths&) = delete;
  bool IsNarrow(wchar_t cp) const { return previous_ != locale_t{} && wcwidth(cp) == 1; }

 private:
  static inline const locale_t widths_ = [] {
    const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return loc != locale_t{} ? loc : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
  }();
  locale_t previous_;
};
#endif

// Writes a code point of the Basic Multilingual Plane as UTF-8; returns the end.
inline char* PutUtf8(wchar_t cp, char* out) {
  const auto u = static_cast<unsigned>(cp);
  if (u < 0x80) {
    *out++ = static_cast<char>(u);
  } else if (u < 0x800) {
    *out++ = static_cast<char>(0xC0 | u >> 6);
    *out++ = static_cast<char>(0x80 | (u & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | u >> 12);
    *out++ = static_cast<char>(0x80 | (u >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

// Appends well-formed characters as a UTF-8 terminal should get them, padded; a
// pair that GBK leaves unassigned becomes '?'.
void AppendPadded(std::string_view run, std::string& utf8) {
  std::wstring wide;
  if (!GbkToWide(run, wide)) {
    for (std::size_t i = 0; i < run.size();) {
      const std::size_t length = IsAscii(run[i]) ? 1 : 2;
      AppendPadded(GbkToWide(run.substr(i, length), wide) ? run.substr(i, length) : "?", utf8);
      i += length;
    }
    return;
  }
  // Each character takes three bytes at most, and its padding three more.
  const std::size_t start = utf8.size();
  utf8.resize(start + 6 * wide.size());
  char* out = utf8.data() + start;
  const TerminalWidths widths;
  for (const wchar_t cp : wide) {
    out = PutUtf8(cp, out);
    if (cp >= 0x80 && widths.IsNarrow(cp))
      out = PutUtf8(HasLineToRight(static_cast<char32_t>(cp)) ? L'─' : L' ', out);
  }
  utf8.resize(static_cast<std::size_t>(out - utf8.data()));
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

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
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

std::string ToUtf8(std::string_view gbk) {
  // Well-formed runs are converted whole; each stray byte between them becomes '?'.
  std::string utf8;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < gbk.size()) {
    if (IsAscii(gbk[i])) {
      ++i;
    } else if (i + 1 < gbk.size() && IsGbkLead(gbk[i]) && IsGbkTrail(gbk[i + 1])) {
      i += 2;
    } else {
      AppendPadded(gbk.substr(start, i - start), utf8);
      utf8 += '?';
      start = ++i;
    }
  }
  AppendPadded(gbk.substr(start), utf8);
  return utf8;
}

std::string ToGbk(std::string_view typed, Encoding from) {
  std::string gbk;
  std::size_t i = 0;
  while (i < typed.size()) {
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
