#include "engine/Uci.h"

#include <algorithm>
#include <cctype>
#include <ostream>
#include <sstream>

#include "engine/Levels.h"
#include "engine/MoveGen.h"
#include "engine/Perft.h"
#include "engine/Strength.h"

namespace engine {

namespace {

constexpr int MAX_PERFT = 7;
constexpr int MAX_THREADS = 256;
constexpr int MAX_MULTI_PV = 500;
constexpr int MAX_OVERHEAD_MS = 5000;
constexpr int MAX_MATE = MAX_DEPTH / 2;

// The rules UCI_Variant names, the default first. A new rule set is one more row.
struct Variant {
  const char* name;
  Rules rules;
};
constexpr Variant VARIANTS[] = {
    {"kivo", Rules::Kivo},
    {"xqgame", Rules::XqGame},
    {"xiangqi", Rules::Xiangqi},
};

// The words of go that take a number, and those that stand alone; searchmoves
// reads moves up to the next of them.
const char* const GO_NUMBERS[] = {
    "depth", "nodes", "movetime", "mate", "wtime", "btime", "winc", "binc", "movestogo",
};
const char* const GO_FLAGS[] = {"infinite", "ponder", "searchmoves", "perft"};

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Joined(std::vector<std::string>::const_iterator from,
                   std::vector<std::string>::const_iterator to) {
  std::string text;
  for (auto word = from; word != to; ++word) text += (text.empty() ? "" : " ") + *word;
  return text;
}

bool IsGoWord(const std::string& word) {
  return std::find(std::begin(GO_NUMBERS), std::end(GO_NUMBERS), word) != std::end(GO_NUMBERS) ||
         std::find(std::begin(GO_FLAGS), std::end(GO_FLAGS), word) != std::end(GO_FLAGS);
}

// The moves of the side to move while the game goes on: none once a general is taken.
std::vector<Move> PlayableMoves(const Position& position) {
  return position.GameOver() ? std::vector<Move>() : LegalMoves(position);
}

// A score as UCI gives it: centipawns, or a win's distance in moves, the plies to
// the end halved upwards, negative when the side to move loses.
std::string ScoreText(int score) {
  if (score >= WIN_BOUND) return "mate " + std::to_string((WIN - score + 1) / 2);
  if (score <= -WIN_BOUND) return "mate " + std::to_string(-((WIN + score) / 2));
  return "cp " + std::to_string(score);
}

}  // namespace

Uci::Uci(std::ostream& out, std::ostream& err, Poll poll, Wait wait)
    : out(out), err(err), poll(std::move(poll)), wait(std::move(wait)) {
  DeclareOptions();
  SetStart();
}

// ---- The options ----

void Uci::DeclareOptions() {
  std::vector<std::string> variants;
  for (const Variant& v : VARIANTS) variants.push_back(v.name);
  options = {
      {"UCI_Variant", Type::Combo, 0, 0, 0, variants,
       [this](std::int64_t index) {
         // What the table learnt under other rules would mislead the search.
         variant = VARIANTS[index].rules;
         table.Clear();
       }},
      {"Threads",
       Type::Spin,
       1,
       1,
       MAX_THREADS,
       {},
       [this](std::int64_t n) { threads = static_cast<int>(n); }},
      {"Hash",
       Type::Spin,
       static_cast<std::int64_t>(TranspositionTable::DEFAULT_MB),
       1,
       static_cast<std::int64_t>(TranspositionTable::MAX_MB),
       {},
       [this](std::int64_t mb) { table.Resize(TableMb(static_cast<std::size_t>(mb))); }},
      {"Clear Hash", Type::Button, 0, 0, 0, {}, [this](std::int64_t) { table.Clear(); }},
      {"Move Overhead",
       Type::Spin,
       10,
       0,
       MAX_OVERHEAD_MS,
       {},
       [this](std::int64_t ms) { overheadMs = static_cast<int>(ms); }},
      {"MultiPV",
       Type::Spin,
       1,
       1,
       MAX_MULTI_PV,
       {},
       [this](std::int64_t n) { multiPv = static_cast<int>(n); }},
      {"Ponder", Type::Check, 0, 0, 1, {}, [this](std::int64_t on) { ponder = on != 0; }},
      {"UCI_LimitStrength",
       Type::Check,
       0,
       0,
       1,
       {},
       [this](std::int64_t on) { limitStrength = on != 0; }},
      {"UCI_Elo",
       Type::Spin,
       DEFAULT_ELO,
       MIN_ELO,
       MAX_ELO,
       {},
       [this](std::int64_t e) { elo = static_cast<int>(e); }},
      {"Level",
       Type::Spin,
       DEFAULT_LEVEL,
       MIN_LEVEL,
       MAX_LEVEL,
       {},
       [this](std::int64_t n) {
         // The level's own table too, since its size changes the moves a search finds.
         level = static_cast<int>(n);
         table.Resize(TableMb(static_cast<std::size_t>(LevelOf(level).tableMb)));
       }},
  };
}

std::size_t Uci::TableMb(std::size_t megabytes) const {
  return mostMb > 0 ? std::min(megabytes, mostMb) : megabytes;
}

void Uci::Identify() {
  out << "id name Kivo\n"
      << "id author the Kivo developers\n"
      << "\n";
  for (const Option& option : options) {
    out << "option name " << option.name << " type ";
    switch (option.type) {
      case Type::Check:
        out << "check default " << (option.defaultValue != 0 ? "true" : "false");
        break;
      case Type::Spin:
        out << "spin default " << option.defaultValue << " min " << option.min << " max "
            << option.max;
        break;
      case Type::Combo:
        out << "combo default " << option.values[static_cast<std::size_t>(option.defaultValue)];
        for (const std::string& value : option.values) out << " var " << value;
        break;
      case Type::Button: out << "button"; break;
    }
    out << "\n";
  }
  out << "uciok" << std::endl;
}

void Uci::SetOption(const std::vector<std::string>& words) {
  // setoption name NAME [value VALUE], where both may hold blanks; names and values
  // are read in any case.
  const auto valueAt = std::find(words.begin(), words.end(), "value");
  if (words.size() < 3 || words[1] != "name" || valueAt == words.begin() + 2) {
    Say("setoption takes 'name NAME [value VALUE]'");
    return;
  }
  const std::string name = Joined(words.begin() + 2, valueAt);
  const bool valued = valueAt != words.end();
  const std::string value = valued ? Joined(valueAt + 1, words.end()) : "";
  const auto option = std::find_if(options.begin(), options.end(), [&name](const Option& o) {
    return Lower(o.name) == Lower(name);
  });
  if (option == options.end()) {
    Say("no option '" + name + "'");
    return;
  }
  std::uint64_t number = 0;
  switch (option->type) {
    case Type::Button:
      if (valued) Say(option->name + " takes no value");
      else option->apply(0);
      return;
    case Type::Check:
      if (Lower(value) != "true" && Lower(value) != "false")
        Say(option->name + " is true or false, not '" + value + "'");
      else option->apply(Lower(value) == "true" ? 1 : 0);
      return;
    case Type::Spin:
      if (!ParseCount(value, static_cast<std::uint64_t>(option->max), number) ||
          static_cast<std::int64_t>(number) < option->min)
        Say(option->name + " is a number from " + std::to_string(option->min) + " to " +
            std::to_string(option->max) + ", not '" + value + "'");
      else option->apply(static_cast<std::int64_t>(number));
      return;
    case Type::Combo: {
      const std::vector<std::string>& values = option->values;
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (Lower(values[i]) == Lower(value)) {
          option->apply(static_cast<std::int64_t>(i));
          return;
        }
      }
      std::string listed;
      for (std::size_t i = 0; i < values.size(); ++i)
        listed += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + ("'" + values[i] + "'");
      Say(option->name + " is " + listed + ", not '" + value + "'");
      return;
    }
  }
}

