#include "engine/Perft.h"

#include "engine/MoveGen.h"
#include "engine/Position.h"

namespace engine {

std::uint64_t Perft(Position& position, int depth) {
  if (depth <= 0) return 1;
  if (position.GameOver()) return 0;
  MoveList list;
  GenerateAll(position, list);
  if (depth == 1) return static_cast<std::uint64_t>(list.size);
  std::uint64_t count = 0;
  for (const MoveCode m : list) {
    position.Do(m);
    count += Perft(position, depth - 1);
    position.Undo();
  }
  return count;
}

std::vector<std::pair<Move, std::uint64_t>> PerftDivide(Position& position, int depth) {
  std::vector<std::pair<Move, std::uint64_t>> counts;
  if (depth <= 0 || position.GameOver()) return counts;
  MoveList list;
  GenerateAll(position, list);
  for (const MoveCode m : list) {
    position.Do(m);
    counts.emplace_back(MoveOf(m), Perft(position, depth - 1));
    position.Undo();
  }
  return counts;
}

}  // namespace engine
