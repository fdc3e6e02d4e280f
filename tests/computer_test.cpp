// Games against the computer: the real binary with --ai on a pipe, the person's side
// played by the engine in-process from the position that the dialogue shows, so
// that no script breaks when the engine's choices change; and on a terminal, in tmux.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "board/ChessBoard.h"
#include "board/Glyphs.h"
#include "board/Layout.h"
#include "engine/Engine.h"
#include "players/Computer.h"
#include "tests/Dialogue.h"
#include "tests/Files.h"
#include "tests/Process.h"
#include "tests/TestSupport.h"
#include "tests/Tmux.h"

namespace {

const std::string INDENT = "　　　　　　　";
const std::string QUESTION = "是否继续下一次游戏（Y/N）: ";
const std::string YOUR_WIN = "唉！真失败！您赢了！";
const std::string AI_WIN = "你个大笨蛋！输了吧！哈哈！";
const std::string NO_POINTS = "本局悔过棋或用过提示, 赢了也不加分";
// What must never appear when every move is one the rules allow and the computer
// reads no input: refusals, the not-a-number texts and the short prompts.
const std::vector<std::string> NEVER = {
    "Error...", "error...", "can not move", "not number", "AI getting(", "AI setting(",
};

// Generous, for a sanitizer build on a busy machine; a hang still ends.
constexpr double STEP_SECONDS = 120;

engine::Setup StartingSetup() {
  const ChessBoard board;
  return SetupOf(board, SIDE_SIMP);
}

void Play(engine::Setup& setup, const engine::Move& move) {
  setup.squares[move.to.row][move.to.col] = setup.squares[move.from.row][move.from.col];
  setup.squares[move.from.row][move.from.col] = {};
  setup.toMove = setup.toMove == engine::Side::Top ? engine::Side::Bottom : engine::Side::Top;
}

std::string Squares(const engine::Move& move) {
  return std::to_string(move.from.row) + " " + std::to_string(move.from.col) + "\n" +
         std::to_string(move.to.row) + " " + std::to_string(move.to.col) + "\n";
}

// The square typed or printed after the prompt's first place from at on: "row col"
// and a line end.
std::optional<engine::Square> AnswerAfter(const std::string& text, const std::string& prompt,
                                          std::size_t& at) {
  at = text.find(prompt, at);
  if (at == std::string::npos) return std::nullopt;
  at += prompt.size();
  const std::size_t end = text.find('\n', at);
  if (end == std::string::npos) return std::nullopt;
  const std::string line = text.substr(at, end - at);
  at = end + 1;
  const std::size_t blank = line.find(' ');
  if (blank == std::string::npos || blank == 0 || blank + 1 == line.size() ||
      line.find_first_not_of("0123456789 ") != std::string::npos ||
      line.find(' ', blank + 1) != std::string::npos)
    return std::nullopt;
  return engine::Square{std::stoi(line.substr(0, blank)), std::stoi(line.substr(blank + 1))};
}

// The glyphs of the last board drawn in text, as a setup; every cell that holds no
// piece is the ideographic space.
std::optional<engine::Setup> LastBoard(const std::string& text) {
  const std::string labels[] = {"⒈", "⒉", "⒊", "⒋", "⒌", "⒍", "⒎", "⒏", "⒐", "⒑"};
  const std::size_t top = text.rfind("┌");
  if (top == std::string::npos) return std::nullopt;
  engine::Setup setup;
  int rows = 0;
  std::istringstream lines(text.substr(top));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    for (std::size_t at = 0, bar; (bar = line.find("│", at)) != std::string::npos;) {
      const std::size_t next = line.find("│", bar + 1);
      if (next == std::string::npos) break;
      std::string cell = line.substr(bar + 3, next - bar - 3);
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      cells.push_back(cell);
      at = next;
    }
    if (cells.size() != 11) continue;
    for (int row = 1; row <= 10; ++row) {
      if (cells[0] != labels[row - 1]) continue;
      ++rows;
      for (int col = 1; col <= 9; ++col) {
        if (cells[col] == "　") continue;
        bool known = false;
        for (int kind = 0; kind < 7; ++kind) {
          for (const bool trad : {true, false}) {
            if (cells[col] != GbkToUtf8(GlyphOf(static_cast<Kind>(kind), trad))) continue;
            setup.squares[row][col] = {true, trad ? engine::Side::Top : engine::Side::Bottom,
                                       static_cast<engine::Kind>(kind)};
            known = true;
          }
        }
        if (!known) return std::nullopt;
      }
    }
  }
  if (rows != 10) return std::nullopt;
  return setup;
}

struct Game {
  std::string output;
  std::string result;  // YOUR_WIN, AI_WIN, or empty when the input ended first
  int personMoves = 0;
  int computerMoves = 0;
  int exitCode = -1;
  std::string scores;  // Score.txt afterwards, in UTF-8; empty when there is none
};

