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

#include "scores/ScoreTable.h"
#include "tests/Files.h"
#include "tests/Process.h"

namespace {

namespace fs = std::filesystem;

const std::string OLD_FILE = "A 50\nB 40\nC 30\nD 20\nE 3\n";
const std::string NEW_FILE = "A 50\nB 40\nC 30\nD 20\nLi 5\n";

// A file before and after the save of quick.in's record. Written in place, a new
// table longer than the old one needs room first; one shorter needs the cut last.
struct Tables {
  std::string before;
  std::string after;
};
const Tables GROWING = {OLD_FILE, NEW_FILE};
const Tables SHRINKING = {"A 50\nB 40\nC 30\nD 20\nEmperor 3\n", NEW_FILE};

// How a save goes: as the owner of the folder and the file, which replaces the file
// by a new one, or as another user who may write the file but not replace it (the
// folder takes no new file), which writes it in place.
enum class Save { Replacing, InPlace };

struct Attempt {
  std::string file;
  std::vector<std::string> others;  // what else the folder holds afterwards
  double recordSeconds;             // from the name to the end of the program
};

RunOptions OptionsFor(const std::string& folder, Save save) {
  RunOptions options = KivoIn(folder);
  if (save == Save::InPlace) {
    fs::permissions(folder, fs::perms(0755));
    fs::permissions(folder + "/Score.txt", fs::perms(0666));
    options.command = {KivoForAnyUser()};
    options.uid = NOBODY;
  }
  return options;
}

// Plays a won game up to the name prompt and stops the program there. The name is
// typed while it is stopped, so that the clock starts when it goes on; when signal
// is given, it is sent that long after.
Attempt RecordOnce(int signal, std::chrono::microseconds delay, Save save = Save::Replacing,
                   const std::string& before = OLD_FILE) {
  const std::string input = Transcript("quick.in");
  const std::size_t name = input.find("Li\n");
  ScratchDir dir;
  WriteFile(dir.File("Score.txt"), before);
  Child child(OptionsFor(dir.Path(), save));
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

// The table that a file reads as, one entry a line.
std::string Table(const std::string& file) {
  std::string names[ENTRIES];
  int scores[ENTRIES];
  ReadEntries(file, true, names, scores);
  return ScoreFileText(names, scores);
}

// How long saving takes here: the median of a few undisturbed runs.
double TypicalRecordSeconds(Save save = Save::Replacing) {
  std::vector<double> took;
  for (int i = 0; i < 5; ++i) {
    const Attempt calm = RecordOnce(0, {}, save);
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

// A signal whose default ends the program waits until the file has been replaced or
// the temporary file removed, so it never leaves one behind.
TEST(Leaderboard, ATerminationSignalWhileSavingLeavesNothingBehind) {
  const double typical = TypicalRecordSeconds();
  constexpr int STEPS = 15;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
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

// Written in place, the file is never cut before the new lines are in it: a kill
// leaves the old lines, the old lines followed by the end of the new ones, the new
// lines followed by the end of the old ones, or the new file, each of which reads
// as the old table or the new one.
TEST(Leaderboard, AnInPlaceSaveReadsAsTheOldOrTheNewTableWhereverTheProgramIsKilled) {
  if (!CanSwitchUser())
    GTEST_SKIP() << "writing in place is tried as another user, which needs root";
  const double typical = TypicalRecordSeconds(Save::InPlace);
  constexpr int KILLS = 400;
  int old = 0;
  int fresh = 0;
  for (int kill = 0; kill < KILLS; ++kill) {
    // Every other save makes the table shorter, so that a cut made too early shows.
    const Tables& tables = kill % 2 == 0 ? GROWING : SHRINKING;
    const auto delay = std::chrono::microseconds(static_cast<long>(typical * 1.5e6 * kill / KILLS));
    const Attempt killed = RecordOnce(SIGKILL, delay, Save::InPlace, tables.before);
    const std::string table = Table(killed.file);
    ASSERT_TRUE(table == Table(tables.before) || table == tables.after)
        << "killed " << delay.count() << " us after the name: \"" << killed.file << '"';
    EXPECT_EQ(killed.others, std::vector<std::string>{});
    (table == tables.after ? fresh : old) += 1;
  }
  std::cout << "[ killed    ] " << KILLS << " in-place saves: " << old << " read as the old table, "
            << fresh << " as the new one (saving took about " << typical * 1e3 << " ms)\n";
}

// The same without the luck of timing: strace kills the program as it enters the
// k-th call of one of the system calls that saving makes, for each of them and each
// k in turn until a run gets through, so that every step of the save meets a kill.
TEST(Leaderboard, AnInPlaceSaveKilledAtEachOfItsSystemCallsReadsAsTheOldOrTheNewTable) {
  if (!CanSwitchUser())
    GTEST_SKIP() << "writing in place is tried as another user, which needs root";
  if (!CanInjectFaults()) GTEST_SKIP() << "strace cannot run here";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  int kills = 0;
  int old = 0;
  for (const Tables& tables : {GROWING, SHRINKING}) {
    for (const char* call : {"openat", "close", "newfstatat", "flock", "getdents64", "read",
                             "pwrite64", "write", "ftruncate", "fsync", "rename", "renameat",
                             "renameat2", "unlinkat", "fchown", "fchmod", "rt_sigprocmask"}) {
      for (int nth = 1;; ++nth) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << call << " number " << nth;
        ScratchDir dir;
        WriteFile(dir.File("Score.txt"), tables.before);
        RunOptions options = OptionsFor(dir.Path(), Save::InPlace);
        InjectFault(options, call, "signal=SIGKILL", nth);
        const RunResult run = RunProgram(options, Transcript("quick.in"));
        const std::string file = ReadFile(dir.File("Score.txt"));
        const std::string table = Table(file);
        ASSERT_TRUE(table == Table(tables.before) || table == tables.after)
            << "killed at " << call << " number " << nth << ": \"" << file << '"';
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"Score.txt"});
        if (run.exitCode == 0) {
          EXPECT_EQ(file, tables.after) << call;
          break;
        }
        ++kills;
        old += table != tables.after;
      }
    }
  }
  std::cout << "[ killed    ] at each system call: " << kills << " kills, " << old
            << " read as the old table, " << kills - old << " as the new one\n";
}

}  // namespace
