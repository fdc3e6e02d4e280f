#include "pieces/Chess.h"

// One square diagonally, within its own palace. Only the target is held to the palace.
bool Advisor::ComputeMoves() {
  ClearReach();
  for (const Step d : DIAGONALS) {
    const int r = row + d.dRow;
    const int c = col + d.dCol;
    if (InOwnPalace(r, c) && IsNotOwn(r, c)) Mark(r, c);
  }
  return true;
}
