#include "game/Replay.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/Console.h"
#include "engine/Levels.h"
#include "engine/MoveGen.h"
#include "engine/Position.h"
#include "engine/Search.h"
#include "engine/TranspositionTable.h"
#include "game/ReplayScreen.h"
#include "record/Notation.h"
#include "record/RecordFile.h"
#include "scores/ScoreFile.h"

namespace {

using engine::Side;

constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

// Whether the text is UTF-8 with at least one character beyond ASCII: what other
// programs write where they do not write GBK. GBK's Chinese is seldom valid UTF-8.
bool LooksUtf8(std::string_view text) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80         ? 1
                               : (c >> 5) == 6  ? 2
                               : (c >> 4) == 14 ? 3
                               : (c >> 3) == 30 ? 4
                                                : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    beyondAscii = beyondAscii || length > 1;
    i += length;
  }
  return beyondAscii;
}

// One line on standard error, in the locale's encoding; the path as it was typed.
void Complain(const std::string& path, const std::string& gbk, console::Encoding encoding) {
  const std::string said =
      encoding == console::Encoding::Utf8 ? console::ToUtf8(gbk, console::Widths::AllWide()) : gbk;
  std::fprintf(stderr, "kivo: %s: %s\n", path.c_str(), said.c_str());
}

}  // namespace

std::string ScoreText(int bottomScore) {
  const int size = std::abs(bottomScore);
  const char sign = bottomScore < 0 ? '-' : '+';
  if (size >= engine::WIN_BOUND)
    return std::string(1, sign) + "M" + std::to_string(engine::WIN - size);
  const int tenths = (size + 5) / 10;
  if (tenths == 0) return "0.0";
  return std::string(1, sign) + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

int BottomScore(const engine::Position& position, engine::TranspositionTable& table, int level) {
  int score = 0;
  if (position.GameOver()) {
    score = -engine::WIN;
  } else {
    table.Clear();
    // Alone: a search that knew the moves before would score a return to an earlier
    // position as a draw, and the same position would score one way in one game and
    // another way in another.
    engine::Position alone = engine::PositionOf(engine::SetupOf(position));
    score = engine::Search(alone, table, engine::LimitsOf(level, false)).score;
  }
  return position.SideToMove() == Side::Bottom ? score : -score;
}

void ReplayLines(const record::Game& game, int level,
                 const std::function<void(const std::string&)>& line) {
  engine::Position position = engine::PositionOf(game.start ? *game.start : record::UsualStart());
  engine::TranspositionTable table(static_cast<std::size_t>(engine::LevelOf(level).tableMb));
  const bool topFirst = position.SideToMove() == Side::Top;
  for (std::size_t i = 0; i < game.moves.size(); ++i) {
    const engine::Move move = game.moves[i];
    const std::size_t ply = i + (topFirst ? 1 : 0);
    std::string text = std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? ". " : "... ") +
                       record::IccsShort(move) + " " + record::Chinese(position, move) + " " +
                       record::Wxf(position, move) + " ";
    engine::PlayIfLegal(position, move);
    line(text + ScoreText(BottomScore(position, table, level)));
  }
  line(game.result);
}

int RunReplay(const std::string& path, int number, console::Encoding encoding) {
  std::string text;
  bool whole = false;
  switch (ScoreFile(path, record::RECORD_LIMIT).Read(text, whole)) {
    case Found::Missing: Complain(path, "no such file", encoding); return 1;
    case Found::Refused: Complain(path, "not a file that may be read", encoding); return 1;
    case Found::Read: break;
  }
  if (!whole) {
    Complain(path, "longer than a game record may be", encoding);
    return 1;
  }
  if (text.compare(0, UTF8_BOM.size(), UTF8_BOM) == 0) text.erase(0, UTF8_BOM.size());
  if (LooksUtf8(text)) text = console::ToGbk(text, console::Encoding::Utf8);
  record::Fault fault;
  const std::optional<record::Game> game = record::ReadGame(text, number, fault);
  if (!game) {
    Complain(path, record::FaultText(fault), encoding);
    return 1;
  }
  if (console::CanBrowse()) return ReviewOnScreen(*game, REPLAY_LEVEL);
  ReplayLines(*game, REPLAY_LEVEL, [](const std::string& line) {
    console::Print(line);
    console::EndLine();
    console::Flush();
  });
  return console::OutputFailed() ? 1 : 0;
}
