#pragma once

// What a position is worth without searching: material, where each man stands, how
// free the chariots and horses are to move, and how hard each side presses on the
// other's general.

#include "engine/Types.h"

namespace engine {

class Position;

// Said to the side to move: having the move is worth a little.
constexpr int TEMPO = 40;

// A chariot is worth more with open lines, a horse with free legs: each empty point
// a chariot sees, and each leg of a horse that is not blocked.
constexpr int CHARIOT_LINE_POINT = 8;
constexpr int HORSE_FREE_LEG = 10;

// The weights of the terms besides the men's values, for each rule set, each fitted
// to its own games. Under this game's rules the pressure weighs nothing: its levels
// were measured without it.
struct Weights {
  int tempo;
  int chariotLinePoint;
  int horseFreeLeg;
  // Pressure: each weight times its count in Pressure below.
  int attacker;
  int attackerSquared;
  int attackerByLostGuard;
  int chariotByLostAdvisor;
  int cannonBehindTwo;
  int emptyHeadCannon;
  int soldierByLostAdvisor;
};
constexpr Weights KIVO_WEIGHTS = {TEMPO, CHARIOT_LINE_POINT, HORSE_FREE_LEG, 0, 0, 0, 0, 0, 0, 0};
constexpr Weights XQGAME_WEIGHTS = {10, 4, 31, -93, 46, 17, 130, 32, 90, 74};
constexpr Weights XIANGQI_WEIGHTS = {8, 12, 27, 0, 0, 0, 0, 0, 0, 0};
constexpr const Weights& WeightsOf(Rules rules) {
  return rules == Rules::Xiangqi  ? XIANGQI_WEIGHTS
         : rules == Rules::XqGame ? XQGAME_WEIGHTS
                                  : KIVO_WEIGHTS;
}

// What a man on a point adds to the bottom side's score (negative for a top man),
// under Kivo: the position keeps their sum up as men move.
int ManValue(Man man, Point p);
// The same under the rules given.
int ManValue(Rules rules, Man man, Point p);

// A man's worth without its point under the rules given; a general's is 0, since
// the search sees what losing it means.
int MaterialOf(Rules rules, Kind kind);

// What presses on the other side's general, counted for one side: its chariots,
// horses and cannons across the river (attackers), their count squared, and the
// attackers times the guards (advisors and elephants) the other side has lost; its
// chariots times the advisors lost; its cannons on the other general's file with two
// men between, a check once either moves away, and with none between, where no man
// can step in without giving it a screen; its soldiers across times the advisors lost.
struct Pressure {
  int attackers = 0;
  int attackersSquared = 0;
  int attackersByLostGuards = 0;
  int chariotsByLostAdvisors = 0;
  int cannonsBehindTwo = 0;
  int emptyHeadCannons = 0;
  int soldiersByLostAdvisors = 0;
};
Pressure PressureOf(const Position& position, Side side);

// The score for the side to move.
int Evaluate(const Position& position);

}  // namespace engine
