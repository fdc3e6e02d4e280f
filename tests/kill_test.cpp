// The leaderboard under a crash: the program is killed at random moments while it
// records a new score, and Score.txt must always be the old file or the new one.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include "tests/Process.h"
#include "tests/TestSupport.h"

namespace {

const std::string OLD_FILE = "A 50\nB 40\nC 30\nD 20\nE 3\n";
const std::string NEW_FILE = "A 50\nB 40\nC 30\nD 20\nLi 5\n";

struct Attempt {
  std::string file;
  double recordSeconds;  // from the name to the end of the program
};

// Plays a won game up to the name prompt, types the name and, when delay is
// given, kills the program that long after the name.
Attempt RecordOnce(std::chrono::microseconds delay, bool kill) {
  const std::string input = Transcript("quick.in");
  const std::size_t name = input.find("Li\n");
  ScratchDir dir;
  WriteFile(dir.File("Score.txt"), OLD_FILE);
  RunOptions options;
  options.command = {KIVO_BINARY};
  options.workDir = dir.Path();
  options.env = {"LC_ALL=C.UTF-8"};
  Child child(options);
  child.Write(input.substr(0, name));
  EXPECT_TRUE(child.ReadUntil("新记录！大侠的名字：", 10));
  const auto start = std::chrono::steady_clock::now();
  child.Write(input.substr(name));
  if (kill) {
    std::this_thread::sleep_for(delay);
    child.Kill();
  }
  child.Wait();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {ReadFile(dir.File("Score.txt")), took.count()};
}

TEST(Leaderboard, IsEitherTheOldOrTheNewFileWhateverMomentTheProgramIsKilled) {
  // How long recording takes here (the median of a few runs, so that one slow run
  // does not stretch the window), so that the kills spread over it.
  std::vector<double> took;
  for (int i = 0; i < 5; ++i) {
    const Attempt calm = RecordOnce({}, false);
    ASSERT_EQ(calm.file, NEW_FILE);
    took.push_back(calm.recordSeconds);
  }
  std::sort(took.begin(), took.end());
  const double typical = took[took.size() / 2];
  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> delay(0, static_cast<long>(typical * 1.5e6));
  constexpr int RUNS = 300;
  int old = 0;
  int fresh = 0;
  for (int i = 0; i < RUNS; ++i) {
    const std::string file = RecordOnce(std::chrono::microseconds(delay(random)), true).file;
    ASSERT_TRUE(file == OLD_FILE || file == NEW_FILE) << "run " << i << ": \"" << file << '"';
    (file == OLD_FILE ? old : fresh) += 1;
  }
  std::cout << "[ killed    ] " << RUNS << " runs: " << old << " left the old file, " << fresh
            << " the new one (recording took about " << typical * 1e3 << " ms)\n";
  EXPECT_GT(old, 0) << "no kill landed before the rename";
  EXPECT_GT(fresh, 0) << "no kill landed after the rename";
}

}  // namespace
