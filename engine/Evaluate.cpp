#include "engine/Evaluate.h"

#include <algorithm>
#include <array>

#include "engine/Position.h"

namespace engine {

namespace {

// A general is worth nothing here: losing it ends the game, which the search sees.
constexpr int MATERIAL[KINDS] = {
    // chariot, horse, elephant, advisor, general, cannon, soldier
    913, 394, 177, 187, 0, 447, 112,
};

// Where a man stands, for the bottom side: row 1 is the top side's back row. The top
// side reads the same tables upside down.
using Table = int[10][9];

// clang-format off
constexpr Table CHARIOT = {
    {  -5,   -3,   65,   88,  -26,   88,   65,   -3,   -5},
    {  31,   35,  102,  104,  -46,  104,  102,   35,   31},
    {  28,    7,   21,   94,   -8,   94,   21,    7,   28},
    {   3,   15,   40,   38,   31,   38,   40,   15,    3},
    {  -5,  -10,   -8,   53,   18,   53,   -8,  -10,   -5},
    {  -1,    2,   56,    8,  -10,    8,   56,    2,   -1},
    { -15,  -11,   27,   29,   10,   29,   27,  -11,  -15},
    { -31,   16,  -39,  -45,   11,  -45,  -39,   16,  -31},
    { -65,   -9,  -18,  -13,  -45,  -13,  -18,   -9,  -65},
    { -66,  -15,  -21,  -19,  -13,  -19,  -21,  -15,  -66},
};
constexpr Table HORSE = {
    {  26,   19,   36,   36,   31,   36,   36,   19,   26},
    {  49,   84,   95,   35,   66,   35,   95,   84,   49},
    {  49,   53,   98,   96,   67,   96,   98,   53,   49},
    {  -5,   85,   58,  121,   75,  121,   58,   85,   -5},
    {  13,   42,   45,   96,  114,   96,   45,   42,   13},
    {  31,   59,   44,   31,   41,   31,   44,   59,   31},
    {   3,   11,   22,   36,   26,   36,   22,   11,    3},
    { -18,   14,  -20,   30,    6,   30,  -20,   14,  -18},
    {  -3,  -18,  -32,  -31,  -76,  -31,  -32,  -18,   -3},
    {  16,  -88,  -83,   13,   21,   13,  -83,  -88,   16},
};
constexpr Table ELEPHANT = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,  -12,    0,    0,    0,  -12,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    { -20,    0,    0,    0,   31,    0,    0,    0,  -20},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,  -14,    0,    0,    0,  -14,    0,    0},
};
constexpr Table ADVISOR = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,  -11,    0,  -11,    0,    0,    0},
    {   0,    0,    0,    0,   26,    0,    0,    0,    0},
    {   0,    0,    0,  -12,    0,  -12,    0,    0,    0},
};
constexpr Table GENERAL = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0, -163, -176, -163,    0,    0,    0},
    {   0,    0,    0,  -83,  -92,  -83,    0,    0,    0},
    {   0,    0,    0,   -7,   31,   -7,    0,    0,    0},
};
constexpr Table CANNON = {
    {  54,  -45,    8,  -87,    8,  -87,    8,  -45,   54},
    { -34,  -41,  -23,  -21,  -36,  -21,  -23,  -41,  -34},
    { -27,  -54,  -16,  -45,  -42,  -45,  -16,  -54,  -27},
    { -25,  -45,  -30,   10,    5,   10,  -30,  -45,  -25},
    {  -1,  -31,  -50,  -19,   65,  -19,  -50,  -31,   -1},
    { -24,  -44,   15,  -64,   54,  -64,   15,  -44,  -24},
    {  10,    1,   54,   11,   45,   11,   54,    1,   10},
    {   5,  -16,   10,    7,   81,    7,   10,  -16,    5},
    {  15,  -10,   -6,   28,   15,   28,   -6,  -10,   15},
    {  -8,   -2,  -20,   -4,   28,   -4,  -20,   -2,   -8},
};
// A soldier is worth little until it crosses the river, and less again on the last
// row, where it can only step sideways.
constexpr Table SOLDIER = {
    {   8,    7,   19,    0,   14,    0,   19,    7,    8},
    {  18,   70,  130,  189,  199,  189,  130,   70,   18},
    {  57,  129,  105,  135,  189,  135,  105,  129,   57},
    {  73,   93,   77,  117,  169,  117,   77,   93,   73},
    {  28,   72,   -7,   66,   45,   66,   -7,   72,   28},
    { -10,    0,  -20,    0,  -35,    0,  -20,    0,  -10},
    {  -4,    0,  -66,    0,  -22,    0,  -66,    0,   -4},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
};
// clang-format on

