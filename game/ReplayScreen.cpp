#include "game/ReplayScreen.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "board/ChessBoard.h"
#include "board/Indent.h"
#include "board/Layout.h"
#include "console/Console.h"
#include "engine/Levels.h"
#include "engine/MoveGen.h"
#include "engine/Position.h"
#include "engine/TranspositionTable.h"
#include "game/Replay.h"
#include "game/Texts.h"
#include "record/Notation.h"

namespace {

using engine::Side;

constexpr int SOLDIER = 100;  // the scores' centipawns, as the pipe's soldiers count them
// A move that loses this much for its side is marked "?".
constexpr int BLUNDER = 2 * SOLDIER;
// Beyond this the game is decided: a mate counts as no more.
constexpr int DECIDED = 10 * SOLDIER;
// The curve's full height: a cell is empty below -CURVE_SPAN and full above it.
constexpr int CURVE_SPAN = 5 * SOLDIER;
// How many cells each step of a short game takes on the curve, at most.
constexpr std::size_t CELLS_A_STEP = 3;
// The drawing's lines, full and compact, as the board draws them.
constexpr int FULL_BOARD_LINES = 29;
constexpr int COMPACT_BOARD_LINES = 15;
// Under the board: the curve, its mark, the current move, two lines of moves at
// least, and the keys.
constexpr int LINES_UNDER = 6;

// The game as it is looked through: a position for every step, 0 being the start,
// and the scores worked out so far, in order.
struct Review {
  const record::Game& game;
  int level;
  std::vector<engine::Setup> setups;
  std::vector<std::string> chinese;  // chinese[i]: move i + 1, in the position before it
  std::vector<Side> movers;          // movers[i]: whose move i + 1 is
  int firstPly = 0;                  // 1 when the top side made the first move
  std::vector<int> scores;           // the bottom side's, of setups[0] onwards
  engine::Position analysed;         // the position of the next score
  engine::TranspositionTable table;
  std::size_t current = 0;

  // Where the last drawing put what a click may hit, in screen columns and lines
  // from 1.
  int curveLine = 0;
  int curveColumn = 0;
  int cellColumns = 1;
  std::size_t cells = 0;
  struct Spot {
    int line;
    int first;
    int last;
    std::size_t step;
  };
  std::vector<Spot> spots;

  Review(const record::Game& replayed, int searchLevel)
      : game(replayed),
        level(searchLevel),
        analysed(engine::PositionOf(replayed.start ? *replayed.start : record::UsualStart())),
        table(static_cast<std::size_t>(engine::LevelOf(searchLevel).tableMb)) {
    engine::Position position = analysed;
    firstPly = position.SideToMove() == Side::Top ? 1 : 0;
    setups.push_back(engine::SetupOf(position));
    for (const engine::Move move : game.moves) {
      chinese.push_back(record::Chinese(position, move));
      movers.push_back(position.SideToMove());
      engine::PlayIfLegal(position, move);
      setups.push_back(engine::SetupOf(position));
    }
  }

  std::size_t Steps() const { return setups.size(); }
  bool Analysed() const { return scores.size() == Steps(); }

  // Scores the next position, in the game's order, as the lines of a pipe do.
  void AnalyseNext() {
    const std::size_t step = scores.size();
    if (step > 0) engine::PlayIfLegal(analysed, game.moves[step - 1]);
    scores.push_back(BottomScore(analysed, table, level));
  }

  // Whether move number step (from 1) lost its side two soldiers or more.
  bool Blunder(std::size_t step) const {
    if (step == 0 || step >= scores.size()) return false;
    const int before = std::clamp(scores[step - 1], -DECIDED, DECIDED);
    const int after = std::clamp(scores[step], -DECIDED, DECIDED);
    const int lost = movers[step - 1] == Side::Bottom ? before - after : after - before;
    return lost >= BLUNDER;
  }

