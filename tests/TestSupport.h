#pragma once

#include <iconv.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/Console.h"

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
