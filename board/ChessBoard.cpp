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

// Collects the pieces of a board row, so that the console converts the row in one
// go. A piece that would not fit sends what has been collected first.
class RowText {
 public:
  void Add(std::string_view text) {
    if (size_ + text.size() > sizeof text_) Send();
    if (text.size() > sizeof text_) {
      console::Print(text);
      return;
    }
    for (const char c : text) text_[size_++] = c;
  }
  void Send() {
    console::Print(std::string_view(text_, size_));
    size_ = 0;
  }

 private:
  char text_[128];
  std::size_t size_ = 0;
};

void DrawRow(const ChessBoard& board, int row) {
  RowText line;
  line.Add(INDENT);
  line.Add(FRAME_BAR);
  line.Add(LABELS[row]);
  line.Add(FRAME_BAR);
  for (int col = 1; col <= 9; ++col) {
    line.Add(board.cells[row][col]);
    line.Add(FRAME_BAR);
  }
  line.Add(LABELS[row]);
  line.Add(FRAME_BAR);
  line.Send();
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
