#include "pieces/Chess.h"

// One square up, down, left or right within its own palace; and the opposing
// general's square when nothing but empty squares lies between them in its column.
// That capture is the only move that takes a general out of its palace.
bool General::ComputeMoves() {
  ClearReach();
  for (const Step d : LINES) {
    const int r = row + d.dRow;
    const int c = col + d.dCol;
    if (InOwnPalace(r, c) && IsNotOwn(r, c)) Mark(r, c);
  }

  // A general only looks towards the other side's end of the board.
  if (!IsTrad() && !IsSimp()) return true;
  const Step towardsEnemy = IsTrad() ? Step{1, 0} : Step{-1, 0};
  const std::string_view enemyGeneral = IsTrad() ? SIMP_GENERAL : TRAD_GENERAL;
  WalkLine(towardsEnemy, [this, enemyGeneral](int r, int c) {
    const std::string& cell = Cell(r, c);
    if (cell == enemyGeneral) Mark(r, c);
    return cell == EMPTY || cell == enemyGeneral;
  });
  return true;
}
