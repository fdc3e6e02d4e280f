#pragma once

// Every game prompt, game message and line of the drawn board begins with the
// indent (INDENT, seven ideographic spaces); the menu and the leaderboard do not.

#include <string_view>

void PrintIndented(std::string_view gbk);
// The same, then a line end.
void PrintIndentedLine(std::string_view gbk);
