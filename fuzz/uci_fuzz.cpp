// kivo-engine's front end on arbitrary input: every line as a command, with the
// lines after it as what comes in during a search, a ponder search or perft (the
// options, ponderhit and stop included). Searches are held to a few thousand nodes
// on one thread, perft to a small depth and the table to a megabyte whatever Hash
// and Threads say, so that any input is answered at once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "engine/Uci.h"

namespace {

class Discard : public std::streambuf {
 protected:
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  const auto next = [&input, &at](std::string& line) {
    if (at >= input.size()) return false;
    const std::size_t end = std::min(input.find('\n', at), input.size());
    line.assign(input.substr(at, end - at));
    at = end + 1;
    return true;
  };
  Discard null;
  std::ostream out(&null);
  std::ostream err(&null);
  engine::Uci uci(out, err, next, next);
  // One thread: helpers racing on the fuzzer's shared counters slow a search of a few
  // thousand nodes to a second.
  uci.Cap(3000, 3, 1, 1);
  std::string line;
  while (next(line) && uci.Handle(line)) {}
  return 0;
}
