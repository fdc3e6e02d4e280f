#include "engine/MoveGen.h"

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
        if (rules == Rules::XqGame) {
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
      if (rules == Rules::XqGame) break;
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

template <bool capturesOnly, Rules rules>
void GenerateBy(const Position& pos, MoveList& list) {
  const Side side = pos.SideToMove();
  const Point* men = pos.Men(side);
  for (int i = 0, n = pos.MenCount(side); i < n; ++i)
    AddMovesOf<capturesOnly, rules>(pos, men[i], list);
}

// The rules are read once a call, never once a man.
template <bool capturesOnly>
void Generate(const Position& pos, MoveList& list) {
  if (pos.GetRules() == Rules::Kivo) GenerateBy<capturesOnly, Rules::Kivo>(pos, list);
  else GenerateBy<capturesOnly, Rules::XqGame>(pos, list);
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
  for (const MoveCode m : list)
    if (m == move) return true;
  return false;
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

bool CanTakeGeneral(const Position& position) {
  const Side side = position.SideToMove();
  if (!position.HasGeneral(Other(side))) return false;
  const Man enemyGeneral = ManOf(Other(side), Kind::General);
  MoveList list;
  GenerateCaptures(position, list);
  for (const MoveCode m : list)
    if (position.At(ToOf(m)) == enemyGeneral) return true;
  return false;
}

}  // namespace engine