// One game of kivo --ai=level against the engine at personLevel, which plays the
// position that the dialogue shows. With stopAfter, the input ends at the person's
// prompt after that many of its moves; otherwise the game runs to its end, the
// series is declined, and the score is recorded under the name Tester.
// With undoAt, the person takes its last move back once, at its prompt after that
// many moves, and plays on from the board before it.
Game PlayAgainst(int level, int personLevel, const std::string& seededScores = "",
                 int stopAfter = -1, int undoAt = -1) {
  Game game;
  ScratchDir dir;
  if (!seededScores.empty()) WriteFile(dir.File("Score.txt"), seededScores);
  RunOptions options = KivoIn(dir.Path());
  options.command.push_back("--ai=" + std::to_string(level));
  options.command.push_back("--seed=1");
  Child kivo(options);
  kivo.Write("1\n\n");

  engine::Engine person;
  person.NewGame();
  engine::Setup setup = StartingSetup();
  // The setup at each of the person's prompts.
  std::vector<engine::Setup> before;
  std::size_t offset = 0;
  constexpr int MAX_MOVES = 300;
  while (game.personMoves < MAX_MOVES) {
    const int prompt = kivo.ReadUntilAny({YOUR_GET, QUESTION}, offset, STEP_SECONDS);
    EXPECT_GE(prompt, 0) << "no prompt after byte " << offset;
    if (prompt < 0) break;
    const std::string part = kivo.Output().substr(offset);
    for (const std::string& never : NEVER)
      EXPECT_EQ(part.find(never), std::string::npos) << never << " in:\n" << part;
    EXPECT_EQ(part.find("思考中"), std::string::npos) << "no notice on a pipe";

    // The computer's answers, right after its prompts, with nothing between.
    std::size_t at = 0;
    if (part.find(AI_GET) != std::string::npos) {
      const std::optional<engine::Square> from = AnswerAfter(part, AI_GET, at);
      const std::size_t setPrompt = part.find(AI_SET, at);
      EXPECT_EQ(setPrompt, at + 1 + INDENT.size()) << "an empty line, then the second prompt";
      const std::optional<engine::Square> to = AnswerAfter(part, AI_SET, at);
      EXPECT_TRUE(from && to) << part;
      if (!from || !to) break;
      const engine::Piece moving = setup.squares[from->row][from->col];
      EXPECT_TRUE(moving.present && moving.side == engine::Side::Top) << part;
      Play(setup, {*from, *to});
      ++game.computerMoves;
    }
    if (prompt == 1) {
      // The result is the last text before the empty line above the question.
      const std::string before = part.substr(0, part.rfind(INDENT + QUESTION) - 2);
      game.result = before.substr(before.rfind(INDENT) + INDENT.size());
      // After a win that earns nothing, a line says why.
      if (game.result == NO_POINTS) {
        const std::string result = before.substr(0, before.rfind(INDENT) - 1);
        game.result = result.substr(result.rfind(INDENT) + INDENT.size());
      }
      break;
    }
    const std::optional<engine::Setup> shown = LastBoard(part);
    EXPECT_TRUE(shown && engine::SameMen(*shown, setup)) << "the board shows the moves played";
    if (game.personMoves == stopAfter) break;
    before.resize(static_cast<std::size_t>(game.personMoves));
    before.push_back(setup);
    if (game.personMoves == undoAt && game.personMoves > 0) {
      undoAt = -1;
      offset = kivo.Output().size();
      kivo.Write("undo\n");
      --game.personMoves;
      --game.computerMoves;
      setup = before[static_cast<std::size_t>(game.personMoves)];
      continue;
    }

    const std::optional<engine::Move> move = person.Choose(setup, personLevel);
    EXPECT_TRUE(move.has_value()) << "the person has a move";
    if (!move) break;
    offset = kivo.Output().size();
    kivo.Write(Squares(*move));
    Play(setup, *move);
    ++game.personMoves;
  }
  if (!game.result.empty()) kivo.Write("n\n\nTester\n\n3\n\n");
  kivo.CloseInput();
  kivo.ReadUntilAny({}, 0, STEP_SECONDS);
  game.exitCode = kivo.Wait(STEP_SECONDS);
  game.output = kivo.Output();
  if (std::filesystem::exists(dir.File("Score.txt")))
    game.scores = GbkToUtf8(ReadFile(dir.File("Score.txt")));
  return game;
}

// The person's engine is freed after each game.
class ComputerGame : public ::testing::Test {
 protected:
  void TearDown() override { ReturnFreedMemory(); }
};

// The levels of the whole games: low, so that a sanitizer build plays them in
// seconds, and far apart, so that the stronger side wins.
constexpr int WEAK = 1;
constexpr int STRONG = 3;

TEST_F(ComputerGame, APersonWhoWinsGainsFiveOnTheLeaderboard) {
  const Game game = PlayAgainst(WEAK, STRONG);
  EXPECT_EQ(game.result, YOUR_WIN) << game.personMoves << " moves";
  EXPECT_EQ(game.computerMoves, game.personMoves - 1) << "the person's move ended the game";
  EXPECT_EQ(game.exitCode, 0);
  EXPECT_EQ(game.scores, "Tester 5\nNoName 0\nNoName 0\nNoName 0\nNoName 0\n");
  std::cout << "[ game      ] won in " << game.personMoves << " moves against level " << WEAK
            << "\n";
}

