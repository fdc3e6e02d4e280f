// The time a move takes at each level: the median over positions of the start and
// the early game, each searched by a fresh engine as the game asks for a move. Both
// the processor time, which other work on the machine hardly changes, and the time
// on the clock.
//   kivo_levels [positions]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

#include "engine/Engine.h"
#include "engine/Levels.h"
#include "engine/MoveGen.h"
#include "engine/Position.h"

namespace {

// The start, then positions a few plies into games opened at random and played on
// at level 3, seeded.
std::vector<engine::Setup> Positions(int count) {
  std::vector<engine::Setup> setups;
  engine::Position start;
  start.SetStart();
  setups.push_back(SetupOf(start));
  std::mt19937 random(1);
  while (static_cast<int>(setups.size()) < count) {
    engine::Position position;
    position.SetStart();
    for (int ply = 0; ply < 2; ++ply) {
      const std::vector<engine::Move> moves = engine::LegalMoves(position);
      engine::PlayIfLegal(position, moves[random() % moves.size()]);
    }
    engine::Engine player;
    const int plies = 2 + static_cast<int>(random() % 12);
    for (int ply = 0; ply < plies && !position.GameOver(); ++ply) {
      const auto move = player.Choose(SetupOf(position), 3);
      if (!move) break;
      engine::PlayIfLegal(position, *move);
    }
    if (!position.GameOver()) setups.push_back(SetupOf(position));
  }
  return setups;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::vector<engine::Setup> setups = Positions(count);
  const int first = argc > 2 ? std::atoi(argv[2]) : engine::MIN_LEVEL;
  const int last = argc > 3 ? std::atoi(argv[3]) : engine::MAX_LEVEL;
  std::printf("level     nodes  cpu median  cpu max  clock median  (ms, %d positions)\n", count);
  for (int level = first; level <= last; ++level) {
    std::vector<double> cpu;
    std::vector<double> clock;
    for (const engine::Setup& setup : setups) {
      engine::Engine player;
      const std::clock_t cpuStart = std::clock();
      const auto start = std::chrono::steady_clock::now();
      player.Choose(setup, level);
      clock.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
      cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(clock.begin(), clock.end());
    std::printf("%5d  %8llu  %10.1f  %7.1f  %12.1f\n", level,
                static_cast<unsigned long long>(engine::LevelOf(level).nodes), cpu[cpu.size() / 2],
                cpu.back(), clock[clock.size() / 2]);
  }
}
