#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "board/ChessBoard.h"
#include "engine/Engine.h"
#include "players/Player.h"

// The position on a board as the engine takes it, with the side of the marker to
// move; a piece's kind and side are told by its glyph, as everywhere in the game.
engine::Setup SetupOf(const ChessBoard& board, std::string_view sideToMove);

// The computer's side of a game: it reads the position from theBoard and asks the
// engine. It lives for the whole run; each game starts with NewGame.
class Computer {
 public:
  explicit Computer(int level) : level_(level) {}

  void NewGame() { engine_.NewGame(); }
  void UseTimeCap(bool on) { engine_.UseTimeCap(on); }
  int Level() const { return level_; }

  // The move that player makes now, one that its pieces' maps allow, so that
  // GetChess and SetChess accept it; nothing when none of its pieces can move. tick
  // is called every few milliseconds while the engine searches.
  std::optional<engine::Move> Choose(Player& player, const std::function<void()>& tick = {});

 private:
  engine::Engine engine_;
  int level_;
};