TEST_F(ComputerGame, APersonWhoLosesLosesFiveOnTheLeaderboard) {
  // Scores below zero, so that -5 enters the table.
  const Game game = PlayAgainst(STRONG, WEAK, "A -10\nB -20\nC -30\nD -40\nE -50\n");
  EXPECT_EQ(game.result, AI_WIN) << game.personMoves << " moves";
  EXPECT_EQ(game.computerMoves, game.personMoves) << "the computer's move ended the game";
  EXPECT_EQ(game.exitCode, 0);
  EXPECT_EQ(game.scores, "Tester -5\nA -10\nB -20\nC -30\nD -40\n");
  std::cout << "[ game      ] lost in " << game.personMoves << " moves against level " << STRONG
            << "\n";
  const std::size_t last = game.output.rfind(AI_GET);
  ASSERT_NE(last, std::string::npos);
  const std::size_t start = game.output.rfind('\n', game.output.rfind("┌", last)) + 1;
  const std::size_t end = game.output.find(QUESTION, last) + QUESTION.size();
  std::cout << "[ transcript] the computer's winning move:\n"
            << game.output.substr(start, end - start) << "\n";
}

TEST_F(ComputerGame, AWinAfterTakingAMoveBackEarnsNothing) {
  const Game game = PlayAgainst(WEAK, STRONG, "A -10\nB -20\nC -30\nD -40\nE -50\n", -1, 3);
  EXPECT_EQ(game.result, YOUR_WIN) << game.personMoves << " moves";
  EXPECT_NE(game.output.find(YOUR_WIN + "\n" + INDENT + NO_POINTS + "\n\n" + INDENT + QUESTION),
            std::string::npos)
      << "the result, then why nothing was added";
  EXPECT_EQ(game.scores, "Tester 0\nA -10\nB -20\nC -30\nD -40\n");
}

// Two runs, each to the person's prompt after its twelfth move, where the input
// ends: the same transcript, and the program ends there as without the computer.
TEST_F(ComputerGame, TheSameGameTwiceGivesTheSameTranscript) {
  constexpr int MOVES = 12;
  const Game first = PlayAgainst(3, 2, "", MOVES);
  const Game second = PlayAgainst(3, 2, "", MOVES);
  EXPECT_EQ(first.personMoves, MOVES);
  EXPECT_EQ(first.computerMoves, MOVES);
  EXPECT_EQ(FirstDifference(first.output, second.output), "");
  for (const Game* game : {&first, &second}) {
    EXPECT_EQ(game->exitCode, 0);
    EXPECT_EQ(game->scores, "") << "no Score.txt";
    const std::string end = INDENT + YOUR_GET + "\n";
    EXPECT_EQ(game->output.substr(game->output.size() - end.size()), end)
        << "the input ended at the person's prompt";
  }
}

// Input given all at once: lines typed ahead are the person's, in order; once the
// input has ended, also within the rest of the person's last line, the computer
// makes no move.
TEST_F(ComputerGame, TheComputerReadsNothingAndMovesOnlyWhileThereIsInput) {
  struct Case {
    std::string input;
    int setPrompts;  // the person's, each after an accepted pick-up
    int computerMoves;
    std::string lastPrompt;
  };
  const Case cases[] = {
      {"1\n\n7 5\n6 5", 1, 0, YOUR_SET},        {"1\n\n7 5\n6 5 and more", 1, 0, YOUR_SET},
      {"1\n\n7 5\n6 5\n", 1, 1, YOUR_GET},      {"1\n\n7 5\n6 5\n7 1\n6 1\n", 2, 2, YOUR_GET},
      {"1\n\n7 5\n6 5\n7 1\n", 2, 1, YOUR_SET},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    RunOptions options = KivoIn(dir.Path());
    options.command.push_back("--ai=2");
    options.command.push_back("--seed=2");
    options.timeoutSeconds = STEP_SECONDS;
    const RunResult run = RunProgram(options, c.input);
    SCOPED_TRACE(c.input);
    EXPECT_EQ(run.exitCode, 0);
    for (const std::string& never : NEVER) EXPECT_EQ(run.output.find(never), std::string::npos);
    int setPrompts = 0;
    int computerMoves = 0;
    for (std::size_t at = 0; (at = run.output.find(YOUR_SET, at)) != std::string::npos; ++at)
      ++setPrompts;
    for (std::size_t at = 0; AnswerAfter(run.output, AI_SET, at);) ++computerMoves;
    EXPECT_EQ(setPrompts, c.setPrompts);
    EXPECT_EQ(computerMoves, c.computerMoves);
    EXPECT_EQ(run.output.find(AI_GET, run.output.rfind(YOUR_SET)) == std::string::npos,
              c.lastPrompt == YOUR_SET)
        << "no computer's prompt once the input has ended";
    const std::string end = INDENT + c.lastPrompt + "\n";
    ASSERT_GE(run.output.size(), end.size());
    EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end);
    EXPECT_FALSE(std::filesystem::exists(dir.File("Score.txt")));
  }
}

