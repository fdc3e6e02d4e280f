#include "board/ChessBoard.h"
#include "scores/ScoreTable.h"

// Built in this order before main starts and destroyed in reverse; both live in
// this one file so that the order is certain.
ChessBoard theBoard;
ScoreTable theScores;
