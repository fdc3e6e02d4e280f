// The search's rules held against every decision of real searches: which moves it
// may prune or reduce and which never, when it may pass or give up a node, which
// bounds it stores; the history's range; and the evaluation's symmetry between the
// two sides.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Evaluate.h"
#include "engine/MoveGen.h"
#include "engine/MovePick.h"
#include "engine/Position.h"
#include "engine/Search.h"
#include "engine/SearchTrace.h"
#include "engine/TranspositionTable.h"
#include "engine/Uci.h"
#include "tests/RandomGames.h"

namespace {

using engine::Bound;
using engine::Position;
using engine::Side;

constexpr engine::Rules BOTH_RULES[] = {engine::Rules::Kivo, engine::Rules::XqGame};

Position FromFen(const std::string& fen, engine::Rules rules) {
  std::string fault;
  const std::optional<engine::Setup> setup = engine::ParseFen(fen, fault);
  EXPECT_TRUE(setup) << fen << ": " << fault;
  Position position = engine::PositionOf(*setup);
  position.SetRules(rules);
  return position;
}

// Openings, middle games with chances for both sides and endings, as searches meet them.
const char* const FENS[] = {
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1",
    "1nbakabr1/3r5/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/4C1N2/9/RNBAKAB1R w - - 4 4",
    "r3kab2/4a4/1c2b1c2/p3p4/P1p2np1p/9/n1PCP3P/2N1B4/4A4/2R1KABN1 w - - 0 16",
    "2bak4/4a4/4b4/p3c3p/9/2p3R2/P3P3P/4B4/4A4/3AK1B2 b - - 3 40",
    "r1ba1abr1/4k4/1cn1c1n2/p1p1p1p1p/9/2P6/P3P1P1P/1CN1C1N2/4A4/R1BAK1BR1 w - - 0 1",
    "2bakabr1/9/r1n5n/p1p1p1pcC/1R7/4c4/P1P3P1P/2N6/7C1/2BAKABNR b - - 0 1",
    "4k4/4a4/9/9/1n5c1/9/9/9/4R4/3K5 w - - 0 1",
    "3k5/2R6/3a5/9/r8/9/9/1R7/9/3K5 b - - 0 1",
};

// The path from the root: whether the move played at each ply was a pass.
class Checker : public engine::SearchTrace {
 public:
  void OnMove(const engine::MoveDecision& d) override {
    ASSERT_LT(d.ply, engine::MAX_PLY);
    passed[d.ply] = false;
    ++moves;
    if (d.pruned) ++pruned;
    if (d.reduction > 0) ++reduced;
    if (d.pruned || d.reduction > 0) {
      // A capture, a move that attacks the other general, a move out of danger, the
      // table's move and the first move are searched to the full depth.
      EXPECT_FALSE(d.capture) << Say(d);
      EXPECT_FALSE(d.threatens) << Say(d);
      EXPECT_FALSE(d.inDanger) << Say(d);
      EXPECT_FALSE(d.tableMove) << Say(d);
      EXPECT_GT(d.number, 1) << Say(d);
      EXPECT_GT(d.ply, 0) << Say(d);
    }
    // Only off the main line does the search trust the evaluation enough to prune.
    if (d.pruned) { EXPECT_FALSE(d.pvNode) << Say(d); }
    // A killer cut at this ply before: it may be skipped as futile, never reduced.
    if (d.reduction > 0) { EXPECT_FALSE(d.killer) << Say(d); }
    EXPECT_GE(d.reduction, 0) << Say(d);
  }

  // Never twice in a row, nor on the main line, nor with the general in danger,
  // where a pass may be the one move that loses.
  void OnNullMove(const engine::MoveDecision& d) override {
    ASSERT_GT(d.ply, 0);
    ASSERT_LT(d.ply, engine::MAX_PLY);
    EXPECT_FALSE(passed[d.ply - 1]) << "a pass answered by a pass at ply " << d.ply;
    EXPECT_FALSE(d.pvNode) << "a pass on the main line at ply " << d.ply;
    EXPECT_FALSE(d.inDanger) << "a pass with the general in danger at ply " << d.ply;
    passed[d.ply] = true;
    ++passes;
  }

