#pragma once

// The computer's opponent, as the game sees it: a position in the game's own
// coordinates in, a move out. The search behind it has its own board and knows
// nothing of the console or of the game's objects; players/ translates.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

// Rows 1 to 10 from the top, columns 1 to 9 from the left, as the game numbers them.
struct Square {
  int row = 0;
  int col = 0;
  bool operator==(const Square& other) const { return row == other.row && col == other.col; }
};

struct Move {
  Square from;
  Square to;
  bool operator==(const Move& other) const { return from == other.from && to == other.to; }
};

// Top: the traditional glyphs, which the game calls "AI"; Bottom moves first.
enum class Side : std::uint8_t { Top, Bottom };
enum class Kind : std::uint8_t { Chariot, Horse, Elephant, Advisor, General, Cannon, Soldier };

struct Piece {
  bool present = false;
  Side side = Side::Top;
  Kind kind = Kind::Soldier;
};

// A position as the game's board shows it; row 0 and column 0 are not used.
struct Setup {
  Piece squares[11][10] = {};
  Side toMove = Side::Bottom;
};

constexpr int MIN_LEVEL = 1;
constexpr int MAX_LEVEL = 10;
constexpr int DEFAULT_LEVEL = 5;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Forgets the last game: the table, and the positions played, which a search
  // scores as draws when they come again.
  void NewGame();

  // The move for the side to move at a level from MIN_LEVEL to MAX_LEVEL; nothing
  // when that side has no move at all. The same setup, level and game so far give
  // the same move on any machine. tick, when given, is called every few
  // milliseconds of the search, on this thread.
  std::optional<Move> Choose(const Setup& setup, int level,
                             const std::function<void()>& tick = {});

  // A safety for play, off by default: a search that runs ten times longer than a
  // level is expected to take stops with the best move found so far.
  void UseTimeCap(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace engine
