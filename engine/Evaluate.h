#pragma once

// What a position is worth without searching: material, where each man stands, and
// how free the chariots and horses are to move.

#include "engine/Types.h"

namespace engine {

class Position;

// Said to the side to move: having the move is worth a little.
constexpr int TEMPO = 40;

// A chariot is worth more with open lines, a horse with free legs: each empty point
// a chariot sees, and each leg of a horse that is not blocked.
constexpr int CHARIOT_LINE_POINT = 8;
constexpr int HORSE_FREE_LEG = 10;

// The weights of the terms besides the men's values, for each rule set: Kivo's serve
// XqGame too; Xiangqi's are fitted to its own games.
struct Weights {
  int tempo;
  int chariotLinePoint;
  int horseFreeLeg;
};
constexpr Weights KIVO_WEIGHTS = {TEMPO, CHARIOT_LINE_POINT, HORSE_FREE_LEG};
constexpr Weights XIANGQI_WEIGHTS = {8, 12, 27};
constexpr const Weights& WeightsOf(Rules rules) {
  return rules == Rules::Xiangqi ? XIANGQI_WEIGHTS : KIVO_WEIGHTS;
}

// What a man on a point adds to the bottom side's score (negative for a top man),
// under Kivo and XqGame: the position keeps their sum up as men move.
int ManValue(Man man, Point p);
// The same under the rules given.
int ManValue(Rules rules, Man man, Point p);

// A man's worth without its point under the rules given; a general's is 0, since
// the search sees what losing it means.
int MaterialOf(Rules rules, Kind kind);

// The score for the side to move.
int Evaluate(const Position& position);

}  // namespace engine