  // A node given up on its evaluation alone: as for a pass, where a move may be the
  // one that matters.
  void OnCut(const engine::MoveDecision& d) override {
    ASSERT_GT(d.ply, 0);
    EXPECT_FALSE(d.pvNode) << "a node cut on the main line at ply " << d.ply;
    EXPECT_FALSE(d.inDanger) << "a node cut with the general in danger at ply " << d.ply;
    ++cuts;
  }

  void OnStore(int alpha, int beta, int score, Bound bound) override {
    ++stores[static_cast<int>(bound)];
    const std::string window = "window (" + std::to_string(alpha) + ", " + std::to_string(beta) +
                               ") score " + std::to_string(score);
    const Bound expected = score >= beta    ? Bound::Lower
                           : score <= alpha ? Bound::Upper
                                            : Bound::Exact;
    EXPECT_EQ(bound, expected) << window;
  }

  static std::string Say(const engine::MoveDecision& d) {
    return "ply " + std::to_string(d.ply) + " depth " + std::to_string(d.depth) + " move " +
           engine::MoveText(engine::MoveOf(d.move)) + " number " + std::to_string(d.number) +
           " reduction " + std::to_string(d.reduction) + (d.pruned ? " pruned" : "");
  }

  bool passed[engine::MAX_PLY] = {};
  long moves = 0;
  long pruned = 0;
  long reduced = 0;
  long passes = 0;
  long cuts = 0;
  long stores[4] = {};
};

// Every decision of searches to a middling depth, from the positions above and from
// random games, under both rule sets.
Checker SearchAll(int depth) {
  Checker checker;
  for (const engine::Rules rules : BOTH_RULES) {
    std::vector<Position> positions;
    for (const char* fen : FENS) positions.push_back(FromFen(fen, rules));
    const std::vector<Position> random = RandomPositions(43, 4, 40, rules, false);
    for (std::size_t i = 5; i < random.size(); i += 17) positions.push_back(random[i]);
    for (Position& position : positions) {
      engine::TranspositionTable table(2);
      engine::Limits limits;
      limits.depth = depth;
      engine::SearchTraced(position, table, limits, checker);
      if (::testing::Test::HasFailure()) return checker;
    }
  }
  return checker;
}

TEST(SearchRules, OnlyLateQuietMovesArePrunedOrReducedAndPassesNeverFollowPasses) {
  const Checker checker = SearchAll(10);
  // The rules were put to the test: each kind of decision was taken many times.
  EXPECT_GT(checker.moves, 100000);
  EXPECT_GT(checker.pruned, 1000);
  EXPECT_GT(checker.reduced, 1000);
  EXPECT_GT(checker.passes, 100);
  EXPECT_GT(checker.cuts, 100);
  EXPECT_GT(checker.stores[static_cast<int>(Bound::Exact)], 100);
  EXPECT_GT(checker.stores[static_cast<int>(Bound::Lower)], 1000);
  EXPECT_GT(checker.stores[static_cast<int>(Bound::Upper)], 1000);
}

// Reductions grow with the depth and the move's number, well past the few plies of a
// fixed scheme, and shrink with a good history and on the main line.
TEST(SearchRules, ReductionsGrowWithDepthAndLatenessAndShrinkWithHistory) {
  for (int depth = 3; depth <= 40; ++depth) {
    for (int number = 2; number <= 80; ++number) {
      for (const int history : {-engine::HISTORY_MAX, -4000, 0, 4000, engine::HISTORY_MAX}) {
        for (const bool pv : {false, true}) {
          SCOPED_TRACE(std::to_string(depth) + " " + std::to_string(number) + " " +
                       std::to_string(history) + (pv ? " pv" : ""));
          const int r = engine::LateMoveReduction(depth, number, pv, history);
          ASSERT_GE(r, 0);
          ASSERT_LE(r, depth - 2);
          ASSERT_GE(engine::LateMoveReduction(depth + 1, number, pv, history), r);
          ASSERT_GE(engine::LateMoveReduction(depth, number + 1, pv, history), r);
          ASSERT_LE(engine::LateMoveReduction(depth, number, pv, history + 1000), r);
          if (!pv) { ASSERT_LE(engine::LateMoveReduction(depth, number, true, history), r); }
        }
      }
    }
  }
  EXPECT_GE(engine::LateMoveReduction(20, 40, false, 0), 5);
  EXPECT_LE(engine::LateMoveReduction(20, 40, false, engine::HISTORY_MAX),
            engine::LateMoveReduction(20, 40, false, 0) - 2);
  EXPECT_LE(engine::LateMoveReduction(3, 4, true, 0), 1);
}

// What the table keeps it gives back, a won game's distance moved from the node to
// the root; a deeper result is not lost to a shallow bound of the same position.
TEST(SearchTable, ABoundComesBackAsItWasStored) {
  engine::TranspositionTable table(1);
  const engine::Key key = 0x123456789abcdef1ull;
  struct Case {
    Bound bound;
    int score;
    int ply;
    int read;  // the score at ply 2
  };
  const Case cases[] = {
      {Bound::Lower, 150, 3, 150},
      {Bound::Upper, -75, 1, -75},
      {Bound::Exact, 3, 4, 3},
      {Bound::Lower, engine::WIN - 9, 5, engine::WIN - 6},
      {Bound::Upper, -(engine::WIN - 7), 3, -(engine::WIN - 6)},
  };
  for (const Case& c : cases) {
    table.Clear();
    table.Store(key, engine::Encode(40, 53), c.score, 6, c.bound, c.ply);
    const std::optional<engine::TableEntry> entry = table.Probe(key);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->bound, c.bound);
    EXPECT_EQ(entry->depth, 6);
    EXPECT_EQ(entry->move, engine::Encode(40, 53));
    EXPECT_EQ(engine::ScoreFromTable(entry->score, 2), c.read);
  }
  table.Clear();
  table.Store(key, engine::Encode(40, 53), 80, 12, Bound::Exact, 0);
  table.Store(key, engine::Encode(41, 54), 20, 2, Bound::Upper, 0);
  EXPECT_EQ(table.Probe(key)->depth, 12);
  EXPECT_EQ(table.Probe(key)->bound, Bound::Exact);
}

