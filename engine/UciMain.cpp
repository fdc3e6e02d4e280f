// kivo-engine: the engine behind the Universal Chess Interface, for match runners,
// GUIs and testers. One thread: the search polls standard input for "stop".

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>

#include "engine/Uci.h"

namespace {

// Lines from standard input, read by hand so that a poll and a waiting read see the
// same buffer; the end of input reads as "quit".
class Input {
 public:
  bool Next(std::string& line, bool block) {
    for (;;) {
      const std::size_t end = buffer.find('\n');
      if (end != std::string::npos) {
        line = buffer.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        buffer.erase(0, end + 1);
        return true;
      }
      if (ended) {
        if (buffer.empty()) {
          line = "quit";
          return !quitSent && (quitSent = true);
        }
        line.swap(buffer);
        buffer.clear();
        return true;
      }
      pollfd in = {STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&in, 1, block ? -1 : 0);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return false;
      char chunk[4096];
      const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) ended = true;
      else buffer.append(chunk, static_cast<std::size_t>(got));
    }
  }

 private:
  std::string buffer;
  bool ended = false;
  bool quitSent = false;
};

}  // namespace

int main() {
  Input input;
  engine::Uci uci(
      std::cout, std::cerr, [&input](std::string& line) { return input.Next(line, false); },
      [&input](std::string& line) { return input.Next(line, true); });
  std::string line;
  while (input.Next(line, true)) {
    if (!uci.Handle(line)) break;
  }
  return 0;
}
