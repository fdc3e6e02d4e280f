#include "engine/Search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "engine/Evaluate.h"
#include "engine/MoveGen.h"
#include "engine/MovePick.h"
#include "engine/Position.h"
#include "engine/SearchTrace.h"
#include "engine/TranspositionTable.h"
#include "engine/Zobrist.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint64_t POLL_EVERY = 2048;

// As many threads as the front end's option allows.
constexpr int MAX_THREADS = 256;

// How far the evaluation may rise by a quiet move one or two plies from the horizon.
constexpr int FUTILITY_MARGIN[3] = {0, 200, 400};

// How far the other side may bring the evaluation back a ply, where the side to move
// stands so far above beta that its node is left unsearched: a soldier and a half.
// Less lost a fork at a fixed budget of nodes.
constexpr int REVERSE_FUTILITY_MARGIN = 170;
constexpr int REVERSE_FUTILITY_DEPTH = 6;

// At most this many quiet moves tried before a cut lose history for it.
constexpr int QUIETS_PENALISED = 64;

// The first window around the last iteration's score, widened on each miss; from
// this depth on, when one line is asked for and the best is played as found.
constexpr int ASPIRATION_WINDOW = 30;
constexpr int ASPIRATION_DEPTH = 5;
// Past this, the window is the whole range: a score that far off is no guide.
constexpr int ASPIRATION_WIDEST = 8 * ASPIRATION_WINDOW;

// Under xiangqi, this many plies without a capture draw the game.
constexpr int XIANGQI_PLIES_TO_DRAW = 120;

// Below this much material besides soldiers, passing may be the worst move there is.
constexpr int NULL_MOVE_MATERIAL = 4;

struct RootMove {
  MoveCode move;
  int score;
  int previousScore;
  // The line of the last search that scored the move exactly.
  std::vector<Move> line;
};

class Searcher {
 public:
  Searcher(Position& position, TranspositionTable& table, const Limits& limits,
           const StopPoll& stop, const Choice& choice)
      : pos(position), table(table), limits(limits), stop(stop), choice(choice) {
    ponderWait = limits.pondering;
  }

  Outcome Run(const InfoSink& info);
  SearchTrace* trace = nullptr;
  // A helper thread: it stops when halt is set and tells its nodes now and then.
  const std::atomic<bool>* halt = nullptr;
  std::atomic<std::uint64_t> published{0};
  int depthOffset = 0;
  // The helpers of the first thread, whose nodes it counts.
  const std::vector<std::unique_ptr<Searcher>>* helpers = nullptr;
  std::uint64_t Nodes() const { return nodes; }

 private:
  int RootSearch(int depth, int alpha, int beta);
  int Negamax(int depth, int alpha, int beta, int ply, bool nullAllowed);
  int Quiesce(int alpha, int beta, int ply);
  bool Stopped();
  std::uint64_t AllNodes() const;
  bool OutOfTime() const;
  // The score that a root move must beat to be among the lines reported.
  int LowestReported(int alpha) const;
  void Report(const InfoSink& info, int depth, int score);
  bool Threatened();
  bool EnoughMaterial(Side side) const;
  bool HasMove() const;
  void UpdatePv(int ply, MoveCode move);
  void ReportMove(int ply, int depth, MoveCode move, int number, bool pvNode, bool capture,
                  bool threatens, bool inDanger, bool tableMove, bool killer, bool pruned,
                  int reduction);
  std::vector<Move> Pv() const;

  Position& pos;
  TranspositionTable& table;
  const Limits& limits;
  const StopPoll& stop;
  const Choice& choice;
  Heuristics heuristics;
  Clock::time_point start = Clock::now();
  // Where the time limits count from: a ponder search's ponderhit.
  Clock::time_point clockFrom = start;
  bool ponderWait = false;
  std::uint64_t nodes = 0;
  bool stopped = false;
  int iteration = 0;
  std::vector<RootMove> rootMoves;
  MoveCode pv[MAX_PLY + 1][MAX_PLY + 1] = {};
  int pvLength[MAX_PLY + 1] = {};
};

// What the trace is told of a decision about the whole node: a cut or a pass.
MoveDecision NodeDecision(int ply, int depth, bool pvNode, bool inDanger) {
  MoveDecision d;
  d.ply = ply;
  d.depth = depth;
  d.pvNode = pvNode;
  d.inDanger = inDanger;
  return d;
}

