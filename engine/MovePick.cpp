#include "engine/MovePick.h"

#include <algorithm>

#include "engine/Position.h"

namespace engine {

namespace {

// Victims by worth; the general above all, since taking it ends the game.
constexpr std::int32_t VICTIM[KINDS] = {
    // chariot, horse, elephant, advisor, general, cannon, soldier
    90, 42, 18, 18, 1000, 46, 10,
};
constexpr std::int32_t ATTACKER[KINDS] = {9, 4, 2, 2, 1, 5, 1};

constexpr std::int32_t TABLE_MOVE = 1 << 30;
constexpr std::int32_t CAPTURE = 1 << 28;
constexpr std::int32_t KILLER = 1 << 27;

// Towards the bound by bonus, in proportion to how far from it the value is.
void Nudge(std::int32_t& h, int bonus) {
  h += bonus - h * (bonus < 0 ? -bonus : bonus) / HISTORY_MAX;
}

// A move's history entry, by the man that moves and the point it goes to.
template <class Table>
auto& EntryOf(Table& history, const Position& position, MoveCode move) {
  return history[position.At(FromOf(move)) & 15][ToOf(move)];
}

int Bonus(int depth) { return depth * depth < 1600 ? depth * depth : 1600; }
// A capture that loses material in the exchange: after the killers, before the
// quiet moves.
constexpr std::int32_t LOSING_CAPTURE = 1 << 26;
// A capture before the exchange on its point is weighed: above both.
constexpr std::int32_t UNSEEN_CAPTURE = 1 << 29;

}  // namespace

void Heuristics::Clear() { *this = Heuristics{}; }

void Heuristics::Reward(const Position& position, MoveCode move, int depth, int ply) {
  if (ply < MAX_PLY && killers[ply][0] != move) {
    killers[ply][1] = killers[ply][0];
    killers[ply][0] = move;
  }
  Nudge(EntryOf(history, position, move), Bonus(depth));
}

int Heuristics::HistoryOf(const Position& position, MoveCode move) const {
  return EntryOf(history, position, move);
}

void Heuristics::Penalise(const Position& position, MoveCode move, int depth) {
  Nudge(EntryOf(history, position, move), -Bonus(depth));
}

MovePicker::MovePicker(const Position& position, const Heuristics& heuristics, MoveCode tableMove,
                       int ply, bool capturesOnly)
    : position(position) {
  if (capturesOnly) GenerateCaptures(position, list);
  else GenerateAll(position, list);
  for (int i = 0; i < list.size; ++i) {
    const MoveCode m = list.moves[i];
    const Man victim = position.At(ToOf(m));
    std::int32_t score;
    if (m == tableMove) {
      score = TABLE_MOVE;
    } else if (victim != NO_MAN) {
      // Whether it loses in the exchange is asked only when it comes up: most nodes
      // end before their last captures.
      score = VICTIM[IndexOf(KindOf(victim))] * 16 -
              ATTACKER[IndexOf(KindOf(position.At(FromOf(m))))] + UNSEEN_CAPTURE;
    } else if (!capturesOnly && ply < MAX_PLY && m == heuristics.killers[ply][0]) {
      score = KILLER + 1;
    } else if (!capturesOnly && ply < MAX_PLY && m == heuristics.killers[ply][1]) {
      score = KILLER;
    } else {
      score = heuristics.HistoryOf(position, m);
    }
    scores[i] = score;
  }
}

MoveCode MovePicker::Next() {
  if (next >= list.size) return NO_MOVE;
  // A selection sort: a cut usually comes after a few moves. A capture not yet
  // weighed stands above every weighed one of its worth, so that the first weighed
  // to come out on top is the move an order weighed in advance would give. The
  // table's move, which may be quiet, is never weighed.
  int best;
  for (;;) {
    best = next;
    for (int i = next + 1; i < list.size; ++i)
      if (scores[i] > scores[best]) best = i;
    if (scores[best] < UNSEEN_CAPTURE || scores[best] >= TABLE_MOVE) break;
    scores[best] +=
        (SeeAtLeast(position, list.moves[best], 0) ? CAPTURE : LOSING_CAPTURE) - UNSEEN_CAPTURE;
    if (scores[best] >= CAPTURE) break;
  }
  std::swap(list.moves[best], list.moves[next]);
  std::swap(scores[best], scores[next]);
  return list.moves[next++];
}

bool MovePicker::IsCapture(MoveCode move) const { return position.At(ToOf(move)) != NO_MAN; }

bool MovePicker::LastLoses() const {
  return next > 0 && scores[next - 1] < CAPTURE && IsCapture(list.moves[next - 1]);
}

}  // namespace engine
