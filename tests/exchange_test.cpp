// The exchange on a capture's target point: each side takes with its least valuable
// man, cannons with the screens that the men leaving the line leave them, the
// generals last.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Evaluate.h"
#include "engine/MoveGen.h"
#include "engine/Notation.h"
#include "engine/Position.h"
#include "tests/RandomGames.h"

namespace {

using engine::Rules;

// The men's values under this game's rules and the referee's, as the evaluation
// has them.
int Worth(engine::Kind kind) { return engine::MaterialOf(Rules::Kivo, kind); }
const int CHARIOT = Worth(engine::Kind::Chariot);
const int HORSE = Worth(engine::Kind::Horse);
const int ADVISOR = Worth(engine::Kind::Advisor);
const int CANNON = Worth(engine::Kind::Cannon);
const int SOLDIER = Worth(engine::Kind::Soldier);

struct Exchange {
  const char* what;
  const char* fen;
  const char* move;
  int kivo;
  int xqgame;
};

const Exchange EXCHANGES[] = {
    {"an undefended horse", "5k3/9/9/9/n8/9/9/9/9/R2K5 w - - 0 1", "a1a6", HORSE, HORSE},
    {"a soldier defended by a chariot", "r4k3/9/9/9/p8/9/9/9/9/R2K5 w - - 0 1", "a1a6",
     SOLDIER - CHARIOT, SOLDIER - CHARIOT},
    {"a soldier takes a defended horse", "2r2k3/9/9/2n6/2P6/9/9/9/9/3K5 w - - 0 1", "c6c7",
     HORSE - SOLDIER, HORSE - SOLDIER},
    // The chariot leaves the cannon's line: the horse alone screens it then.
    {"a cannon behind the chariot takes back", "r4k3/9/9/9/c8/9/R8/9/N8/C2K5 w - - 0 1", "a4a6",
     CANNON, CANNON},
    // The chariot was the cannon's screen: once it takes, the cannon has none.
    {"the chariot takes its cannon's screen away", "5k3/9/9/p8/n8/9/9/R8/9/C2K5 w - - 0 1", "a3a6",
     HORSE - CHARIOT, HORSE - CHARIOT},
    {"the cannon takes over the chariot, which takes back", "5k3/9/9/p8/n8/9/9/R8/9/C2K5 w - - 0 1",
     "a1a6", HORSE - CANNON + SOLDIER, HORSE - CANNON + SOLDIER},
    // Only this game's cannon passes its own elephant beyond the screen.
    {"a cannon past its screen and its own man", "c4k3/n8/b8/9/p8/9/9/9/9/R2K5 w - - 0 1", "a1a6",
     SOLDIER - CHARIOT, SOLDIER},
    {"the general takes back", "3ak4/9/9/9/9/9/9/9/9/3R1K3 w - - 0 1", "d1d10", ADVISOR - CHARIOT,
     ADVISOR - CHARIOT},
    {"the general may not take back a defended chariot", "2Pak4/9/9/9/9/9/9/9/9/3R1K3 w - - 0 1",
     "d1d10", ADVISOR, ADVISOR},
    // Taking back, the general would face the other on an open column.
    {"the general would face the other", "R2ak4/9/9/9/9/9/9/9/9/3K5 w - - 0 1", "a10d10", ADVISOR,
     ADVISOR - CHARIOT},
    {"a general taken ends it", "3ak4/9/9/9/9/9/9/9/9/4RK3 w - - 0 1", "e1e10",
     engine::GENERAL_WORTH, engine::GENERAL_WORTH},
};

engine::Position FromFen(const std::string& fen, Rules rules) {
  std::string fault;
  const std::optional<engine::Setup> setup = engine::ParseFen(fen, fault);
  EXPECT_TRUE(setup) << fen << ": " << fault;
  engine::Position position = engine::PositionOf(setup ? *setup : engine::Setup{});
  position.SetRules(rules);
  return position;
}

TEST(EngineExchange, EachCaptureWinsWhatItsExchangeLeaves) {
  for (const Exchange& e : EXCHANGES) {
    for (const Rules rules : {Rules::Kivo, Rules::XqGame}) {
      SCOPED_TRACE(std::string(e.what) + (rules == Rules::Kivo ? " under kivo" : " under xqgame"));
      const engine::Position position = FromFen(e.fen, rules);
      const std::optional<engine::Move> move = engine::ParseMove(e.move);
      ASSERT_TRUE(move);
      const engine::MoveCode code = engine::CodeOf(*move);
      ASSERT_TRUE(engine::IsLegal(position, code));
      const int expected = rules == Rules::Kivo ? e.kivo : e.xqgame;
      EXPECT_EQ(engine::See(position, code), expected);
      EXPECT_TRUE(engine::SeeAtLeast(position, code, expected));
      EXPECT_FALSE(engine::SeeAtLeast(position, code, expected + 1));
    }
  }
}

TEST(EngineExchange, UnderTheUsualRulesTheirValuesAndNoFacingGenerals) {
  const engine::Position position = FromFen("R2ak4/9/9/9/9/9/9/9/9/3K5 w - - 0 1", Rules::Xiangqi);
  const engine::MoveCode code = engine::CodeOf(*engine::ParseMove("a10d10"));
  ASSERT_TRUE(engine::IsLegal(position, code));
  EXPECT_EQ(engine::See(position, code), 130);
  const engine::Position defended = FromFen("3ak4/9/9/9/9/9/9/9/9/3R1K3 w - - 0 1", Rules::Xiangqi);
  EXPECT_EQ(engine::See(defended, engine::CodeOf(*engine::ParseMove("d1d10"))), 130 - 947);
}

// The threshold's early exits tell the same as the whole exchange, at the exchange's
// value and just above it, for every capture of positions from random games.
TEST(EngineExchange, TheThresholdAgreesWithTheWholeExchange) {
  int captures = 0;
  for (const Rules rules : {Rules::Kivo, Rules::XqGame, Rules::Xiangqi}) {
    for (const engine::Position& position : RandomPositions(7, 30, 160, rules, false)) {
      engine::MoveList list;
      engine::GenerateCaptures(position, list);
      for (const engine::MoveCode m : list) {
        const int value = engine::See(position, m);
        ASSERT_TRUE(engine::SeeAtLeast(position, m, value))
            << engine::FenText(engine::SetupOf(position)) << " "
            << engine::MoveText(engine::MoveOf(m)) << " " << value;
        ASSERT_FALSE(engine::SeeAtLeast(position, m, value + 1))
            << engine::FenText(engine::SetupOf(position)) << " "
            << engine::MoveText(engine::MoveOf(m)) << " " << value;
        ++captures;
      }
    }
  }
  EXPECT_GT(captures, 1000);
}

}  // namespace