// A run of kivo against the computer on a pipe, seeded, so that it plays the same
// game every time.
RunResult RunAgainst(const std::string& input, int level = 1, const std::string& seed = "1") {
  ScratchDir dir;
  RunOptions options = KivoIn(dir.Path());
  options.command.push_back("--ai=" + std::to_string(level));
  if (!seed.empty()) options.command.push_back("--seed=" + seed);
  options.timeoutSeconds = STEP_SECONDS;
  return RunProgram(options, input);
}

// The drawing of the board as it stood at each of the person's pick-up prompts.
std::vector<std::string> BoardsAtPrompts(const std::string& output) {
  std::vector<std::string> boards;
  for (std::size_t at = 0; (at = output.find(YOUR_GET, at)) != std::string::npos;
       at += YOUR_GET.size()) {
    const std::size_t top = output.rfind("┌", at);
    const std::size_t start = output.rfind('\n', top) + 1;
    const std::size_t bottom = output.find('\n', output.rfind("┘", at));
    boards.push_back(top == std::string::npos ? "" : output.substr(start, bottom - start));
  }
  return boards;
}

// The computer's answers, in order.
std::vector<engine::Move> ComputerMoves(const std::string& output) {
  std::vector<engine::Move> moves;
  for (std::size_t at = 0;;) {
    const std::optional<engine::Square> from = AnswerAfter(output, AI_GET, at);
    const std::optional<engine::Square> to = AnswerAfter(output, AI_SET, at);
    if (!from || !to) return moves;
    moves.push_back({*from, *to});
  }
}

const std::string NOTHING_TO_UNDO = "没有可以悔的棋";

// The person's cannon takes a horse over the computer's cannon, the computer answers,
// the person moves again; two takebacks go back to the starting board with the
// horse on it, and the pieces move there as at the start.
TEST(Takeback, UndoGoesBackMoveByMoveAndTheCapturedPieceReturns) {
  const RunResult run = RunAgainst("1\n\n8 2\n1 2\n7 7\n6 7\nundo\nundo\nundo\n8 2\n1 2\n");
  const std::vector<std::string> boards = BoardsAtPrompts(run.output);
  // The start, after the capture, after the second move, after each undo, after the
  // refused third undo (the same prompt again), after the capture played again.
  ASSERT_GE(boards.size(), 5u) << run.output;
  EXPECT_EQ(boards.size(), 7u);
  EXPECT_FALSE(boards[0] == boards[1]);
  EXPECT_TRUE(boards[3] == boards[1]) << "the first undo goes back one move of each side";
  EXPECT_TRUE(boards[4] == boards[0]) << "the second goes back to the start, the horse back";
  EXPECT_NE(boards[0].find("│ ⒈ │ 車│ 馬│"), std::string::npos);
  EXPECT_EQ(Occurrences(run.output,
                        INDENT + YOUR_GET + INDENT + NOTHING_TO_UNDO + "\n\n" + INDENT + YOUR_GET),
            1u)
      << "nothing left to take back";
  EXPECT_EQ(ComputerMoves(run.output).size(), 3u) << "the capture is allowed again";
  for (const std::string& never : NEVER) EXPECT_EQ(run.output.find(never), std::string::npos);
  EXPECT_EQ(run.exitCode, 0);
}

TEST(Takeback, UndoAtTheSettingPromptPutsThePieceBack) {
  const RunResult run = RunAgainst("1\n\n7 3\nundo\n7 3\n6 3\n");
  const std::vector<std::string> boards = BoardsAtPrompts(run.output);
  ASSERT_EQ(boards.size(), 3u) << run.output;
  EXPECT_TRUE(boards[1] == boards[0]) << "the soldier is back where it was lifted";
  EXPECT_NE(run.output.find(INDENT + YOUR_SET + "\n"), std::string::npos) << "a line end";
  EXPECT_EQ(ComputerMoves(run.output).size(), 1u) << "then the same soldier moves";
  for (const std::string& never : NEVER) EXPECT_EQ(run.output.find(never), std::string::npos);
}

// A word is a whole line typed where a row would begin; anywhere else it is text as
// before, and without the computer there are no words.
TEST(Takeback, OnlyAWholeLineBeforeARowIsAWord) {
  const std::string notNumber = "Your set is not number...";
  struct Case {
    std::string args;
    std::string input;
    std::size_t notNumbers;
    std::size_t nothingToUndo;
  };
  const Case cases[] = {
      {"--ai=1", "1\n\nundo\n", 0, 1},        {"--ai=1", "1\n\n  UnDo \t\n", 0, 1},
      {"--ai=1", "1\n\n悔棋\n", 0, 1},        {"--ai=1", "1\n\n\n\nu\n", 0, 1},
      {"--ai=1", "1\n\n5\nundo\n", 1, 0},     {"--ai=1", "1\n\n0 0 undo\n", 1, 0},
      {"--ai=1", "1\n\nundo please\n", 1, 0}, {"", "1\n\nundo\n", 1, 0},
      {"", "1\n\n7 3\nhint\n", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args + " " + c.input);
    ScratchDir dir;
    RunOptions options = KivoIn(dir.Path());
    if (!c.args.empty()) options.command.insert(options.command.end(), {c.args, "--seed=1"});
    const RunResult run = RunProgram(options, c.input);
    EXPECT_EQ(Occurrences(run.output, notNumber), c.notNumbers);
    EXPECT_EQ(Occurrences(run.output, NOTHING_TO_UNDO), c.nothingToUndo);
  }
}

