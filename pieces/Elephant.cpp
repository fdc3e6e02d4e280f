#include "pieces/Chess.h"

// Two squares diagonally, over an empty eye, never onto the other side's half. Only
// the target is held to the half.
bool Elephant::ComputeMoves() {
  ClearReach();
  for (const Step d : DIAGONALS) {
    const int eyeRow = row + d.dRow;
    const int eyeCol = col + d.dCol;
    if (!OnBoard(eyeRow, eyeCol) || !IsEmpty(eyeRow, eyeCol)) continue;
    const int r = row + 2 * d.dRow;
    const int c = col + 2 * d.dCol;
    if (!InOwnHalf(r)) continue;
    if (OnBoard(r, c) && IsNotOwn(r, c)) Mark(r, c);
  }
  return true;
}
