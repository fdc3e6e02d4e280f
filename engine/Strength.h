#pragma once

// A strength asked for in Elo, as UCI_LimitStrength and UCI_Elo give it, played as a
// budget of nodes between two levels.
//
// A level's figure is on Fairy-Stockfish's own UCI_Elo scale under xiangqi: the
// UCI_Elo at which Fairy-Stockfish, with UCI_LimitStrength at 100 ms a move, scores
// even against the level, fitted to matches against it (bench/README.md has them).
// Levels 2 to 8 were matched; level 1, below its range, and levels 9 and 10, above
// it, are placed from their neighbours by the matches of the levels against each
// other. The scale is Fairy-Stockfish's, not a rating of people, and its steps are
// uneven at this time control.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Engine.h"
#include "engine/Levels.h"

namespace engine {

// clang-format off
constexpr int LEVEL_ELO[10] = {
    // level 1 to 10
    824, 1460, 1819, 1998, 2110, 2247, 2625, 3078, 3269, 3460,
};
// clang-format on

constexpr int MIN_ELO = LEVEL_ELO[0];
constexpr int MAX_ELO = LEVEL_ELO[9];
constexpr int DEFAULT_ELO = LEVEL_ELO[DEFAULT_LEVEL - 1];

// The budgets between two levels are read off this table, so it must rise.
constexpr bool Rising(const int* elo, int count) {
  for (int i = 1; i < count; ++i)
    if (elo[i] <= elo[i - 1]) return false;
  return true;
}
static_assert(Rising(LEVEL_ELO, 10));

struct Strength {
  std::uint64_t nodes;
  int margin;
};

// Between two levels the budget grows geometrically and the margin shrinks evenly,
// so that each step of Elo costs about the same factor of nodes.
inline Strength StrengthOf(int elo) {
  elo = std::clamp(elo, MIN_ELO, MAX_ELO);
  int lower = 0;
  while (lower < 8 && LEVEL_ELO[lower + 1] <= elo) ++lower;
  const Level& low = LEVELS[lower];
  const Level& high = LEVELS[lower + 1];
  const double part =
      static_cast<double>(elo - LEVEL_ELO[lower]) / (LEVEL_ELO[lower + 1] - LEVEL_ELO[lower]);
  const double nodes =
      static_cast<double>(low.nodes) * std::pow(static_cast<double>(high.nodes) / low.nodes, part);
  const int margin = static_cast<int>(std::lround(low.margin + (high.margin - low.margin) * part));
  return {static_cast<std::uint64_t>(std::llround(nodes)), margin};
}

}  // namespace engine
