#pragma once

// The levels of play, each a budget of nodes, so that a level plays the same moves
// on any machine. The low levels choose among moves scoring within a margin of the
// best. expectedMs is what a move took on the development machine; the optional
// time cap stops a search at ten times that.

#include <cstdint>

namespace engine {

struct Level {
  std::uint64_t nodes;
  int margin;
  int expectedMs;
};

// clang-format off
constexpr Level LEVELS[10] = {
    // nodes     margin  expectedMs
    {      300,   120,      1},
    {     1500,    80,      2},
    {     6000,    50,      6},
    {    20000,    25,     20},
    {   100000,     0,    100},
    {   250000,     0,    250},
    {   500000,     0,    500},
    {  1000000,     0,   1000},
    {  2000000,     0,   2000},
    {  3000000,     0,   3000},
};
// clang-format on

// A cap never shorter than this, so that a slow build never meets it.
constexpr int MIN_TIME_CAP_MS = 5000;

}  // namespace engine
