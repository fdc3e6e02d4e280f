// The leaderboard under a crash: the program is stopped at the name prompt, let go
// on for a chosen fraction of the time that saving takes, and killed there.
// Score.txt must always be the old file or the new one.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "tests/Files.h"
#include "tests/Process.h"

namespace {

const std::string OLD_FILE = "A 50\nB 40\nC 30\nD 20\nE 3\n";
const std::string NEW_FILE = "A 50\nB 40\nC 30\nD 20\nLi 5\n";

struct Attempt {
  std::string file;
  std::vector<std::string> others;  // what else the folder holds afterwards
  double recordSeconds;             // from the name to the end of the program
};

// Plays a won game up to the name prompt and stops the program there. The name is
// typed while it is stopped, so that the clock starts when it goes on; when signal
// is given, it is sent that long after.
Attempt RecordOnce(int signal, std::chrono::microseconds delay) {
  const std::string input = Transcript("quick.in");
  const std::size_t name = input.find("Li\n");
  ScratchDir dir;
  WriteFile(dir.File("Score.txt"), OLD_FILE);
  Child child(KivoIn(dir.Path()));
  child.Write(input.substr(0, name));
  EXPECT_TRUE(child.ReadUntil("新记录！大侠的名字：", 10));
  child.Signal(SIGSTOP);
  child.Write(input.substr(name));
  const auto start = std::chrono::steady_clock::now();
  child.Signal(SIGCONT);
  if (signal != 0) {
    std::this_thread::sleep_for(delay);
    child.Signal(signal);
  }
  child.Wait();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  Attempt attempt{ReadFile(dir.File("Score.txt")), {}, took.count()};
  for (const std::string& name : FilesIn(dir.Path()))
    if (name != "Score.txt") attempt.others.push_back(name);
  return attempt;
}

// How long saving takes here: the median of a few undisturbed runs.
double TypicalRecordSeconds() {
  std::vector<double> took;
  for (int i = 0; i < 5; ++i) {
    const Attempt calm = RecordOnce(0, {});
    EXPECT_EQ(calm.file, NEW_FILE);
    took.push_back(calm.recordSeconds);
  }
  std::sort(took.begin(), took.end());
  return took[took.size() / 2];
}

TEST(Leaderboard, IsEitherTheOldOrTheNewFileWhereverTheProgramIsKilled) {
  const double typical = TypicalRecordSeconds();
  constexpr int STEPS = 40;
  int old = 0;
  int fresh = 0;
  int leftBehind = 0;
  // From the moment the name arrives to half as long again as saving usually takes.
  for (int step = 0; step <= STEPS; ++step) {
    const auto delay = std::chrono::microseconds(static_cast<long>(typical * 1.5e6 * step / STEPS));
    const Attempt killed = RecordOnce(SIGKILL, delay);
    ASSERT_TRUE(killed.file == OLD_FILE || killed.file == NEW_FILE)
        << "killed " << delay.count() << " us after the name: \"" << killed.file << '"';
    (killed.file == OLD_FILE ? old : fresh) += 1;
    leftBehind += !killed.others.empty();
  }
  // A kill can leave a named temporary file only in the moment between naming it
  // and renaming it over Score.txt, so this is counted, not forbidden.
  std::cout << "[ killed    ] " << STEPS + 1 << " runs: " << old << " left the old file, " << fresh
            << " the new one, " << leftBehind << " a temporary file (saving took about "
            << typical * 1e3 << " ms)\n";
}

// A signal that can be caught waits until the file has been replaced or the
// temporary file removed, so it never leaves one behind.
TEST(Leaderboard, ATerminationSignalWhileSavingLeavesNothingBehind) {
  const double typical = TypicalRecordSeconds();
  constexpr int STEPS = 15;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    for (int step = 0; step <= STEPS; ++step) {
      const auto delay =
          std::chrono::microseconds(static_cast<long>(typical * 1.5e6 * step / STEPS));
      const Attempt stopped = RecordOnce(signal, delay);
      ASSERT_TRUE(stopped.file == OLD_FILE || stopped.file == NEW_FILE)
          << "signal " << signal << " " << delay.count() << " us after the name";
      ASSERT_EQ(stopped.others, std::vector<std::string>{})
          << "signal " << signal << " " << delay.count() << " us after the name";
    }
  }
}

}  // namespace