// ---- Commands ----

void Uci::Say(const std::string& message) {
  // A message quotes what it refuses, which may be a word of any length.
  constexpr std::size_t MOST_SHOWN = 200;
  const std::string shown =
      message.size() > MOST_SHOWN ? message.substr(0, MOST_SHOWN) + "..." : message;
  out << "info string " << shown << std::endl;
  err << "kivo-engine: " << shown << std::endl;
}

void Uci::Cap(std::uint64_t nodes, int perftDepth, std::size_t tableMb, int searchThreads) {
  mostNodes = nodes;
  mostThreads = searchThreads;
  mostPerft = perftDepth;
  mostMb = tableMb;
  table.Resize(TableMb(table.Megabytes()));
}

bool Uci::Handle(const std::string& line) {
  // Commands that came during a search wait their turn here, in a loop: however many
  // there are, they take no stack.
  bool going = HandleOne(line);
  while (going && !pending.empty()) {
    const std::string next = std::move(pending.front());
    pending.pop_front();
    pendingBytes -= next.size();
    going = HandleOne(next);
  }
  return going;
}

bool Uci::HandleOne(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return !quitting;
  const std::string& command = words[0];
  if (command == "uci") {
    Identify();
  } else if (command == "isready") {
    out << "readyok" << std::endl;
  } else if (command == "setoption") {
    SetOption(words);
  } else if (command == "ucinewgame") {
    // A new game: nothing learnt or played in the last one counts.
    table.Clear();
    SetStart();
  } else if (command == "position") {
    SetPosition(words);
  } else if (command == "go") {
    Go(words);
  } else if (command == "stop" || command == "ponderhit") {
    // Nothing runs: a word that came after the search ended.
  } else if (command == "debug") {
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
      Say("debug takes 'on' or 'off'");
    else debug = words[1] == "on";
  } else if (command == "d") {
    out << "Fen: " << FenText(SetupOf(position), halfMoves, fullMoves) << std::endl;
  } else if (command == "quit") {
    return false;
  } else {
    Say("unknown command '" + command + "'");
  }
  return !quitting;
}

