#include <cstdio>
#include <cstdlib>

#include "console/Console.h"
#include "game/Menu.h"
#include "game/Options.h"

namespace {

int PrintAndExit(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return written && std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  switch (options.action) {
    case Options::Action::Help: return PrintAndExit(HELP_TEXT);
    case Options::Action::Version: return PrintAndExit(VERSION_TEXT);
    case Options::Action::Refuse:
      std::fprintf(stderr, "kivo: %s\n%s", options.problem.c_str(), TRY_HELP.data());
      return 2;
    case Options::Action::Play: break;
  }
  console::AttachStandard();
  console::UseColor(WantColor(options.color, console::OutputIsTerminal(), std::getenv("TERM"),
                              std::getenv("NO_COLOR")));
  return RunKivo();
}
