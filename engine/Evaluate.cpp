#include "engine/Evaluate.h"

#include <array>

#include "engine/Position.h"

namespace engine {

namespace {

// A general is worth nothing here: losing it ends the game, which the search sees.
constexpr int MATERIAL[KINDS] = {
    // chariot, horse, elephant, advisor, general, cannon, soldier
    900, 420, 180, 180, 0, 460, 100,
};

// Where a man stands, for the bottom side: row 1 is the top side's back row. The top
// side reads the same tables upside down.
using Table = int[10][9];

// clang-format off
constexpr Table CHARIOT = {
    { 10,  15,  10,  15,  20,  15,  10,  15,  10},
    { 15,  20,  20,  25,  25,  25,  20,  20,  15},
    { 10,  15,  15,  20,  20,  20,  15,  15,  10},
    { 10,  20,  15,  20,  20,  20,  15,  20,  10},
    { 10,  15,  15,  20,  20,  20,  15,  15,  10},
    { 10,  15,  15,  20,  20,  20,  15,  15,  10},
    {  5,  10,  10,  15,  15,  15,  10,  10,   5},
    {  0,  10,  10,  15,  10,  15,  10,  10,   0},
    {  0,   5,   5,  10,   0,  10,   5,   5,   0},
    { -5,   5,   0,  10,   0,  10,   0,   5,  -5},
};
constexpr Table HORSE = {
    {  0,   5,  10,  10,   5,  10,  10,   5,   0},
    {  5,  15,  25,  30,  20,  30,  25,  15,   5},
    { 10,  20,  30,  35,  35,  35,  30,  20,  10},
    { 10,  25,  30,  35,  35,  35,  30,  25,  10},
    {  5,  20,  25,  30,  30,  30,  25,  20,   5},
    {  5,  15,  20,  25,  25,  25,  20,  15,   5},
    {  0,  10,  15,  15,  15,  15,  15,  10,   0},
    {  0,   5,  10,  10,  10,  10,  10,   5,   0},
    { -5,   0,   5,   5, -10,   5,   5,   0,  -5},
    {-10,  -5,   0,  -5,  -5,  -5,   0,  -5, -10},
};
constexpr Table ELEPHANT = {
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,  -5,   0,   0,   0,  -5,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    { -5,   0,   0,   0,  10,   0,   0,   0,  -5},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
};
constexpr Table ADVISOR = {
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,  -5,   0,  -5,   0,   0,   0},
    {  0,   0,   0,   0,  10,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
};
constexpr Table GENERAL = {
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0, -20, -15, -20,   0,   0,   0},
    {  0,   0,   0, -10,  -5, -10,   0,   0,   0},
    {  0,   0,   0,   0,   5,   0,   0,   0,   0},
};
constexpr Table CANNON = {
    { 10,  10,   0,  -5,  -5,  -5,   0,  10,  10},
    {  5,   5,   0,  -5,   0,  -5,   0,   5,   5},
    {  5,   5,   0,   0,  10,   0,   0,   5,   5},
    {  0,   5,   5,   5,  15,   5,   5,   5,   0},
    {  0,   5,   5,   5,  15,   5,   5,   5,   0},
    {  0,   5,   5,   5,  15,   5,   5,   5,   0},
    {  0,   0,   5,   5,  15,   5,   5,   0,   0},
    {  5,   5,  10,  10,  20,  10,  10,   5,   5},
    {  0,   5,   5,   5,  10,   5,   5,   5,   0},
    {  0,   0,   5,  10,  10,  10,   5,   0,   0},
};
// A soldier is worth little until it crosses the river, and less again on the last
// row, where it can only step sideways.
constexpr Table SOLDIER = {
    { 20,  30,  40,  50,  60,  50,  40,  30,  20},
    { 60,  80, 110, 130, 140, 130, 110,  80,  60},
    { 60,  80, 100, 120, 130, 120, 100,  80,  60},
    { 50,  70,  90, 100, 110, 100,  90,  70,  50},
    { 40,  50,  70,  80,  80,  80,  70,  50,  40},
    {  5,   0,  15,   0,  20,   0,  15,   0,   5},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
    {  0,   0,   0,   0,   0,   0,   0,   0,   0},
};
// clang-format on

constexpr const Table* TABLES[KINDS] = {
    &CHARIOT, &HORSE, &ELEPHANT, &ADVISOR, &GENERAL, &CANNON, &SOLDIER,
};

constexpr int LINES[4] = {UP, DOWN, LEFT, RIGHT};

using Values = std::array<std::array<int, POINTS>, MAN_CODES>;

constexpr Values VALUES = [] {
  Values values{};
  for (int code = 0; code < MAN_CODES; ++code) {
    const Man man = static_cast<Man>(code);
    if (!IsMan(man) || (code & 7) == 0) continue;
    const Side side = SideOf(man);
    const Kind kind = KindOf(man);
    for (int row = 1; row <= 10; ++row) {
      for (int col = 1; col <= 9; ++col) {
        const int tableRow = side == Side::Bottom ? row : 11 - row;
        const int value = MATERIAL[IndexOf(kind)] + (*TABLES[IndexOf(kind)])[tableRow - 1][col - 1];
        values[code][PointAt(row, col)] = side == Side::Bottom ? value : -value;
      }
    }
  }
  return values;
}();

int Mobility(const Position& position, Side side) {
  int score = 0;
  const Point* men = position.Men(side);
  for (int i = 0, n = position.MenCount(side); i < n; ++i) {
    const Point from = men[i];
    const Kind kind = KindOf(position.At(from));
    if (kind == Kind::Chariot) {
      for (const int d : LINES)
        for (Point to = from + d; position.At(to) == NO_MAN; to += d) score += CHARIOT_LINE_POINT;
    } else if (kind == Kind::Horse) {
      for (const int d : LINES)
        if (position.At(from + d) == NO_MAN) score += HORSE_FREE_LEG;
    }
  }
  return score;
}

}  // namespace

int ManValue(Man man, Point p) { return VALUES[man & 15][p]; }

int Evaluate(const Position& position) {
  const int bottom =
      position.Placement() + Mobility(position, Side::Bottom) - Mobility(position, Side::Top);
  return (position.SideToMove() == Side::Bottom ? bottom : -bottom) + TEMPO;
}

}  // namespace engine
