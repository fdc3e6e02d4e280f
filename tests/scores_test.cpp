#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "scores/ScoreTable.h"
#include "tests/Files.h"
#include "tests/Process.h"
#include "tests/TestSupport.h"

namespace {

const std::string FILE_NAME(SCORE_FILE);

std::string FileLines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

const std::string DEFAULT_FILE = FileLines({"NoName 0", "NoName 0", "NoName 0", "NoName 0", "NoName 0"});
const std::string HEADER = "---------------------------\n当前排行: \n---------------------------\n";

// Each test runs in a folder of its own, with a fresh table.
class Scores : public ::testing::Test {
 protected:

  static std::vector<std::string> FilesHere() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator("."))
      files.push_back(entry.path().filename().string());
    return files;
  }

  InScratchDir here_;
  ScoreTable table_;
};

TEST_F(Scores, NoFileAndAWonGame) {
  table_.current = 5;
  ConsoleCapture capture("Li\n", console::Encoding::Utf8);
  EXPECT_FALSE(table_.Show());
  EXPECT_EQ(capture.Output(), HEADER + "当前没有排行\n---------------------------\n");
  capture.Clear();
  EXPECT_TRUE(table_.Record());
  EXPECT_EQ(capture.Output(), "新记录！大侠的名字：");
  EXPECT_EQ(ReadFile(FILE_NAME), FileLines({"Li 5", "NoName 0", "NoName 0", "NoName 0", "NoName 0"}));
}

TEST_F(Scores, RecordingAskForANameOnlyForAScoreThatBeatsFifthPlace) {
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    int current;
    std::string expected;
  };
  const std::string board = FileLines({"A 50", "B 40", "C 30", "D 20", "E 10"});
  const Case cases[] = {
      {"no file, nothing won", "", 0, DEFAULT_FILE},
      {"no file, a negative score never enters", "", -5, DEFAULT_FILE},
      {"equal to fifth place is no record", board, 10, board},
      {"a new score goes below equal scores", board, 30,
       FileLines({"A 50", "B 40", "C 30", "New 30", "D 20"})},
      {"a new best", board, 55, FileLines({"New 55", "A 50", "B 40", "C 30", "D 20"})},
      {"a negative score beats a lower one", FileLines({"A 5", "B 0", "C -5", "D -10", "E -20"}), -15,
       FileLines({"A 5", "B 0", "C -5", "D -10", "New -15"})},
      {"seven lines are read to the fifth and written back as five",
       FileLines({"A 7", "B 6", "C 5", "D 4", "E 3", "F 2", "G 1"}), 0,
       FileLines({"A 7", "B 6", "C 5", "D 4", "E 3"})},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(FILE_NAME);
    if (!c.file.empty()) WriteFile(FILE_NAME, c.file);
    ScoreTable table;
    table.current = c.current;
    ConsoleCapture capture("New\n");
    table.Show();
    capture.Clear();
    EXPECT_TRUE(table.Record()) << c.what;
    const bool asked = c.expected.find("New") != std::string::npos;
    EXPECT_EQ(capture.Output(), asked ? std::string(NEW_RECORD) : "") << c.what;
    EXPECT_EQ(ReadFile(FILE_NAME), c.expected) << c.what;
  }
}