constexpr const Table* TABLES[KINDS] = {
    &CHARIOT, &HORSE, &ELEPHANT, &ADVISOR, &GENERAL, &CANNON, &SOLDIER,
};

// Under the referee's rules the cannon takes as under the usual ones and the general
// along a column never: its values of its own, with the pressure's weights in
// Evaluate.h, fitted by kivo_tune to 1,350,026 quiet positions of the matches' games
// under those rules.
constexpr int XQGAME_MATERIAL[KINDS] = {
    // chariot, horse, elephant, advisor, general, cannon, soldier
    1045, 342, 77, 0, 0, 486, 107,
};

// clang-format off
constexpr Table XQGAME_CHARIOT = {
    {  19,   40,   27,  -10,   -3,  -10,   27,   40,   19},
    {  19,   43,   24,   22,   30,   22,   24,   43,   19},
    {  39,   33,   69,   21,   58,   21,   69,   33,   39},
    {  12,   32,   58,   46,   64,   46,   58,   32,   12},
    { -21,   14,   45,   11,   37,   11,   45,   14,  -21},
    { -12,   17,   49,   36,   54,   36,   49,   17,  -12},
    {   8,   28,   38,   38,   44,   38,   38,   28,    8},
    { -89,  -39,  -21,  -22,   -2,  -22,  -21,  -39,  -89},
    { -44,  -38,  -26,    9,  -93,    9,  -26,  -38,  -44},
    { -60,   11,  -16,    7,  -25,    7,  -16,   11,  -60},
};
constexpr Table XQGAME_HORSE = {
    {  22,   13,   79,   57,   15,   57,   79,   13,   22},
    {  13,   31,   50,   60,   80,   60,   50,   31,   13},
    {  97,   35,   32,  111,  123,  111,   32,   35,   97},
    { -36,   57,   62,   77,   10,   77,   62,   57,  -36},
    {   7,   18,   59,   77,   72,   77,   59,   18,    7},
    {  26,   28,   94,   77,   42,   77,   94,   28,   26},
    {   5,  -34,   24,    9,   70,    9,   24,  -34,    5},
    { -15,  -38,  -30,   42,  -11,   42,  -30,  -38,  -15},
    {-110,  -81,  -66,  -57,  -73,  -57,  -66,  -81, -110},
    { -85,  -48,  -90,   10,  -31,   10,  -90,  -48,  -85},
};
constexpr Table XQGAME_ELEPHANT = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,  -39,    0,    0,    0,  -39,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    { -45,    0,    0,    0,   21,    0,    0,    0,  -45},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    5,    0,    0,    0,    5,    0,    0},
};
constexpr Table XQGAME_ADVISOR = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,  -18,    0,  -18,    0,    0,    0},
    {   0,    0,    0,    0,   23,    0,    0,    0,    0},
    {   0,    0,    0,  -10,    0,  -10,    0,    0,    0},
};
constexpr Table XQGAME_GENERAL = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0, -107, -138, -107,    0,    0,    0},
    {   0,    0,    0,  -26,  -20,  -26,    0,    0,    0},
    {   0,    0,    0,  -14,    7,  -14,    0,    0,    0},
};
constexpr Table XQGAME_CANNON = {
    {  38,   16,   13,  -80,  -29,  -80,   13,   16,   38},
    { -16,  -65,  -51,  -42,  -72,  -42,  -51,  -65,  -16},
    {  16,  -11,  -49,  -53,  -31,  -53,  -49,  -11,   16},
    { -53,  -53,  -37,  -67,   20,  -67,  -37,  -53,  -53},
    { -51,  -74,  -52,  -51,   34,  -51,  -52,  -74,  -51},
    {  -8,   -1,   -9,  -14,   29,  -14,   -9,   -1,   -8},
    { -36,  -72,   28,  -19,  -37,  -19,   28,  -72,  -36},
    {   1,  -21,   34,   32,   37,   32,   34,  -21,    1},
    { -27,  -42,    6,  -23,   -4,  -23,    6,  -42,  -27},
    { -96,  -70,  -24,  -35,  -44,  -35,  -24,  -70,  -96},
};
constexpr Table XQGAME_SOLDIER = {
    { -23,  -46,  -58,  -96, -114,  -96,  -58,  -46,  -23},
    {  -6,  119,   48,   41,  238,   41,   48,  119,   -6},
    {  33,   90,   97,  214,  156,  214,   97,   90,   33},
    {  30,   52,  100,   98,   98,   98,  100,   52,   30},
    {  12,   45,   53,  119,   73,  119,   53,   45,   12},
    { -18,    0,    4,    0,   33,    0,    4,    0,  -18},
    { -30,    0,  -16,    0,   35,    0,  -16,    0,  -30},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
};
// clang-format on
constexpr const Table* XQGAME_TABLES[KINDS] = {
    &XQGAME_CHARIOT, &XQGAME_HORSE,  &XQGAME_ELEPHANT, &XQGAME_ADVISOR,
    &XQGAME_GENERAL, &XQGAME_CANNON, &XQGAME_SOLDIER,
};

