#pragma once

// The starting layout and the board ids of all 32 pieces, in one table. The board
// lays itself out from it, a player builds its roster from it, and a move finds the
// piece and the glyph of a board id through it.

#include <array>
#include <string_view>

#include "board/Glyphs.h"

enum class Kind { Chariot, Horse, Elephant, Advisor, General, Cannon, Soldier };

constexpr std::array<std::string_view, 7> TRAD_GLYPHS = {
    TRAD_CHARIOT, TRAD_HORSE, TRAD_ELEPHANT, TRAD_ADVISOR, TRAD_GENERAL, TRAD_CANNON, TRAD_SOLDIER,
};
constexpr std::array<std::string_view, 7> SIMP_GLYPHS = {
    SIMP_CHARIOT, SIMP_HORSE, SIMP_ELEPHANT, SIMP_ADVISOR, SIMP_GENERAL, SIMP_CANNON, SIMP_SOLDIER,
};

constexpr std::string_view GlyphOf(Kind kind, bool trad) {
  return (trad ? TRAD_GLYPHS : SIMP_GLYPHS)[static_cast<int>(kind)];
}

struct Placement {
  int row;
  int col;
  int id;
};

// One of the sixteen pieces that each side has. A piece keeps its id for the whole game.
struct Slot {
  Kind kind;
  int ordinal;  // its index among the pieces of its kind on its side
  Placement trad;
  Placement simp;
};

constexpr int SLOTS = 16;
constexpr int NO_PIECE = -1;  // the id of a square without a piece

// In slot order: the order in which a player holds and places its pieces.
// clang-format off
constexpr std::array<Slot, SLOTS> PIECE_IDS = {{
    // kind            ordinal  SIDE_TRAD     SIDE_SIMP
    {Kind::Chariot,  0, {1, 1, 1},   {10, 1, 24}},
    {Kind::Chariot,  1, {1, 9, 9},   {10, 9, 32}},
    {Kind::Horse,    0, {1, 2, 2},   {10, 2, 25}},
    {Kind::Horse,    1, {1, 8, 8},   {10, 8, 31}},
    {Kind::Elephant, 0, {1, 3, 3},   {10, 3, 26}},
    {Kind::Elephant, 1, {1, 7, 7},   {10, 7, 30}},
    {Kind::Advisor,  0, {1, 4, 4},   {10, 4, 27}},
    {Kind::Advisor,  1, {1, 6, 6},   {10, 6, 29}},
    {Kind::General,  0, {1, 5, 5},   {10, 5, 28}},
    {Kind::Cannon,   0, {3, 2, 10},  {8, 2, 22}},
    {Kind::Cannon,   1, {3, 8, 11},  {8, 8, 23}},
    {Kind::Soldier,  0, {4, 1, 12},  {7, 1, 17}},
    {Kind::Soldier,  1, {4, 3, 13},  {7, 3, 18}},
    {Kind::Soldier,  2, {4, 5, 14},  {7, 5, 19}},
    {Kind::Soldier,  3, {4, 7, 15},  {7, 7, 20}},
    {Kind::Soldier,  4, {4, 9, 16},  {7, 9, 21}},
}};
// clang-format on

// The slot that a board id belongs to, and whether it is a SIDE_TRAD piece.
struct IdOwner {
  int slot;  // -1 when the number is no board id
  bool trad;
};

constexpr std::array<IdOwner, 33> ID_OWNERS = [] {
  std::array<IdOwner, 33> owners{};
  for (IdOwner& owner : owners) owner = {-1, false};
  for (int slot = 0; slot < SLOTS; ++slot) {
    owners[PIECE_IDS[slot].trad.id] = {slot, true};
    owners[PIECE_IDS[slot].simp.id] = {slot, false};
  }
  return owners;
}();

constexpr IdOwner OwnerOfId(int id) {
  return id >= 1 && id <= 32 ? ID_OWNERS[id] : IdOwner{-1, false};
}
