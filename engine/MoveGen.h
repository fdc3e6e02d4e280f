#pragma once

// The moves of the side to move under the position's rules: under Kivo exactly as
// the game's pieces allow them. Kivo and XqGame have no check: every move a man's
// rule allows is legal, even one that leaves its own general to be taken. Under
// Xiangqi only the moves that leave the mover's general unattacked are given.

#include <cstdint>
#include <vector>

#include "engine/Types.h"

namespace engine {

class Position;

// More than any position can have: 16 men, none with more than 17 targets.
constexpr int MAX_MOVES = 256;

struct MoveList {
  MoveCode moves[MAX_MOVES];
  int size = 0;
  void Add(MoveCode m) { moves[size++] = m; }
  const MoveCode* begin() const { return moves; }
  const MoveCode* end() const { return moves + size; }
};

// Every move of the side to move.
void GenerateAll(const Position& position, MoveList& list);
// Only the moves that take a man.
void GenerateCaptures(const Position& position, MoveList& list);
// Whether the move is one of the side to move's.
bool IsLegal(const Position& position, MoveCode move);
// The moves of the side to move in the game's coordinates, in the generator's order.
std::vector<Move> LegalMoves(const Position& position);
// Plays the move if the side to move may make it; false, and nothing changes,
// otherwise.
bool PlayIfLegal(Position& position, Move move);
// Whether the side to move can take a general of the other side now.
bool CanTakeGeneral(const Position& position);
// Whether the side's general could be taken, were it the other side's move: looked
// at from the general's point, with no moves generated. Under Xiangqi: in check,
// facing generals included.
bool GeneralAttacked(const Position& position, Side side);

// Taking a general ends the game: in an exchange it outweighs all the other men.
constexpr int GENERAL_WORTH = 20000;

// The material the side to move wins by the capture and the exchange that may follow
// on its target point, each side taking with its least valuable man first and free
// to stop: men's values as the evaluation's under the position's rules. Men that
// may not leave their point (pinned, or guarding their general) are not seen.
int See(const Position& position, MoveCode capture);
// Whether See(position, capture) >= threshold, with no more of the exchange looked
// at than it takes to tell.
bool SeeAtLeast(const Position& position, MoveCode capture, int threshold);

}  // namespace engine
