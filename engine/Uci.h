#pragma once

// The Universal Chess Interface as Fairy-Stockfish speaks it for xiangqi. This only
// reads words and prints: the notation is engine/Notation's, the clock's share
// engine/Limits', the search the engine's. Every message to the user goes both to
// the error stream and to the output as "info string"; bad input changes nothing
// but what the message says.

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Notation.h"
#include "engine/Position.h"
#include "engine/Search.h"
#include "engine/Strength.h"
#include "engine/TranspositionTable.h"

namespace engine {

class Uci {
 public:
  // A line of input if one has come in, without waiting: what the search polls.
  using Poll = std::function<bool(std::string& line)>;
  // The next line, waiting for it; false at the end of input.
  using Wait = std::function<bool(std::string& line)>;

  // The commands held while a search runs, at most; more are dropped.
  static constexpr std::size_t MOST_PENDING = 1 << 16;
  static constexpr std::size_t MOST_PENDING_BYTES = 16 << 20;

  Uci(std::ostream& out, std::ostream& err, Poll poll, Wait wait);

  // One command line; false once the engine should end.
  bool Handle(const std::string& line);

  // Bounds for a fuzzer, which must answer every input within a second: the nodes of
  // any search, the depth of perft, the table's size and the threads that search.
  void Cap(std::uint64_t nodes, int perftDepth, std::size_t tableMb, int searchThreads);

 private:
  enum class Type { Check, Spin, Combo, Button };
  // An option as uci declares it and setoption sets it. apply gets a value already
  // checked against the type and range: the number of a spin, a check's 0 or 1, the
  // index of a combo's value.
  struct Option {
    std::string name;
    Type type;
    std::int64_t defaultValue;
    std::int64_t min;
    std::int64_t max;
    std::vector<std::string> values;  // a combo's
    std::function<void(std::int64_t)> apply;
  };

  void DeclareOptions();
  bool HandleOne(const std::string& line);
  void Identify();
  void SetOption(const std::vector<std::string>& words);
  void SetPosition(const std::vector<std::string>& words);
  void SetStart();
  void Go(const std::vector<std::string>& words);
  void Perft(int depth);
  void Search(Limits limits);
  void PrintInfo(const Info& found);
  // Polls the input while a search or perft runs: true once it is to stop.
  bool Interrupted();
  // A line read while searching: true when it stops the search.
  bool DuringSearch(const std::string& line);
  void Say(const std::string& message);
  std::size_t TableMb(std::size_t megabytes) const;

  std::ostream& out;
  std::ostream& err;
  Poll poll;
  Wait wait;
  // The options' values start as their defaults in the table.
  std::vector<Option> options;
  TranspositionTable table;
  Position position;  // with the moves played, which count for repetitions
  int halfMoves = 0;
  int fullMoves = 1;
  Rules variant = Rules::Kivo;  // for the next position command
  int level = DEFAULT_LEVEL;
  int threads = 1;
  int overheadMs = 10;
  int multiPv = 1;
  bool ponder = false;
  bool limitStrength = false;
  int elo = DEFAULT_ELO;
  bool debug = false;

  Limits* running = nullptr;  // the search's limits, which ponderhit changes
  bool stopped = false;
  bool quitting = false;
  std::uint64_t mostNodes = 0;
  int mostPerft = 0;
  std::size_t mostMb = 0;
  int mostThreads = 0;
  std::deque<std::string> pending;  // commands that came during a search
  std::size_t pendingBytes = 0;
  bool dropping = false;  // commands of this search are being dropped
};

}  // namespace engine