TEST_F(Scores, DamagedFilesReadAsFarAsTheyAreWhole) {
  struct Case {
    const char* what;
    std::string file;
    std::string listing;
  };
  const Case cases[] = {
      {"empty", "", "1.NoName 0\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"short", FileLines({"A 1", "B 2"}), "1.A 1\n2.B 2\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"a word for a score", FileLines({"A 1", "B x", "C 3", "D 4", "E 5"}),
       "1.A 1\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"too large for 32 bits", FileLines({"A 99999999999", "B 2", "C 3", "D 4", "E 5"}),
       "1.NoName 0\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"a name without its score", "A 1\nB", "1.A 1\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"any white space separates", "A\t-1 B\n\n2 C 3 D 4 E 5",
       "1.A -1\n2.B 2\n3.C 3\n4.D 4\n5.E 5\n"},
      {"binary bytes", std::string("\0\xFF\x80 1\n", 6),
       std::string("1.\0?? 1\n", 8) + "2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
  };
  for (const Case& c : cases) {
    WriteFile(FILE_NAME, c.file);
    ScoreTable table;
    table.scores[3] = 77;  // what a failed read must not leave behind
    ConsoleCapture capture("", console::Encoding::Utf8);
    EXPECT_TRUE(table.Show()) << c.what;
    EXPECT_EQ(capture.Output(), HEADER + c.listing + "---------------------------\n") << c.what;
  }
}

TEST_F(Scores, ADamagedFileIsWrittenBackClean) {
  WriteFile(FILE_NAME, FileLines({"A 3", "B", "C 1"}));
  ConsoleCapture capture;
  table_.Show();
  ASSERT_TRUE(table_.Record());
  EXPECT_EQ(ReadFile(FILE_NAME), FileLines({"A 3", "NoName 0", "NoName 0", "NoName 0", "NoName 0"}));
}

TEST_F(Scores, NamesRoundTripInGbk) {
  WriteFile(FILE_NAME, FileLines({"A 50", "B 40", "C 30", "D 20", "E 10"}));
  table_.current = 35;
  {
    ConsoleCapture capture("张三 extra\n", console::Encoding::Utf8);
    table_.Show();
    ASSERT_TRUE(table_.Record());
  }
  EXPECT_EQ(ReadFile(FILE_NAME), Utf8ToGbk(FileLines({"A 50", "B 40", "张三 35", "C 30", "D 20"})));
  ScoreTable fresh;
  ConsoleCapture capture("", console::Encoding::Utf8);
  ASSERT_TRUE(fresh.Show());
  EXPECT_EQ(capture.Output(), HEADER + "1.A 50\n2.B 40\n3.张三 35\n4.C 30\n5.D 20\n---------------------------\n");
  EXPECT_EQ(fresh.names[2], Utf8ToGbk("张三"));
}

TEST_F(Scores, EndOfInputAtTheNamePromptWritesNothing) {
  table_.current = 5;
  ConsoleCapture capture("");
  EXPECT_FALSE(table_.Record());
  EXPECT_FALSE(std::filesystem::exists(FILE_NAME));
  EXPECT_TRUE(FilesHere().empty());
}

TEST_F(Scores, AScoreFileThatIsAFolderCannotBeWritten) {
  std::filesystem::create_directory(FILE_NAME);
  ConsoleCapture capture("", console::Encoding::Utf8);
  EXPECT_FALSE(table_.Record());
  EXPECT_EQ(capture.Output(), "排行榜保存失败...\n");
  EXPECT_TRUE(std::filesystem::is_directory(FILE_NAME));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{FILE_NAME}) << "no temporary file is left";
}

// Root ignores file permissions, so the write is made to fail by a file size limit.
TEST_F(Scores, AFailedWriteLeavesTheOldFileByteForByte) {
  const std::string old = FileLines({"Alpha 500", "Beta 400", "Gamma 300", "Delta 200", "Epsilon 100"});
  WriteFile(FILE_NAME, old);
  table_.current = 1000;
  ConsoleCapture capture("Winner\n", console::Encoding::Utf8);
  table_.Show();
  capture.Clear();

  rlimit previous;
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit tiny = previous;
  tiny.rlim_cur = 8;
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  const bool recorded = table_.Record();
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(recorded);
  EXPECT_EQ(capture.Output(), "新记录！大侠的名字：排行榜保存失败...\n");
  EXPECT_EQ(ReadFile(FILE_NAME), old);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{FILE_NAME}) << "no temporary file is left";
  EXPECT_EQ(table_.names[0], "Winner") << "the table keeps the entry for the rest of the run";
}

TEST_F(Scores, TheFileKeepsItsPermissions) {
  WriteFile(FILE_NAME, DEFAULT_FILE);
  std::filesystem::permissions(FILE_NAME, std::filesystem::perms(0640));
  ConsoleCapture capture;
  ASSERT_TRUE(table_.Record());
  EXPECT_EQ(std::filesystem::status(FILE_NAME).permissions(), std::filesystem::perms(0640));
}

}  // namespace
