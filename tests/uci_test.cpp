// kivo-engine driven through pipes, as a match runner or a GUI drives it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Limits.h"
#include "engine/MoveGen.h"
#include "engine/Search.h"
#include "engine/TranspositionTable.h"
#include "engine/Uci.h"
#include "tests/Files.h"
#include "tests/GamePerft.h"
#include "tests/Process.h"

namespace {

const std::string START = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

// The count that the game's own pieces make from a FEN.
std::uint64_t PiecesPerft(const std::string& fen, int depth) {
  std::string fault;
  const std::optional<engine::Setup> setup = engine::ParseFen(fen, fault);
  EXPECT_TRUE(setup) << fault;
  if (!setup) return 0;
  LayOut(engine::PositionOf(*setup));
  return GamePerft(setup->toMove == engine::Side::Top, depth);
}

RunOptions EngineIn(const std::string& workDir) {
  RunOptions options;
  options.command = {KIVO_ENGINE_BINARY};
  options.workDir = workDir;
  options.env = {"LC_ALL=C.UTF-8"};
  options.timeoutSeconds = 60;
  return options;
}

RunResult RunEngine(const std::string& input) {
  const ScratchDir folder;
  return RunProgram(EngineIn(folder.Path()), input);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The output without what depends on the machine's speed.
std::string Untimed(const std::string& output) {
  return std::regex_replace(output, std::regex(" nps [0-9]+ time [0-9]+"), "");
}

std::uint64_t NodesSearched(const std::string& output) {
  const std::size_t at = output.rfind("Nodes searched: ");
  return at == std::string::npos ? 0 : std::stoull(output.substr(at + 16));
}

// The positions where perft is counted twice: a few from play, with the cannon's pass
// over its own men, generals on an open column and a general left to be taken.
const char* const POSITIONS[] = {
    "r3kab2/4a4/1c2b1c2/p3p4/P1p2np1p/9/n1PCP3P/2N1B4/4A4/2R1KABN1 w - - 0 16",
    "2bak4/4a4/4b4/p3c3p/9/2p3R2/P3P3P/4B4/4A4/3AK1B2 b - - 3 40",
    "4k4/9/4b4/9/9/9/9/9/4A4/4K4 w - - 0 1",
    "3k5/9/9/9/9/9/9/9/9/4K4 b - - 0 1",
    "1nbakab1r/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKAB1R b - - 0 1",
    "r1ba1abr1/4k4/1cn1c1n2/p1p1p1p1p/9/2P6/P3P1P1P/1CN1C1N2/4A4/R1BAK1BR1 w - - 0 1",
};

TEST(Uci, PerftFromTheStartAgreesWithTheGamesPieces) {
  const RunResult run = RunEngine("position startpos\ngo perft 4\nquit\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(NodesSearched(run.output), PiecesPerft(START, 4));
}

TEST(Uci, PerftFromPositionsAgreesWithTheGamesPieces) {
  for (const char* fen : POSITIONS) {
    SCOPED_TRACE(fen);
    const RunResult run = RunEngine(std::string("position fen ") + fen + "\ngo perft 3\nquit\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(NodesSearched(run.output), PiecesPerft(fen, 3));
  }
}

// The referee's rules from the next position on, and this game's again after them;
// the usual rules by a name in any case.
TEST(Uci, UciVariantChoosesTheRules) {
  const RunResult run = RunEngine(
      "setoption name UCI_Variant value xqgame\ngo perft 3\nposition startpos\ngo perft 3\n"
      "setoption name UCI_Variant value nonsense\nposition startpos\ngo perft 4\n"
      "setoption name UCI_Variant value XiangQi\nposition startpos\ngo perft 3\n"
      "setoption name UCI_Variant value KIVO\nposition startpos\ngo perft 3\nquit\n");
  std::vector<std::uint64_t> totals;
  for (const std::string& line : Lines(run.output))
    if (line.rfind("Nodes searched: ", 0) == 0) totals.push_back(std::stoull(line.substr(16)));
  EXPECT_EQ(totals, (std::vector<std::uint64_t>{80290, 80288, 3343044, 79666, 80290}));
  EXPECT_EQ(run.errors,
            "kivo-engine: UCI_Variant is 'kivo', 'xqgame' or 'xiangqi', not 'nonsense'\n");
  EXPECT_NE(
      run.output.find("info string UCI_Variant is 'kivo', 'xqgame' or 'xiangqi', not 'nonsense'\n"),
      std::string::npos);
}

// Under the referee's rules, perft 3 as Fairy-Stockfish counts it with the variant
// file of bench/, from the start and from positions of play.
TEST(Uci, PerftUnderTheRefereesRulesAgreesWithFairyStockfish) {
  const std::string fairy = "/usr/games/fairy-stockfish";
  if (!std::ifstream(fairy)) GTEST_SKIP() << fairy << " is not installed";
  const std::string variant = "setoption name UCI_Variant value xqgame\n";
  std::vector<std::string> fens = {START};
  fens.insert(fens.end(), std::begin(POSITIONS), std::end(POSITIONS));
  for (const std::string& fen : fens) {
    SCOPED_TRACE(fen);
    const std::string commands = "position fen " + fen + "\ngo perft 3\n";
    const RunResult ours = RunEngine(variant + commands + "quit\n");
    EXPECT_EQ(ours.errors, "");
    const ScratchDir folder;
    RunOptions options = EngineIn(folder.Path());
    options.command = {fairy};
    const RunResult theirs =
        RunProgram(options, "setoption name VariantPath value " + std::string(KIVO_TESTS_DIR) +
                                "/../bench/xqgame.ini\n" + variant + commands + "quit\n");
    ASSERT_GT(NodesSearched(theirs.output), 0u) << theirs.output;
    EXPECT_EQ(NodesSearched(ours.output), NodesSearched(theirs.output));
  }
}

// Fairy-Stockfish's own output, recorded by tests/uci/record.sh: for positions where
// xiangqi and this game allow the same moves, the FEN and the perft 1 listing match
// line for line, in any order.
TEST(Uci, NotationIsFairyStockfishs) {
  std::ifstream in(std::string(KIVO_TESTS_DIR) + "/uci/fairy_stockfish.out");
  ASSERT_TRUE(in);
  std::map<std::string, std::vector<std::string>> recorded;
  std::string position;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("position ", 0) == 0) position = line;
    else recorded[position].push_back(line);
  }
  ASSERT_EQ(recorded.size(), 4u);
  for (const auto& [command, expected] : recorded) {
    SCOPED_TRACE(command);
    const RunResult run = RunEngine(command + "\nd\ngo perft 1\nquit\n");
    EXPECT_EQ(run.errors, "");
    std::vector<std::string> got;
    for (const std::string& line : Lines(run.output))
      if (!line.empty()) got.push_back(line);
    EXPECT_EQ(std::multiset<std::string>(got.begin(), got.end()),
              std::multiset<std::string>(expected.begin(), expected.end()));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), expected.front());  // the FEN first
    EXPECT_EQ(got.back(), expected.back());    // the total last
  }
}

