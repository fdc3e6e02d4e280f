#pragma once

// A piece of any kind, for tests and benchmarks that take the kind as data. The
// game itself holds its pieces by value.

#include <memory>

#include "board/Layout.h"
#include "pieces/Chess.h"

inline std::unique_ptr<Chess> MakePiece(Kind kind) {
  switch (kind) {
    case Kind::Chariot: return std::make_unique<Chariot>();
    case Kind::Horse: return std::make_unique<Horse>();
    case Kind::Elephant: return std::make_unique<Elephant>();
    case Kind::Advisor: return std::make_unique<Advisor>();
    case Kind::General: return std::make_unique<General>();
    case Kind::Cannon: return std::make_unique<Cannon>();
    case Kind::Soldier: return std::make_unique<Soldier>();
  }
  return nullptr;
}
