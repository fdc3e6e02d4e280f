/*
 * Keeps a piece's square and its reach map together: placing or moving it ends in the kind's own
 * ComputeMoves, so the map shows theBoard as it stood at that call.
 */
#include "pieces/Chess.h"

#include <utility>

void Chess::Init(int row, int col, std::string side, int ordinal) {
  this->row = row;
  this->col = col;
  this->side = std::move(side);
  this->ordinal = ordinal;
  ComputeMoves();
}

void Chess::MoveTo(int row, int col) {
  if (row != -1 && col != -1) {
    this->row = row;
    this->col = col;
  }
  ComputeMoves();
}

// Nothing here checks the indexes: row must be 0 to 10 and col 0 to 9.
bool Chess::CanReach(int row, int col) const { return reach[row][col]; }

bool Chess::CanReachAny() const {
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 9; ++c)
      if (reach[r][c]) return true;
  return false;
}

void Chess::ClearReach() {
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 9; ++c) reach[r][c] = false;
}