TEST(Uci, PerftPrintsAsFairyStockfishDoes) {
  const RunResult run = RunEngine("position startpos moves h3e3 h10g8\ngo perft 1\nquit\n");
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], "Nodes searched: " + std::to_string(lines.size() - 3));
  EXPECT_EQ(lines.back(), "");
}

TEST(Uci, DeclaresItsOptions) {
  const RunResult run = RunEngine("uci\nquit\n");
  EXPECT_EQ(run.output,
            "id name Kivo\n"
            "id author the Kivo developers\n"
            "\n"
            "option name UCI_Variant type combo default kivo var kivo var xqgame var xiangqi\n"
            "option name Threads type spin default 1 min 1 max 256\n"
            "option name Hash type spin default 16 min 1 max 1024\n"
            "option name Clear Hash type button\n"
            "option name Move Overhead type spin default 10 min 0 max 5000\n"
            "option name MultiPV type spin default 1 min 1 max 500\n"
            "option name Ponder type check default false\n"
            "option name UCI_LimitStrength type check default false\n"
            "option name UCI_Elo type spin default 1819 min 824 max 3460\n"
            "option name Level type spin default 3 min 1 max 10\n"
            "uciok\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.exitCode, 0);
}

// engine/README.md's table of options names every option that uci declares.
TEST(Uci, TheReadmeNamesEveryOption) {
  std::ifstream in(std::string(KIVO_TESTS_DIR) + "/../engine/README.md");
  ASSERT_TRUE(in);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const RunResult run = RunEngine("uci\nquit\n");
  int declared = 0;
  for (const std::string& line : Lines(run.output)) {
    if (line.rfind("option name ", 0) != 0) continue;
    const std::string name = line.substr(12, line.find(" type ") - 12);
    ++declared;
    EXPECT_NE(readme.find("| `" + name + "` |"), std::string::npos) << name;
  }
  EXPECT_GE(declared, 10);
}

// Each line is refused with one message, on the error stream and as an info string,
// and what the engine held stays: the position (its FEN and its moves) and the
// options, and it still answers isready.
TEST(Uci, BadInputIsNamedAndChangesNothing) {
  const char* const BAD[] = {
      "foo",
      "Position startpos",
      "go depth",
      "go depth x",
      "go depth 0",
      "go depth -1",
      "go depth 65",
      "go nodes 0",
      "go nodes 1e6",
      "go movetime",
      "go movetime 99999999999999999999",
      "go mate",
      "go mate 0",
      "go mate 33",
      "go ponder nodes",
      "go searchmoves",
      "go searchmoves depth 3",
      "go searchmoves a1a9",
      "go searchmoves h3e3 zz",
      "go infinite searchmoves h1g3 e1e3",
      "go perft 0",
      "go perft 8",
      "go perft",
      "go perft 2 depth 3",
      "setoption",
      "setoption name",
      "setoption value 3",
      "setoption name Level value 11",
      "setoption name Level value 0",
      "setoption name Level value five",
      "setoption name Level",
      "setoption name Hash value 0",
      "setoption name Hash value 1025",
      "setoption name UCI_Variant value shogi",
      "setoption name UCI_Variant value xiang qi",
      "setoption name UCI_Variant",
      "setoption name Threads value 0",
      "setoption name Threads value 257",
      "setoption name Clear Hash value 1",
      "setoption name Move Overhead value -1",
      "setoption name Move Overhead value 5001",
      "setoption name MultiPV value 0",
      "setoption name MultiPV value 501",
      "setoption name Ponder value yes",
      "setoption name UCI_LimitStrength",
      "setoption name UCI_Elo value 823",
      "setoption name UCI_Elo value 3461",
      "setoption name Contempt value 0",
      "debug",
      "debug maybe",
      "debug on off",
  };
  const std::string before = "setoption name Level value 1\nposition startpos moves h1g3\n";
  const std::string after = "d\ngo perft 1\ngo searchmoves h10g8 b10c8\nisready\nquit\n";
  const RunResult good = RunEngine(before + after);
  ASSERT_EQ(good.errors, "");
  for (const char* line : BAD) {
    SCOPED_TRACE(line);
    const RunResult run = RunEngine(before + line + "\n" + after);
    ASSERT_EQ(Lines(run.errors).size(), 1u) << run.errors;
    ASSERT_EQ(run.errors.rfind("kivo-engine: ", 0), 0u) << run.errors;
    const std::string said = "info string " + run.errors.substr(13);
    // A GUI waits for an answer to every go but go perft.
    const std::string text = line;
    const bool search = text.rfind("go ", 0) == 0 && text.rfind("go perft", 0) != 0;
    EXPECT_EQ(Untimed(run.output),
              said + (search ? "bestmove (none)\n" : "") + Untimed(good.output));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.timedOut);
  }
}

