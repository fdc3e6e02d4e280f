#include "pieces/Chess.h"

// One square forward; once it stands on the other side's half, also one square to
// the left or right. Never backwards. What counts is the square it stands on, not
// the one it steps to.
bool Soldier::ComputeMoves() {
  ClearReach();
  if (!IsTrad() && !IsSimp()) return true;
  const int forward = IsSimp() ? -1 : 1;
  const auto step = [this](int r, int c) {
    if (OnBoard(r, c) && IsNotOwn(r, c)) Mark(r, c);
  };
  step(row + forward, col);
  if (!InOwnHalf(row)) {
    step(row, col - 1);
    step(row, col + 1);
  }
  return true;
}
