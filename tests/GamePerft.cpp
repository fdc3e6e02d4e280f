/*
 * Counts the leaves of a move tree by playing the game's own pieces on the shared theBoard.
 * EachMove plays each move of a side, counts the tree below it for the other side and puts both
 * squares back; GamePerft sums those counts and GamePerftDivide lists them. Every level works on
 * the same board, so a position must be laid out first and two counts cannot run at once.
 */
#include "tests/GamePerft.h"

#include <memory>
#include <string>

#include "board/ChessBoard.h"
#include "board/Layout.h"
#include "pieces/PieceFactory.h"

namespace {

// Glyph and id travel together, so that a captured man comes back with the id it had.
struct Cell {
  std::string glyph;
  int id;
};

Cell Take(int row, int col) { return {theBoard.GetCell(row, col), theBoard.GetId(row, col)}; }
void Put(int row, int col, const Cell& cell) {
  theBoard.SetCell(row, col, cell.glyph);
  theBoard.SetId(row, col, cell.id);
}

bool Over() {
  bool trad = false;
  bool simp = false;
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 9; ++col) {
      trad = trad || theBoard.cells[row][col] == TRAD_GENERAL;
      simp = simp || theBoard.cells[row][col] == SIMP_GENERAL;
    }
  }
  return !trad || !simp;
}

template <class Visit>
void EachMove(bool trad, int depth, Visit visit) {
  // The whole set is built before the first move is played, so the changes to the board below do
  // not disturb the loop.
  for (const GameMove& move : GameMoves(trad)) {
    const auto [fromRow, fromCol, toRow, toCol] = move;
    const Cell from = Take(fromRow, fromCol);
    const Cell to = Take(toRow, toCol);
    Put(toRow, toCol, from);
    Put(fromRow, fromCol, {std::string(EMPTY), NO_PIECE});
    visit(move, GamePerft(!trad, depth - 1));
    Put(fromRow, fromCol, from);
    Put(toRow, toCol, to);
  }
}

}  // namespace

void LayOut(const engine::Position& position) {
  theBoard.Clear();
  // Men of the Top side are numbered from 1 and the others from 17, in row order; up to 16 Top men
  // keep the two ranges apart.
  int ids[2] = {1, 17};
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 9; ++col) {
      const engine::Piece piece = position.PieceAt({row, col});
      if (!piece.present) continue;
      const bool trad = piece.side == engine::Side::Top;
      // The cast relies on the engine and the game numbering the kinds alike.
      theBoard.SetCell(row, col, std::string(GlyphOf(static_cast<Kind>(piece.kind), trad)));
      theBoard.SetId(row, col, ids[trad ? 0 : 1]++);
    }
  }
}

// The side's piece on the square with its first map, or nullptr.
std::unique_ptr<Chess> PieceOn(int row, int col, bool trad) {
  const auto& glyphs = trad ? TRAD_GLYPHS : SIMP_GLYPHS;
  // The glyph tables are indexed by Kind, so the index of the matching glyph is the kind.
  for (int kind = 0; kind < static_cast<int>(glyphs.size()); ++kind) {
    if (theBoard.cells[row][col] != glyphs[kind]) continue;
    std::unique_ptr<Chess> piece = MakePiece(static_cast<Kind>(kind));
    piece->Init(row, col, std::string(trad ? SIDE_TRAD : SIDE_SIMP), 0);
    return piece;
  }
  return nullptr;
}

bool GameAllows(const GameMove& move, bool trad) {
  const auto [fromRow, fromCol, toRow, toCol] = move;
  // Must come first, since PieceOn indexes the board's cells with these numbers.
  if (!Chess::OnBoard(fromRow, fromCol) || !Chess::OnBoard(toRow, toCol)) return false;
  const std::unique_ptr<Chess> piece = PieceOn(fromRow, fromCol, trad);
  return piece != nullptr && piece->CanReach(toRow, toCol);
}

std::set<GameMove> GameMoves(bool trad) {
  std::set<GameMove> moves;
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 9; ++col) {
      const std::unique_ptr<Chess> piece = PieceOn(row, col, trad);
      if (piece == nullptr) continue;
      for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 9; ++c)
          if (piece->CanReach(r, c)) moves.insert({row, col, r, c});
    }
  }
  return moves;
}

std::uint64_t GamePerft(bool trad, int depth) {
  // Depth is tested before the end of the game: a general captured by the last move counts as one
  // leaf, while one captured earlier leaves 0.
  if (depth <= 0) return 1;
  if (Over()) return 0;
  // Each move leads to exactly one leaf here, so the last level need not be played out.
  if (depth == 1) return GameMoves(trad).size();
  std::uint64_t count = 0;
  EachMove(trad, depth, [&count](const GameMove&, std::uint64_t n) { count += n; });
  return count;
}

std::vector<std::pair<GameMove, std::uint64_t>> GamePerftDivide(bool trad, int depth) {
  std::vector<std::pair<GameMove, std::uint64_t>> counts;
  if (depth <= 0 || Over()) return counts;
  EachMove(trad, depth,
           [&counts](const GameMove& move, std::uint64_t n) { counts.emplace_back(move, n); });
  return counts;
}