std::int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool Searcher::Stopped() {
  if (stopped) return true;
  // The first iteration always ends, so that even the smallest budget has a move
  // that looked at every reply.
  if (limits.nodes != 0 && nodes >= limits.nodes && iteration > 1) stopped = true;
  if (nodes % POLL_EVERY == 0) {
    if (halt) {
      published.store(nodes, std::memory_order_relaxed);
      if (halt->load(std::memory_order_relaxed)) stopped = true;
    }
    if (stop && stop()) stopped = true;
    if (ponderWait && !limits.pondering) {
      ponderWait = false;
      clockFrom = Clock::now();
    }
    if (OutOfTime()) stopped = true;
  }
  return stopped;
}

std::uint64_t Searcher::AllNodes() const {
  std::uint64_t all = nodes;
  if (helpers)
    for (const auto& helper : *helpers) all += helper->published.load(std::memory_order_relaxed);
  return all;
}

bool Searcher::OutOfTime() const {
  return limits.movetimeMs != 0 && !ponderWait && MillisecondsSince(clockFrom) >= limits.movetimeMs;
}

// Whether the other side could take a general of the side to move, were it its turn.
bool Searcher::Threatened() { return pos.Checked(); }

bool Searcher::HasMove() const {
  MoveList list;
  GenerateAll(pos, list);
  return list.size > 0;
}

bool Searcher::EnoughMaterial(Side side) const {
  return pos.Count(side, Kind::Chariot) * 2 + pos.Count(side, Kind::Horse) +
             pos.Count(side, Kind::Cannon) >=
         NULL_MOVE_MATERIAL;
}

void Searcher::UpdatePv(int ply, MoveCode move) {
  pv[ply][0] = move;
  const int childLength = ply + 1 <= MAX_PLY ? pvLength[ply + 1] : 0;
  for (int i = 0; i < childLength && i + 1 < MAX_PLY; ++i) pv[ply][i + 1] = pv[ply + 1][i];
  pvLength[ply] = std::min(childLength + 1, MAX_PLY);
}

void Searcher::ReportMove(int ply, int depth, MoveCode move, int number, bool pvNode, bool capture,
                          bool threatens, bool inDanger, bool tableMove, bool killer, bool pruned,
                          int reduction) {
  MoveDecision d;
  d.ply = ply;
  d.depth = depth;
  d.move = move;
  d.number = number;
  d.pvNode = pvNode;
  d.capture = capture;
  d.threatens = threatens;
  d.inDanger = inDanger;
  d.tableMove = tableMove;
  d.killer = killer;
  d.pruned = pruned;
  d.reduction = reduction;
  trace->OnMove(d);
}

std::vector<Move> Searcher::Pv() const {
  std::vector<Move> moves;
  for (int i = 0; i < pvLength[0]; ++i) moves.push_back(MoveOf(pv[0][i]));
  return moves;
}

int Searcher::Quiesce(int alpha, int beta, int ply) {
  pvLength[ply] = 0;
  if (Stopped()) return 0;
  ++nodes;
  const Side us = pos.SideToMove();
  if (!pos.HasGeneral(us)) return -(WIN - ply);
  if (ply >= MAX_PLY - 1) return Evaluate(pos);

  // In check under xiangqi, every evasion is looked at and none may mean mate.
  const bool evading = pos.GetRules() == Rules::Xiangqi && Threatened();
  const int standPat = evading ? -(WIN - ply) : Evaluate(pos);
  if (standPat >= beta) return standPat;
  alpha = std::max(alpha, standPat);
  int best = standPat;

  MovePicker picker(pos, heuristics, NO_MOVE, ply, !evading);
  for (MoveCode m = picker.Next(); m != NO_MOVE; m = picker.Next()) {
    // A capture that loses in the exchange seldom lifts the score; the rest come later.
    if (!evading && picker.LastLoses()) break;
    pos.Do(m);
    const int score = -Quiesce(-beta, -alpha, ply + 1);
    pos.Undo();
    if (stopped) return 0;
    if (score > best) {
      best = score;
      if (score > alpha) {
        alpha = score;
        UpdatePv(ply, m);
        if (score >= beta) break;
      }
    }
  }
  return best;
}

