#include "engine/MoveGen.h"

#include <algorithm>
#include <array>

#include "engine/Evaluate.h"
#include "engine/Position.h"

namespace engine {

namespace {

constexpr int LINES[4] = {UP, DOWN, LEFT, RIGHT};
constexpr int DIAGONALS[4] = {UP + LEFT, UP + RIGHT, DOWN + RIGHT, DOWN + LEFT};

// A horse's leg and the two targets beyond it.
struct Leg {
  int leg;
  int targets[2];
};
constexpr Leg LEGS[4] = {
    {UP, {2 * UP + LEFT, 2 * UP + RIGHT}},
    {RIGHT, {UP + 2 * RIGHT, DOWN + 2 * RIGHT}},
    {DOWN, {2 * DOWN + RIGHT, 2 * DOWN + LEFT}},
    {LEFT, {DOWN + 2 * LEFT, UP + 2 * LEFT}},
};

// An empty point or one with a man of the other side; never the wall.
inline bool Open(Man target, Side side) {
  return target == NO_MAN || (target != WALL && SideOf(target) != side);
}
inline bool Enemy(Man target, Side side) { return IsMan(target) && SideOf(target) != side; }

// Adds the man's moves under the rules; with capturesOnly, those that take a man.
template <bool capturesOnly, Rules rules>
void AddMovesOf(const Position& pos, Point from, MoveList& list) {
  const Man man = pos.At(from);
  const Side side = SideOf(man);
  const auto add = [&](Point to) {
    const Man target = pos.At(to);
    if (capturesOnly ? Enemy(target, side) : Open(target, side)) list.Add(Encode(from, to));
  };
  switch (KindOf(man)) {
    case Kind::Chariot:
      for (const int d : LINES) {
        Point to = from + d;
        for (; pos.At(to) == NO_MAN; to += d)
          if (!capturesOnly) list.Add(Encode(from, to));
        if (Enemy(pos.At(to), side)) list.Add(Encode(from, to));
      }
      break;
    case Kind::Cannon:
      for (const int d : LINES) {
        Point to = from + d;
        for (; pos.At(to) == NO_MAN; to += d)
          if (!capturesOnly) list.Add(Encode(from, to));
        if (pos.At(to) == WALL) continue;
        if (rules != Rules::Kivo) {
          // Only the first man beyond the screen.
          to += d;
          while (pos.At(to) == NO_MAN) to += d;
          if (Enemy(pos.At(to), side)) list.Add(Encode(from, to));
          continue;
        }
        // Beyond the screen it passes over empty points and its own men alike.
        for (to += d; pos.At(to) != WALL; to += d) {
          if (Enemy(pos.At(to), side)) {
            list.Add(Encode(from, to));
            break;
          }
        }
      }
      break;
    case Kind::Horse:
      for (const Leg& leg : LEGS) {
        if (pos.At(from + leg.leg) != NO_MAN) continue;
        add(from + leg.targets[0]);
        add(from + leg.targets[1]);
      }
      break;
    case Kind::Elephant:
      for (const int d : DIAGONALS) {
        if (pos.At(from + d) != NO_MAN) continue;
        const Point to = from + 2 * d;
        if (pos.At(to) != WALL && InHalf(side, RowOf(to))) add(to);
      }
      break;
    case Kind::Advisor:
      for (const int d : DIAGONALS)
        if (InPalace(side, from + d)) add(from + d);
      break;
    case Kind::General: {
      for (const int d : LINES)
        if (InPalace(side, from + d)) add(from + d);
      if (rules != Rules::Kivo) break;
      // Along its column towards the other side's end, over empty points only.
      const Man enemyGeneral = ManOf(Other(side), Kind::General);
      const int d = Forward(side);
      for (Point to = from + d; pos.At(to) == NO_MAN || pos.At(to) == enemyGeneral; to += d)
        if (pos.At(to) == enemyGeneral) list.Add(Encode(from, to));
      break;
    }
    case Kind::Soldier:
      add(from + Forward(side));
      // Sideways once it stands on the other side's half.
      if (!InHalf(side, RowOf(from))) {
        add(from + LEFT);
        add(from + RIGHT);
      }
      break;
  }
}

// A horse's square, seen from its target, and the leg between that must be empty.
struct HorseFrom {
  int offset;
  int leg;
};
constexpr HorseFrom HORSES[8] = {
    {2 * UP + LEFT, 2 * UP + LEFT + DOWN},   {2 * UP + RIGHT, 2 * UP + RIGHT + DOWN},
    {2 * DOWN + LEFT, 2 * DOWN + LEFT + UP}, {2 * DOWN + RIGHT, 2 * DOWN + RIGHT + UP},
    {UP + 2 * LEFT, UP + 2 * LEFT + RIGHT},  {DOWN + 2 * LEFT, DOWN + 2 * LEFT + RIGHT},
    {UP + 2 * RIGHT, UP + 2 * RIGHT + LEFT}, {DOWN + 2 * RIGHT, DOWN + 2 * RIGHT + LEFT},
};

// The cannon of a side that takes along d over the man on screen, or 0 (no point of
// the board). Under this game's rules a cannon may also pass its own men beyond the
// screen, as long as every man before it is of its side.
template <Rules rules, class Board>
Point CannonPast(const Board& at, Point screen, int d, Side by) {
  const Man cannon = ManOf(by, Kind::Cannon);
  bool ownOnly = true;
  Man last = at(screen);
  for (Point p = screen + d;; p += d) {
    const Man m = at(p);
    if (m == NO_MAN) continue;
    if (m == WALL) return 0;
    if (m == cannon) return p;
    if (rules != Rules::Kivo) return 0;
    ownOnly = ownOnly && SideOf(last) == by;
    if (!ownOnly) return 0;
    last = m;
  }
}

// Only chariots, horses, cannons, soldiers and the other general ever reach a
// general's palace: elephants and advisors are not looked at.
template <Rules rules, class Board>
bool AttackedBy(const Board& at, Point target, Side by) {
  const Man chariot = ManOf(by, Kind::Chariot);
  const Man general = ManOf(by, Kind::General);
  for (const int d : LINES) {
    // The men along the line outwards: the first may be a chariot, or the other
    // general along the column (which xiangqi forbids as facing); a cannon needs one
    // screen, and under this game's rules may pass its own men beyond it.
    Point p = target + d;
    while (at(p) == NO_MAN) p += d;
    const Man first = at(p);
    if (first == WALL) continue;
    if (first == chariot) return true;
    if (rules != Rules::XqGame && first == general && (d == UP || d == DOWN)) return true;
    if (CannonPast<rules>(at, p, d, by)) return true;
  }
  const Man horse = ManOf(by, Kind::Horse);
  for (const HorseFrom& h : HORSES)
    if (at(target + h.offset) == horse && at(target + h.leg) == NO_MAN) return true;
  const Man soldier = ManOf(by, Kind::Soldier);
  if (at(target - Forward(by)) == soldier) return true;
  for (const int d : {LEFT, RIGHT}) {
    const Point p = target + d;
    if (at(p) == soldier && !InHalf(by, RowOf(p))) return true;
  }
  return false;
}

// ---- Exchanges on one point ----

// The board as an exchange leaves it: each man that takes stands on the target and
// its own point is empty, so that a cannon's screens and a horse's legs are those of
// the moment.
struct ExchangeBoard {
  Man at[POINTS];
  explicit ExchangeBoard(const Position& pos) {
    for (Point p = 0; p < POINTS; ++p) at[p] = pos.At(p);
  }
  Man operator()(Point p) const { return at[p]; }
  void Take(Point from, Point to) {
    at[to] = at[from];
    at[from] = NO_MAN;
  }
};

int Worth(Rules rules, Man man) {
  const Kind kind = KindOf(man);
  return kind == Kind::General ? GENERAL_WORTH : MaterialOf(rules, kind);
}

// The point of the least valuable man of the side that can take on the target, or 0.
// Kinds by worth under every rule set: soldier, elephant, advisor, horse, cannon,
// chariot, general.
template <Rules rules>
Point LeastAttacker(const ExchangeBoard& b, Point target, Side by) {
  const Man soldier = ManOf(by, Kind::Soldier);
  if (b(target - Forward(by)) == soldier) return target - Forward(by);
  for (const int d : {LEFT, RIGHT})
    if (b(target + d) == soldier && !InHalf(by, RowOf(target + d))) return target + d;
  if (InHalf(by, RowOf(target))) {
    const Man elephant = ManOf(by, Kind::Elephant);
    for (const int d : DIAGONALS)
      if (b(target + 2 * d) == elephant && b(target + d) == NO_MAN) return target + 2 * d;
  }
  const bool palace = InPalace(by, target);
  if (palace) {
    const Man advisor = ManOf(by, Kind::Advisor);
    for (const int d : DIAGONALS)
      if (b(target + d) == advisor) return target + d;
  }
  const Man horse = ManOf(by, Kind::Horse);
  for (const HorseFrom& h : HORSES)
    if (b(target + h.offset) == horse && b(target + h.leg) == NO_MAN) return target + h.offset;
  // Along each line: the first man, then the cannon past its screen.
  const Man chariot = ManOf(by, Kind::Chariot);
  const Man general = ManOf(by, Kind::General);
  Point firsts[4];
  for (int i = 0; i < 4; ++i) {
    const int d = LINES[i];
    Point p = target + d;
    while (b(p) == NO_MAN) p += d;
    firsts[i] = p;
    if (b(p) == WALL) continue;
    if (const Point c = CannonPast<rules>(b, p, d, by)) return c;
  }
  for (const Point p : firsts)
    if (b(p) == chariot) return p;
  if (palace)
    for (const int d : LINES)
      if (b(target + d) == general) return target + d;
  // A general on the target faces the other along an open column: this game's
  // general takes it, and the usual rules forbid the move that made them face.
  if (rules != Rules::XqGame && KindOf(b(target)) == Kind::General)
    for (const int i : {0, 1})
      if (b(firsts[i]) == general) return firsts[i];
  return 0;
}

// Each side takes in turn with its least valuable man; gains[d] is what the d-th
// capture wins for its side if the other stops there.
template <Rules rules>
int SeeBy(const Position& pos, MoveCode capture) {
  const Point to = ToOf(capture);
  ExchangeBoard b(pos);
  int gains[34];  // one a man, and the first
  int d = 0;
  gains[0] = Worth(rules, b(to));
  Side side = SideOf(b(FromOf(capture)));
  Point from = FromOf(capture);
  while (KindOf(b(to)) != Kind::General) {
    b.Take(from, to);
    side = Other(side);
    from = LeastAttacker<rules>(b, to, side);
    if (from == 0) break;
    ++d;
    gains[d] = Worth(rules, b(to)) - gains[d - 1];
  }
  for (; d > 0; --d) gains[d - 1] = -std::max(-gains[d - 1], gains[d]);
  return gains[0];
}

// As the swap of a threshold: swap is what the side that just took must keep of the
// target's worth, res whether the side to move reaches the threshold so far.
template <Rules rules>
bool SeeAtLeastBy(const Position& pos, MoveCode capture, int threshold) {
  const Point from = FromOf(capture);
  const Point to = ToOf(capture);
  // Nothing follows the capture of a general.
  if (KindOf(pos.At(to)) == Kind::General) return GENERAL_WORTH >= threshold;
  int swap = Worth(rules, pos.At(to)) - threshold;
  if (swap < 0) return false;
  swap = Worth(rules, pos.At(from)) - swap;
  if (swap <= 0) return true;
  ExchangeBoard b(pos);
  b.Take(from, to);
  Side side = SideOf(b(to));
  int res = 1;
  for (;;) {
    side = Other(side);
    const Point p = LeastAttacker<rules>(b, to, side);
    if (p == 0) break;
    res ^= 1;
    // The general that took first is lost, whatever follows.
    if (KindOf(b(to)) == Kind::General) return res != 0;
    const Man man = b(p);
    b.Take(p, to);
    // A general takes last: it gains only if nothing can take it back.
    if (KindOf(man) == Kind::General)
      return LeastAttacker<rules>(b, to, Other(side)) ? res ^ 1 : res;
    swap = Worth(rules, man) - swap;
    if (swap < res) break;
  }
  return res != 0;
}

Point GeneralOf(const Position& position, Side side) {
  const Point* men = position.Men(side);
  for (int i = 0, n = position.MenCount(side); i < n; ++i)
    if (KindOf(position.At(men[i])) == Kind::General) return men[i];
  return 0;
}

// Whether the mover's general stands attacked once the move is made, looked at on
// the board as it would be, without making the move.
bool LeavesGeneralAttacked(const Position& pos, MoveCode move, Point general) {
  const Point from = FromOf(move);
  const Point to = ToOf(move);
  const Man man = pos.At(from);
  const auto after = [&](Point p) { return p == from ? NO_MAN : p == to ? man : pos.At(p); };
  return AttackedBy<Rules::Xiangqi>(after, from == general ? to : general, Other(SideOf(man)));
}

template <bool capturesOnly, Rules rules>
void GenerateBy(const Position& pos, MoveList& list) {
  const Side side = pos.SideToMove();
  const Point* men = pos.Men(side);
  for (int i = 0, n = pos.MenCount(side); i < n; ++i)
    AddMovesOf<capturesOnly, rules>(pos, men[i], list);
}

// Under Xiangqi, drops the moves of the men that leave their general attacked.
// Out of check, a man's move can uncover an attack along a row or column only if it
// is the first man from the general with a chariot (or the other general, along the
// column) second or a cannon third, or the second with a cannon third; it can screen
// a cannon that stands first only by stepping in front of it; and it can free a
// horse only from the leg that horse needs. Only such moves, and the general's own,
// are tried on the board.
void KeepSafe(const Position& pos, MoveList& list) {
  const Side side = pos.SideToMove();
  if (!pos.HasGeneral(side)) return;
  const Point general = GeneralOf(pos, side);
  const bool inCheck = pos.Checked();
  std::array<bool, POINTS> leaving{};   // a man moving off it may uncover an attack
  std::array<bool, POINTS> arriving{};  // a man moving onto it may screen a cannon
  if (!inCheck) {
    const Side them = Other(side);
    const Man chariot = ManOf(them, Kind::Chariot);
    const Man cannon = ManOf(them, Kind::Cannon);
    const Man facing = ManOf(them, Kind::General);
    const auto next = [&pos](Point p, int d) {
      do p += d;
      while (pos.At(p) == NO_MAN);
      return p;
    };
    for (const int d : LINES) {
      const Point first = next(general, d);
      if (pos.At(first) == WALL) continue;
      if (pos.At(first) == cannon)
        for (Point p = general + d; p != first; p += d) arriving[p] = true;
      const Point second = next(first, d);
      if (pos.At(second) == WALL) continue;
      const Point third = next(second, d);
      const bool cannonThird = pos.At(third) == cannon;
      const bool lineSecond =
          pos.At(second) == chariot || (pos.At(second) == facing && (d == UP || d == DOWN));
      leaving[first] = lineSecond || cannonThird;
      leaving[second] = cannonThird;
    }
    const Man horse = ManOf(them, Kind::Horse);
    for (const HorseFrom& h : HORSES)
      if (pos.At(general + h.offset) == horse) leaving[general + h.leg] = true;
  }
  int kept = 0;
  for (int i = 0; i < list.size; ++i) {
    const MoveCode m = list.moves[i];
    const Point from = FromOf(m);
    const bool safe = !inCheck && from != general && !leaving[from] && !arriving[ToOf(m)];
    if (safe || !LeavesGeneralAttacked(pos, m, general)) list.moves[kept++] = m;
  }
  list.size = kept;
}

// The rules are read once a call, never once a man. The men of Xiangqi move as
// under XqGame.
template <bool capturesOnly>
void Generate(const Position& pos, MoveList& list) {
  if (pos.GetRules() == Rules::Kivo) {
    GenerateBy<capturesOnly, Rules::Kivo>(pos, list);
    return;
  }
  GenerateBy<capturesOnly, Rules::XqGame>(pos, list);
  if (pos.GetRules() == Rules::Xiangqi) KeepSafe(pos, list);
}

}  // namespace

void GenerateAll(const Position& position, MoveList& list) { Generate<false>(position, list); }

void GenerateCaptures(const Position& position, MoveList& list) { Generate<true>(position, list); }

bool IsLegal(const Position& position, MoveCode move) {
  const Point from = FromOf(move);
  if (!OnBoard(from) || !OnBoard(ToOf(move))) return false;
  const Man man = position.At(from);
  if (!IsMan(man) || SideOf(man) != position.SideToMove()) return false;
  MoveList list;
  if (position.GetRules() == Rules::Kivo) AddMovesOf<false, Rules::Kivo>(position, from, list);
  else AddMovesOf<false, Rules::XqGame>(position, from, list);
  bool found = false;
  for (const MoveCode m : list) found = found || m == move;
  if (!found || position.GetRules() != Rules::Xiangqi) return found;
  return !position.HasGeneral(SideOf(man)) ||
         !LeavesGeneralAttacked(position, move, GeneralOf(position, SideOf(man)));
}

std::vector<Move> LegalMoves(const Position& position) {
  MoveList list;
  GenerateAll(position, list);
  std::vector<Move> moves;
  for (const MoveCode m : list) moves.push_back(MoveOf(m));
  return moves;
}

bool PlayIfLegal(Position& position, Move move) {
  if (!OnBoard(move.from.row, move.from.col) || !OnBoard(move.to.row, move.to.col)) return false;
  const MoveCode code = CodeOf(move);
  if (!IsLegal(position, code)) return false;
  position.Do(code);
  return true;
}

bool GeneralAttacked(const Position& position, Side side) {
  if (!position.HasGeneral(side)) return false;
  const Point general = GeneralOf(position, side);
  const auto at = [&position](Point p) { return position.At(p); };
  switch (position.GetRules()) {
    case Rules::Kivo: return AttackedBy<Rules::Kivo>(at, general, Other(side));
    case Rules::XqGame: return AttackedBy<Rules::XqGame>(at, general, Other(side));
    case Rules::Xiangqi: break;
  }
  return AttackedBy<Rules::Xiangqi>(at, general, Other(side));
}

int See(const Position& position, MoveCode capture) {
  switch (position.GetRules()) {
    case Rules::Kivo: return SeeBy<Rules::Kivo>(position, capture);
    case Rules::XqGame: return SeeBy<Rules::XqGame>(position, capture);
    case Rules::Xiangqi: break;
  }
  return SeeBy<Rules::Xiangqi>(position, capture);
}

bool SeeAtLeast(const Position& position, MoveCode capture, int threshold) {
  switch (position.GetRules()) {
    case Rules::Kivo: return SeeAtLeastBy<Rules::Kivo>(position, capture, threshold);
    case Rules::XqGame: return SeeAtLeastBy<Rules::XqGame>(position, capture, threshold);
    case Rules::Xiangqi: break;
  }
  return SeeAtLeastBy<Rules::Xiangqi>(position, capture, threshold);
}

bool CanTakeGeneral(const Position& position) {
  return GeneralAttacked(position, Other(position.SideToMove()));
}

}  // namespace engine
