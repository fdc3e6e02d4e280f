#pragma once

class Computer;

// One game on theBoard, from its set-up to the question whether to play again.
// True when the user asks for another game. With a computer, it plays the "AI"
// side; otherwise people type both.
bool PlayGame(Computer* computer = nullptr);