int Searcher::Negamax(int depth, int alpha, int beta, int ply, bool nullAllowed) {
  const Side us = pos.SideToMove();
  pvLength[ply] = 0;
  if (!pos.HasGeneral(us)) return -(WIN - ply);
  switch (pos.Repetition()) {
    case Repeated::No: break;
    case Repeated::Draw: return DRAW;
    case Repeated::Won: return WIN - ply;
    case Repeated::Lost: return -(WIN - ply);
  }
  if (ply >= MAX_PLY - 1) return Evaluate(pos);

  const bool threatened = Threatened();
  if (pos.GetRules() == Rules::Xiangqi && pos.SinceCapture() >= XIANGQI_PLIES_TO_DRAW &&
      (!threatened || HasMove()))
    return DRAW;
  // A general in danger is looked at one ply deeper.
  if (threatened) ++depth;
  if (depth <= 0) return Quiesce(alpha, beta, ply);

  if (Stopped()) return 0;
  ++nodes;

  // No result can beat a capture of the general on the next move.
  alpha = std::max(alpha, -(WIN - ply));
  beta = std::min(beta, WIN - ply - 1);
  if (alpha >= beta) return alpha;

  const bool pvNode = beta - alpha > 1;
  const std::optional<TableEntry> entry = table.Probe(pos.GetKey());
  MoveCode tableMove = NO_MOVE;
  if (entry) {
    tableMove = entry->move;
    const int score = ScoreFromTable(entry->score, ply);
    if (!pvNode && entry->depth >= depth &&
        (entry->bound == Bound::Exact || (entry->bound == Bound::Lower && score >= beta) ||
         (entry->bound == Bound::Upper && score <= alpha)))
      return score;
  }

  // Passing: if even that holds beta, a real move will. Not where our general can be
  // taken, nor with little material, where a pass may be worth more than any move.
  // Pruning trusts the evaluation only off the main line and with the general safe.
  const bool prunable = !pvNode && !threatened;
  const int staticEval = prunable ? Evaluate(pos) : 0;
  // So far above beta near the horizon that no move of the other side is likely to
  // bring it back: the node holds without a search. Beta, not more: a score that no
  // search proved would stand in the table above the bound, and hid shorter wins.
  if (prunable && depth <= REVERSE_FUTILITY_DEPTH && beta > -WIN_BOUND && beta < WIN_BOUND &&
      staticEval - REVERSE_FUTILITY_MARGIN * depth >= beta) {
    if (trace) trace->OnCut(NodeDecision(ply, depth, pvNode, threatened));
    return beta;
  }
  if (prunable && nullAllowed && depth >= 3 && EnoughMaterial(us) && staticEval >= beta) {
    // The further above beta, the less a pass needs proving.
    const int reduction = 3 + depth / 4 + std::min(2, (staticEval - beta) / 200);
    if (trace) trace->OnNullMove(NodeDecision(ply, depth, pvNode, threatened));
    pos.DoNull();
    const int score = -Negamax(depth - 1 - reduction, -beta, -beta + 1, ply + 1, false);
    pos.UndoNull();
    if (stopped) return 0;
    if (score >= beta) return score >= WIN_BOUND ? beta : score;
  }

  const int alphaAtStart = alpha;
  int best = -INFINITE_SCORE;
  MoveCode bestMove = NO_MOVE;
  int tried = 0;
  // Near the horizon, a quiet move cannot lift a position this far below alpha.
  const bool futile = prunable && depth <= 2 && alpha > -WIN_BOUND && alpha < WIN_BOUND &&
                      staticEval + FUTILITY_MARGIN[depth] <= alpha;
  MoveCode quietsTried[QUIETS_PENALISED];
  int quietCount = 0;
  MovePicker picker(pos, heuristics, tableMove, ply, false);
  for (MoveCode m = picker.Next(); m != NO_MOVE; m = picker.Next()) {
    const bool capture = picker.IsCapture(m);
    const int history = capture ? 0 : heuristics.HistoryOf(pos, m);
    pos.Do(m);
    // A move that threatens the other general is as urgent as a capture: neither is
    // pruned nor reduced. Only asked where it matters.
    const bool prunableMove = !capture && !threatened && tried > 0;
    const bool threatens = (prunableMove || trace) && pos.Checked();
    const bool quiet = prunableMove && !threatens;
    const bool killer = m == heuristics.killers[ply][0] || m == heuristics.killers[ply][1];
    // Near the horizon, off the main line, the late quiet moves are not searched at all.
    const bool late = !pvNode && depth <= 3 && tried >= 3 + depth * depth && history <= 0;
    if ((futile || late) && quiet) {
      if (trace)
        ReportMove(ply, depth, m, tried + 1, pvNode, capture, threatens, threatened, m == tableMove,
                   killer, true, 0);
      pos.Undo();
      continue;
    }
    ++tried;
    int score;
    if (tried == 1) {
      if (trace)
        ReportMove(ply, depth, m, tried, pvNode, capture, threatens, threatened, m == tableMove,
                   killer, false, 0);
      score = -Negamax(depth - 1, -beta, -alpha, ply + 1, true);
    } else {
      // Late quiet moves are searched less deeply first.
      int reduction = 0;
      if (depth >= 3 && tried >= (pvNode ? 3 : 2) && quiet && !killer)
        reduction = LateMoveReduction(depth, tried + 1, pvNode, history);
      if (trace)
        ReportMove(ply, depth, m, tried, pvNode, capture, threatens, threatened, m == tableMove,
                   killer, false, reduction);
      score = -Negamax(depth - 1 - reduction, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && reduction > 0)
        score = -Negamax(depth - 1, -alpha - 1, -alpha, ply + 1, true);
      if (score > alpha && score < beta) score = -Negamax(depth - 1, -beta, -alpha, ply + 1, true);
    }
    pos.Undo();
    if (stopped) return 0;
    if (score > best) {
      best = score;
      bestMove = m;
      if (score > alpha) {
        alpha = score;
        UpdatePv(ply, m);
        if (score >= beta) {
          if (!capture) {
            heuristics.Reward(pos, m, depth, ply);
            for (int i = 0; i < quietCount; ++i) heuristics.Penalise(pos, quietsTried[i], depth);
          }
          break;
        }
      }
    }
    if (!capture && quietCount < QUIETS_PENALISED) quietsTried[quietCount++] = m;
  }
  // A side with no move at all has lost.
  if (tried == 0) return -(WIN - ply);

  const Bound bound = best >= beta          ? Bound::Lower
                      : best > alphaAtStart ? Bound::Exact
                                            : Bound::Upper;
  if (trace) trace->OnStore(alphaAtStart, beta, best, bound);
  table.Store(pos.GetKey(), bestMove, best, depth, bound, ply);
  return best;
}

