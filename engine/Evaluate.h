#pragma once

// What a position is worth without searching: material, where each man stands, and
// how free the chariots and horses are to move.

#include "engine/Types.h"

namespace engine {

class Position;

// What a man on a point adds to the bottom side's score (negative for a top man).
int ManValue(Man man, Point p);

// The score for the side to move.
int Evaluate(const Position& position);

}  // namespace engine