// Threads storing and probing one table at once: what a probe finds is what was
// stored for that key, never half of another thread's entry.
TEST(SearchTable, ThreadsSharingTheTableNeverReadAnotherKeysEntry) {
  engine::TranspositionTable table(1);
  std::atomic<long> found{0};
  std::atomic<long> wrong{0};
  const auto work = [&](unsigned seed) {
    std::mt19937_64 random(seed);
    for (int i = 0; i < 2000000; ++i) {
      // Keys of one bucket, more than it holds, so that the threads fight over its slots.
      const engine::Key key = (random() % 8 + 1) * 0x9E3779B97F4A7C15ull << 20;
      const auto move = static_cast<engine::MoveCode>(key >> 48 | 1);
      const int score = static_cast<int>(key >> 20 & 1023);
      const int depth = static_cast<int>(key >> 40 & 31);
      if (random() % 2) {
        table.Store(key, move, score, depth, Bound::Lower, 0);
      } else if (const std::optional<engine::TableEntry> entry = table.Probe(key)) {
        ++found;
        if (entry->move != move || entry->score != score || entry->depth != depth) ++wrong;
      }
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < 4; ++t) threads.emplace_back(work, t + 1);
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(found.load(), 10000);
  EXPECT_EQ(wrong.load(), 0);
}

// The quiet moves of the start, for the history.
std::vector<engine::MoveCode> QuietMoves(const Position& position) {
  engine::MoveList list;
  engine::GenerateAll(position, list);
  std::vector<engine::MoveCode> quiet;
  for (const engine::MoveCode m : list)
    if (position.At(engine::ToOf(m)) == engine::NO_MAN) quiet.push_back(m);
  return quiet;
}

// The order of the quiet moves, after the captures, at a ply where no killer is kept.
std::vector<engine::MoveCode> Order(const Position& position, const engine::Heuristics& h) {
  engine::MovePicker picker(position, h, engine::NO_MOVE, 60, false);
  std::vector<engine::MoveCode> order;
  for (engine::MoveCode m = picker.Next(); m != engine::NO_MOVE; m = picker.Next())
    if (!picker.IsCapture(m)) order.push_back(m);
  return order;
}

int Place(const std::vector<engine::MoveCode>& order, engine::MoveCode move) {
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i] == move) return static_cast<int>(i);
  return -1;
}

