#pragma once

#include <string>

#include "board/ChessBoard.h"
#include "board/Glyphs.h"

// A piece in play: its square, its side, and the squares it may move to now. The
// map is filled by the kind's rule from theBoard, which pieces read and never
// write; a board change reaches the map only when ComputeMoves runs again.
// Row 0 and column 0 of the map exist only so that coordinates index it directly.
class Chess {
 public:
  bool reach[11][10] = {};
  int row = 0;
  int col = 0;
  std::string side;
  int ordinal = 0;

  static bool OnBoard(int r, int c) { return r >= 1 && r <= 10 && c >= 1 && c <= 9; }

  Chess() = default;
  virtual ~Chess() = default;

  void Init(int row, int col, std::string side, int ordinal);
  // -1 for either coordinate keeps the piece where it is; the map is recomputed anyway.
  void MoveTo(int row, int col);
  bool CanReach(int row, int col) const;
  // Whether the map marks any square at all.
  bool CanReachAny() const;
  // The kind's move rule: clears the map, then marks every square the rule allows.
  virtual bool ComputeMoves() = 0;

 protected:
  struct Step {
    int dRow;
    int dCol;
  };
  // Up, down, left, right: the order in which line-moving kinds look.
  static constexpr Step LINES[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  static constexpr Step DIAGONALS[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

  void ClearReach();
  void Mark(int r, int c) { reach[r][c] = true; }

  bool IsTrad() const { return side == SIDE_TRAD; }
  bool IsSimp() const { return side == SIDE_SIMP; }
  // A piece of neither side has no half and no palace, so such rules mark nothing.
  bool InOwnHalf(int r) const { return IsTrad() ? r <= 5 : IsSimp() && r >= 6; }
  bool InOwnPalace(int r, int c) const {
    const bool rows = IsTrad() ? r >= 1 && r <= 3 : IsSimp() && r >= 8 && r <= 10;
    return rows && c >= 4 && c <= 6;
  }

  // The square tests. Callers have checked that the square is on the board.
  static const std::string& Cell(int r, int c) { return theBoard.cells[r][c]; }
  static bool IsEmpty(int r, int c) { return Cell(r, c) == EMPTY; }
  static bool IsOccupied(int r, int c) { return !IsEmpty(r, c); }
  bool IsOwn(int r, int c) const { return theBoard.GetSide(r, c) == side; }
  bool IsNotOwn(int r, int c) const { return !IsOwn(r, c); }
  bool IsEnemy(int r, int c) const {
    const std::string other = theBoard.GetSide(r, c);
    return (IsTrad() && other == SIDE_SIMP) || (IsSimp() && other == SIDE_TRAD);
  }

  // Visits the squares from the one next to the piece towards the edge, while
  // visit(r, c) returns true.
  template <class Visit>
  void WalkLine(Step step, Visit visit) const {
    for (int r = row + step.dRow, c = col + step.dCol; OnBoard(r, c);
         r += step.dRow, c += step.dCol) {
      if (!visit(r, c)) return;
    }
  }
};

// Each kind is its move rule and nothing more.
class Chariot : public Chess {
 public:
  bool ComputeMoves() override;
};

class Horse : public Chess {
 public:
  bool ComputeMoves() override;
};

class Elephant : public Chess {
 public:
  bool ComputeMoves() override;
};

class Advisor : public Chess {
 public:
  bool ComputeMoves() override;
};

class General : public Chess {
 public:
  bool ComputeMoves() override;
};

class Cannon : public Chess {
 public:
  bool ComputeMoves() override;
};

class Soldier : public Chess {
 public:
  bool ComputeMoves() override;
};