// A position is never left from before a refused one: a position that cannot be read
// leaves the start, a move that cannot be played the position before it, with the
// moves after it dropped, and each says so once. go then searches that position.
TEST(Uci, ARefusedPositionLeavesTheStartOrThePositionBeforeTheBadMove) {
  const std::string AFTER_H1G3 =
      "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C4NC1/9/RNBAKAB1R b - - 1 1";
  const std::string AFTER_H10G8 =
      "rnbakab1r/9/1c4nc1/p1p1p1p1p/9/9/P1P1P1P1P/1C4NC1/9/RNBAKAB1R w - - 2 2";
  const struct {
    const char* line;
    std::string fen;  // what d shows next
  } CASES[] = {
      {"position", START},
      {"position startpos extra", START},
      {"position fen", START},
      {"position fen moves h1g3", START},
      {"position startpos moves h1g3 z9z9", AFTER_H1G3},
      {"position startpos moves h1g3 h1g3", AFTER_H1G3},
      {"position startpos moves h1g3 h10g8 e1e3 h3h4", AFTER_H10G8},
      {"position startpos moves e1e9", START},
      {"position startpos moves b3b11", START},
      {"position startpos moves b3", START},
      {"position startpos moves b03b5", START},
      {"position startpos moves i1i2i3", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/RNBAKABNR w - - 0 1", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR/9 w - - 0 1",
       START},
      {"position fen rnbakabnrr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
       START},
      {"position fen rnbakabn/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABN1R w - - 0 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABN10 w - - 0 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RXBAKABXR w - - 0 1", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR x - - 0 1", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w K - 0 1", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - -1 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 0", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 2",
       START},
      {"position fen rnba1abnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", START},
      {"position fen rnbakabnr/9/1c2k2c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBA1ABNR w - - 0 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/4K4/9/P1P1P1P1P/1C5C1/9/RNBA1ABNR w - - 0 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/1B7/RN1AKABNR w - - 0 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/A8/RNB1KABNR w - - 0 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1CP4C1/9/RNBAKABNR w - - 0 1",
       START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/PPP1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", START},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/4R4/RNBAKABNR w - - 0 1",
       START},
  };
  // The engine stands elsewhere first, and its side to move is the other's.
  const std::string before = "position fen 4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 30\n";
  for (const auto& row : CASES) {
    SCOPED_TRACE(row.line);
    const RunResult run = RunEngine(before + row.line + "\nd\ngo depth 1\nquit\n");
    ASSERT_EQ(Lines(run.errors).size(), 1u) << run.errors;
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_GE(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[0], "info string " + run.errors.substr(13, run.errors.size() - 14));
    EXPECT_EQ(lines[1], "Fen: " + row.fen);
    const std::string best = lines.back().substr(9);
    std::string fault;
    engine::Position position = engine::PositionOf(*engine::ParseFen(row.fen, fault));
    EXPECT_TRUE(engine::PlayIfLegal(position, *engine::ParseMove(best))) << best;
  }
}

