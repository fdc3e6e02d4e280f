/*
 * Checks, position by position, which squares a piece may go to. Lay fills the global board, and
 * Check then creates the piece, initialises it on its square and compares the squares it marks
 * with the expected set. The board has to be ready before Init, because a piece works out its map
 * at that moment and does not follow later changes of the board. Rows run from 1 at the top to 10,
 * columns from 1 to 9; the traditional side starts at the top and the simplified side at the
 * bottom. The closing tests cover how MoveTo renews a map.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "board/ChessBoard.h"
#include "board/Layout.h"
#include "pieces/Chess.h"
#include "pieces/PieceFactory.h"
#include "tests/Squares.h"
#include "tests/TestSupport.h"

namespace {

// The glyph is written in UTF-8 here and converted when it is laid, since the board holds GBK.
struct Placed {
  int row;
  int col;
  const char* glyph;
};

// Either the starting layout or an empty board, with a few pieces put on it.
struct Position {
  bool start;
  std::vector<Placed> pieces;
};
const Position START{true, {}};
// Without an argument this is a bare board, to which Check still adds the piece under test.
Position Empty(std::vector<Placed> pieces = {}) { return {false, std::move(pieces)}; }

void Lay(const Position& position) {
  // Reset comes first in both cases, so nothing that an earlier case laid survives. Clear then
  // takes the starting pieces away when a bare board is wanted.
  theBoard.Reset();
  if (!position.start) theBoard.Clear();
  for (const Placed& p : position.pieces) {
    theBoard.SetCell(p.row, p.col, Utf8ToGbk(p.glyph));
    // All laid pieces share one id, outside the 1 to 32 of the real pieces, so friend and enemy
    // have to be told apart by glyph.
    theBoard.SetId(p.row, p.col, 99);
  }
}

// The piece under test stands on (row, col), and trad selects its side and therefore its glyph.
// The expected squares are the complete set: one too many fails as well as one too few.
struct Case {
  const char* what;
  Position position;
  Kind kind;
  bool trad;
  int row;
  int col;
  Squares expected;
};

// Sets up the position with the piece's own glyph on its square, places the piece
// and compares what its rule marks.
void Check(const Case& c) {
  Lay(c.position);
  // In the starting layout the piece already stands on its square. On a bare board its glyph has
  // to be added before the map is computed.
  if (!c.position.start) theBoard.SetCell(c.row, c.col, std::string(GlyphOf(c.kind, c.trad)));
  const std::unique_ptr<Chess> piece = MakePiece(c.kind);
  // Init takes the square and the side and computes the map from the board as it is now, so it
  // must follow the two steps above.
  piece->Init(c.row, c.col, std::string(c.trad ? SIDE_TRAD : SIDE_SIMP), 0);
  EXPECT_EQ(Reachable(*piece), c.expected) << c.what;
}

const bool TRAD = true;
const bool SIMP = false;

// A chariot slides until something stops it: an own piece is left out, an enemy is included and
// ends the line. From (1, 1) at the start the horse on (1, 2) shuts the row, and the soldier on
// (4, 1) leaves (2, 1) and (3, 1). RowSpan takes a row and a range of columns, ColSpan a column
// and a range of rows. Mind the glyphs: 象 and 士 belong to the simplified side, 仕 to the
// traditional one.
TEST(Chariot, Moves) {
  // clang-format off
  const Case cases[] = {
      {"start, top left", START, Kind::Chariot, TRAD, 1, 1, {{2, 1}, {3, 1}}},
      {"start, bottom right", START, Kind::Chariot, SIMP, 10, 9, {{9, 9}, {8, 9}}},
      {"alone in the middle", Empty(), Kind::Chariot, TRAD, 5, 5,
       RowSpan(5, 1, 4) + RowSpan(5, 6, 9) + ColSpan(5, 1, 4) + ColSpan(5, 6, 10)},
      {"an enemy ends the line", Empty({{5, 8, "兵"}, {5, 9, "兵"}}), Kind::Chariot, TRAD, 5, 5,
       RowSpan(5, 1, 4) + RowSpan(5, 6, 8) + ColSpan(5, 1, 4) + ColSpan(5, 6, 10)},
      {"own piece beside, enemy beside", Empty({{5, 6, "兵"}, {5, 4, "卒"}, {5, 3, "卒"}}),
       Kind::Chariot, SIMP, 5, 5, Squares{{5, 4}} + ColSpan(5, 1, 4) + ColSpan(5, 6, 10)},
      {"象 and 士 are enemies of the traditional side", Empty({{5, 4, "象"}, {4, 5, "士"}}),
       Kind::Chariot, TRAD, 5, 5, Squares{{5, 4}, {4, 5}} + RowSpan(5, 6, 9) + ColSpan(5, 6, 10)},
      {"corner", Empty(), Kind::Chariot, SIMP, 10, 1, ColSpan(1, 1, 9) + RowSpan(10, 2, 9)},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// The leg is the square next to the horse in the long direction of its jump, and any piece on it
// blocks two targets. From (5, 5) a piece on (4, 5) removes (3, 4) and (3, 6). At the start, the
// elephant on (1, 3) is the leg that keeps the horse on (1, 2) from (2, 4).
TEST(Horse, Moves) {
  const Squares all8 = {{3, 4}, {3, 6}, {4, 7}, {6, 7}, {7, 6}, {7, 4}, {6, 3}, {4, 3}};
  // clang-format off
  const Case cases[] = {
      {"start, top", START, Kind::Horse, TRAD, 1, 2, {{3, 3}, {3, 1}}},
      {"start, bottom", START, Kind::Horse, SIMP, 10, 8, {{8, 7}, {8, 9}}},
      {"alone in the middle", Empty(), Kind::Horse, TRAD, 5, 5, all8},
      {"corner", Empty(), Kind::Horse, SIMP, 1, 1, {{2, 3}, {3, 2}}},
      {"a piece on the leg blocks both targets behind it", Empty({{4, 5, "車"}}), Kind::Horse,
       TRAD, 5, 5, {{4, 7}, {6, 7}, {7, 6}, {7, 4}, {6, 3}, {4, 3}}},
      {"an enemy on the leg blocks too", Empty({{6, 5, "兵"}}), Kind::Horse, TRAD, 5, 5,
       {{3, 4}, {3, 6}, {4, 7}, {6, 7}, {6, 3}, {4, 3}}},
      {"own target no, enemy target yes", Empty({{3, 4, "兵"}, {3, 6, "卒"}}), Kind::Horse, SIMP,
       5, 5, {{3, 6}, {4, 7}, {6, 7}, {7, 6}, {7, 4}, {6, 3}, {4, 3}}},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// The river runs between rows 5 and 6. An elephant jumps two squares diagonally unless the square
// between, its eye, is taken: (2, 4) blocks the way from (3, 5) to (1, 3). Only the target's row
// is tested against the river, so a bottom elephant put on (5, 5) may still go back to row 7 but
// not on to row 3.
TEST(Elephant, Moves) {
  // clang-format off
  const Case cases[] = {
      {"start, top", START, Kind::Elephant, TRAD, 1, 3, {{3, 5}, {3, 1}}},
      {"start, bottom", START, Kind::Elephant, SIMP, 10, 7, {{8, 5}, {8, 9}}},
      {"never across the river, top", Empty(), Kind::Elephant, TRAD, 5, 3, {{3, 1}, {3, 5}}},
      {"never across the river, bottom", Empty(), Kind::Elephant, SIMP, 6, 7, {{8, 5}, {8, 9}}},
      {"a piece on the eye blocks", Empty({{2, 4, "兵"}}), Kind::Elephant, TRAD, 3, 5,
       {{1, 7}, {5, 7}, {5, 3}}},
      {"own target no, enemy target yes", Empty({{10, 3, "马"}, {10, 7, "馬"}}), Kind::Elephant,
       SIMP, 8, 5, {{6, 3}, {6, 7}, {10, 7}}},
      {"only the target is held to the half", Empty(), Kind::Elephant, SIMP, 5, 5, {{7, 7}, {7, 3}}},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// The palaces cover columns 4 to 6, in rows 1 to 3 and rows 8 to 10. The target has to lie in the
// side's own palace while the starting square is not tested: from (7, 5) the bottom advisor may
// enter on row 8, and from (2, 5) it has no move at all.
TEST(Advisor, Moves) {
  const Squares trad4 = {{1, 4}, {1, 6}, {3, 4}, {3, 6}};
  // clang-format off
  const Case cases[] = {
      {"start, top left", START, Kind::Advisor, TRAD, 1, 4, {{2, 5}}},
      {"start, top right", START, Kind::Advisor, TRAD, 1, 6, {{2, 5}}},
      {"start, bottom left", START, Kind::Advisor, SIMP, 10, 4, {{9, 5}}},
      {"start, bottom right", START, Kind::Advisor, SIMP, 10, 6, {{9, 5}}},
      {"centre of the top palace", Empty(), Kind::Advisor, TRAD, 2, 5, trad4},
      {"centre of the bottom palace", Empty(), Kind::Advisor, SIMP, 9, 5,
       {{8, 4}, {8, 6}, {10, 4}, {10, 6}}},
      {"palace corner", Empty(), Kind::Advisor, TRAD, 3, 6, {{2, 5}}},
      {"own corner no, enemy corner yes", Empty({{1, 4, "仕"}, {3, 6, "车"}}), Kind::Advisor,
       TRAD, 2, 5, {{1, 6}, {3, 4}, {3, 6}}},
      {"only the target is held to the palace", Empty(), Kind::Advisor, SIMP, 7, 5,
       {{8, 4}, {8, 6}}},
      {"never in the other palace", Empty(), Kind::Advisor, SIMP, 2, 5, {}},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// Besides single steps inside the palace, a general may capture the opposing one along an open
// column at any distance. One piece of either side between them closes the column. Rows 3 and 8
// are the closest that two generals can face each other, so those cases catch a search that starts
// too far out.
TEST(General, Moves) {
  // clang-format off
  const Case cases[] = {
      {"start, top", START, Kind::General, TRAD, 1, 5, {{2, 5}}},
      {"start, bottom", START, Kind::General, SIMP, 10, 5, {{9, 5}}},
      {"centre of the palace, never diagonally", Empty({{1, 4, "兵"}, {3, 6, "兵"}}),
       Kind::General, TRAD, 2, 5, {{1, 5}, {3, 5}, {2, 4}, {2, 6}}},
      {"palace corner", Empty(), Kind::General, TRAD, 1, 4, {{2, 4}, {1, 5}}},
      {"own piece no, enemy piece yes", Empty({{2, 4, "仕"}, {2, 6, "兵"}}), Kind::General, TRAD,
       2, 5, {{1, 5}, {3, 5}, {2, 6}}},
      {"facing generals, from the top", Empty({{10, 5, "将"}}), Kind::General, TRAD, 1, 5,
       {{2, 5}, {1, 4}, {1, 6}, {10, 5}}},
      {"facing generals, from the bottom", Empty({{1, 5, "將"}}), Kind::General, SIMP, 10, 5,
       {{9, 5}, {10, 4}, {10, 6}, {1, 5}}},
      {"an own piece between", Empty({{10, 5, "将"}, {6, 5, "卒"}}), Kind::General, TRAD, 1, 5,
       {{2, 5}, {1, 4}, {1, 6}}},
      {"an enemy piece between", Empty({{1, 5, "將"}, {3, 5, "卒"}}), Kind::General, SIMP, 10, 5,
       {{9, 5}, {10, 4}, {10, 6}}},
      {"different columns", Empty({{10, 5, "将"}}), Kind::General, TRAD, 1, 4, {{2, 4}, {1, 5}}},
      {"five rows apart", Empty({{8, 4, "将"}}), Kind::General, TRAD, 3, 4,
       {{2, 4}, {3, 5}, {8, 4}}},
      {"five rows apart, upwards", Empty({{3, 4, "將"}}), Kind::General, SIMP, 8, 4,
       {{9, 4}, {8, 5}, {3, 4}}},
      {"looks only towards the other side", Empty({{1, 5, "將"}}), Kind::General, TRAD, 3, 5,
       {{2, 5}, {3, 4}, {3, 6}}},
      {"an open column with no general", Empty(), Kind::General, SIMP, 8, 6, {{9, 6}, {8, 5}}},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// A cannon slides over empty squares, and captures the first enemy beyond the first piece in its
// way, the screen. From (3, 2) at the start it slides down to (7, 2), has its screen on (8, 2) and
// takes the horse on (10, 2). Own pieces beyond the screen do not end the search: from (5, 1),
// with the screen on (5, 3), it passes (5, 5) and takes (5, 7).
TEST(Cannon, Moves) {
  // clang-format off
  const Case cases[] = {
      {"start, top", START, Kind::Cannon, TRAD, 3, 2,
       Squares{{2, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {10, 2}, {3, 1}} + RowSpan(3, 3, 7)},
      {"start, bottom", START, Kind::Cannon, SIMP, 8, 2,
       Squares{{9, 2}, {7, 2}, {6, 2}, {5, 2}, {4, 2}, {1, 2}, {8, 1}} + RowSpan(8, 3, 7)},
      {"passes over own pieces beyond the screen",
       Empty({{5, 3, "兵"}, {5, 5, "卒"}, {5, 7, "兵"}}), Kind::Cannon, TRAD, 5, 1,
       Squares{{5, 2}, {5, 7}} + ColSpan(1, 1, 4) + ColSpan(1, 6, 10)},
      {"only the nearer of two enemies", Empty({{5, 6, "車"}, {5, 8, "兵"}, {5, 9, "兵"}}),
       Kind::Cannon, TRAD, 5, 5,
       Squares{{5, 8}} + RowSpan(5, 1, 4) + ColSpan(5, 1, 4) + ColSpan(5, 6, 10)},
      {"a screen right beside it", Empty({{5, 6, "兵"}, {5, 9, "卒"}}), Kind::Cannon, SIMP, 5, 5,
       Squares{{5, 9}} + RowSpan(5, 1, 4) + ColSpan(5, 1, 4) + ColSpan(5, 6, 10)},
      {"screens with nothing behind them",
       Empty({{4, 5, "卒"}, {6, 5, "兵"}, {5, 4, "車"}, {5, 6, "车"}}), Kind::Cannon, SIMP, 5, 5,
       {}},
      {"alone in the middle", Empty(), Kind::Cannon, SIMP, 5, 5,
       RowSpan(5, 1, 4) + RowSpan(5, 6, 9) + ColSpan(5, 1, 4) + ColSpan(5, 6, 10)},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

// Forward means a lower row for the bottom side and a higher one for the top side. Sideways steps
// begin once the river is crossed, at row 5 going up and row 6 going down. On the last row only
// those remain, and in the corner (10, 1) just one.
TEST(Soldier, Moves) {
  // clang-format off
  const Case cases[] = {
      {"start, bottom", START, Kind::Soldier, SIMP, 7, 1, {{6, 1}}},
      {"start, top", START, Kind::Soldier, TRAD, 4, 5, {{5, 5}}},
      {"before the river, bottom", Empty(), Kind::Soldier, SIMP, 6, 3, {{5, 3}}},
      {"across the river, bottom", Empty(), Kind::Soldier, SIMP, 5, 3, {{4, 3}, {5, 2}, {5, 4}}},
      {"before the river, top", Empty(), Kind::Soldier, TRAD, 5, 3, {{6, 3}}},
      {"across the river, top", Empty(), Kind::Soldier, TRAD, 6, 3, {{7, 3}, {6, 2}, {6, 4}}},
      {"last row, bottom side", Empty(), Kind::Soldier, SIMP, 1, 5, {{1, 4}, {1, 6}}},
      {"last row and corner, top side", Empty(), Kind::Soldier, TRAD, 10, 1, {{10, 2}}},
      {"own pieces block, enemies are captured",
       Empty({{3, 5, "兵"}, {4, 4, "卒"}, {4, 6, "车"}}), Kind::Soldier, SIMP, 4, 5, {{4, 4}}},
  };
  // clang-format on
  for (const Case& c : cases) Check(c);
}

TEST(Chess, RecomputingClearsWhatTheLastComputationMarked) {
  Lay(Empty({{5, 5, "车"}}));
  Chariot chariot;
  chariot.Init(5, 5, std::string(SIDE_SIMP), 0);
  ASSERT_TRUE(chariot.CanReach(5, 9));
  theBoard.SetCell(5, 7, Utf8ToGbk("兵"));
  EXPECT_TRUE(chariot.CanReach(5, 9)) << "the board alone must not change a map";
  // With -1 for the square, MoveTo stays where it is and only recomputes, which is how a piece
  // learns of changes around it. The own soldier on (5, 7) now ends the row at (5, 6). If the old
  // marks were not wiped first, (5, 9) would still be set.
  chariot.MoveTo(-1, -1);
  EXPECT_FALSE(chariot.CanReach(5, 9));
  EXPECT_FALSE(chariot.CanReach(5, 7));
  EXPECT_TRUE(chariot.CanReach(5, 6));
}

TEST(Chess, MoveToMinusOneKeepsTheSquare) {
  Lay(Empty());
  // One coordinate of -1 is enough to keep the square, so neither half of a mixed pair may be
  // stored.
  for (const Square& target : {Square{-1, -1}, Square{-1, 5}, Square{5, -1}}) {
    Soldier soldier;
    soldier.Init(6, 3, std::string(SIDE_SIMP), 2);
    soldier.MoveTo(target.first, target.second);
    EXPECT_EQ(soldier.row, 6);
    EXPECT_EQ(soldier.col, 3);
    EXPECT_EQ(soldier.ordinal, 2);
    EXPECT_TRUE(soldier.CanReach(5, 3));
  }
}

TEST(Chess, MoveToTakesTheSquareAndRecomputes) {
  Lay(Empty());
  Soldier soldier;
  soldier.Init(6, 3, std::string(SIDE_SIMP), 0);
  // The new square has to be stored before the map is computed: from (6, 3) the soldier could only
  // go forward, while on (5, 3) it has crossed the river and gains both sides. Its glyph is never
  // put on the board here, so the map follows from the piece's own square and side.
  soldier.MoveTo(5, 3);
  EXPECT_EQ(soldier.row, 5);
  EXPECT_EQ(soldier.col, 3);
  // The outer parentheses keep the commas of the list from being read as separate macro arguments.
  EXPECT_EQ(Reachable(soldier), (Squares{{4, 3}, {5, 2}, {5, 4}}));
}

}  // namespace
