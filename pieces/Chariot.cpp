#include "pieces/Chess.h"

// Any distance along its row or column: the empty squares up to the first piece,
// and that piece's square when it is an enemy.
bool Chariot::ComputeMoves() {
  ClearReach();
  for (const Step line : LINES) {
    WalkLine(line, [this](int r, int c) {
      if (IsEmpty(r, c)) {
        Mark(r, c);
        return true;
      }
      if (IsEnemy(r, c)) Mark(r, c);
      return false;
    });
  }
  return true;
}
