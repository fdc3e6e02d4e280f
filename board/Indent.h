#pragma once

// Every game prompt, game message and line of the drawn board begins with the
// indent (INDENT, seven ideographic spaces); the menu and the leaderboard do not.

#include <string_view>

void PrintIndented(std::string_view gbk);
// The same, then a line end.
void PrintIndentedLine(std::string_view gbk);

// Shrinks the indent for a window too narrow for it and the board, as few columns
// as it shows (0: it cannot tell, and the indent is whole); whole again where it
// fits. Asked before each drawing of the board.
void FitIndent(int windowColumns);
// How many columns the indent takes now.
int IndentColumns();