TEST(Takeback, HelpListsTheWords) {
  const RunResult run = RunAgainst("1\n\nhelp\n?\n？\n帮助\n");
  EXPECT_EQ(
      Occurrences(run.output, "可输入: undo 悔棋, hint 提示, resign 认输, draw 求和, help 帮助"),
      1u)
      << "named once, after the start text";
  EXPECT_EQ(Occurrences(run.output, INDENT + "undo, u, 悔, 悔棋: "), 4u);
  EXPECT_EQ(Occurrences(run.output, INDENT + "help, ?, ？, 帮助: "), 4u);
  EXPECT_EQ(Occurrences(run.output, "\n\n" + INDENT + YOUR_GET), 4u) << "then the long prompt";
}

TEST(Resign, LosesTheGameAndFive) {
  for (const char* input : {"1\n\nresign\ny\n\n", "1\n\n7 3\n认输\ny\n\n"}) {
    SCOPED_TRACE(input);
    const RunResult run = RunAgainst(input);
    EXPECT_NE(run.output.find(INDENT + AI_WIN + "\n\n" + INDENT + QUESTION), std::string::npos);
    EXPECT_NE(run.output.find("您的当前分数为: -5"), std::string::npos);
    EXPECT_TRUE(ComputerMoves(run.output).empty());
  }
}

// A suggestion at the person's prompt, from level 9; the game's own engine is not
// asked, so the computer's later moves stay as they were without it.
TEST(Hint, LeavesTheComputersMovesAsTheyWere) {
  const std::string moves = "10 2\n8 3\n10 8\n8 7\n10 1\n10 2\n";
  const RunResult plain = RunAgainst("1\n\n" + moves, 3);
  const RunResult hinted = RunAgainst("1\n\nhint\n" + moves, 3);
  EXPECT_GE(ComputerMoves(plain.output).size(), 2u);
  EXPECT_TRUE(ComputerMoves(plain.output) == ComputerMoves(hinted.output));
  const std::size_t at = hinted.output.find(INDENT + "提示: ");
  ASSERT_NE(at, std::string::npos);
  const std::string line = hinted.output.substr(at, hinted.output.find('\n', at) - at);
  EXPECT_EQ(line.find_first_not_of("0123456789 →", (INDENT + "提示: ").size()), std::string::npos)
      << line;
  EXPECT_NE(hinted.output.find(line + "\n\n" + INDENT + YOUR_GET), std::string::npos);
}

TEST(Hint, TakesAHangingGeneralAndWeighsOnlyThePieceInHand) {
  ChessBoard saved = theBoard;
  theBoard.Clear();
  theBoard.SetCell(2, 4, std::string(TRAD_GENERAL));
  theBoard.SetCell(10, 5, std::string(SIMP_GENERAL));
  theBoard.SetCell(9, 4, std::string(SIMP_CHARIOT));
  theBoard.SetCell(9, 9, std::string(TRAD_CHARIOT));
  {
    Player person{std::string(SIDE_SIMP)};
    Computer computer(1, 1);
    computer.UseHintLevel(3);
    const std::optional<engine::Move> move = computer.Hint(person, false);
    ASSERT_TRUE(move.has_value());
    EXPECT_TRUE((*move == engine::Move{{9, 4}, {2, 4}}))
        << move->from.row << " " << move->from.col << " " << move->to.row << " " << move->to.col;
  }
  theBoard.Reset();
  {
    Player person{std::string(SIDE_SIMP)};
    ASSERT_TRUE(person.GetChess(7, 1));
    Computer computer(1, 1);
    computer.UseHintLevel(3);
    const std::optional<engine::Move> move = computer.Hint(person, true);
    ASSERT_TRUE(move.has_value());
    EXPECT_TRUE((*move == engine::Move{{7, 1}, {6, 1}})) << "the soldier's one move";
  }
  theBoard = saved;
  ReturnFreedMemory();
}

// The computer takes a draw unless its own search finds it more than half a soldier
// ahead; a piece in hand counts where it was lifted from.
TEST(Draw, TheComputerTakesItUnlessItStandsBetter) {
  struct Man {
    int row;
    int col;
    std::string_view glyph;
    int id;
  };
  struct Case {
    const char* what;
    std::vector<Man> men;
    bool lifted;  // the chariot on 10 1 in the person's hand
    bool accepts;
  };
  const Case cases[] = {
      {"the generals alone", {}, false, true},
      {"the computer a chariot up", {{2, 9, TRAD_CHARIOT, 9}}, false, false},
      {"the person a chariot up", {{10, 1, SIMP_CHARIOT, 24}}, false, true},
      {"a horse against the chariot in hand",
       {{2, 2, TRAD_HORSE, 2}, {10, 1, SIMP_CHARIOT, 24}},
       true,
       true},
      {"a horse against nothing", {{2, 2, TRAD_HORSE, 2}}, false, false},
  };
  ChessBoard saved = theBoard;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    theBoard.Clear();
    std::vector<Man> men = c.men;
    men.push_back({1, 4, TRAD_GENERAL, 5});
    men.push_back({10, 5, SIMP_GENERAL, 28});
    for (const Man& man : men) {
      theBoard.SetCell(man.row, man.col, std::string(man.glyph));
      theBoard.SetId(man.row, man.col, man.id);
    }
    Player person{std::string(SIDE_SIMP)};
    person.Refresh();
    if (c.lifted) { ASSERT_TRUE(person.GetChess(10, 1)); }
    Computer computer(1, 1);
    computer.NewGame();
    EXPECT_EQ(computer.AcceptsDraw(person, c.lifted), c.accepts);
  }
  theBoard = saved;
  ReturnFreedMemory();
}