// The letters many xiangqi programs write, h for the horse and e for the elephant,
// in either case, read as n and b.
TEST(Uci, AFenIsReadWithEitherLettersForHorseAndElephant) {
  const RunResult run = RunEngine(
      "position fen rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1 moves "
      "h1g3\nd\nquit\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.output,
            "Fen: rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C4NC1/9/RNBAKAB1R b - - 1 1\n");
}

// Commands that come while a search runs wait for its end, and then each is handled,
// however many they are.
TEST(Uci, ThousandsOfCommandsQueuedDuringASearchAreHandled) {
  std::string input = "go infinite\n";
  for (int i = 0; i < 30000; ++i) input += "position startpos\n";
  const RunResult run = RunEngine(input + "stop\nisready\nquit\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("bestmove ", 0), 0u);
  EXPECT_EQ(lines.back(), "readyok");
}

// A line of many megabytes is dropped with one short message, and the next is read.
TEST(Uci, AnOverlongLineIsDroppedWithAShortMessage) {
  for (const std::string& line : {std::string(32 << 20, 'x'), std::string(500000, 'y'),
                                  "position startpos moves " + std::string(2 << 20, ' ')}) {
    const RunResult run = RunEngine(line + "\nisready\nquit\n");
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_EQ(lines.size(), 2u) << run.output.substr(0, 300);
    EXPECT_EQ(lines[0].rfind("info string ", 0), 0u);
    EXPECT_LT(lines[0].size(), 300u);
    EXPECT_EQ(lines[1], "readyok");
    EXPECT_EQ(Lines(run.errors).size(), 1u);
    EXPECT_LT(run.errors.size(), 300u);
    EXPECT_EQ(run.exitCode, 0);
  }
}

// However a search ends, by its depth, its nodes, its time, a stop or a level's
// budget, its last info line comes just before the best move, and its line starts
// with that move.
TEST(Uci, TheLastInfoLineLeadsWithTheBestMove) {
  const std::string middlegame =
      "position fen r3kab2/4a4/1c2b1c2/p3p4/P1p2np1p/9/n1PCP3P/2N1B4/4A4/2R1KABN1 w - - 0 16\n";
  const char* const SEARCHES[] = {
      "go depth 3",
      "go nodes 3000",
      "go nodes 20000",
      "go movetime 30",
      "go wtime 500 btime 500",
      "setoption name Level value 1\ngo",
      "setoption name Level value 4\ngo",
      "go infinite\nisready\nstop",
  };
  for (const char* search : SEARCHES) {
    for (const std::string& position : {std::string("position startpos\n"), middlegame}) {
      SCOPED_TRACE(search + (" from " + position));
      const RunResult run = RunEngine(position + search + "\nisready\nquit\n");
      const std::vector<std::string> lines = Lines(run.output);
      const auto best = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("bestmove ", 0) == 0;
      });
      ASSERT_NE(best, lines.end()) << run.output;
      ASSERT_NE(best, lines.begin()) << run.output;
      const std::string& info = *(best - 1);
      ASSERT_EQ(info.rfind("info depth ", 0), 0u) << run.output;
      const std::size_t pv = info.find(" pv ");
      ASSERT_NE(pv, std::string::npos) << info;
      std::istringstream line(info.substr(pv + 4));
      std::string first;
      line >> first;
      EXPECT_EQ(first, best->substr(9)) << info;
    }
  }
}

