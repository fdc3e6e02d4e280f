#pragma once

// Sets of squares, (row, column), as the tests of the move rules write them.

#include <algorithm>
#include <set>
#include <utility>

#include "pieces/Chess.h"

using Square = std::pair<int, int>;
using Squares = std::set<Square>;

inline Squares operator+(Squares a, const Squares& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The squares of a row or a column from one end to the other, both included.
inline Squares RowSpan(int row, int fromCol, int toCol) {
  Squares s;
  for (int c = std::min(fromCol, toCol); c <= std::max(fromCol, toCol); ++c) s.insert({row, c});
  return s;
}
inline Squares ColSpan(int col, int fromRow, int toRow) {
  Squares s;
  for (int r = std::min(fromRow, toRow); r <= std::max(fromRow, toRow); ++r) s.insert({r, col});
  return s;
}

// The squares that the piece's map marks.
inline Squares Reachable(const Chess& piece) {
  Squares s;
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 9; ++c)
      if (piece.CanReach(r, c)) s.insert({r, c});
  return s;
}