// Under the usual rules a cannon takes only the first man past its screen and no
// general takes along a column: the men's values there, fitted by kivo_tune to
// 369,934 quiet positions of 5,000-node games under those rules.
constexpr int XIANGQI_MATERIAL[KINDS] = {
    // chariot, horse, elephant, advisor, general, cannon, soldier
    947, 389, 121, 130, 0, 472, 116,
};
// clang-format off
constexpr Table XIANGQI_CHARIOT = {
    {  -4,   -8,   18,   23,  -25,   23,   18,   -8,   -4},
    {  57,   20,    8,   62,  -14,   62,    8,   20,   57},
    {  19,   31,   21,   34,   20,   34,   21,   31,   19},
    { -22,   37,   48,   64,   49,   64,   48,   37,  -22},
    {  -4,  -24,  -13,   10,    5,   10,  -13,  -24,   -4},
    { -15,  -31,    5,   21,  -15,   21,    5,  -31,  -15},
    {   8,  -10,    0,   11,   16,   11,    0,  -10,    8},
    { -50,    3,   10,  -23,  -11,  -23,   10,    3,  -50},
    { -87,  -66,  -38,  -48,  -79,  -48,  -38,  -66,  -87},
    { -25,    7,  -15,  -36,  -47,  -36,  -15,    7,  -25},
};
constexpr Table XIANGQI_HORSE = {
    {  70,   46,   48,   41,   36,   41,   48,   46,   70},
    {  63,   56,  123,   61,   89,   61,  123,   56,   63},
    {  94,  106,   63,  111,   71,  111,   63,  106,   94},
    {  -9,   81,   94,  107,   66,  107,   94,   81,   -9},
    {  11,   52,   68,  101,  160,  101,   68,   52,   11},
    {   2,   33,   51,   26,   91,   26,   51,   33,    2},
    { -20,  -22,   32,   34,   23,   34,   32,  -22,  -20},
    { -44,   48,  -55,   42,   19,   42,  -55,   48,  -44},
    { -90,  -71,  -40,    0,  -99,    0,  -40,  -71,  -90},
    {  23,  -94,  -64,  -37,   26,  -37,  -64,  -94,   23},
};
constexpr Table XIANGQI_ELEPHANT = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,  -10,    0,    0,    0,  -10,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    { -29,    0,    0,    0,   19,    0,    0,    0,  -29},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,   -3,    0,    0,    0,   -3,    0,    0},
};
constexpr Table XIANGQI_ADVISOR = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,   -8,    0,   -8,    0,    0,    0},
    {   0,    0,    0,    0,   17,    0,    0,    0,    0},
    {   0,    0,    0,   -9,    0,   -9,    0,    0,    0},
};
constexpr Table XIANGQI_GENERAL = {
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0, -113, -117, -113,    0,    0,    0},
    {   0,    0,    0,  -41,  -28,  -41,    0,    0,    0},
    {   0,    0,    0,    2,   11,    2,    0,    0,    0},
};
constexpr Table XIANGQI_CANNON = {
    {  44,  -69,  -48,  -79,  -62,  -79,  -48,  -69,   44},
    { -13,  -30,   -9,    1,  -61,    1,   -9,  -30,  -13},
    {   0,  -78,  -36,  -52,  -94,  -52,  -36,  -78,    0},
    { -76,  -73,  -69,   -7,   19,   -7,  -69,  -73,  -76},
    {  -5,  -58,  -68,  -45,   78,  -45,  -68,  -58,   -5},
    { -54,  -37,  -41,  -30,   65,  -30,  -41,  -37,  -54},
    {   8,  -58,   23,   -9,   55,   -9,   23,  -58,    8},
    {   2,  -27,  -20,    4,   57,    4,  -20,  -27,    2},
    { -45,  -34,  -44,   17,   -8,   17,  -44,  -34,  -45},
    { -33,  -66,  -44,  -34,   17,  -34,  -44,  -66,  -33},
};
constexpr Table XIANGQI_SOLDIER = {
    { -14,   81,   92,   59,   -6,   59,   92,   81,  -14},
    {  14,  122,  170,  173,  211,  173,  170,  122,   14},
    { -13,  170,  144,  187,  182,  187,  144,  170,  -13},
    {  67,  112,   90,  161,  144,  161,   90,  112,   67},
    {   8,   80,   28,   42,   85,   42,   28,   80,    8},
    {  -1,    0,  -23,    0,   -6,    0,  -23,    0,   -1},
    { -19,    0,  -36,    0,   -1,    0,  -36,    0,  -19},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
    {   0,    0,    0,    0,    0,    0,    0,    0,    0},
};
// clang-format on
constexpr const Table* XIANGQI_TABLES[KINDS] = {
    &XIANGQI_CHARIOT, &XIANGQI_HORSE,  &XIANGQI_ELEPHANT, &XIANGQI_ADVISOR,
    &XIANGQI_GENERAL, &XIANGQI_CANNON, &XIANGQI_SOLDIER,
};

