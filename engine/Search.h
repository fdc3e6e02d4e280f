#pragma once

// The search: iterative deepening, each iteration in a window around the last one's
// score that widens when the score falls outside, over a principal-variation
// alpha-beta search, with quiescence on the captures that do not lose in the exchange,
// a transposition table, null-move, futility and reverse futility pruning, late quiet
// moves reduced more the deeper and later they come and pruned near the horizon, and
// repetitions scored as draws. It never prints: what it finds goes to callbacks.
// More threads search the same position into the same table, each its own way (Lazy
// SMP); the first thread's result is the search's.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Limits.h"
#include "engine/Types.h"

namespace engine {

class Position;
class TranspositionTable;

// Low levels choose at random, but reproducibly, among the root moves that score
// within margin of the best; seed picks the choice.
struct Choice {
  int margin = 0;
  Key seed = 0;
};

// One finished iteration, or one of its lines when Limits::multiPv asks for more.
struct Info {
  int depth = 0;
  // Which line, from 1 for the best.
  int multiPv = 1;
  // In centipawns for the side to move, unless the game's end is in sight.
  int score = 0;
  // Set when a general is captured within the principal variation: plies to the
  // capture, positive when the side to move captures, negative when it loses.
  std::optional<int> winInPlies;
  std::uint64_t nodes = 0;
  std::int64_t milliseconds = 0;
  std::vector<Move> pv;
};

struct Outcome {
  // Nothing when the side to move has no move (or none of searchMoves).
  std::optional<Move> best;
  // The best score of the last finished iteration, and that iteration's score of the
  // move chosen, which a level's margin keeps close to it.
  int score = 0;
  int chosenScore = 0;
  int depth = 0;
  std::uint64_t nodes = 0;
  std::int64_t milliseconds = 0;
  // Starts with best: the last finished iteration's line where it chose the same
  // move, else as much of a line as the search knows.
  std::vector<Move> pv;
};

// Asked every 2048 nodes or so; true stops the search, which still returns the
// best move found.
using StopPoll = std::function<bool()>;
using InfoSink = std::function<void(const Info&)>;

// Searches the position, whose played moves count for repetitions; the position is
// the same afterwards. The table keeps what it learnt for the next search.
Outcome Search(Position& position, TranspositionTable& table, const Limits& limits,
               const StopPoll& stop = {}, const InfoSink& info = {}, const Choice& choice = {});

}  // namespace engine
