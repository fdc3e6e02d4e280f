#pragma once

// The levels of play, each a budget of nodes, so that a level plays the same moves
// on any machine. The low levels choose among moves scoring within a margin of the
// best. expectedMs is what a move took on the development machine; the optional
// time cap stops a search at ten times that. A level's table holds about as many
// entries as it searches nodes, so a small budget does not clear a large table.

#include <algorithm>
#include <cstdint>

#include "engine/Search.h"
#include "engine/Types.h"
#include "engine/Zobrist.h"

namespace engine {

struct Level {
  std::uint64_t nodes;
  int margin;
  int expectedMs;
  int tableMb;
};

// clang-format off
constexpr Level LEVELS[10] = {
    // nodes      margin  expectedMs  tableMb
    {       300,   150,       1,        1},
    {      2300,    80,       1,        1},
    {     17000,    40,       5,        1},
    {    130000,    15,      40,        2},
    {   1000000,     0,     300,       16},
    {   1600000,     0,     500,       16},
    {   2500000,     0,     800,       16},
    {   4000000,     0,    1300,       32},
    {   6300000,     0,    2000,       32},
    {  10000000,     0,    3000,       32},
};
// clang-format on

// A cap never shorter than this, so that a slow build never meets it.
constexpr int MIN_TIME_CAP_MS = 5000;

// Levels outside 1 to 10 are taken as the nearest one.
inline const Level& LevelOf(int level) { return LEVELS[std::clamp(level, 1, 10) - 1]; }

// The search's limits at a level, with or without the time cap.
inline Limits LimitsOf(int level, bool timeCap) {
  Limits limits;
  limits.nodes = LevelOf(level).nodes;
  if (timeCap) limits.movetimeMs = std::max(10 * LevelOf(level).expectedMs, MIN_TIME_CAP_MS);
  return limits;
}

// How a level chooses in the position with the given key.
inline Choice ChoiceOf(int level, Key key) {
  return {LevelOf(level).margin, key ^ zobrist::Mix(static_cast<Key>(level))};
}

}  // namespace engine
