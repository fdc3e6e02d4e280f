#pragma once

// The levels of play, each a budget of nodes, so that a level plays the same moves
// on any machine. Every level chooses among moves scoring within a margin of the
// best, wide at the low levels and a few centipawns at the high ones, so that games
// vary. expectedMs is the median processor time of a move from the start and the
// early game on the development machine (bench's kivo_levels measures it); the
// optional time cap stops a search at ten times that. A level's table grows with its
// budget, so that a small budget does not spend its time clearing a large table.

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
// Each budget is about three times the one below: in matches of levels 1 to 9,
// enough for each to win two games in three or more against the one below it.
// Level 10 searches about four times level 9, to think about three seconds.
constexpr Level LEVELS[10] = {
    // nodes      margin  expectedMs  tableMb
    {       300,   150,       1,        1},
    {       900,    80,       1,        1},
    {      2800,    40,       1,        1},
    {      9000,    15,       2,        1},
    {     28000,    10,       6,        1},
    {     90000,    10,      20,        2},
    {    280000,    10,      72,        8},
    {    870000,    10,     215,       16},
    {   2700000,    10,     732,       32},
    {  11500000,    10,    3209,       32},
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