// A GUI's session, a step at a time: what it sends, and the whole answer up to the
// word it waits for, as a pattern. Every option is set with a good value and a bad
// one; the position's faults are followed by d and go; ponder, MultiPV, mate and
// searchmoves as GUIs use them.
TEST(Uci, AGuisSession) {
  const std::string INFO = "(info [^\n]*\n)*";
  const std::string READY = "readyok\n";
  const std::string BEST = "bestmove [a-i][0-9]+[a-i][0-9]+";
  const std::string PONDER = " ponder [a-i][0-9]+[a-i][0-9]+\n";
  const struct {
    std::string send;
    std::string until;  // ends the answer, with the rest of its line
    std::string answer;
  } SESSION[] = {
      {"uci\n", "uciok",
       "id name Kivo\n[\\s\\S]*option name Ponder type check default false\n[\\s\\S]*uciok\n"},
      {"setoption name Threads value 4\nisready\n", READY, READY},
      {"setoption name Threads value 300\nisready\n", READY,
       "info string Threads is a number from 1 to 256, not '300'\n" + READY},
      {"setoption name Hash value 32\nisready\n", READY, READY},
      {"setoption name Hash value 4096\nisready\n", READY,
       "info string Hash is a number from 1 to 1024, not '4096'\n" + READY},
      {"setoption name Clear Hash\nisready\n", READY, READY},
      {"setoption name Clear Hash value true\nisready\n", READY,
       "info string Clear Hash takes no value\n" + READY},
      {"setoption name Move Overhead value 30\nisready\n", READY, READY},
      {"setoption name Move Overhead value 1.5\nisready\n", READY,
       "info string Move Overhead is a number from 0 to 5000, not '1.5'\n" + READY},
      {"setoption name multipv value 2\nisready\n", READY, READY},
      {"setoption name MultiPV value 501\nisready\n", READY,
       "info string MultiPV is a number from 1 to 500, not '501'\n" + READY},
      {"setoption name Ponder value TRUE\nisready\n", READY, READY},
      {"setoption name Ponder value on\nisready\n", READY,
       "info string Ponder is true or false, not 'on'\n" + READY},
      {"setoption name UCI_LimitStrength value false\nisready\n", READY, READY},
      {"setoption name UCI_LimitStrength value 1\nisready\n", READY,
       "info string UCI_LimitStrength is true or false, not '1'\n" + READY},
      {"setoption name UCI_Elo value 2000\nisready\n", READY, READY},
      {"setoption name UCI_Elo value 9999\nisready\n", READY,
       "info string UCI_Elo is a number from 824 to 3460, not '9999'\n" + READY},
      {"setoption name Level value 4\nisready\n", READY, READY},
      {"setoption name Level value 12\nisready\n", READY,
       "info string Level is a number from 1 to 10, not '12'\n" + READY},
      {"setoption name UCI_Variant value XQGAME\nisready\n", READY, READY},
      {"setoption name UCI_Variant value Kivo\nisready\n", READY, READY},
      {"setoption name UCI_Variant value chess\nisready\n", READY,
       "info string UCI_Variant is 'kivo', 'xqgame' or 'xiangqi', not 'chess'\n" + READY},
      {"ucinewgame\nd\n", "Fen: ", "Fen: " + START + "\n"},
      {"debug on\nisready\n", READY, READY},
      // A FEN with h and e; a bad FEN; an illegal move and an unreadable one.
      {"position fen rheakaehr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RHEAKAEHR w - - 0 1 moves "
       "h3e3\nd\n",
       "Fen: ", "Fen: rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1\n"},
      {"go depth 2\n", "bestmove",
       INFO + "bestmove [a-i](10|[6-9])[a-i][0-9]+ ponder [a-i][0-9]+[a-i][0-9]+\n"},
      {"position fen rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABXR w - - 0 1\nd\n",
       "Fen: ",
       "info string bad FEN: 'X' is not a piece of xiangqi; the start position is set\nFen: " +
           START + "\n"},
      {"go depth 2\n", "bestmove",
       INFO + "bestmove [a-i][1-5][a-i][0-9]+ ponder [a-i][0-9]+[a-i][0-9]+\n"},
      {"position startpos moves h3e3 e1e9 h10g8\nd\n", "Fen: ",
       "info string illegal move 'e1e9' in rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/"
       "RNBAKABNR b - - 1 1; the position is the one before it, the moves from it on are "
       "dropped\nFen: rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1\n"},
      {"go depth 2\n", "bestmove",
       INFO + "bestmove [a-i](10|[6-9])[a-i][0-9]+ ponder [a-i][0-9]+[a-i][0-9]+\n"},
      {"position startpos moves h3e3 h10\nd\n", "Fen: ",
       "info string not a move: 'h10' in [^\n]*\nFen: "
       "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b - - 1 1\n"},
      // The clock's share, said under debug: the time left less the overhead.
      {"position startpos\ngo wtime 100 btime 100 winc 1000 binc 1000\n", "bestmove",
       "info string clock: 35 ms soft, 70 ms hard\n" + INFO + BEST +
           "( ponder [a-i][0-9]+[a-i][0-9]+)?\n"},
      {"debug off\nsetoption name Move Overhead value 10\nisready\n", READY, READY},
      // Pondering: no answer until ponderhit, then the clock runs.
      {"go ponder wtime 20000 btime 20000\nisready\n", READY, INFO + READY},
      {"ponderhit\n", "bestmove", INFO + BEST + PONDER},
      // A ponder search that ends by itself holds its answer until stop: its last
      // depth is awaited, so that stop cannot come first.
      {"go ponder depth 2\n", "info depth 2 multipv 2", INFO},
      {"isready\n", READY, INFO + READY},
      {"stop\n", "bestmove", INFO + BEST + PONDER},
      // MultiPV 2 was set above: two lines at each depth.
      {"setoption name MultiPV value 3\ngo depth 2\n", "bestmove",
       "info depth 1 multipv 1 [^\n]*\ninfo depth 1 multipv 2 [^\n]*\ninfo depth 1 multipv 3 "
       "[^\n]*\ninfo depth 2 multipv 1 [^\n]*\ninfo depth 2 multipv 2 [^\n]*\ninfo depth 2 "
       "multipv 3 [^\n]*\ninfo depth 2 multipv 1 [^\n]*\n" +
           BEST + PONDER},
      {"setoption name MultiPV value 1\nsetoption name Ponder value false\nisready\n", READY,
       READY},
      // A win in two moves: a chariot to d1, the general's step, its capture.
      {"position fen 3k5/9/9/9/9/9/9/9/9/R3K3R w - - 0 1\ngo mate 2\n", "bestmove",
       INFO + "info depth [0-9]+ score mate 2 [^\n]*\nbestmove [a-i]1d1\n"},
      {"position startpos\ngo searchmoves i1i2 a4a5 depth 3\n", "bestmove",
       "info depth 1 [^\n]*\ninfo depth 2 [^\n]*\ninfo depth 3 [^\n]*\ninfo depth 3 [^\n]*\n"
       "bestmove (i1i2|a4a5)\n"},
      {"go searchmoves i1i2 depth 2 nodes 100000\n", "bestmove", INFO + "bestmove i1i2\n"},
      {"go perft 6\n", "", ""},
      {"stop\n", "info string perft stopped", "info string perft stopped\n"},
      {"go perft 2\n", "Nodes searched", "[\\s\\S]*\nNodes searched: 1926\n"},
  };
  const ScratchDir folder;
  Child engine(EngineIn(folder.Path()));
  for (const auto& step : SESSION) {
    SCOPED_TRACE(step.send);
    const std::size_t from = engine.Output().size();
    engine.Write(step.send);
    if (step.until.empty()) continue;
    ASSERT_TRUE(engine.ReadUntil(step.until, 60, from)) << engine.Output().substr(from);
    const std::size_t at = engine.Output().find(step.until, from);
    ASSERT_TRUE(engine.ReadUntil("\n", 60, at));
    const std::string answer =
        engine.Output().substr(from, engine.Output().find('\n', at) + 1 - from);
    EXPECT_TRUE(std::regex_match(answer, std::regex(step.answer))) << answer;
  }
  engine.Write("quit\n");
  EXPECT_EQ(engine.Wait(10), 0);
}