void Uci::SetStart() {
  std::string fault;
  position = PositionOf(*ParseFen(START_FEN, fault));
  position.SetRules(variant);
  halfMoves = 0;
  fullMoves = 1;
}

void Uci::SetPosition(const std::vector<std::string>& words) {
  // position startpos|fen FEN [moves MOVE...]. A position that cannot be read leaves
  // the start; a move that cannot be played leaves the position before it.
  SetStart();
  const auto movesAt = std::find(words.begin(), words.end(), "moves");
  std::string fen;
  if (words.size() >= 2 && words[1] == "startpos" && movesAt == words.begin() + 2) {
    fen = START_FEN;
  } else if (words.size() >= 2 && words[1] == "fen" && movesAt != words.begin() + 2) {
    fen = Joined(words.begin() + 2, movesAt);
  } else {
    Say("position takes 'startpos' or 'fen FEN', then 'moves ...'; the start position is set");
    return;
  }
  std::string fault;
  const std::optional<Setup> setup = ParseFen(fen, fault);
  if (!setup) {
    Say("bad FEN: " + fault + "; the start position is set");
    return;
  }
  const FenCounters counters = CountersOf(fen);
  position = PositionOf(*setup);
  position.SetRules(variant);
  position.SetSinceCapture(counters.halfMoves);
  halfMoves = counters.halfMoves;
  fullMoves = counters.fullMoves;
  if (movesAt == words.end()) return;
  for (auto word = movesAt + 1; word != words.end(); ++word) {
    const std::optional<Move> move = ParseMove(*word);
    const std::vector<Move> legal = PlayableMoves(position);
    if (!move || std::find(legal.begin(), legal.end(), *move) == legal.end()) {
      Say(std::string(move ? "illegal move '" : "not a move: '") + *word + "' in " +
          FenText(SetupOf(position), halfMoves, fullMoves) +
          "; the position is the one before it, the moves from it on are dropped");
      return;
    }
    const bool capture = position.PieceAt(move->to).present;
    halfMoves = capture ? 0 : halfMoves + 1;
    if (position.SideToMove() == Side::Top) ++fullMoves;
    position.Do(CodeOf(*move));
  }
}

