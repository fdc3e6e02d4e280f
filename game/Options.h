#pragma once

// The command line: read once here and handed down as plain values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.h"
#include "engine/Types.h"

using console::ColorWhen;
using console::WantClear;
using console::WantColor;

struct Options {
  enum class Action { Play, Help, Version, Refuse } action = Action::Play;
  ColorWhen color = ColorWhen::Auto;
  console::AmbiWidth ambiwidth = console::AmbiWidth::Auto;
  // --mouse=auto: clicks answer the move prompts where the terminal reports them.
  bool mouse = true;
  int aiLevel = 0;  // the computer's level when it plays the top side; 0 when people play both
  // With the computer: makes its choices among near-equal moves the same in every run.
  std::optional<std::uint64_t> seed;
  // --fen: where every game starts, with its side to move; the starting layout without.
  std::optional<engine::Setup> start;
  std::string problem;  // with Refuse: what was wrong, in one line
  std::string record;   // a file that each game of the run is appended to, as PGN
  std::string replay;   // a PGN file whose game is shown move by move instead of playing
  int game = 1;         // which game of the replayed file, from 1
};

Options ParseOptions(const std::vector<std::string>& arguments);

constexpr std::string_view TRY_HELP = "Try 'kivo --help'.\n";
constexpr std::string_view HELP_TEXT =
    "Usage: kivo [OPTION]...\n"
    "Chinese chess (xiangqi) in the console, for two players who share one keyboard,\n"
    "or for one player against the computer.\n"
    "\n"
    "Choose 1 in the menu to play. The side at the bottom moves first. A move is two\n"
    "squares, each typed as its row and column: rows 1 to 10 from the top, columns\n"
    "1 to 9 from the left, as the labels around the board show. For example, \"7 5\"\n"
    "picks up the piece on row 7, column 5, and \"6 5\" puts it down one row up.\n"
    "There is no check: a game ends when a general is captured.\n"
    "\n"
    "The leaderboard of the five best running scores is kept in Score.txt in the\n"
    "current folder.\n"
    "\n"
    "Options:\n"
    "      --ai[=LEVEL]    play against the computer, which plays the top side\n"
    "                      (\"AI\"); LEVEL is 1 (easiest) to 10 (strongest), 3 by\n"
    "                      default (about 1819 on Fairy-Stockfish's UCI_Elo scale)\n"
    "      --color[=WHEN]  colour each side's pieces, mark the last move and show\n"
    "                      where a picked-up piece may go; WHEN is 'auto' (the\n"
    "                      default: on a terminal, unless NO_COLOR is set or TERM\n"
    "                      is 'dumb'), 'always' or 'never'\n"
    "      --ambiwidth=WIDTH\n"
    "                      how many columns the terminal gives the lines and\n"
    "                      labels of the board: 'auto' (the default: the terminal\n"
    "                      is asked), 'single' (they are padded to two) or\n"
    "                      'double'; nothing changes on a pipe\n"
    "      --mouse=WHEN    'auto' (the default): on a terminal, a click on a\n"
    "                      square answers a move prompt with its row and column;\n"
    "                      'never' leaves the mouse to the terminal. Hold Shift to\n"
    "                      select text while clicks go to the game; after a\n"
    "                      killed game, 'reset' gives the terminal back\n"
    "      --fen=FEN       start every game from the position FEN, as kivo-engine\n"
    "                      reads it: uppercase the bottom side, then 'w' for it\n"
    "                      to move or 'b' for the top side; pieces not on the\n"
    "                      board are the captured ones\n"
    "      --seed=N        with --ai, the same N, level and answers give the same\n"
    "                      games (without it, each game differs)\n"
    "      --record=FILE   append each game of the run to FILE as PGN, its moves in\n"
    "                      ICCS (H2-E2)\n"
    "      --replay=FILE   show a game of the PGN file FILE move by move instead of\n"
    "                      playing: on a terminal with a curve of its scores, keys\n"
    "                      Right/Enter, Left/Backspace, Home, End, clicks, q to end;\n"
    "                      on a pipe one line a move: its number, ICCS,\n"
    "                      Chinese notation, WXF and the score after it in soldiers,\n"
    "                      for the bottom side (+M3: it takes the general in three\n"
    "                      half-moves), then the result\n"
    "      --game=N        with --replay, the Nth game of the file (1 by default)\n"
    "      --help          show this help and exit\n"
    "      --version       show the version and exit\n"
    "\n"
    "Exit status: 0 when the game ends, 1 when its output cannot be written or a\n"
    "replayed file cannot be read, 2 for a wrong option.\n";