// The strength asked for in Elo searches fewer nodes the lower it is; one thread
// searches as the default does, and more end the same depth with a move.
TEST(Uci, StrengthInEloAndThreads) {
  const auto search = [](const std::string& options) {
    const ScratchDir folder;
    Child engine(EngineIn(folder.Path()));
    engine.Write(options + "position startpos moves h3e3\ngo depth 6\n");
    EXPECT_TRUE(engine.ReadUntil("bestmove", 60));
    engine.ReadUntil("\n", 10, engine.Output().rfind("bestmove"));
    engine.Write("quit\n");
    engine.Wait(10);
    return Untimed(engine.Output());
  };
  const auto lastNodes = [](const std::string& output) {
    const std::size_t at = output.rfind(" nodes ");
    return at == std::string::npos ? 0 : std::stoull(output.substr(at + 7));
  };
  const std::string plain = search("");
  EXPECT_EQ(search("setoption name Threads value 1\n"), plain);
  EXPECT_NE(search("setoption name Threads value 8\n").find("info depth 6 "), std::string::npos);
  const std::string weak =
      search("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1000\n");
  const std::string middle =
      search("setoption name UCI_LimitStrength value true\nsetoption name UCI_Elo value 1700\n");
  EXPECT_LT(lastNodes(weak), lastNodes(middle));
  EXPECT_LT(lastNodes(middle), lastNodes(plain));
}

// go perft answers stop, quit and the end of its input as a search does.
TEST(Uci, PerftEndsAtStopQuitAndTheEndOfInput) {
  for (const std::string end : {"stop\nisready\nquit\n", "quit\n", ""}) {
    SCOPED_TRACE(end);
    const RunResult run = RunEngine("go perft 7\n" + end);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "info string perft stopped\n" +
                              std::string(end.rfind("stop", 0) == 0 ? "readyok\n" : ""));
  }
}

