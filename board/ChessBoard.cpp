#include "board/ChessBoard.h"

#include <utility>

#include "board/Drawing.h"
#include "board/Layout.h"
#include "console/Console.h"

ChessBoard::ChessBoard() : ids{} { Reset(); }

bool ChessBoard::Reset() {
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 9; ++col) {
      cells[row][col] = EMPTY;
      ids[row][col] = NO_PIECE;
    }
  }
  for (const Slot& slot : PIECE_IDS) {
    for (const bool trad : {true, false}) {
      const Placement& at = trad ? slot.trad : slot.simp;
      cells[at.row][at.col] = GlyphOf(slot.kind, trad);
      ids[at.row][at.col] = at.id;
    }
  }
  return true;
}

std::string ChessBoard::GetCell(int row, int col) const { return cells[row][col]; }

void ChessBoard::SetCell(int row, int col, std::string glyph) { cells[row][col] = std::move(glyph); }

int ChessBoard::GetId(int row, int col) const { return ids[row][col]; }

void ChessBoard::SetId(int row, int col, int id) { ids[row][col] = id; }

std::string ChessBoard::GetSide(int row, int col) const {
  const std::string& cell = cells[row][col];
  for (std::string_view glyph : TRAD_GLYPHS)
    if (cell == glyph) return std::string(SIDE_TRAD);
  if (cell == EMPTY) return std::string(NONECHESS);
  return std::string(SIDE_SIMP);
}

namespace {

void DrawLine(std::string_view line) {
  console::Print(INDENT);
  console::Print(line);
  console::EndLine();
}

void DrawRow(const ChessBoard& board, int row) {
  console::Print(INDENT);
  console::Print(FRAME_BAR);
  console::Print(LABELS[row]);
  console::Print(FRAME_BAR);
  for (int col = 1; col <= 9; ++col) {
    console::Print(board.cells[row][col]);
    console::Print(FRAME_BAR);
  }
  console::Print(LABELS[row]);
  console::Print(FRAME_BAR);
  console::EndLine();
}

}  // namespace

bool ChessBoard::Display() const {
  DrawLine(TOP_EDGE);
  DrawLine(COLUMN_LABELS);
  DrawLine(ROW_RULE);
  for (int row = 1; row <= 10; ++row) {
    DrawRow(*this, row);
    if (row == 5) {
      DrawLine(RIVER_TOP);
      for (int band = 0; band < 3; ++band) DrawLine(RIVER_LINE);
      DrawLine(RIVER_BOTTOM);
    } else {
      DrawLine(ROW_RULE);
    }
  }
  DrawLine(COLUMN_LABELS);
  DrawLine(BOTTOM_EDGE);
  return true;
}