  // The step that cell k of the curve shows: a short game's steps take a few
  // cells each, a long game is squeezed.
  std::size_t StepOfCell(std::size_t k) const { return k * Steps() / cells; }
  // The last cell that shows the step or one before it.
  std::size_t CellOfStep(std::size_t step) const {
    std::size_t k = 0;
    while (k + 1 < cells && StepOfCell(k + 1) <= step) ++k;
    return k;
  }
};

void SetBoard(const engine::Setup& setup) {
  theBoard.Clear();
  int ids[2] = {1, 17};  // each side's range of board ids
  for (int row = 1; row <= 10; ++row) {
    for (int col = 1; col <= 9; ++col) {
      const engine::Piece& piece = setup.squares[row][col];
      if (!piece.present) continue;
      // The board's kinds are the engine's, in the same order.
      const bool trad = piece.side == Side::Top;
      theBoard.SetCell(row, col, std::string(GlyphOf(static_cast<Kind>(piece.kind), trad)));
      theBoard.SetId(row, col, ids[trad ? 0 : 1]++);
    }
  }
}

// The curve's cell for a score: an eighth of its height for each step.
std::string_view BlockOf(int bottomScore) {
  const int clamped = std::clamp(bottomScore, -CURVE_SPAN, CURVE_SPAN);
  const int level = (clamped + CURVE_SPAN) * 8 / (2 * CURVE_SPAN + 1);
  return CURVE_BLOCKS[level];
}

// One line of the moves: each set off by blanks, the current one in brackets.
struct Entry {
  std::string text;
  std::size_t step;
};

std::vector<Entry> Entries(const Review& r) {
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < r.chinese.size(); ++i) {
    const std::size_t ply = i + static_cast<std::size_t>(r.firstPly);
    std::string text;
    if (ply % 2 == 0) text = std::to_string(ply / 2 + 1) + ".";
    if (i == 0 && ply % 2 == 1) text = "1...";
    text += r.chinese[i];
    if (r.Blunder(i + 1)) text += "?";
    entries.push_back({text, i + 1});
  }
  return entries;
}

