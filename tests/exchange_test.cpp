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

// The men's values under a rule set, as the evaluation has them.
struct Worths {
  int chariot, horse, advisor, cannon, soldier;
};
Worths WorthsOf(Rules rules) {
  const auto worth = [rules](engine::Kind kind) { return engine::MaterialOf(rules, kind); };
  return {worth(engine::Kind::Chariot), worth(engine::Kind::Horse), worth(engine::Kind::Advisor),
          worth(engine::Kind::Cannon), worth(engine::Kind::Soldier)};
}

// What the exchange leaves, from the rule set's worths.
using Outcome = int (*)(const Worths&);

struct Exchange {
  const char* what;
  const char* fen;
  const char* move;
  Outcome kivo;
  Outcome xqgame;
};

const Outcome HORSE = [](const Worths& w) { return w.horse; };
const Outcome ADVISOR = [](const Worths& w) { return w.advisor; };
const Outcome SOLDIER = [](const Worths& w) { return w.soldier; };
const Outcome CANNON = [](const Worths& w) { return w.cannon; };
const Outcome SOLDIER_FOR_CHARIOT = [](const Worths& w) { return w.soldier - w.chariot; };
const Outcome HORSE_FOR_SOLDIER = [](const Worths& w) { return w.horse - w.soldier; };
const Outcome HORSE_FOR_CHARIOT = [](const Worths& w) { return w.horse - w.chariot; };
const Outcome ADVISOR_FOR_CHARIOT = [](const Worths& w) { return w.advisor - w.chariot; };
const Outcome GENERAL = [](const Worths&) { return engine::GENERAL_WORTH; };

const Exchange EXCHANGES[] = {
    {"an undefended horse", "5k3/9/9/9/n8/9/9/9/9/R2K5 w - - 0 1", "a1a6", HORSE, HORSE},
    {"a soldier defended by a chariot", "r4k3/9/9/9/p8/9/9/9/9/R2K5 w - - 0 1", "a1a6",
     SOLDIER_FOR_CHARIOT, SOLDIER_FOR_CHARIOT},
    {"a soldier takes a defended horse", "2r2k3/9/9/2n6/2P6/9/9/9/9/3K5 w - - 0 1", "c6c7",
     HORSE_FOR_SOLDIER, HORSE_FOR_SOLDIER},
    // The chariot leaves the cannon's line: the horse alone screens it then.
    {"a cannon behind the chariot takes back", "r4k3/9/9/9/c8/9/R8/9/N8/C2K5 w - - 0 1", "a4a6",
     CANNON, CANNON},
    // The chariot was the cannon's screen: once it takes, the cannon has none.
    {"the chariot takes its cannon's screen away", "5k3/9/9/p8/n8/9/9/R8/9/C2K5 w - - 0 1", "a3a6",
     HORSE_FOR_CHARIOT, HORSE_FOR_CHARIOT},
    {"the cannon takes over the chariot, which takes back", "5k3/9/9/p8/n8/9/9/R8/9/C2K5 w - - 0 1",
     "a1a6", [](const Worths& w) { return w.horse - w.cannon + w.soldier; },
     [](const Worths& w) { return w.horse - w.cannon + w.soldier; }},
    // Only this game's cannon passes its own elephant beyond the screen.
    {"a cannon past its screen and its own man", "c4k3/n8/b8/9/p8/9/9/9/9/R2K5 w - - 0 1", "a1a6",
     SOLDIER_FOR_CHARIOT, SOLDIER},
    {"the general takes back", "3ak4/9/9/9/9/9/9/9/9/3R1K3 w - - 0 1", "d1d10", ADVISOR_FOR_CHARIOT,
     ADVISOR_FOR_CHARIOT},
    {"the general may not take back a defended chariot", "2Pak4/9/9/9/9/9/9/9/9/3R1K3 w - - 0 1",
     "d1d10", ADVISOR, ADVISOR},
    // Taking back, the general would face the other on an open column.
    {"the general would face the other", "R2ak4/9/9/9/9/9/9/9/9/3K5 w - - 0 1", "a10d10", ADVISOR,
     ADVISOR_FOR_CHARIOT},
    {"a general taken ends it", "3ak4/9/9/9/9/9/9/9/9/4RK3 w - - 0 1", "e1e10", GENERAL, GENERAL},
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
      const int expected = (rules == Rules::Kivo ? e.kivo : e.xqgame)(WorthsOf(rules));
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
  const Worths w = WorthsOf(Rules::Xiangqi);
  EXPECT_NE(w.advisor, WorthsOf(Rules::Kivo).advisor) << "values of their own";
  EXPECT_EQ(engine::See(position, code), w.advisor);
  const engine::Position defended = FromFen("3ak4/9/9/9/9/9/9/9/9/3R1K3 w - - 0 1", Rules::Xiangqi);
  EXPECT_EQ(engine::See(defended, engine::CodeOf(*engine::ParseMove("d1d10"))),
            w.advisor - w.chariot);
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
