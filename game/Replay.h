#pragma once

// A game of a PGN file shown move by move instead of played: on a pipe, one line a
// move with its notations and its score, then the result.

#include <functional>
#include <string>

#include "console/Encoding.h"
#include "engine/Position.h"
#include "engine/TranspositionTable.h"
#include "record/Pgn.h"

// The level whose search scores each position: its node budget gives the same
// numbers on any machine, in a few seconds for a whole game.
constexpr int REPLAY_LEVEL = 7;

// The game's lines, in GBK: "1. h2e2 炮二平五 C2.5 +0.3" a move (the score in soldiers
// for the bottom side after the move), then the result. Each position is searched
// with an emptied table, so that its score does not depend on what came before.
// line is called with each line as soon as it is scored.
void ReplayLines(const record::Game& game, int level,
                 const std::function<void(const std::string&)>& line);

// The score of the position for the bottom side, by the level's search from an
// emptied table, of the position alone, without the moves that led to it; a side
// without its general has lost.
int BottomScore(const engine::Position& position, engine::TranspositionTable& table, int level);

// The score of a search as the lines show it: "+0.3", "-1.2", "+M3" where the bottom
// side takes the general in three half-moves, "-M0" once it has lost it.
std::string ScoreText(int bottomScore);

// Reads game number of the file and shows it: on a terminal that is cleared and read
// key by key, on a screen that is looked through; elsewhere it prints its lines. A file
// that cannot be read, is not PGN, has fewer games or an illegal move is named in one
// line on standard error, with nothing printed, and gives status 1.
// encoding is the locale's, for standard error.
int RunReplay(const std::string& path, int number, console::Encoding encoding);
