#pragma once

#include <vector>

#include "engine/Types.h"

class Computer;
class Player;

// One game on theBoard, from its set-up to the question whether to play again.
// True when the user asks for another game. With a computer, it plays the "AI"
// side; otherwise people type both.
bool PlayGame(Computer* computer = nullptr);

// Plays moves again on theBoard from the starting layout, the first by the "Your"
// side, through the same operations as a game, into the two players, new for it.
// A game takes moves back this way.
void ReplayGame(const std::vector<engine::Move>& moves, Player& ai, Player& your);
