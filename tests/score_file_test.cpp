// The leaderboard file where real people keep it: shared folders, other users'
// files and links, FIFOs, damaged and huge files, and several players saving at the
// same moment. The real binary plays a won game (tests/transcripts/quick.in) and
// records it under the name Li.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <vector>

#include "tests/Files.h"
#include "tests/Process.h"

namespace {

namespace fs = std::filesystem;

const std::string TABLE = "A 50\nB 40\nC 30\nD 20\nE 3\n";
const std::string RECORDED = "A 50\nB 40\nC 30\nD 20\nLi 5\n";
const std::string NOBODY_RANKING = "当前没有排行";
const std::string SAVE_FAILED = "排行榜保存失败...";
constexpr int NOBODY = 65534;

class ScoreFile : public ::testing::Test {
 protected:
  RunOptions Options(int uid = -1) const {
    RunOptions options = KivoIn(dir_.Path());
    if (uid >= 0) options.command = {binDir_.File("kivo")};
    options.uid = uid;
    options.timeoutSeconds = 20;
    return options;
  }
  RunResult Play(int uid = -1) const { return RunProgram(Options(uid), Transcript("quick.in")); }
  RunResult ShowOnly() const { return RunProgram(Options(), "2\n\n3\n\n"); }
  std::string ScorePath() const { return dir_.File("Score.txt"); }
  std::set<std::string> FilesHere() const {
    const std::vector<std::string> names = FilesIn(dir_.Path());
    return {names.begin(), names.end()};
  }
  // The other user gets a folder to play in and a copy of the program that it can
  // reach, wherever the build folder lies.
  void RequireOtherUser() {
    if (!CanSwitchUser()) GTEST_SKIP() << "running the program as another user needs root";
    fs::permissions(dir_.Path(), fs::perms(0777));
    fs::permissions(binDir_.Path(), fs::perms(0755));
    fs::copy_file(KIVO_BINARY, binDir_.File("kivo"));
  }

  ScratchDir dir_;
  ScratchDir binDir_;
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Replacing by rename would pass over the file's own permissions; writing in place
// would have been refused, so nothing may change.
TEST_F(ScoreFile, AFileThisUserMayNotReadAndWriteStaysAsItIs) {
  RequireOtherUser();
  struct Case {
    const char* what;
    fs::perms mode;
    bool listed;
  };
  const Case cases[] = {
      {"private to another user", fs::perms(0600), false},
      {"mode 000", fs::perms(0000), false},
      {"read-only", fs::perms(0444), true},
      {"write-only", fs::perms(0222), false},
  };
  for (const Case& c : cases) {
    WriteFile(ScorePath(), TABLE);
    fs::permissions(ScorePath(), c.mode);
    const RunResult run = Play(NOBODY);
    EXPECT_EQ(run.exitCode, 0) << c.what;
    EXPECT_EQ(Contains(run.output, NOBODY_RANKING), !c.listed) << c.what;
    EXPECT_TRUE(Contains(run.output, "新记录！大侠的名字：" + SAVE_FAILED + "\n")) << c.what;
    EXPECT_EQ(ReadFile(ScorePath()), TABLE) << c.what;
    EXPECT_EQ(fs::status(ScorePath()).permissions(), c.mode) << c.what;
    EXPECT_EQ(FilesHere(), std::set<std::string>{"Score.txt"}) << c.what;
  }
}

TEST_F(ScoreFile, AFolderThatTakesNoNewFileGetsTheFileWrittenInPlace) {
  RequireOtherUser();
  WriteFile(ScorePath(), TABLE);
  fs::permissions(ScorePath(), fs::perms(0666));
  fs::permissions(dir_.Path(), fs::perms(0755));
  const RunResult run = Play(NOBODY);
  EXPECT_FALSE(Contains(run.output, SAVE_FAILED));
  EXPECT_EQ(ReadFile(ScorePath()), RECORDED);
  EXPECT_EQ(FilesHere(), std::set<std::string>{"Score.txt"});
}

TEST_F(ScoreFile, OnlyARegularFileIsALeaderboard) {
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    fs::file_type type;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); },
       fs::file_type::fifo},
      {"a folder", [](const std::string& path) { fs::create_directory(path); },
       fs::file_type::directory},
      {"a device", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
       fs::file_type::character},
  };
  for (const Case& c : cases) {
    fs::remove_all(ScorePath());
    c.make(ScorePath());
    const RunResult shown = ShowOnly();
    EXPECT_FALSE(shown.timedOut) << c.what;
    EXPECT_TRUE(Contains(shown.output, NOBODY_RANKING)) << c.what;
    const RunResult played = Play();
    EXPECT_FALSE(played.timedOut) << c.what;
    EXPECT_TRUE(Contains(played.output, SAVE_FAILED)) << c.what;
    EXPECT_EQ(fs::status(ScorePath()).type(), c.type) << c.what;
    EXPECT_EQ(FilesHere(), std::set<std::string>{"Score.txt"}) << c.what;
  }
}

