#include "board/Indent.h"

#include "board/Glyphs.h"
#include "console/Console.h"

void PrintIndented(std::string_view gbk) {
  console::Print(INDENT);
  console::Print(gbk);
}

void PrintIndentedLine(std::string_view gbk) {
  PrintIndented(gbk);
  console::EndLine();
}
