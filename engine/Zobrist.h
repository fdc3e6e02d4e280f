#pragma once

// The random numbers behind the position keys: one for each man on each point and
// one for the side to move. Drawn from a fixed seed at compile time, so keys are the
// same on every machine and in every run.

#include <array>

#include "engine/Types.h"

namespace engine::zobrist {

// SplitMix64: the generator of the keys, and of the low levels' choices.
constexpr Key Mix(Key x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

constexpr Key SEED = 0x4B69766F;  // "Kivo"

inline constexpr std::array<Key, MAN_CODES* POINTS> MEN = [] {
  std::array<Key, MAN_CODES * POINTS> keys{};
  for (int i = 0; i < MAN_CODES * POINTS; ++i) keys[i] = Mix(SEED + i);
  return keys;
}();

constexpr Key TOP_TO_MOVE = Mix(SEED + MAN_CODES * POINTS);

constexpr Key ManOn(Man man, Point p) { return MEN[(man & 15) * POINTS + p]; }

}  // namespace engine::zobrist
