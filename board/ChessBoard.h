#pragma once

#include <string>

// The single store of a game's position: a glyph and a board id for every square.
// It knows no rules; it stores, answers and draws. Rows run 1 to 10 from the top
// and columns 1 to 9 from the left; row 0 and column 0 exist only so that
// coordinates index the grids directly. No operation checks its coordinates.
//
// On every square cells holds EMPTY exactly when ids holds -1.
class ChessBoard {
 public:
  std::string cells[11][10];
  int ids[11][10];

  ChessBoard();

  bool Reset();
  std::string GetCell(int row, int col) const;
  void SetCell(int row, int col, std::string glyph);
  int GetId(int row, int col) const;
  void SetId(int row, int col, int id);
  // The side marker of the piece on the square, told by its glyph alone.
  std::string GetSide(int row, int col) const;
  bool Display() const;
};

extern ChessBoard theBoard;