constexpr int LINES[4] = {UP, DOWN, LEFT, RIGHT};

using Values = std::array<std::array<int, POINTS>, MAN_CODES>;

constexpr Values ValuesOf(const int (&material)[KINDS], const Table* const (&tables)[KINDS]) {
  Values values{};
  for (int code = 0; code < MAN_CODES; ++code) {
    const Man man = static_cast<Man>(code);
    if (!IsMan(man) || (code & 7) == 0) continue;
    const Side side = SideOf(man);
    const Kind kind = KindOf(man);
    for (int row = 1; row <= 10; ++row) {
      for (int col = 1; col <= 9; ++col) {
        const int tableRow = side == Side::Bottom ? row : 11 - row;
        const int value = material[IndexOf(kind)] + (*tables[IndexOf(kind)])[tableRow - 1][col - 1];
        values[code][PointAt(row, col)] = side == Side::Bottom ? value : -value;
      }
    }
  }
  return values;
}

constexpr Values VALUES = ValuesOf(MATERIAL, TABLES);
constexpr Values XQGAME_VALUES = ValuesOf(XQGAME_MATERIAL, XQGAME_TABLES);
constexpr Values XIANGQI_VALUES = ValuesOf(XIANGQI_MATERIAL, XIANGQI_TABLES);

// Each rule set's worths and the values of its men on each point.
struct RuleValues {
  const int* material;
  const Values* values;
};

const RuleValues& RuleValuesOf(Rules rules) {
  static constexpr RuleValues KIVO = {MATERIAL, &VALUES};
  static constexpr RuleValues XQGAME = {XQGAME_MATERIAL, &XQGAME_VALUES};
  static constexpr RuleValues XIANGQI = {XIANGQI_MATERIAL, &XIANGQI_VALUES};
  switch (rules) {
    case Rules::Kivo: break;
    case Rules::XqGame: return XQGAME;
    case Rules::Xiangqi: return XIANGQI;
  }
  return KIVO;
}

const Values& ValuesOf(Rules rules) { return *RuleValuesOf(rules).values; }