// An agreed draw ends the game at once, at either prompt, and the running score
// stays as it was; the next game starts as usual.
TEST(Draw, AnAgreedDrawEndsTheGameAndKeepsTheScore) {
  const std::string accepted = INDENT + "电脑同意和棋\n\n" + INDENT + "握手言和, 本局和棋！\n\n";
  for (const char* input : {"1\n\ndraw\ny\n\n", "1\n\n7 3\n求和\ny\n\n", "1\n\n 和 \ny\n\n"}) {
    SCOPED_TRACE(input);
    const RunResult run = RunAgainst(input);
    EXPECT_NE(run.output.find(accepted + INDENT + QUESTION), std::string::npos);
    EXPECT_EQ(Occurrences(run.output, "您的当前分数为: 0"),
              Occurrences(run.output, "您的当前分数为: "));
    EXPECT_TRUE(ComputerMoves(run.output).empty());
  }
}

// A run against the computer from a position given as FEN.
RunResult RunFrom(const std::string& fen, const std::string& input, double timeout = STEP_SECONDS) {
  ScratchDir dir;
  RunOptions options = KivoIn(dir.Path());
  options.command.insert(options.command.end(), {"--ai=1", "--seed=1", "--fen=" + fen});
  options.timeoutSeconds = timeout;
  return RunProgram(options, input);
}

// An endgame ends as its position says: the person's chariot takes the general up
// an open file, or, with the top side to move, the computer's takes the person's.
TEST(Fen, AnEndgameIsWonOrLostAsThePositionSays) {
  const RunResult won = RunFrom("3k5/9/9/9/9/9/9/9/9/3RK4 w", "1\n\n10 4\n1 4\ny\n\n");
  EXPECT_NE(won.output.find(INDENT + YOUR_WIN + "\n"), std::string::npos);
  EXPECT_NE(won.output.find("您的当前分数为: 5"), std::string::npos);
  EXPECT_TRUE(ComputerMoves(won.output).empty());
  EXPECT_EQ(BoardsAtPrompts(won.output).size(), 2u) << "the next game starts there too";
  EXPECT_TRUE(BoardsAtPrompts(won.output)[0] == BoardsAtPrompts(won.output)[1]);

  const RunResult lost = RunFrom("3k5/9/9/9/9/9/9/9/9/3rK4 b", "1\n\n");
  EXPECT_EQ(lost.output.find(YOUR_GET), std::string::npos) << "the top side moves first";
  EXPECT_NE(lost.output.find(AI_GET + "10 4\n"), std::string::npos);
  EXPECT_NE(lost.output.find(AI_SET + "10 5\n" + INDENT + AI_WIN + "\n"), std::string::npos);
}

// With the top side to move first, undo goes back to the person's first prompt and no
// further.
TEST(Fen, UndoGoesBackToThePositionGivenWithTheTopSideToMove) {
  const std::string fen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b";
  const RunResult run = RunFrom(fen, "1\n\n7 3\n6 3\nundo\nundo\n");
  const std::vector<std::string> boards = BoardsAtPrompts(run.output);
  ASSERT_EQ(boards.size(), 4u) << run.output;
  EXPECT_TRUE(boards[2] == boards[0]) << "back where the person first moved";
  EXPECT_TRUE(boards[3] == boards[0]);
  EXPECT_EQ(Occurrences(run.output, NOTHING_TO_UNDO), 1u);
  EXPECT_EQ(ComputerMoves(run.output).size(), 2u) << "its first move and its reply";
}

// A draw is refused where the computer stands a chariot better, at either prompt.
TEST(Fen, ADrawIsRefusedWhereTheComputerStandsBetter) {
  const RunResult run = RunFrom("3k5/9/9/9/9/9/9/9/r8/4K4 w", "1\n\ndraw\n10 5\n和\n9 5\n");
  EXPECT_NE(run.output.find(YOUR_GET + INDENT + "电脑不同意和棋\n\n" + INDENT + YOUR_GET),
            std::string::npos);
  // With the general in hand, which stays there.
  EXPECT_NE(run.output.find(YOUR_SET + INDENT + "电脑不同意和棋\n\n" + INDENT + YOUR_SET),
            std::string::npos);
  EXPECT_EQ(ComputerMoves(run.output).size(), 1u) << "after the general's move";
  EXPECT_EQ(run.output.find("握手言和"), std::string::npos);
}