// However long a game, a move that cuts more often than it fails comes before a move
// never tried, and one that fails more often than it cuts after it; the history
// stays within its range however many cuts there were.
TEST(SearchHistory, MoreCutsComeFirstHoweverManyThereWere) {
  Position position;
  position.SetStart();
  const std::vector<engine::MoveCode> quiet = QuietMoves(position);
  ASSERT_GT(quiet.size(), 10u);
  const engine::MoveCode often = quiet[7];
  const engine::MoveCode seldom = quiet[3];
  for (const int rounds : {10, 1000, 200000}) {
    SCOPED_TRACE(rounds);
    auto h = std::make_unique<engine::Heuristics>();
    for (int i = 0; i < rounds; ++i) {
      // Each cut rewards the move that made it and penalises those tried before it.
      h->Reward(position, often, 12, 1);
      h->Penalise(position, seldom, 12);
      h->Reward(position, often, 12, 1);
      h->Penalise(position, seldom, 12);
      h->Reward(position, seldom, 12, 1);
      h->Penalise(position, often, 12);
    }
    const std::vector<engine::MoveCode> order = Order(position, *h);
    EXPECT_EQ(Place(order, often), 0);
    EXPECT_EQ(Place(order, seldom), static_cast<int>(order.size()) - 1);
    for (const engine::MoveCode m : {often, seldom}) {
      EXPECT_LE(h->HistoryOf(position, m), engine::HISTORY_MAX);
      EXPECT_GE(h->HistoryOf(position, m), -engine::HISTORY_MAX);
    }
  }
}

// A malus does not drift a move's history so far that it cannot come back: after a
// long run of failures, a few dozen cuts put it before the moves never tried.
TEST(SearchHistory, AMoveThatFailedLongComesBackAfterAFewDozenCuts) {
  Position position;
  position.SetStart();
  const std::vector<engine::MoveCode> quiet = QuietMoves(position);
  const engine::MoveCode move = quiet[4];
  auto h = std::make_unique<engine::Heuristics>();
  for (int i = 0; i < 500000; ++i) h->Penalise(position, move, 20);
  EXPECT_GE(h->HistoryOf(position, move), -engine::HISTORY_MAX);
  for (int i = 0; i < 40; ++i) h->Reward(position, move, 20, 1);
  EXPECT_EQ(Place(Order(position, *h), move), 0);
}

// A capture that wins in the exchange comes before the killers, one that loses after
// them, and both before the other quiet moves, whatever their history.
TEST(SearchOrder, ALosingCaptureComesAfterTheKillersAndBeforeTheQuietMoves) {
  for (const engine::Rules rules : BOTH_RULES) {
    SCOPED_TRACE(static_cast<int>(rules));
    // The horse takes an undefended horse; the chariot, a soldier that a chariot defends.
    const Position position = FromFen("r4k3/9/9/9/p8/9/2n6/9/1N7/R2K5 w - - 0 1", rules);
    const auto code = [](const char* text) { return engine::CodeOf(*engine::ParseMove(text)); };
    auto h = std::make_unique<engine::Heuristics>();
    h->Reward(position, code("d1e1"), 2, 5);
    for (int i = 0; i < 100; ++i) h->Reward(position, code("a1a2"), 12, 6);
    engine::MovePicker picker(position, *h, engine::NO_MOVE, 5, false);
    std::vector<engine::MoveCode> order;
    for (engine::MoveCode m = picker.Next(); m != engine::NO_MOVE; m = picker.Next())
      order.push_back(m);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], code("b2c4"));
    EXPECT_EQ(order[1], code("d1e1"));
    EXPECT_EQ(order[2], code("a1a6"));
    EXPECT_EQ(order[3], code("a1a2"));
  }
}

