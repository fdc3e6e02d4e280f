#include "board/ChessBoard.h"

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

void DrawLine(std::string_view line) {
  console::Print(INDENT);
  console::Print(line);
  console::EndLine();
}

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
  DrawLine(line);
}

void Draw(const ChessBoard& board, const ChessBoard::InHand* hand) {
  DrawLine(TOP_EDGE);
  DrawLine(COLUMN_LABELS);
  DrawLine(ROW_RULE);
  for (int row = 1; row <= 10; ++row) {
    DrawRow(board, row, hand);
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