// Thousands of moves with the computer down to its general, then an undo: the board
// is the one the game had, and memory stays within what a short game takes.
TEST(Takeback, ALongGameKeepsOneHistoryInBoundedMemory) {
  const int moves = 8000;
  std::string input = "1\n\n";
  for (int i = 0; i < moves; ++i) {
    input += i % 2 == 0 ? "10 1\n10 2\n" : "10 2\n10 1\n";
    if (i == moves - 3) input += "undo\n";
  }
  const RunResult run = RunFrom("3k5/9/9/9/9/9/9/9/4A4/R3K4 w", input, 120);
  const std::vector<std::string> boards = BoardsAtPrompts(run.output);
  ASSERT_EQ(boards.size(), static_cast<std::size_t>(moves + 2)) << "a prompt more for the undo";
  const std::size_t undone = static_cast<std::size_t>(moves - 2);
  EXPECT_TRUE(boards[undone + 1] == boards[undone - 1]) << "the board before the last move";
  EXPECT_FALSE(boards[undone] == boards[undone - 1]);
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_GT(usage.ru_maxrss, 0);
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer's quarantine and shadow take hundreds of megabytes of their own.
  EXPECT_LT(usage.ru_maxrss, 32 * 1024) << "kilobytes at the peak";
#endif
}

// A seed makes a run repeatable; each seed is a game of its own, at a low level and
// at the default one, where the choice is among moves within a few centipawns.
TEST(Seed, TheSameSeedGivesTheSameGameAndOthersDiffer) {
  const std::string moves = "1\n\n7 1\n6 1\n7 9\n6 9\n7 5\n6 5\n8 2\n8 5\n";
  for (const int level : {1, 5}) {
    SCOPED_TRACE(level);
    const RunResult first = RunAgainst(moves, level, "42");
    const RunResult again = RunAgainst(moves, level, "42");
    EXPECT_EQ(FirstDifference(first.output, again.output), "");
    std::set<std::string> games;
    for (const char* seed : {"1", "2", "3", "4", "5", "6"}) {
      std::string game;
      for (const engine::Move& move : ComputerMoves(RunAgainst(moves, level, seed).output))
        game += std::to_string(move.from.row) + std::to_string(move.from.col) +
                std::to_string(move.to.row) + std::to_string(move.to.col) + " ";
      games.insert(game);
    }
    EXPECT_GE(games.size(), 2u) << "six seeds, one game";
  }
}

// The cells of the board's squares in a capture with escape sequences that are
// marked as the last move, as (row, column).
std::vector<std::pair<int, int>> MarkedSquares(const std::vector<std::string>& styled) {
  std::vector<std::pair<int, int>> marked;
  int boardRow = 0;
  for (std::size_t i = 6; i < 35 && i < styled.size(); ++i) {
    const std::vector<StyledCell> cells = StyledCells(styled[i]);
    const bool boardLine = cells.size() > BOARD_LEFT + 2 && cells[BOARD_LEFT].text == "│" &&
                           i != 7 && i != 33 && !(i >= 19 && i <= 21);
    if (!boardLine) continue;
    ++boardRow;
    for (std::size_t k = BOARD_LEFT + 6; k <= BOARD_LEFT + 38 && k < cells.size(); k += 4)
      if (cells[k].background == 44)  // the last move's blue ground
        marked.emplace_back(boardRow, static_cast<int>((k - BOARD_LEFT - 2) / 4));
  }
  return marked;
}

// The glyph on each square of the board that starts at screen line 6.
std::vector<std::vector<std::string>> GlyphsOnScreen(const std::vector<std::string>& screen) {
  std::vector<std::vector<std::string>> glyphs;
  for (std::size_t i = 6; i < 35 && i < screen.size(); ++i) {
    const std::vector<std::string> cells = Cells(screen[i]);
    if (cells.size() <= BOARD_LEFT + 42 || cells[BOARD_LEFT] != "│" || i == 7 || i == 33 ||
        (i >= 19 && i <= 21))
      continue;
    std::vector<std::string> row;
    for (int col = 1; col <= 9; ++col) row.push_back(cells[BOARD_LEFT + 4 * col + 2]);
    glyphs.push_back(row);
  }
  return glyphs;
}

