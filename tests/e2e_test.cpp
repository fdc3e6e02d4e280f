// The real binary, fed a script on standard input; what it prints is compared byte
// for byte.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/Process.h"
#include "tests/TestSupport.h"

namespace {

const std::string MENU = "1.开始游戏\n2.排行榜\n3.退出\n\n您的选择：";
const std::string FIRST_SCREEN = "                  Kivo  v1.0\n\n" + MENU;
const std::string PAUSE = "按任意键继续...";
const std::string FAREWELL = "\n游戏结束...\n";

class Kivo : public ::testing::Test {
 protected:
  RunResult Run(const std::string& input, std::vector<std::string> env = {"LC_ALL=C.UTF-8"}) {
    RunOptions options;
    options.binary = KIVO_BINARY;
    options.workDir = dir_.Path();
    options.env = std::move(env);
    return RunProgram(options, input);
  }
  ScratchDir dir_;
};

TEST_F(Kivo, QuitsFromTheFirstScreenInUtf8) {
  const RunResult run = Run("3\n\n");
  EXPECT_EQ(run.output, FIRST_SCREEN + FAREWELL);
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(Kivo, QuitsFromTheFirstScreenInGbk) {
  const RunResult run = Run("3\n\n", {"LANG=zh_CN.GBK"});
  EXPECT_EQ(run.output, Utf8ToGbk(FIRST_SCREEN + FAREWELL));
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(Kivo, IgnoresOtherChoicesWithoutAWord) {
  for (const char* choice : {"4", "a", "0"}) {
    const RunResult run = Run(std::string(choice) + "\n\n3\n\n");
    EXPECT_EQ(run.output, FIRST_SCREEN + "\n" + PAUSE + MENU + FAREWELL) << choice;
    EXPECT_EQ(run.exitCode, 0);
  }
}

TEST_F(Kivo, AChoiceSkipsBlanksAndEmptyLines) {
  const RunResult run = Run("\n   \n  3\n\n");
  EXPECT_EQ(run.output, FIRST_SCREEN + FAREWELL);
}

TEST_F(Kivo, TheRestOfAChoiceLineFeedsThePause) {
  // "45": the 5 and the line end are the pause's two reads, so the menu comes back
  // without waiting for another Enter.
  const RunResult run = Run("45\n3\n\n");
  EXPECT_EQ(run.output, FIRST_SCREEN + "\n" + PAUSE + MENU + FAREWELL);
}

TEST_F(Kivo, ShowsThatThereIsNoLeaderboardYet) {
  const std::string noBoard =
      "---------------------------\n当前排行: \n---------------------------\n"
      "当前没有排行\n---------------------------\n";
  for (const char* choice : {"2", "  2", "\n2"}) {
    const RunResult run = Run(std::string(choice) + "\n\n3\n\n");
    EXPECT_EQ(run.output, FIRST_SCREEN + noBoard + "\n" + PAUSE + MENU + FAREWELL) << choice;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Score.txt")));
}

TEST_F(Kivo, EndOfInputEndsTheProgramAtOnce) {
  struct Case {
    const char* input;
    std::string output;
  };
  const Case cases[] = {
      {"", FIRST_SCREEN + "\n"},
      {"  \n", FIRST_SCREEN + "\n"},
      {"4", FIRST_SCREEN + "\n" + PAUSE + "\n"},
      {"4\n", FIRST_SCREEN + "\n" + PAUSE + "\n"},
      {"4\n\n", FIRST_SCREEN + "\n" + PAUSE + MENU + "\n"},
      {"3", FIRST_SCREEN + FAREWELL},
      {"3\n", FIRST_SCREEN + FAREWELL},
  };
  for (const Case& c : cases) {
    const RunResult run = Run(c.input);
    EXPECT_EQ(run.output, c.output) << '"' << c.input << '"';
    EXPECT_EQ(run.exitCode, 0) << '"' << c.input << '"';
    EXPECT_FALSE(run.timedOut);
  }
}

}  // namespace