// Commands that come during a search are held up to a bound; beyond it they are
// dropped with one message, and the search still answers stop.
TEST(Uci, CommandsHeldDuringASearchAreBounded) {
  std::string input = "go infinite\n";
  const std::size_t sent = engine::Uci::MOST_PENDING + 5000;
  // A held command that costs nothing once the search ends (each ucinewgame clears
  // the table).
  for (std::size_t i = 0; i < sent; ++i) input += "debug off\n";
  const RunResult run = RunEngine(input + "stop\nisready\nquit\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run.errors).size(), 1u) << run.errors.substr(0, 300);
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "info string more than 65536 commands during a search: the rest are "
                       "dropped until it ends"),
            1);
  EXPECT_EQ(lines[lines.size() - 2].rfind("bestmove ", 0), 0u);
  EXPECT_EQ(lines.back(), "readyok");
}

// The share of a clock, from the time left, the increment, the moves to go and the
// overhead: at most the time left less the overhead, and the soft limit half the hard.
TEST(Uci, TheClocksShare) {
  const struct {
    std::int64_t left, increment;
    int movesToGo, overhead;
    int soft, hard;
    // clang-format off
  } TABLE[] = {
      // time left  increment  moves to go  overhead   soft      hard
      {      30000,         0,           0,       10,    500,     1000},
      {      30000,      1000,           0,       10,    875,     1750},
      {      60000,         0,           0,        0,   1000,     2000},
      {       5000,         0,           4,       10,    500,     1000},
      {       1000,         0,           1,       10,    250,      500},
      {       3000,       100,           0,       10,     87,      175},
      // the time left less the overhead holds the share down
      {        100,      1000,           0,       10,     45,       90},
      {        100,      1000,           0,       30,     35,       70},
      {        600,      2000,           0,       10,    295,      590},
      {        100,      1000,           0,      100,      1,        1},
      {         20,         0,           0,       10,      1,        1},
      {          0,         0,           0,       10,      1,        1},
      // no clock holds more than 2^30 ms
      {   1LL << 40,        0,           0,       10, 17895697, 35791394},
  };
  // clang-format on
  for (const auto& row : TABLE) {
    SCOPED_TRACE(std::to_string(row.left) + " " + std::to_string(row.increment) + " " +
                 std::to_string(row.movesToGo) + " " + std::to_string(row.overhead));
    const engine::ClockShare share =
        engine::ShareOfClock(row.left, row.increment, row.movesToGo, row.overhead);
    EXPECT_EQ(share.softMs, row.soft);
    EXPECT_EQ(share.hardMs, row.hard);
  }
}

// A soft limit alone ends the search at the end of an iteration, never within one:
// the last iteration reported is the one the outcome comes from.
TEST(Uci, TheSoftLimitEndsTheSearchBetweenIterations) {
  std::string fault;
  engine::Position position = engine::PositionOf(*engine::ParseFen(START, fault));
  engine::TranspositionTable table(1);
  engine::Limits limits;
  limits.softMs = 1;
  int lastDepth = 0;
  const engine::Outcome outcome = engine::Search(
      position, table, limits, {}, [&](const engine::Info& info) { lastDepth = info.depth; });
  EXPECT_GE(outcome.depth, 1);
  EXPECT_EQ(outcome.depth, lastDepth);
}

// A search stopped within an iteration keeps the better move that iteration found
// after its first move: a budget one node short of the next iteration's end gives
// that iteration's move, though the last iteration finished chose another. Among
// these positions are some where the two iterations differ.
TEST(Uci, AnUnfinishedIterationsBetterMoveIsKept) {
  const char* const FENS[] = {
      "2bakabr1/9/r1n5n/p1p1p1pcC/1R7/4c4/P1P3P1P/2N6/7C1/2BAKABNR b - - 0 1",
      "r3kab2/4a4/1c2b1c2/p3p4/P1p2np1p/9/n1PCP3P/2N1B4/4A4/2R1KABN1 w - - 0 16",
      "r1ba1abr1/4k4/1cn1c1n2/p1p1p1p1p/9/2P6/P3P1P1P/1CN1C1N2/4A4/R1BAK1BR1 w - - 0 1",
  };
  int changed = 0;
  for (const char* fen : FENS) {
    SCOPED_TRACE(fen);
    std::string fault;
    engine::Position position = engine::PositionOf(*engine::ParseFen(fen, fault));
    const auto search = [&position](int depth, std::uint64_t nodes) {
      engine::TranspositionTable table(1);
      engine::Limits limits;
      limits.depth = depth;
      limits.nodes = nodes;
      return engine::Search(position, table, limits);
    };
    for (int depth = 2; depth <= 5; ++depth) {
      const engine::Outcome finished = search(depth, 0);
      const engine::Outcome next = search(depth + 1, 0);
      if (next.best == finished.best) continue;
      ++changed;
      const engine::Outcome cut = search(0, next.nodes - 1);
      EXPECT_EQ(cut.depth, depth);
      EXPECT_EQ(engine::MoveText(*cut.best), engine::MoveText(*next.best));
    }
  }
  EXPECT_GT(changed, 0);
}