// Level 10 without the time cap, which a seed turns off: 11.5 M nodes, seconds of
// search on any machine, while the notice comes after half a second. The notice
// and what follows it are read from what the program wrote, which a quick screen
// cannot hide.
TEST_F(Tmux, TheComputerThinksUnseenDropsWhatIsTypedAndItsMoveIsMarked) {
  Start("", "--ai=10 --seed=1");
  OpenGame();
  Type("7 5");
  WaitFor("Your setting chess(行/列):");
  const std::size_t mark = Written().size();
  Type("6 5");
  // The side's name is inked apart from the rest of the prompt.
  const std::size_t notice = WaitForWritten(" getting chess(行/列): 思考中...", mark, 60);
  ASSERT_NE(notice, std::string::npos);
  // Typed while it thinks: neither shown nor kept. Kept, "1 1" would be refused.
  Run("send-keys -t kivo 'abc' Enter '1 1' Enter");
  std::cout << "[ screen    ] while it thinks: " << LastLine(Screen()) << "\n";
  std::vector<std::vector<std::string>> before = StartingGlyphs();
  std::swap(before[6][4], before[5][4]);

  std::vector<std::string> screen = WaitFor("Your getting chess(行/列):", 300);
  const std::string erase = std::string(9, '\b') + std::string(9, ' ') + std::string(9, '\b');
  const std::size_t erased = WaitForWritten(erase, notice);
  ASSERT_NE(erased, std::string::npos) << "the notice is erased";
  EXPECT_EQ(Written().substr(notice, erased - erase.size() - notice), "")
      << "nothing shown while it thinks";
  // After the computer's answers, the person's prompt.
  const std::size_t prompt = WaitForWritten(" getting chess(行/列):", erased);
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_EQ(Count(screen, "Your"), 1);
  EXPECT_EQ(Count(screen, "思考中"), 0) << "the notice is gone";
  const std::vector<std::vector<std::string>> after = GlyphsOnScreen(screen);
  ASSERT_EQ(after.size(), 10u);
  std::vector<std::pair<int, int>> changed;
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 9; ++col)
      if (before[row][col] != after[row][col]) changed.emplace_back(row + 1, col + 1);
  EXPECT_EQ(changed.size(), 2u) << "the computer moved one piece";
  const std::vector<std::string> styled = Screen("-e -p");
  EXPECT_EQ(MarkedSquares(styled), changed) << "its two squares are marked";

  // Anything kept would be read before this word, and echoed before the list.
  Type("help");
  ASSERT_NE(WaitForWritten("帮助: 显示这张单子", prompt), std::string::npos);
  const std::string answered = Written().substr(prompt);
  EXPECT_EQ(answered.find("abc"), std::string::npos) << "nothing typed was read";
  EXPECT_EQ(answered.find("1 1"), std::string::npos) << "nothing typed was read";

  std::ostringstream shown;
  for (std::size_t i = 6; i < 36 && i < styled.size(); ++i) shown << styled[i] << "\n";
  std::cout << "[ screen -e ] after the computer's move:\n" << shown.str();
}

// With colours the computer's move is also said under the board, and a hint marks
// its two squares in yellow.
TEST_F(Tmux, TheComputersMoveIsSaidAndAHintIsMarked) {
  Start("", "--ai=1 --seed=1");
  OpenGame();
  Type("7 5");
  WaitFor("Your setting chess(行/列):");
  Type("6 5");
  std::vector<std::string> screen = WaitFor("Your getting chess(行/列):", 60);
  EXPECT_EQ(Count(screen, "AI 走了: "), 1) << "the computer's move in words";
  Type("hint");
  // The prompt that was there ends the screen too, until the hint is shown.
  screen = WaitUntil(
      [](const std::vector<std::string>& now) {
        return Count(now, "提示: ") == 1 && EndsWith(LastLine(now), "Your getting chess(行/列):");
      },
      "the hint and the prompt after it", 120);
  EXPECT_EQ(Count(screen, "提示: "), 1);
  EXPECT_EQ(Count(screen, "AI 走了: "), 1) << "still under the board";
  const std::vector<std::string> styled = Screen("-e -p");
  int marked = 0;
  for (const std::string& line : styled)
    for (const StyledCell& cell : StyledCells(line))
      if (cell.background == 43 && !cell.text.empty()) ++marked;
  EXPECT_EQ(marked, 2) << "the hint's two squares";
  std::ostringstream shown;
  for (const std::string& line : styled) shown << line << "\n";
  std::cout << "[ screen -e ] after a hint:\n" << shown.str();
}

// Without colours nothing marks the computer's move, so its answers stay above the
// person's board.
TEST_F(Tmux, WithoutColoursTheComputersAnswersStayAboveTheNextBoard) {
  Start("", "--ai=1 --seed=1 --color=never");
  OpenGame();
  Type("7 5");
  WaitFor("Your setting chess(行/列):");
  Type("6 5");
  const std::vector<std::string> screen = WaitFor("Your getting chess(行/列):");
  int answers = 0;
  for (const char* prompt : {"AI getting chess(行/列): ", "AI setting chess(行/列): "}) {
    for (const std::string& line : screen) {
      const std::size_t at = line.find(prompt);
      if (at == std::string::npos) continue;
      std::size_t from = 0;
      EXPECT_TRUE(AnswerAfter(line + "\n", prompt, from)) << line;
      ++answers;
    }
  }
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(Count(screen, "┌"), 1) << "one board below them";
}

}  // namespace

namespace {

// Should the engine and the pieces ever disagree, a build with tests says so and
// stops. Here the pieces' maps are those of the start, while the board lost the two
// soldiers between the generals: the engine takes the general along the column,
// which the general's old map does not allow.
TEST(ComputerDeathTest, AMoveThePiecesRefuseStopsATestBuild) {
  theBoard.Reset();
  Player simp{std::string(SIDE_SIMP)};
  Player trad{std::string(SIDE_TRAD)};
  for (const int row : {4, 7}) {
    theBoard.SetCell(row, 5, std::string(EMPTY));
    theBoard.SetId(row, 5, NO_PIECE);
  }
  Computer computer(1);
  EXPECT_DEATH(computer.Choose(simp), "disagree on the moves");
  theBoard.Reset();
}

}  // namespace