// One pass over a side's men: the points its chariots see, its horses' free legs,
// and what presses on the other general.
struct Counts {
  int linePoints = 0;
  int freeLegs = 0;
  Pressure pressure;
};

bool Across(Side side, Point p) { return InHalf(Other(side), RowOf(p)); }

Counts CountsOf(const Position& position, Side side) {
  const Side them = Other(side);
  Point general = -1;  // none: a setup may lack it
  for (int i = 0, n = position.MenCount(them); i < n && general < 0; ++i)
    if (KindOf(position.At(position.Men(them)[i])) == Kind::General)
      general = position.Men(them)[i];
  Counts counts;
  Pressure& pressure = counts.pressure;
  int chariots = 0;
  int soldiers = 0;  // across the river
  const Point* men = position.Men(side);
  for (int i = 0, n = position.MenCount(side); i < n; ++i) {
    const Point from = men[i];
    const Kind kind = KindOf(position.At(from));
    if (kind == Kind::Chariot) {
      ++chariots;
      for (const int d : LINES)
        for (Point to = from + d; position.At(to) == NO_MAN; to += d) ++counts.linePoints;
    } else if (kind == Kind::Horse) {
      for (const int d : LINES) counts.freeLegs += position.At(from + d) == NO_MAN;
    } else if (kind == Kind::Cannon) {
      if (general >= 0 && ColOf(from) == ColOf(general)) {
        const int d = RowOf(general) < RowOf(from) ? UP : DOWN;
        int between = 0;
        for (Point q = from + d; q != general; q += d) between += position.At(q) != NO_MAN;
        pressure.cannonsBehindTwo += between == 2;
        pressure.emptyHeadCannons += between == 0;
      }
    } else if (kind == Kind::Soldier) {
      soldiers += Across(side, from);
      continue;
    } else {
      continue;
    }
    pressure.attackers += Across(side, from);
  }
  const int lostAdvisors = std::max(0, 2 - position.Count(them, Kind::Advisor));
  const int lostGuards = lostAdvisors + std::max(0, 2 - position.Count(them, Kind::Elephant));
  pressure.attackersSquared = pressure.attackers * pressure.attackers;
  pressure.attackersByLostGuards = pressure.attackers * lostGuards;
  pressure.chariotsByLostAdvisors = chariots * lostAdvisors;
  pressure.soldiersByLostAdvisors = soldiers * lostAdvisors;
  return counts;
}

int Score(const Counts& c, const Weights& w) {
  const Pressure& p = c.pressure;
  return w.chariotLinePoint * c.linePoints + w.horseFreeLeg * c.freeLegs +
         w.attacker * p.attackers + w.attackerSquared * p.attackersSquared +
         w.attackerByLostGuard * p.attackersByLostGuards +
         w.chariotByLostAdvisor * p.chariotsByLostAdvisors +
         w.cannonBehindTwo * p.cannonsBehindTwo + w.emptyHeadCannon * p.emptyHeadCannons +
         w.soldierByLostAdvisor * p.soldiersByLostAdvisors;
}

}  // namespace

Pressure PressureOf(const Position& position, Side side) {
  return CountsOf(position, side).pressure;
}

int ManValue(Man man, Point p) { return VALUES[man & 15][p]; }

int ManValue(Rules rules, Man man, Point p) { return ValuesOf(rules)[man & 15][p]; }

int MaterialOf(Rules rules, Kind kind) { return RuleValuesOf(rules).material[IndexOf(kind)]; }

int Evaluate(const Position& position) {
  const Rules rules = position.GetRules();
  const Weights& weights = WeightsOf(rules);
  // The position keeps up only this game's values; the other rules' are summed here.
  int placed = position.Placement();
  if (rules != Rules::Kivo) {
    const Values& values = ValuesOf(rules);
    placed = 0;
    for (const Side side : {Side::Bottom, Side::Top})
      for (int i = 0, n = position.MenCount(side); i < n; ++i) {
        const Point p = position.Men(side)[i];
        placed += values[position.At(p) & 15][p];
      }
  }
  const int bottom = placed + Score(CountsOf(position, Side::Bottom), weights) -
                     Score(CountsOf(position, Side::Top), weights);
  return (position.SideToMove() == Side::Bottom ? bottom : -bottom) + weights.tempo;
}

}  // namespace engine
