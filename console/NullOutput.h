#pragma once

// A stream buffer that takes everything and keeps nothing, for whole runs in
// process (fuzzing, benchmarks) whose dialogue nobody reads.

#include <streambuf>

namespace console {

class NullBuffer : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
};

}  // namespace console
