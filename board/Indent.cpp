#include "board/Indent.h"

#include "board/Drawing.h"
#include "board/Glyphs.h"
#include "console/Console.h"

namespace {

// In bytes of INDENT, which are its columns: each ideographic space takes two.
std::size_t theIndentKept = INDENT.size();

}  // namespace

void PrintIndented(std::string_view gbk) {
  console::Print(INDENT.substr(0, theIndentKept));
  console::Print(gbk);
}

void PrintIndentedLine(std::string_view gbk) {
  PrintIndented(gbk);
  console::EndLine();
}

void FitIndent(int windowColumns) {
  // A line of the board takes as many columns as it has GBK bytes.
  const int board = static_cast<int>(TOP_EDGE.size());
  const int room = windowColumns - board;
  if (windowColumns <= 0 || room >= static_cast<int>(INDENT.size())) {
    theIndentKept = INDENT.size();
  } else {
    theIndentKept = room > 0 ? static_cast<std::size_t>(room / 2 * 2) : 0;
  }
}

int IndentColumns() { return static_cast<int>(theIndentKept); }
