#pragma once

// The order in which the search tries moves: the table's move, then the captures
// that do not lose in the exchange, by the most valuable victim and least valuable
// attacker, then the killers of the ply, then the losing captures, then quiet moves
// by their history.

#include <cstdint>

#include "engine/MoveGen.h"
#include "engine/Types.h"

namespace engine {

class Position;

// A history value stays within plus and minus this: each update moves it part of the
// way towards the bound, so that old cuts fade and a malus never drifts it away.
constexpr int HISTORY_MAX = 16384;

// What the search remembers about quiet moves that refuted others.
struct Heuristics {
  MoveCode killers[MAX_PLY][2] = {};
  std::int32_t history[MAN_CODES][POINTS] = {};

  void Clear();
  // A quiet move that caused a cut at the given depth and ply.
  void Reward(const Position& position, MoveCode move, int depth, int ply);
  // A quiet move searched before the one that cut, which it failed to do.
  void Penalise(const Position& position, MoveCode move, int depth);
  int HistoryOf(const Position& position, MoveCode move) const;
};

// Hands out the generated moves best first; each exactly once.
class MovePicker {
 public:
  // With capturesOnly, only captures, and no killers or history.
  MovePicker(const Position& position, const Heuristics& heuristics, MoveCode tableMove, int ply,
             bool capturesOnly);
  // NO_MOVE when none is left.
  MoveCode Next();
  int Count() const { return list.size; }
  bool IsCapture(MoveCode move) const;
  // Whether the move Next gave last is a capture that loses in the exchange; the
  // table's move never counts as one.
  bool LastLoses() const;

 private:
  const Position& position;
  MoveList list;
  std::int32_t scores[MAX_MOVES];
  int next = 0;
};

}  // namespace engine
