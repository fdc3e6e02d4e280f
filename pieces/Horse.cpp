#include "pieces/Chess.h"

namespace {

// A step onto the leg square, then one diagonally outwards; a piece of either side
// on the leg blocks both of its targets.
struct Leg {
  int dRow, dCol;
  int firstRow, firstCol;
  int secondRow, secondCol;
};
constexpr Leg LEGS[4] = {
    {-1, 0, -2, -1, -2, 1},
    {0, 1, -1, 2, 1, 2},
    {1, 0, 2, 1, 2, -1},
    {0, -1, 1, -2, -1, -2},
};

}  // namespace

bool Horse::ComputeMoves() {
  ClearReach();
  for (const Leg& leg : LEGS) {
    if (!OnBoard(row + leg.dRow, col + leg.dCol) || !IsEmpty(row + leg.dRow, col + leg.dCol))
      continue;
    for (const Step target :
         {Step{leg.firstRow, leg.firstCol}, Step{leg.secondRow, leg.secondCol}}) {
      const int r = row + target.dRow;
      const int c = col + target.dCol;
      if (OnBoard(r, c) && IsNotOwn(r, c)) Mark(r, c);
    }
  }
  return true;
}