void Uci::Go(const std::vector<std::string>& words) {
  if (words.size() >= 2 && words[1] == "perft") {
    std::uint64_t depth = 0;
    if (words.size() != 3 || !ParseCount(words[2], MAX_PERFT, depth) || depth < 1) {
      Say("go perft takes one depth from 1 to " + std::to_string(MAX_PERFT));
      return;
    }
    Perft(mostPerft > 0 ? std::min(static_cast<int>(depth), mostPerft) : static_cast<int>(depth));
    return;
  }
  // A GUI waits for the answer to every search, also to one it asked for badly.
  const auto refuse = [this](const std::string& fault) {
    Say(fault);
    out << "bestmove (none)" << std::endl;
  };
  Limits limits;
  std::uint64_t times[2] = {};  // wtime and btime
  bool timed[2] = {};
  std::uint64_t increments[2] = {};
  std::uint64_t movesToGo = 0;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    std::uint64_t number = 0;
    if (word == "infinite" || word == "ponder") {
      (word == "infinite" ? limits.infinite : limits.pondering) = true;
      continue;
    }
    if (word == "searchmoves") {
      // The moves up to the next word of go.
      const std::vector<Move> legal = PlayableMoves(position);
      for (; i + 1 < words.size() && !IsGoWord(words[i + 1]); ++i) {
        const std::optional<Move> move = ParseMove(words[i + 1]);
        if (!move || std::find(legal.begin(), legal.end(), *move) == legal.end()) {
          refuse("searchmoves: '" + words[i + 1] + "' is not a legal move here");
          return;
        }
        limits.searchMoves.push_back(*move);
      }
      if (limits.searchMoves.empty()) {
        refuse("searchmoves names no move");
        return;
      }
      continue;
    }
    if (std::find(std::begin(GO_NUMBERS), std::end(GO_NUMBERS), word) == std::end(GO_NUMBERS)) {
      refuse("go: unknown argument '" + word + "'");
      return;
    }
    if (i + 1 == words.size() || !ParseCount(words[i + 1], 1000000000000000ULL, number)) {
      refuse("go: '" + word + "' needs a number");
      return;
    }
    ++i;
    if (word == "depth") {
      if (number < 1 || number > MAX_DEPTH) {
        refuse("go depth is 1 to " + std::to_string(MAX_DEPTH));
        return;
      }
      limits.depth = static_cast<int>(number);
    } else if (word == "mate") {
      if (number < 1 || number > MAX_MATE) {
        refuse("go mate is 1 to " + std::to_string(MAX_MATE) + " moves");
        return;
      }
      limits.mateMoves = static_cast<int>(number);
    } else if (word == "nodes" || word == "movetime") {
      if (number < 1) {
        refuse("go " + word + " is at least 1");
        return;
      }
      if (word == "nodes") limits.nodes = number;
      if (word == "movetime")
        limits.movetimeMs = static_cast<int>(std::min<std::uint64_t>(number, 1u << 30));
    } else {
      const int side = word[0] == 'w' ? 0 : 1;
      if (word == "wtime" || word == "btime") times[side] = number, timed[side] = true;
      if (word == "winc" || word == "binc") increments[side] = number;
      if (word == "movestogo") movesToGo = std::min<std::uint64_t>(number, 1u << 30);
    }
  }
  const int side = position.SideToMove() == Side::Bottom ? 0 : 1;
  if (timed[side] && limits.movetimeMs == 0) {
    const ClockShare share =
        ShareOfClock(static_cast<std::int64_t>(std::min<std::uint64_t>(times[side], 1u << 30)),
                     static_cast<std::int64_t>(std::min<std::uint64_t>(increments[side], 1u << 30)),
                     static_cast<int>(movesToGo), overheadMs);
    limits.movetimeMs = share.hardMs;
    limits.softMs = share.softMs;
    if (debug)
      Say("clock: " + std::to_string(share.softMs) + " ms soft, " + std::to_string(share.hardMs) +
          " ms hard");
  }
  Search(limits);
}

