// What one half-move costs: the move rules, a player's refresh, the drawing in both
// encodings, and whole sessions run in-process, with a count of heap allocations.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include "board/ChessBoard.h"
#include "board/Layout.h"
#include "console/Console.h"
#include "console/NullOutput.h"
#include "game/Menu.h"
#include "pieces/Chess.h"
#include "pieces/PieceFactory.h"
#include "players/Player.h"
#include "scores/ScoreTable.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

console::NullBuffer nullBuffer;
std::ostream nullStream(&nullBuffer);

// A middle game: most pieces out, lines half open.
void LayBusyPosition() {
  struct Placed {
    int row, col;
    std::string_view glyph;
    int id;
  };
  // clang-format off
  static constexpr Placed PIECES[] = {
      {1, 1, TRAD_CHARIOT, 1},  {1, 4, TRAD_ADVISOR, 4},  {1, 5, TRAD_GENERAL, 5},
      {1, 7, TRAD_ELEPHANT, 7}, {2, 5, TRAD_ADVISOR, 6},  {3, 3, TRAD_HORSE, 2},
      {3, 5, TRAD_ELEPHANT, 3}, {3, 8, TRAD_CANNON, 11},  {4, 1, TRAD_SOLDIER, 12},
      {4, 7, TRAD_HORSE, 8},    {5, 5, TRAD_CANNON, 10},  {5, 3, TRAD_SOLDIER, 13},
      {6, 7, TRAD_SOLDIER, 15}, {2, 9, TRAD_CHARIOT, 9},  {6, 5, SIMP_SOLDIER, 19},
      {6, 3, SIMP_HORSE, 25},   {7, 1, SIMP_SOLDIER, 17}, {7, 9, SIMP_SOLDIER, 21},
      {8, 5, SIMP_CANNON, 22},  {8, 8, SIMP_HORSE, 31},   {5, 8, SIMP_CANNON, 23},
      {9, 5, SIMP_ADVISOR, 27}, {10, 5, SIMP_GENERAL, 28}, {10, 6, SIMP_ADVISOR, 29},
      {10, 3, SIMP_ELEPHANT, 26}, {8, 7, SIMP_ELEPHANT, 30}, {4, 4, SIMP_CHARIOT, 24},
      {9, 9, SIMP_CHARIOT, 32},
  };
  // clang-format on
  theBoard.Clear();
  for (const Placed& p : PIECES) {
    theBoard.SetCell(p.row, p.col, std::string(p.glyph));
    theBoard.SetId(p.row, p.col, p.id);
  }
}

void BM_ComputeMoves(benchmark::State& state, Kind kind, int row, int col, std::string_view side) {
  LayBusyPosition();
  const std::unique_ptr<Chess> piece = MakePiece(kind);
  piece->Init(row, col, std::string(side), 0);
  for (auto _ : state) benchmark::DoNotOptimize(piece->ComputeMoves());
}
BENCHMARK_CAPTURE(BM_ComputeMoves, chariot, Kind::Chariot, 4, 4, SIDE_SIMP);
BENCHMARK_CAPTURE(BM_ComputeMoves, horse, Kind::Horse, 3, 3, SIDE_TRAD);
BENCHMARK_CAPTURE(BM_ComputeMoves, elephant, Kind::Elephant, 3, 5, SIDE_TRAD);
BENCHMARK_CAPTURE(BM_ComputeMoves, advisor, Kind::Advisor, 2, 5, SIDE_TRAD);
BENCHMARK_CAPTURE(BM_ComputeMoves, general, Kind::General, 10, 5, SIDE_SIMP);
BENCHMARK_CAPTURE(BM_ComputeMoves, cannon, Kind::Cannon, 5, 5, SIDE_TRAD);
BENCHMARK_CAPTURE(BM_ComputeMoves, soldier, Kind::Soldier, 6, 5, SIDE_SIMP);

void BM_Refresh(benchmark::State& state) {
  theBoard.Reset();
  Player player{std::string(SIDE_SIMP)};
  LayBusyPosition();
  for (auto _ : state) player.Refresh();
}
BENCHMARK(BM_Refresh);

void BM_Display(benchmark::State& state, console::Encoding encoding) {
  std::istringstream in;
  console::Attach(in, nullStream, encoding, false);
  LayBusyPosition();
  for (auto _ : state) {
    theBoard.Display();
    console::Flush();
  }
}
BENCHMARK_CAPTURE(BM_Display, gbk, console::Encoding::Gbk);
BENCHMARK_CAPTURE(BM_Display, utf8, console::Encoding::Utf8);

// A game of `rounds` times four half-moves of chariots going back and forth, then
// a capture of the general that ends it, and the leaderboard.
std::string Session(int rounds) {
  std::string input = "1\n\n";
  for (int i = 0; i < rounds; ++i) input += "10 1\n9 1\n1 1\n2 1\n9 1\n10 1\n2 1\n1 1\n";
  input += "7 5\n6 5\n4 5\n5 5\n6 5\n5 5\n3 2\n3 5\n10 1\n9 1\n3 5\n10 5\nn\n\n\n\n3\n\n";
  return input;
}

// Sessions of 500 and 1,000 half-moves, with the heap allocations each makes.
void BM_Session(benchmark::State& state) {
  // The leaderboard is written at the end of each session; keep it out of the way.
  static const bool inScratch = [] {
    char folder[] = "/tmp/kivo-bench-XXXXXX";
    return mkdtemp(folder) != nullptr && chdir(folder) == 0;
  }();
  if (!inScratch) state.SkipWithError("no scratch folder");
  const int rounds = static_cast<int>(state.range(0));
  const std::string input = Session(rounds);
  long allocated = 0;
  for (auto _ : state) {
    std::istringstream in(input);
    console::Attach(in, nullStream, console::Encoding::Utf8, false);
    theBoard.Reset();
    theScores = ScoreTable();
    const long before = allocations.load();
    RunKivo();
    allocated = allocations.load() - before;
  }
  state.counters["half_moves"] = 4.0 * rounds + 6;
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_Session)->Arg(125)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
