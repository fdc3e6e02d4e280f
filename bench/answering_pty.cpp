// Runs a command on a pseudo-terminal that answers kivo's width probe, ends its
// input once the first menu is there, and prints the seconds it took to get there.
//   answering_pty narrow|wide|late|never|pipe|typed COMMAND...
// narrow and wide answer at once, late once the menu is there, never not at all;
// pipe gives the command a pipe for standard input, so that nothing is asked;
// typed answers as narrow and, once the menu is there, types what its own standard
// input holds and waits for the command to end.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/PseudoTerminal.h"

int main(int argc, char** argv) {
  using Answers = PseudoTerminal::Answers;
  const std::string mode = argc > 2 ? argv[1] : "";
  const Answers answers = mode == "wide"    ? Answers::Wide
                          : mode == "late"  ? Answers::Late
                          : mode == "never" ? Answers::Never
                                            : Answers::Narrow;
  if (argc < 3 ||
      (mode != "narrow" && mode != "pipe" && mode != "typed" && answers == Answers::Narrow)) {
    std::fprintf(stderr, "usage: answering_pty narrow|wide|late|never|pipe|typed COMMAND...\n");
    return 2;
  }
  const char* path = std::getenv("PATH");
  const std::vector<std::string> env = {"LC_ALL=C.UTF-8", "TERM=xterm",
                                        std::string("PATH=") + (path ? path : "/usr/bin:/bin")};
  PseudoTerminal terminal(std::vector<std::string>(argv + 2, argv + argc), env, ".", answers,
                          mode == "pipe");
  if (!terminal.ReadUntil("您的选择：", 120)) {
    std::fprintf(stderr, "answering_pty: no menu came\n");
    return 1;
  }
  std::printf("%.4f\n", terminal.SecondsToLastRead());
  if (mode == "typed") {
    // Typed from a thread of its own, while this one reads what the command writes:
    // neither side waits for the other with a full buffer.
    const std::string keys{std::istreambuf_iterator<char>(std::cin), {}};
    std::thread typist([&] { terminal.Type(keys); });
    const int status = terminal.Wait(600);
    typist.join();
    return status == 0 ? 0 : 1;
  }
  if (answers == Answers::Late) terminal.Type(terminal.Replies() + "\n");
  terminal.EndInput();
  return terminal.Wait(120) == 0 ? 0 : 1;
}
