#include "board/ChessBoard.h"

#include "board/Drawing.h"
#include "board/Indent.h"
#include "board/Layout.h"
#include "console/Console.h"

ChessBoard::ChessBoard() : ids{} { Reset(); }

// Written with SetCell and SetId: GCC 12 at -O2 dropped the same loop over the
// grids themselves once it was inlined into Reset.
void ChessBoard::Clear() {
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 9; ++col) {
      SetCell(row, col, std::string(EMPTY));
      SetId(row, col, NO_PIECE);
    }
  }
}

bool ChessBoard::Reset() {
  Clear();
  lastFrom = lastTo = Square{};
  for (const Slot& slot : PIECE_IDS) {
    for (const bool trad : {true, false}) {
      const Placement& at = trad ? slot.trad : slot.simp;
      cells[at.row][at.col] = GlyphOf(slot.kind, trad);
      ids[at.row][at.col] = at.id;
    }
  }
  return true;
}

namespace {

// On a real board the side that moves first is red.
console::Ink InkOf(const std::string& side) {
  if (side == SIDE_SIMP) return console::Ink::Red;
  if (side == SIDE_TRAD) return console::Ink::Black;
  return console::Ink::Plain;
}

// With a piece in hand its square shows it again, and the last move gives way to
// the squares it may go to.
void DrawRow(const ChessBoard& board, int row, const ChessBoard::InHand* hand) {
  std::string line(FRAME_BAR);
  line += LABELS[row];
  line += FRAME_BAR;
  for (int col = 1; col <= 9; ++col) {
    const ChessBoard::Square here{row, col};
    std::string glyph = board.cells[row][col];
    console::Mark mark = console::Mark::None;
    if (hand == nullptr) {
      if (board.lastFrom == here || board.lastTo == here) mark = console::Mark::LastMove;
    } else if (hand->from == here) {
      glyph = hand->glyph;
      mark = console::Mark::Lifted;
    } else if (hand->reach[row][col]) {
      mark = console::Mark::Reachable;
    }
    line += console::Inked(glyph, InkOf(ChessBoard::SideOf(glyph)), mark);
    line += FRAME_BAR;
  }
  line += LABELS[row];
  line += FRAME_BAR;
  PrintIndentedLine(line);
}

void Draw(const ChessBoard& board, const ChessBoard::InHand* hand) {
  PrintIndentedLine(TOP_EDGE);
  PrintIndentedLine(COLUMN_LABELS);
  PrintIndentedLine(ROW_RULE);
  for (int row = 1; row <= 10; ++row) {
    DrawRow(board, row, hand);
    if (row == 5) {
      PrintIndentedLine(RIVER_TOP);
      for (int band = 0; band < 3; ++band) PrintIndentedLine(RIVER_LINE);
      PrintIndentedLine(RIVER_BOTTOM);
    } else {
      PrintIndentedLine(ROW_RULE);
    }
  }
  PrintIndentedLine(COLUMN_LABELS);
  PrintIndentedLine(BOTTOM_EDGE);
}

}  // namespace

bool ChessBoard::Display() const {
  Draw(*this, nullptr);
  return true;
}

bool ChessBoard::Display(const InHand& hand) const {
  Draw(*this, &hand);
  return true;
}
