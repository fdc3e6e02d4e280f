#pragma once

// What the search decides at each node, told to an observer, so that tests can hold
// its rules against every decision of real searches: which moves it prunes or
// reduces, when it passes or gives up a whole node, and which bounds it stores.

#include "engine/Search.h"
#include "engine/TranspositionTable.h"
#include "engine/Types.h"

namespace engine {

// One move at a node, before it is searched or skipped.
struct MoveDecision {
  int ply = 0;
  int depth = 0;
  MoveCode move = NO_MOVE;
  int number = 0;  // 1 for the first move searched at the node
  bool pvNode = false;
  bool capture = false;
  bool threatens = false;  // the move attacks the other general
  bool inDanger = false;   // the mover's general can be taken
  bool tableMove = false;
  bool killer = false;
  bool pruned = false;
  int reduction = 0;  // plies off the first, narrow search of the move
};

class SearchTrace {
 public:
  virtual ~SearchTrace() = default;
  virtual void OnMove(const MoveDecision&) {}
  // The side to move passes; only ply, depth, pvNode and inDanger are told.
  virtual void OnNullMove(const MoveDecision&) {}
  // A whole node left unsearched, its evaluation far enough above beta; told as a pass.
  virtual void OnCut(const MoveDecision&) {}
  // A node's result, from the window it was searched with.
  virtual void OnStore(int /*alpha*/, int /*beta*/, int /*score*/, Bound /*bound*/) {}
};

// Plies off the first, narrow search of a late quiet move: more the deeper the node
// and the later the move, fewer on the main line and for a move whose history is
// good; a reduced move is still searched at least one ply.
int LateMoveReduction(int depth, int number, bool pvNode, int history);

// Search, telling trace every decision.
Outcome SearchTraced(Position& position, TranspositionTable& table, const Limits& limits,
                     SearchTrace& trace);

}  // namespace engine