int Searcher::LowestReported(int alpha) const {
  if (limits.multiPv <= 1) return alpha;
  std::vector<int> scores;
  for (const RootMove& root : rootMoves)
    if (root.score > -INFINITE_SCORE) scores.push_back(root.score);
  const std::size_t lines = static_cast<std::size_t>(limits.multiPv);
  if (scores.size() < lines) return -INFINITE_SCORE;
  std::nth_element(scores.begin(), scores.begin() + (lines - 1), scores.end(), std::greater<int>());
  return std::min(alpha, scores[lines - 1]);
}

int Searcher::RootSearch(int depth, int alpha, int beta) {
  pvLength[0] = 0;
  int best = -INFINITE_SCORE;
  const int floor = alpha;
  for (std::size_t i = 0; i < rootMoves.size(); ++i) {
    RootMove& root = rootMoves[i];
    // To choose among near-best moves, each must be scored exactly down to the margin;
    // to report several lines, down to the last of them.
    int low = choice.margin > 0 && best > -INFINITE_SCORE
                  ? std::max(floor, best - choice.margin - 1)
                  : alpha;
    low = std::min(low, std::max(floor, LowestReported(alpha)));
    // A budget of nodes is counted before each node, so that it is never overrun.
    if (Stopped()) break;
    if (trace) {
      MoveDecision decision;
      decision.move = root.move;
      decision.depth = depth;
      decision.number = static_cast<int>(i) + 1;
      decision.pvNode = true;
      trace->OnMove(decision);
    }
    pos.Do(root.move);
    ++nodes;
    int score;
    if (i == 0) {
      score = -Negamax(depth - 1, -beta, -low, 1, true);
    } else {
      score = -Negamax(depth - 1, -low - 1, -low, 1, true);
      if (score > low && !stopped) score = -Negamax(depth - 1, -beta, -low, 1, true);
    }
    pos.Undo();
    if (stopped) break;
    root.score = score;
    if (limits.multiPv > 1 && score > low && score < beta) {
      root.line = {MoveOf(root.move)};
      for (int k = 0; k < pvLength[1]; ++k) root.line.push_back(MoveOf(pv[1][k]));
    }
    best = std::max(best, score);
    // Below the window a score is only a bound, which says nothing of the order.
    if (score > alpha) {
      alpha = score;
      UpdatePv(0, root.move);
      // The best first, the others in the order they were in.
      std::rotate(rootMoves.begin(), rootMoves.begin() + i, rootMoves.begin() + i + 1);
      // Above the window: the caller searches again with a wider one.
      if (score >= beta) break;
    }
  }
  return best;
}