void Uci::Perft(int depth) {
  stopped = false;
  const auto counts = PerftDivide(position, depth, [this] { return Interrupted(); });
  if (!counts) {
    Say("perft stopped");
    return;
  }
  std::uint64_t total = 0;
  for (const auto& [move, count] : *counts) {
    out << MoveText(move) << ": " << count << "\n";
    total += count;
  }
  out << "\nNodes searched: " << total << "\n" << std::endl;
}

// ---- Searching ----

bool Uci::Interrupted() {
  std::string line;
  while (!stopped && poll(line)) stopped = DuringSearch(line);
  return stopped;
}

bool Uci::DuringSearch(const std::string& line) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return false;
  if (words[0] == "isready") {
    out << "readyok" << std::endl;
    return false;
  }
  if (words[0] == "ponderhit") {
    // The move pondered on was played: the clock runs from now.
    if (running != nullptr) running->pondering = false;
    return false;
  }
  if (words[0] == "quit") quitting = true;
  if (words[0] == "stop" || words[0] == "quit") return true;
  if (pending.size() >= MOST_PENDING || pendingBytes + line.size() > MOST_PENDING_BYTES) {
    if (!dropping)
      Say("more than " + std::to_string(MOST_PENDING) +
          " commands during a search: the rest are dropped until it ends");
    dropping = true;
    return false;
  }
  pending.push_back(line);
  pendingBytes += line.size();
  return false;
}

void Uci::PrintInfo(const Info& found) {
  out << "info depth " << found.depth;
  if (multiPv > 1) out << " multipv " << found.multiPv;
  out << " score " << ScoreText(found.score) << " nodes " << found.nodes << " nps "
      << found.nodes * 1000 / static_cast<std::uint64_t>(found.milliseconds + 1) << " time "
      << found.milliseconds << " pv";
  for (const Move& move : found.pv) out << " " << MoveText(move);
  out << std::endl;
}

void Uci::Search(Limits limits) {
  stopped = false;
  dropping = false;
  const bool ponderSearch = limits.pondering;
  Choice choice;
  const bool limited = limits.depth != 0 || limits.nodes != 0 || limits.movetimeMs != 0 ||
                       limits.mateMoves != 0 || limits.infinite;
  if (limitStrength) {
    const Strength strength = StrengthOf(elo);
    limits.nodes = limits.nodes > 0 ? std::min(limits.nodes, strength.nodes) : strength.nodes;
    choice = {strength.margin, position.GetKey() ^ zobrist::Mix(static_cast<Key>(elo))};
  } else if (!limited) {
    limits.nodes = LimitsOf(level, false).nodes;
    choice = ChoiceOf(level, position.GetKey());
  }
  if (mostNodes > 0)
    limits.nodes = std::min(limits.nodes > 0 ? limits.nodes : mostNodes, mostNodes);
  limits.multiPv = multiPv;
  limits.threads = mostThreads > 0 ? std::min(threads, mostThreads) : threads;
  running = &limits;
  Outcome outcome;
  if (!PlayableMoves(position).empty())
    outcome = engine::Search(
        position, table, limits, [this] { return Interrupted(); },
        [this](const Info& found) { PrintInfo(found); }, choice);
  // After go infinite, and after go ponder until ponderhit, the answer waits for its
  // word even when the search ended by itself.
  std::string line;
  while ((limits.infinite || limits.pondering) && !stopped) {
    if (!wait(line)) {
      quitting = true;
      break;
    }
    stopped = DuringSearch(line);
  }
  running = nullptr;
  if (outcome.best) {
    // However the search ended, the last word on it names the move played first.
    Info last;
    last.depth = std::max(outcome.depth, 1);
    last.score = outcome.chosenScore;
    last.nodes = outcome.nodes;
    last.milliseconds = outcome.milliseconds;
    last.pv = outcome.pv;
    PrintInfo(last);
  }
  out << "bestmove " << (outcome.best ? MoveText(*outcome.best) : "(none)");
  if ((ponder || ponderSearch) && outcome.pv.size() >= 2)
    out << " ponder " << MoveText(outcome.pv[1]);
  out << std::endl;
}

}  // namespace engine