// A position with the colours swapped and the board turned: the top's men stand where
// the bottom's stood, the other side to move.
Position ColourMirror(const Position& position) {
  const engine::Setup setup = engine::SetupOf(position);
  engine::Setup mirror;
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 9; ++col) {
      engine::Piece piece = setup.squares[row][col];
      if (piece.present) piece.side = engine::Other(piece.side);
      mirror.squares[11 - row][col] = piece;
    }
  }
  mirror.toMove = engine::Other(setup.toMove);
  Position result = engine::PositionOf(mirror);
  result.SetRules(position.GetRules());
  return result;
}

// The board seen in a mirror set beside it: columns from the other edge.
Position SideMirror(const Position& position) {
  const engine::Setup setup = engine::SetupOf(position);
  engine::Setup mirror;
  for (int row = 1; row <= 10; ++row)
    for (int col = 1; col <= 9; ++col) mirror.squares[row][10 - col] = setup.squares[row][col];
  mirror.toMove = setup.toMove;
  Position result = engine::PositionOf(mirror);
  result.SetRules(position.GetRules());
  return result;
}

// Each term read from the side to move: the colour mirror of a position is the same
// position for the other side, and the board's two halves are alike.
TEST(SearchEvaluation, AMirroredPositionScoresTheSameForTheSideToMove) {
  int positions = 0;
  for (const engine::Rules rules : BOTH_RULES) {
    for (const Position& position : RandomPositions(2027, 40, 150, rules, false)) {
      const int score = engine::Evaluate(position);
      ASSERT_EQ(engine::Evaluate(ColourMirror(position)), score)
          << engine::FenText(engine::SetupOf(position));
      ASSERT_EQ(engine::Evaluate(SideMirror(position)), score)
          << engine::FenText(engine::SetupOf(position));
      ++positions;
    }
  }
  EXPECT_GT(positions, 5000);
}

