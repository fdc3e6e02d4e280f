#include "console/Encoding.h"

#include <cctype>
#include <cwchar>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#include <locale.h>
#endif

namespace console {

namespace {

bool IsAscii(char b) { return static_cast<unsigned char>(b) < 0x80; }

// The two conversions the console needs, each all or nothing: GBK text as characters
// (every GBK character lies in the Basic Multilingual Plane), and typed UTF-8 as GBK.
#ifdef _WIN32
bool GbkToWide(std::string_view gbk, std::wstring& wide) {
  const int size = static_cast<int>(gbk.size());
  wide.assign(gbk.size(), L'\0');
  const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, gbk.data(), size, wide.data(), size);
  wide.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return n > 0 || gbk.empty();
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk) {
  std::wstring wide(utf8.size(), L'\0');
  const int size = static_cast<int>(utf8.size());
  const int w =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size);
  gbk.assign(2 * utf8.size(), '\0');
  BOOL lossy = FALSE;
  const int n = WideCharToMultiByte(936, 0, wide.data(), w, gbk.data(),
                                    static_cast<int>(gbk.size()), nullptr, &lossy);
  gbk.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return w > 0 && n > 0 && !lossy;
}

// The Windows build writes GBK to its console, so nothing is padded there.
struct TerminalWidths {};
bool IsNarrow(wchar_t) { return false; }
#else
bool Iconv(std::string_view in, iconv_t cd, char* out, std::size_t& outLeft) {
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return iconv(cd, &src, &srcLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
}

bool GbkToWide(std::string_view gbk, std::wstring& wide) {
  static const iconv_t cd = iconv_open("WCHAR_T", "GBK");
  wide.assign(gbk.size(), L'\0');
  std::size_t left = wide.size() * sizeof(wchar_t);
  const bool converted = Iconv(gbk, cd, reinterpret_cast<char*>(wide.data()), left);
  wide.resize(wide.size() - left / sizeof(wchar_t));
  return converted;
}

bool Utf8ToGbk(std::string_view utf8, std::string& gbk) {
  static const iconv_t cd = iconv_open("GBK", "UTF-8");
  gbk.assign(utf8.size(), '\0');
  std::size_t left = gbk.size();
  const bool converted = Iconv(utf8, cd, gbk.data(), left);
  gbk.resize(gbk.size() - left);
  return converted;
}

// For its life, wcwidth answers as a UTF-8 terminal shows characters, whatever the
// process's own locale.
class TerminalWidths {
 public:
  TerminalWidths() : previous_(uselocale(Utf8())) {}
  ~TerminalWidths() { uselocale(previous_); }
  TerminalWidths(const TerminalWidths&) = delete;
  TerminalWidths& operator=(const TerminalWidths&) = delete;

 private:
  static locale_t Utf8() {
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return utf8 != locale_t{} ? utf8 : LC_GLOBAL_LOCALE;
  }
  locale_t previous_;
};

bool IsNarrow(wchar_t c) { return wcwidth(c) == 1; }
#endif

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

// Well-formed GBK in UTF-8, each narrow character padded to the two columns it takes
// on a GBK console; a pair that GBK leaves unassigned becomes '?'.
void AppendPadded(std::string_view gbk, std::string& out) {
  std::wstring wide;
  if (!GbkToWide(gbk, wide)) {
    for (std::size_t i = 0; i < gbk.size(); i += IsAscii(gbk[i]) ? 1 : 2) {
      const std::string_view one = gbk.substr(i, IsAscii(gbk[i]) ? 1 : 2);
      AppendPadded(GbkToWide(one, wide) ? one : "?", out);
    }
    return;
  }
  // Written in place: three bytes at most for a character, and three for its padding.
  std::size_t end = out.size();
  out.resize(end + 6 * wide.size());
  [[maybe_unused]] const TerminalWidths widths;
  for (const wchar_t c : wide) {
    char* const start = out.data() + end;
    char* next = PutUtf8(c, start);
    if (c >= 0x80 && IsNarrow(c)) {
      // A line goes on where the frame goes on to the right.
      const bool line =
          c == L'─' || c == L'┌' || c == L'┬' || c == L'├' || c == L'┼' || c == L'└' || c == L'┴';
      next = PutUtf8(line ? L'─' : L' ', next);
    }
    end += static_cast<std::size_t>(next - start);
  }
  out.resize(end);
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

std::string ToUtf8(std::string_view gbk) {
  // Well-formed runs are converted whole; each stray byte between them becomes '?'.
  std::string utf8;
  std::size_t start = 0;
  for (std::size_t i = 0; i < gbk.size();) {
    if (IsAscii(gbk[i])) {
      ++i;
    } else if (IsGbkPair(gbk.substr(i))) {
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
