#pragma once

// One game on theBoard, from its set-up to the question whether to play again.
// True when the user asks for another game.
bool PlayGame();