// What presses on a general, counted for each side: the river is crossed at the fifth
// row from either side's back row, and the guards lost are the other side's.
TEST(SearchEvaluation, ThePressureOnAGeneralIsCountedForEachSide) {
  struct Case {
    const char* fen;
    engine::Side side;
    int attackers, squared, byLostGuards, chariotsByLostAdvisors, cannonsBehindTwo;
    int emptyHeadCannons = 0, soldiersByLostAdvisors = 0;
  };
  const Case cases[] = {
      // A chariot across, against a bare general.
      {"3k5/9/9/R8/9/9/9/9/9/4K4 w - - 0 1", engine::Side::Bottom, 1, 1, 4, 2, 0},
      {"3k5/9/9/R8/9/9/9/9/9/4K4 w - - 0 1", engine::Side::Top, 0, 0, 0, 0, 0},
      // Horses on the last row before the river and the first past it.
      {"3k5/9/9/9/N8/n8/9/9/9/3AK4 w - - 0 1", engine::Side::Bottom, 1, 1, 4, 0, 0},
      {"3k5/9/9/9/N8/n8/9/9/9/3AK4 w - - 0 1", engine::Side::Top, 1, 1, 3, 0, 0},
      {"3k5/9/9/9/9/N8/9/9/9/4K4 w - - 0 1", engine::Side::Bottom, 0, 0, 0, 0, 0},
      {"3k5/9/9/9/n8/9/9/9/9/4K4 w - - 0 1", engine::Side::Top, 0, 0, 0, 0, 0},
      // A cannon behind two men on the general's file, and one behind a single man.
      {"3akab2/9/9/9/4p4/9/4P4/4C4/9/3AK4 w - - 0 1", engine::Side::Bottom, 0, 0, 0, 0, 1},
      {"3akab2/9/9/9/9/9/4P4/4C4/9/3AK4 w - - 0 1", engine::Side::Bottom, 0, 0, 0, 0, 0},
      // Two chariots and a cannon across, one advisor and both elephants lost.
      {"3k1a3/2R1R4/9/4c4/2C6/9/9/9/9/4K4 w - - 0 1", engine::Side::Bottom, 3, 9, 9, 2, 0},
      // Cannons facing a general with no man between, from either side.
      {"3akab2/9/9/9/9/9/9/4C4/9/3AK4 w - - 0 1", engine::Side::Bottom, 0, 0, 0, 0, 0, 1, 0},
      {"4k4/4c4/9/9/9/9/9/9/9/4K4 w - - 0 1", engine::Side::Top, 0, 0, 0, 0, 0, 1, 0},
      // Soldiers across the river against a palace short of advisors; one not across.
      {"4k4/9/9/2P6/9/P8/9/9/9/4K4 w - - 0 1", engine::Side::Bottom, 0, 0, 0, 0, 0, 0, 2},
      {"4k4/9/9/9/9/p8/9/9/9/3AK4 w - - 0 1", engine::Side::Top, 0, 0, 0, 0, 0, 0, 1},
      {"4k4/9/9/9/p8/9/9/9/9/3AK4 w - - 0 1", engine::Side::Top, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const engine::Rules rules : BOTH_RULES) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.fen);
      const engine::Pressure p = engine::PressureOf(FromFen(c.fen, rules), c.side);
      EXPECT_EQ(p.attackers, c.attackers);
      EXPECT_EQ(p.attackersSquared, c.squared);
      EXPECT_EQ(p.attackersByLostGuards, c.byLostGuards);
      EXPECT_EQ(p.chariotsByLostAdvisors, c.chariotsByLostAdvisors);
      EXPECT_EQ(p.cannonsBehindTwo, c.cannonsBehindTwo);
      EXPECT_EQ(p.emptyHeadCannons, c.emptyHeadCannons);
      EXPECT_EQ(p.soldiersByLostAdvisors, c.soldiersByLostAdvisors);
    }
  }
}

// Wins that a search to the depth sees; two threads sharing the table find each as
// one does, as near, from this game's rules and the referee's.
struct Mate {
  const char* fen;
  int depth;
  int winInPlies[2];  // under this game's rules and the referee's; 0: none in sight
};

// Under the referee's rules the general cannot take along a file, so a win is longer.
// Each depth goes past the longest win: a search to the win's very length finds it
// only while no helper's entry cuts a line of it short.
const Mate MATES[] = {
    {"4k4/8R/9/9/2p6/9/9/9/9/R2K5 w - - 0 1", 5, {3, 3}},
    {"3a5/4k4/9/9/9/9/8R/9/R8/5K3 w - - 0 1", 7, {5, 5}},
    {"3ak4/4a4/9/9/9/9/9/9/4A4/R2K4R w - - 0 1", 10, {7, 9}},
    {"3ak4/4a4/9/9/9/9/9/9/4A4/R2K4R b - - 0 1", 6, {0, 0}},
    {"4k4/4a4/9/9/1n5c1/9/9/9/4R4/3K5 w - - 0 1", 8, {0, 0}},
};

std::optional<int> WinWith(Position position, const Mate& mate, int threads) {
  engine::TranspositionTable table(4);
  engine::Limits limits;
  limits.depth = mate.depth;
  limits.threads = threads;
  std::optional<int> win;
  const engine::Outcome outcome = engine::Search(
      position, table, limits, {}, [&win](const engine::Info& info) { win = info.winInPlies; });
  EXPECT_TRUE(outcome.best);
  return win;
}