TEST_F(ScoreFile, ALinkOfThisUserIsFollowedAndStays) {
  fs::create_directory(dir_.File("boards"));
  const std::string target = dir_.File("boards/kept.txt");
  WriteFile(target, TABLE);
  fs::create_symlink("boards/kept.txt", ScorePath());
  const RunResult run = Play();
  EXPECT_FALSE(Contains(run.output, SAVE_FAILED));
  EXPECT_TRUE(fs::is_symlink(ScorePath()));
  EXPECT_EQ(ReadFile(target), RECORDED);
  EXPECT_EQ(FilesHere(), (std::set<std::string>{"Score.txt", "boards"}));
  EXPECT_EQ(fs::directory_iterator(dir_.File("boards"))->path().filename(), "kept.txt");
}

// Someone else's link could aim the write at this user's own files, and the read at
// lines this user keeps private.
TEST_F(ScoreFile, ALinkOfAnotherUserIsNotFollowed) {
  if (!CanSwitchUser()) GTEST_SKIP() << "giving a link to another user needs root";
  const std::string target = dir_.File("mine.txt");
  WriteFile(target, TABLE);
  fs::create_symlink("mine.txt", ScorePath());
  ASSERT_EQ(lchown(ScorePath().c_str(), NOBODY, NOBODY), 0);
  const RunResult run = Play();
  EXPECT_TRUE(Contains(run.output, NOBODY_RANKING)) << "it is not read through";
  EXPECT_FALSE(Contains(run.output, "1.A 50\n"));
  EXPECT_TRUE(Contains(run.output, SAVE_FAILED));
  EXPECT_TRUE(fs::is_symlink(ScorePath()));
  EXPECT_EQ(ReadFile(target), TABLE);
}

// Only the start of the file is read: a line cut there is damaged, never a
// shortened name, and Show on a file of one 100 MB word needs no more memory than on
// a small file.
TEST_F(ScoreFile, AHugeWordIsReadInBoundedMemory) {
  WriteFile(ScorePath(), "x 7\nB 5\n");
  const RunResult small = ShowOnly();
  {
    std::ofstream file(ScorePath(), std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) file << block;
    file << " 7\nB 5\n";
  }
  const RunResult huge = ShowOnly();
  EXPECT_EQ(huge.exitCode, 0);
  EXPECT_TRUE(Contains(huge.output, "1.NoName 0\n2.NoName 0\n"));
  EXPECT_LT(huge.peakMemoryKb - small.peakMemoryKb, 1024)
      << "peak " << huge.peakMemoryKb << " kB against " << small.peakMemoryKb << " kB";
  std::cout << "[ memory    ] Show on a 100 MB word: peak " << huge.peakMemoryKb
            << " kB; on a small file: " << small.peakMemoryKb << " kB\n";
}

// Players who finish at the same moment each get their place: every entry that
// qualifies is in the file at the end.
void SaveTogether(const std::string& folder, int players, std::set<std::string>& kept) {
  std::vector<std::unique_ptr<Child>> children;
  const std::string input = Transcript("quick.in");
  const std::size_t name = input.find("Li\n");
  for (int i = 0; i < players; ++i) {
    children.push_back(std::make_unique<Child>(KivoIn(folder)));
    children.back()->Write(input.substr(0, name));
  }
  for (auto& child : children) ASSERT_TRUE(child->ReadUntil("新记录！大侠的名字：", 20));
  for (int i = 0; i < players; ++i) children[i]->Write("P" + std::to_string(i) + "\n\n3\n\n");
  for (auto& child : children) EXPECT_EQ(child->Wait(), 0);
  std::ifstream file(folder + "/Score.txt");
  std::string entry;
  int score;
  while (file >> entry >> score)
    if (entry[0] == 'P' && score == 5) kept.insert(entry);
}

TEST_F(ScoreFile, PlayersSavingAtOnceLoseNoEntry) {
  for (const int players : {2, 5, 20}) {
    for (int trial = 0; trial < 3; ++trial) {
      ScratchDir folder;
      std::set<std::string> kept;
      SaveTogether(folder.Path(), players, kept);
      EXPECT_EQ(kept.size(), static_cast<std::size_t>(std::min(players, 5)))
          << players << " players, trial " << trial;
    }
  }
}

TEST_F(ScoreFile, ALockHeldTooLongIsASaveFailureNotAHang) {
  WriteFile(ScorePath(), TABLE);
  const int folder = open(dir_.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(flock(folder, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = Play();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  close(folder);
  EXPECT_FALSE(run.timedOut);
  EXPECT_TRUE(Contains(run.output, SAVE_FAILED));
  EXPECT_EQ(ReadFile(ScorePath()), TABLE);
  EXPECT_GE(took.count(), 5);
  EXPECT_LT(took.count(), 10);
}

}  // namespace