void Draw(Review& r) {
  console::ClearScreen();
  const int windowLines = console::WindowLines();
  const int windowColumns = console::WindowColumns() > 0 ? console::WindowColumns() : 80;
  SetBoard(r.setups[r.current]);
  if (r.current > 0) {
    const engine::Move move = r.game.moves[r.current - 1];
    theBoard.lastFrom = {move.from.row, move.from.col};
    theBoard.lastTo = {move.to.row, move.to.col};
  }
  theBoard.compact = windowLines > 0 && windowLines < FULL_BOARD_LINES + LINES_UNDER;
  FitIndent(windowColumns);
  theBoard.Display();
  const int boardLines = theBoard.compact ? COMPACT_BOARD_LINES : FULL_BOARD_LINES;
  const int left = IndentColumns();
  // The last column stays free: a line that fills it would wrap on some terminals.
  const int width = std::max(windowColumns - left - 1, 8);

  // The curve, as far as it is worked out, and a mark under the current step.
  r.curveLine = boardLines + 1;
  r.curveColumn = left + 1;
  r.cellColumns = console::AmbiguousWide() ? 2 : 1;
  r.cells = std::min(CELLS_A_STEP * r.Steps(), static_cast<std::size_t>(width / r.cellColumns));
  const std::size_t here = r.CellOfStep(r.current);
  const std::size_t hereStep = r.StepOfCell(here);
  std::string curve;
  for (std::size_t k = 0; k < r.cells; ++k) {
    const std::size_t step = r.StepOfCell(k);
    const std::string_view cell = step < r.scores.size() ? BlockOf(r.scores[step]) : " ";
    const std::string padded = cell == " " ? std::string(r.cellColumns, ' ') : std::string(cell);
    curve += step == hereStep ? console::Inked(padded, console::Ink::Plain, console::Mark::LastMove)
                              : padded;
  }
  PrintIndentedLine(curve);
  PrintIndentedLine(std::string(here * static_cast<std::size_t>(r.cellColumns), ' ') + "^");

  // The step, its move and its score.
  std::string status = std::to_string(r.current) + "/" + std::to_string(r.Steps() - 1);
  if (r.current > 0) status += "  " + r.chinese[r.current - 1];
  status += "  " + (r.current < r.scores.size() ? ScoreText(r.scores[r.current]) : "...");
  if (r.current + 1 == r.Steps()) status += "  " + r.game.result;
  if (!r.Analysed()) {
    status += "   " + std::string(ANALYSING) + std::to_string(r.scores.size()) + "/" +
              std::to_string(r.Steps());
  }
  PrintIndentedLine(status);

  // The moves, in lines as wide as the window lets them be, the current one in sight.
  std::vector<std::vector<std::size_t>> lines(1);
  const std::vector<Entry> entries = Entries(r);
  std::size_t used = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const std::size_t size = entries[e].text.size() + 2;
    if (used > 0 && used + size > static_cast<std::size_t>(width)) {
      lines.emplace_back();
      used = 0;
    }
    lines.back().push_back(e);
    used += size;
  }
  // What the window leaves under the board, the curve, its mark and the status,
  // above the keys; a window too short for any shows one line all the same.
  const int room = windowLines - boardLines - 4;
  const std::size_t shown =
      windowLines <= 0 ? lines.size() : std::min(lines.size(), std::size_t(std::max(room, 1)));
  std::size_t currentLine = 0;
  for (std::size_t l = 0; l < lines.size(); ++l)
    for (const std::size_t e : lines[l])
      if (entries[e].step == r.current) currentLine = l;
  const std::size_t first =
      std::min(currentLine > shown / 2 ? currentLine - shown / 2 : 0, lines.size() - shown);
  r.spots.clear();
  for (std::size_t l = first; l < first + shown; ++l) {
    std::string text;
    int column = left + 1;
    for (const std::size_t e : lines[l]) {
      const Entry& entry = entries[e];
      const bool now = entry.step == r.current;
      const std::string shownText = (now ? "[" : " ") + entry.text + (now ? "]" : " ");
      text +=
          now ? console::Inked(shownText, console::Ink::Plain, console::Mark::LastMove) : shownText;
      const int size = static_cast<int>(shownText.size());
      r.spots.push_back(
          {boardLines + 4 + static_cast<int>(l - first), column, column + size - 1, entry.step});
      column += size;
    }
    PrintIndentedLine(text);
  }
  if (left + static_cast<int>(REPLAY_KEYS.size()) < windowColumns) PrintIndented(REPLAY_KEYS);
}

// The step that a click at the screen cell chooses, or none.
bool Clicked(const Review& r, int x, int y, std::size_t& step) {
  if (y == r.curveLine && x >= r.curveColumn) {
    const std::size_t k = static_cast<std::size_t>((x - r.curveColumn) / r.cellColumns);
    if (k >= r.cells) return false;
    step = r.StepOfCell(k);
    return true;
  }
  for (const Review::Spot& spot : r.spots) {
    if (spot.line == y && x >= spot.first && x <= spot.last) {
      step = spot.step;
      return true;
    }
  }
  return false;
}

}  // namespace

int ReviewOnScreen(const record::Game& game, int level) {
  Review r(game, level);
  const console::Browsing browsing;
  bool changed = true;
  for (;;) {
    if (changed) Draw(r);
    changed = true;
    // While scores are missing, one is worked out whenever no key waits.
    const console::Browse browse = console::NextBrowse(r.Analysed() ? -1 : 0);
    using Kind = console::Browse::Kind;
    std::size_t step = 0;
    switch (browse.kind) {
      case Kind::None:
        if (r.Analysed()) changed = false;
        else r.AnalyseNext();
        break;
      case Kind::Next: r.current = std::min(r.current + 1, r.Steps() - 1); break;
      case Kind::Previous: r.current = r.current > 0 ? r.current - 1 : 0; break;
      case Kind::First: r.current = 0; break;
      case Kind::Last: r.current = r.Steps() - 1; break;
      case Kind::Click:
        if (Clicked(r, browse.x, browse.y, step)) r.current = step;
        else changed = false;
        break;
      case Kind::Redraw: break;
      case Kind::Quit: console::LeaveScreen(); return console::OutputFailed() ? 1 : 0;
      case Kind::Ended: return console::OutputFailed() ? 1 : 0;
    }
  }
}
