// Whole runs of the program in-process, as the fuzzer runs them.

#include <gtest/gtest.h>

#include <filesystem>

#include "game/Menu.h"
#include "players/Computer.h"
#include "tests/Files.h"
#include "tests/Process.h"
#include "tests/TestSupport.h"

namespace {

class Session : public ::testing::Test {
 protected:
  // One run of the program, from the globals as they stand before main.
  static std::string Run(const std::string& input, bool color = false,
                         Computer* computer = nullptr) {
    std::filesystem::remove("Score.txt");
    ResetRun();
    ConsoleCapture capture(input, console::Encoding::Utf8);
    console::UseColor(color);
    EXPECT_EQ(RunKivo(computer), 0);
    return capture.Output();
  }

  InScratchDir here_;
};

TEST_F(Session, InProcessItPrintsWhatTheProgramPrints) {
  EXPECT_EQ(FirstDifference(Transcript("session.out"), Run(Transcript("session.in"))), "")
      << "session.out";
}

// Colours add escape sequences and nothing else: without them, a coloured session
// is the plain one byte for byte.
TEST_F(Session, ColoursChangeNoCharacter) {
  std::string coloured = Run(Transcript("session.in"), true);
  EXPECT_NE(coloured.find("\x1B[1;31mYour\x1B[0m getting chess("), std::string::npos);
  EXPECT_NE(coloured.find("\x1B[1mAI\x1B[0m setting chess("), std::string::npos);
  for (std::size_t at; (at = coloured.find("\x1B[")) != std::string::npos;)
    coloured.erase(at, coloured.find('m', at) - at + 1);
  EXPECT_EQ(FirstDifference(Transcript("session.out"), coloured), "") << "session.out";
}

// The computer in-process, with no time cap, plays what the program plays with its
// cap on: the levels are budgets of nodes.
TEST_F(Session, InProcessTheComputerPlaysWhatTheProgramPlays) {
  const std::string input = "1\n\n7 5\n6 5\n8 2\n8 5\n10 2\n8 3\n";
  std::string inProcess;
  {
    Computer computer(3, 1);
    inProcess = Run(input, false, &computer);
  }
  ReturnFreedMemory();
  EXPECT_NE(inProcess.find("AI setting chess(行/列): "), std::string::npos);
  RunOptions options = KivoIn(std::filesystem::current_path().string());
  options.command.push_back("--ai=3");
  options.command.push_back("--seed=1");
  EXPECT_EQ(FirstDifference(RunProgram(options, input).output, inProcess), "");
}

// Wherever the input stops, even inside a number or a name, the run ends with what
// the whole session printed up to there and one line end, and Score.txt is written
// only once a name has been given in full.
TEST_F(Session, ACutAtEveryByteEndsCleanly) {
  const std::string input = Transcript("session.in");
  const std::string whole = Transcript("session.out");
  const std::size_t nameEnd = input.find("张三") + std::string("张三").size();
  for (std::size_t cut = 0; cut < input.size(); ++cut) {
    const std::string out = Run(input.substr(0, cut));
    ASSERT_FALSE(out.empty());
    ASSERT_EQ(out.back(), '\n') << "cut at byte " << cut;
    const bool exact = whole.compare(0, out.size(), out) == 0;
    const bool endedMidLine = whole.compare(0, out.size() - 1, out, 0, out.size() - 1) == 0;
    ASSERT_TRUE(exact || endedMidLine) << "cut at byte " << cut;
    if (cut <= nameEnd) {
      ASSERT_FALSE(std::filesystem::exists("Score.txt")) << "cut at byte " << cut;
    }
  }
}

}  // namespace