TEST(SearchThreads, TwoThreadsFindTheSameWinsAsOne) {
  for (int r = 0; r < 2; ++r) {
    for (const Mate& mate : MATES) {
      SCOPED_TRACE(mate.fen);
      const Position position = FromFen(mate.fen, BOTH_RULES[r]);
      const std::optional<int> one = WinWith(position, mate, 1);
      if (mate.winInPlies[r]) {
        EXPECT_EQ(one, mate.winInPlies[r]);
      } else {
        EXPECT_FALSE(one);
      }
      // A helper's entries may show the first thread a longer win before the shortest,
      // as in any search sharing its table; never a win that one thread does not see,
      // nor a shorter one than the shortest.
      for (int round = 0; round < 3; ++round) {
        const std::optional<int> two = WinWith(position, mate, 2);
        EXPECT_EQ(two.has_value(), one.has_value());
        if (two && one) { EXPECT_GE(*two, *one); }
      }
    }
  }
}

// A search with helpers and no depth ends with its first thread: at a budget of nodes,
// and at a stop after its first iteration. A helper left running would keep it from
// ever returning; the wait is bounded so that such a fault fails instead of hanging.
TEST(SearchThreads, HelpersEndWithTheFirstThread) {
  const Position start = FromFen(FENS[0], engine::Rules::XqGame);
  for (const bool byStop : {false, true}) {
    SCOPED_TRACE(byStop ? "stop" : "nodes");
    auto searched = std::async(std::launch::async, [&start, byStop] {
      Position position = start;
      engine::TranspositionTable table(4);
      engine::Limits limits;
      limits.threads = 3;
      limits.nodes = byStop ? 0 : 200000;
      limits.infinite = byStop;
      std::atomic<bool> seen{false};
      return engine::Search(
          position, table, limits, [&seen] { return seen.load(); },
          [&seen](const engine::Info& info) { seen = seen || info.depth >= 6; });
    });
    if (searched.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
      ADD_FAILURE() << "the search did not end";
      std::_Exit(1);
    }
    const engine::Outcome outcome = searched.get();
    EXPECT_TRUE(outcome.best);
    EXPECT_GE(outcome.depth, byStop ? 6 : 1);
  }
}

}  // namespace

namespace {

// Positions where a move that looked best falls far below the last iteration's score:
// the window misses low, and the search must look again for the line that holds.
const char* const FALLS[] = {
    "2bak4/3Ra4/3cb1N2/p1p3n1p/5r3/2P1P4/cr6P/R7B/4AC3/2B1KA1N1 w - - 0 1",
    "3ak1b2/4aR3/4b4/C3p3p/1n1C2p2/9/3n2P1P/3KB2r1/4A2r1/4cA3 w - - 0 1",
    "4kabC1/4a4/2N1b4/p3P4/7PP/2B6/P8/9/4A1r2/1cBAKR3 b - - 0 1",
    "3n1kb2/2R1R4/6c2/p3P1p1p/9/2P6/6P1P/5r2N/4A4/4KAB2 b - - 0 1",
    "4k1b2/9/6R2/p7p/6n2/4c3P/P1N6/5A2B/3C5/2BAK4 b - - 0 1",
};

// Each iteration's score is exact, not a bound the window left: it comes with the line
// that earned it, which begins with the move the search plays.
TEST(SearchWindow, AScoreBelowTheWindowIsSearchedAgainForItsLine) {
  for (const engine::Rules rules : BOTH_RULES) {
    for (const char* fen : FALLS) {
      SCOPED_TRACE(fen);
      Position position = FromFen(fen, rules);
      engine::TranspositionTable table(4);
      engine::Limits limits;
      limits.depth = 8;
      std::vector<engine::Info> infos;
      const engine::Outcome outcome =
          engine::Search(position, table, limits, {},
                         [&infos](const engine::Info& info) { infos.push_back(info); });
      ASSERT_EQ(infos.size(), 8u);
      // A line of one move at depth 1 is a quiet reply's stand-pat.
      for (std::size_t i = 1; i < infos.size(); ++i) {
        SCOPED_TRACE(infos[i].depth);
        EXPECT_GE(infos[i].pv.size(), 2u) << "a line of its first move alone";
      }
      ASSERT_TRUE(outcome.best);
      EXPECT_EQ(*outcome.best, infos.back().pv.front());
    }
  }
}

}  // namespace
