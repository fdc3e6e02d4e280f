#pragma once

// The game's own count of moves, against which the engine is tested: positions laid
// out on theBoard, and every move the game's pieces allow there, from maps freshly
// computed by each kind's rule.

#include <cstdint>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Position.h"

// From row, from column, to row, to column.
using GameMove = std::tuple<int, int, int, int>;

// Lays the engine's position out on theBoard: glyphs, and an id for every man.
void LayOut(const engine::Position& position);

// The moves of a side on theBoard: the union of the maps of its pieces there.
std::set<GameMove> GameMoves(bool trad);

// Whether the side's piece on the move's first square, with its map computed afresh,
// reaches the second: the game would accept the move.
bool GameAllows(const GameMove& move, bool trad);

// The leaves of the move tree below theBoard with the given side to move, counted by
// the game's pieces. A game ends when a general has been captured. theBoard is the
// same afterwards.
std::uint64_t GamePerft(bool trad, int depth);

// GamePerft below each of the side's moves.
std::vector<std::pair<GameMove, std::uint64_t>> GamePerftDivide(bool trad, int depth);
