#pragma once

#include <iconv.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"

inline std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Binds the console to string streams for the life of the object.
class ConsoleCapture {
 public:
  explicit ConsoleCapture(std::string input = "",
                          console::Encoding encoding = console::Encoding::Gbk,
                          bool terminal = false)
      : in_(std::move(input)) {
    console::Attach(in_, out_, encoding, terminal);
  }
  std::string Output() {
    console::Flush();
    return out_.str();
  }
  void Clear() {
    console::Flush();
    out_.str("");
  }

 private:
  std::istringstream in_;
  std::ostringstream out_;
};

// Plain iconv between two encodings, independent of the console's own conversion.
inline std::string Iconv(std::string_view text, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string out(text.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(text.data());
  std::size_t srcLeft = text.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv: invalid text");
  out.resize(out.size() - dstLeft);
  return out;
}

inline std::string GbkToUtf8(std::string_view gbk) { return Iconv(gbk, "UTF-8", "GBK"); }
inline std::string Utf8ToGbk(std::string_view utf8) { return Iconv(utf8, "GBK", "UTF-8"); }
// A glyph or text written readably in a test, as the game stores it.
inline std::string Gbk(const char* readable) { return Utf8ToGbk(readable); }

// What a GBK console receives for a transcript recorded in a UTF-8 terminal: the
// padding after each narrow character goes, and the rest is converted. The narrow
// characters are listed by hand, apart from the console's own width test.
inline std::string GbkConsoleForm(std::string_view utf8) {
  static const std::string_view NARROW[] = {
      "─", "┌", "┬", "├", "┼", "└", "┴", "┐", "┤", "┘", "│",
      "□", "⒈", "⒉", "⒊", "⒋", "⒌", "⒍", "⒎", "⒏", "⒐", "⒑",
  };
  std::string unpadded;
  std::size_t i = 0;
  while (i < utf8.size()) {
    bool narrow = false;
    for (std::string_view c : NARROW) {
      if (utf8.substr(i, c.size()) == c) {
        unpadded += c;
        i += c.size();
        // Skip the padding: a blank, or a line that goes on to the right.
        i += utf8.substr(i, 3) == "─" ? 3 : 1;
        narrow = true;
        break;
      }
    }
    if (!narrow) unpadded += utf8[i++];
  }
  return Utf8ToGbk(unpadded);
}