// A ponder search's time limits wait for ponderhit, and count from it.
TEST(Uci, APonderSearchsClockStartsAtPonderhit) {
  std::string fault;
  engine::Position position = engine::PositionOf(*engine::ParseFen(START, fault));
  engine::TranspositionTable table(1);
  engine::Limits limits;
  limits.movetimeMs = 1;
  limits.softMs = 1;
  limits.pondering = true;
  int polls = 0;
  constexpr int HIT_AT = 50;  // polls, each some 2,000 nodes: far beyond 1 ms
  const engine::Outcome outcome = engine::Search(position, table, limits, [&] {
    if (++polls == HIT_AT) limits.pondering = false;
    return false;
  });
  EXPECT_GE(polls, HIT_AT);
  EXPECT_GE(outcome.nodes, 50000u);
  ASSERT_TRUE(outcome.best);
}

// With 100 ms left and a second's increment, the answer comes well within the 100 ms.
TEST(Uci, ALittleTimeLeftAndALargeIncrement) {
  const ScratchDir folder;
  Child engine(EngineIn(folder.Path()));
  engine.Write("position startpos\ngo wtime 100 btime 100 winc 1000 binc 1000\n");
  ASSERT_TRUE(engine.ReadUntil("bestmove", 60));
  const std::string said = engine.Output();
  const std::size_t at = said.rfind(" time ");
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_LT(std::stoi(said.substr(at + 6)), 100) << said;
  engine.Write("quit\n");
  EXPECT_EQ(engine.Wait(10), 0);
}

// What a match runner sends, a step at a time.
TEST(Uci, AScriptedExchange) {
  const ScratchDir folder;
  Child engine(EngineIn(folder.Path()));
  std::size_t from = 0;
  const auto exchange = [&](const std::string& send, const std::string& until) {
    from = engine.Output().size();
    engine.Write(send);
    EXPECT_TRUE(engine.ReadUntil(until, 60, from)) << send;
    return engine.Output().substr(from);
  };
  exchange("uci\n", "uciok\n");
  exchange("ucinewgame\nisready\n", "readyok\n");

  // A limited search: info lines, then the best move, which the position allows.
  std::string said = exchange("position startpos moves h3e3 h10g8\ngo nodes 5000\n", "bestmove ");
  EXPECT_TRUE(engine.ReadUntil("\n", 10, engine.Output().rfind("bestmove ")));
  said = engine.Output().substr(from);
  EXPECT_NE(said.find("info depth 1 score cp "), std::string::npos) << said;
  const std::string best = said.substr(said.rfind("bestmove ") + 9);
  EXPECT_TRUE(std::regex_match(best.substr(0, best.find('\n')),
                               std::regex("[a-i](10|[1-9])[a-i](10|[1-9])")))
      << said;

  // searchmoves holds the choice to the moves named, however bad they are.
  said = exchange("go depth 3 searchmoves i1i2 a4a5\n", "bestmove ");
  engine.ReadUntil("\n", 10, engine.Output().rfind("bestmove "));
  said = engine.Output().substr(from);
  EXPECT_TRUE(said.find("bestmove i1i2\n") != std::string::npos ||
              said.find("bestmove a4a5\n") != std::string::npos)
      << said;

  // go infinite runs until stop, answering isready meanwhile.
  said = exchange("go infinite\n", "info depth 2 ");
  EXPECT_EQ(said.find("bestmove"), std::string::npos);
  exchange("isready\n", "readyok\n");
  said = exchange("stop\n", "bestmove ");
  engine.ReadUntil("\n", 10, engine.Output().rfind("bestmove "));

  // A clock, as a match runner gives it: a share of it, well within the time left.
  said = exchange("setoption name Hash value 32\nposition startpos\ngo wtime 3000 btime 3000\n",
                  "bestmove ");
  const std::size_t at = said.rfind(" time ");
  ASSERT_NE(at, std::string::npos) << said;
  EXPECT_LT(std::stoi(said.substr(at + 6)), 2000) << said;

  // A general on an open column is taken at once; after that, nothing moves.
  said = exchange("position fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1\ngo depth 3\n", "bestmove ");
  engine.ReadUntil("\n", 10, engine.Output().rfind("bestmove "));
  said = engine.Output().substr(from);
  EXPECT_NE(said.find(" score mate 1 "), std::string::npos) << said;
  EXPECT_NE(said.find("bestmove e1e10\n"), std::string::npos) << said;
  exchange("position fen 4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1 moves e1e10\ngo depth 2\n",
           "bestmove (none)\n");
  exchange("quit\n", "");
  EXPECT_EQ(engine.Wait(10), 0);
}

}  // namespace
