#include "pieces/Chess.h"

// Like a chariot over the empty squares up to the first piece, the screen, which it
// never enters; beyond the screen it passes over its own pieces and captures the
// first enemy piece.
bool Cannon::ComputeMoves() {
  ClearReach();
  for (const Step line : LINES) {
    bool screen = false;
    WalkLine(line, [this, &screen](int r, int c) {
      if (!screen) {
        if (IsEmpty(r, c)) Mark(r, c);
        else screen = true;
        return true;
      }
      if (IsOccupied(r, c) && IsNotOwn(r, c)) {
        Mark(r, c);
        return false;
      }
      return true;
    });
  }
  return true;
}