Outcome Searcher::Run(const InfoSink& info) {
  Outcome outcome;
  if (!halt) table.NextGeneration();

  MoveList list;
  GenerateAll(pos, list);
  for (const MoveCode m : list) {
    bool wanted = limits.searchMoves.empty();
    for (const Move& only : limits.searchMoves) wanted = wanted || CodeOf(only) == m;
    if (wanted) rootMoves.push_back({m, -INFINITE_SCORE, -INFINITE_SCORE, {}});
  }
  if (rootMoves.empty()) return outcome;
  // Captures of the most valuable men first until the search knows better.
  MovePicker picker(pos, heuristics, NO_MOVE, 0, false);
  std::vector<RootMove> ordered;
  for (MoveCode m = picker.Next(); m != NO_MOVE; m = picker.Next())
    for (const RootMove& root : rootMoves)
      if (root.move == m) ordered.push_back(root);
  rootMoves = ordered;

  outcome.best = MoveOf(rootMoves[0].move);
  std::vector<Move> finishedPv;
  const int maxDepth = limits.depth > 0 ? std::min(limits.depth, MAX_DEPTH) : MAX_DEPTH;
  for (int depth = 1; depth <= maxDepth; ++depth) {
    iteration = depth;
    const int searched = std::min(depth + depthOffset, maxDepth);
    int window = ASPIRATION_WINDOW;
    const bool aspire = depth >= ASPIRATION_DEPTH && limits.multiPv <= 1 && choice.margin == 0 &&
                        std::abs(outcome.score) < WIN_BOUND;
    int alpha = aspire ? outcome.score - window : -INFINITE_SCORE;
    int beta = aspire ? outcome.score + window : INFINITE_SCORE;
    int score;
    for (;;) {
      for (RootMove& root : rootMoves) root.score = -INFINITE_SCORE;
      score = RootSearch(searched, alpha, beta);
      if (stopped || (score > alpha && score < beta)) break;
      window *= 2;
      if (window > ASPIRATION_WIDEST) {
        alpha = -INFINITE_SCORE;
        beta = INFINITE_SCORE;
      } else if (score <= alpha) {
        alpha = std::max(score - window, -INFINITE_SCORE);
      } else {
        beta = std::min(score + window, +INFINITE_SCORE);
      }
    }
    // An unfinished iteration still counts where it found a better move than the
    // last one's, which it searched first.
    if (pvLength[0] > 0) outcome.best = MoveOf(pv[0][0]);
    if (stopped) break;
    finishedPv = Pv();
    outcome.score = score;
    outcome.depth = depth;
    for (RootMove& root : rootMoves) root.previousScore = root.score;
    if (limits.multiPv > 1)
      std::stable_sort(rootMoves.begin(), rootMoves.end(),
                       [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
    if (info) Report(info, depth, score);
    // A won or lost game needs no deeper look once its end is this close.
    if ((score >= WIN_BOUND || score <= -WIN_BOUND) && WIN - std::abs(score) <= depth) break;
    if (rootMoves.size() == 1 && limits.depth == 0 && !limits.infinite && depth >= 4) break;
    // A win within the moves asked for; UCI counts a win's moves as its plies halved up.
    if (limits.mateMoves > 0 && score >= WIN_BOUND && (WIN - score + 1) / 2 <= limits.mateMoves)
      break;
    if (limits.softMs != 0 && !ponderWait && MillisecondsSince(clockFrom) >= limits.softMs) break;
  }

  outcome.chosenScore = outcome.score;
  if (choice.margin > 0 && outcome.depth > 0) {
    // From the best score of the last finished iteration: an unfinished one may have
    // put a worse move in front, whose score is from the iteration before.
    const int bestScore = outcome.score;
    if (bestScore < WIN_BOUND) {
      std::vector<const RootMove*> near;
      for (const RootMove& root : rootMoves)
        if (root.previousScore >= bestScore - choice.margin && root.previousScore > -WIN_BOUND)
          near.push_back(&root);
      if (!near.empty()) {
        const RootMove& chosen = *near[zobrist::Mix(choice.seed) % near.size()];
        outcome.best = MoveOf(chosen.move);
        outcome.chosenScore = chosen.previousScore;
      }
    }
  }
  outcome.nodes = nodes;
  outcome.milliseconds = MillisecondsSince(start);
  if (!finishedPv.empty() && finishedPv[0] == *outcome.best) outcome.pv = finishedPv;
  else if (pvLength[0] > 0 && MoveOf(pv[0][0]) == *outcome.best) outcome.pv = Pv();
  else outcome.pv = {*outcome.best};
  return outcome;
}

void Searcher::Report(const InfoSink& info, int depth, int score) {
  const std::size_t lines =
      std::min(rootMoves.size(), static_cast<std::size_t>(std::max(limits.multiPv, 1)));
  for (std::size_t k = 0; k < lines; ++k) {
    Info it;
    it.depth = depth;
    it.multiPv = static_cast<int>(k) + 1;
    it.score = k == 0 ? score : rootMoves[k].score;
    if (it.score >= WIN_BOUND) it.winInPlies = WIN - it.score;
    if (it.score <= -WIN_BOUND) it.winInPlies = -(WIN + it.score);
    it.nodes = AllNodes();
    it.milliseconds = MillisecondsSince(start);
    it.pv = k == 0 ? Pv() : rootMoves[k].line;
    if (it.pv.empty()) it.pv = {MoveOf(rootMoves[k].move)};
    info(it);
  }
}

}  // namespace

int LateMoveReduction(int depth, int number, bool pvNode, int history) {
  static const auto table = [] {
    std::array<std::array<int, 64>, 64> t{};
    for (int d = 1; d < 64; ++d)
      for (int n = 1; n < 64; ++n)
        t[d][n] = static_cast<int>(0.5 + std::log(d) * std::log(n) / 2.0);
    return t;
  }();
  const int r = table[std::min(depth, 63)][std::min(number, 63)] + (pvNode ? 0 : 1) -
                history / (HISTORY_MAX / 3);
  return std::clamp(r, 0, std::max(0, depth - 2));
}

Outcome Search(Position& position, TranspositionTable& table, const Limits& limits,
               const StopPoll& stop, const InfoSink& info, const Choice& choice) {
  Searcher searcher(position, table, limits, stop, choice);
  const int threads = std::clamp(limits.threads, 1, MAX_THREADS);
  if (threads == 1) return searcher.Run(info);

  // The helpers have no budget of their own: the first thread ends them.
  Limits helperLimits = limits;
  helperLimits.nodes = 0;
  helperLimits.movetimeMs = 0;
  helperLimits.softMs = 0;
  helperLimits.mateMoves = 0;
  helperLimits.multiPv = 1;
  helperLimits.pondering = false;
  const StopPoll none;
  const Choice any;
  std::atomic<bool> halt{false};
  std::vector<Position> copies(threads - 1, position);
  std::vector<std::unique_ptr<Searcher>> helpers;
  for (int i = 0; i < threads - 1; ++i) {
    helpers.push_back(std::make_unique<Searcher>(copies[i], table, helperLimits, none, any));
    helpers.back()->halt = &halt;
    // Half of them a ply ahead, so that the threads part ways sooner.
    helpers.back()->depthOffset = i % 2 == 0 ? 1 : 0;
  }
  searcher.helpers = &helpers;
  std::vector<std::thread> running;
  for (auto& helper : helpers) running.emplace_back([&helper] { helper->Run({}); });
  Outcome outcome = searcher.Run(info);
  halt.store(true, std::memory_order_relaxed);
  for (std::thread& thread : running) thread.join();
  for (const auto& helper : helpers) outcome.nodes += helper->Nodes();
  return outcome;
}

Outcome SearchTraced(Position& position, TranspositionTable& table, const Limits& limits,
                     SearchTrace& trace) {
  const StopPoll stop;
  const Choice choice;
  Searcher searcher(position, table, limits, stop, choice);
  searcher.trace = &trace;
  return searcher.Run({});
}

}  // namespace engine
