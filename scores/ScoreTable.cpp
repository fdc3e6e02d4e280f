#include "scores/ScoreTable.h"

#include <climits>
#include <utility>

#include "console/Console.h"
#include "scores/ScoreFile.h"

namespace {

// How long Record waits for another player's save in the same folder.
constexpr int LOCK_SECONDS = 5;

void PrintLine(std::string_view text) {
  console::Print(text);
  console::EndLine();
}

// A name from the file is shown, never obeyed by the terminal: a control byte, and
// any byte that is not part of a well-formed GBK character (a lone 9B is a C1
// control to some terminals), is shown as '?'.
std::string Shown(std::string_view name) {
  std::string shown;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (console::IsGbkPair(name.substr(i))) {
      shown += name.substr(i++, 2);
    } else {
      shown += c < 0x20 || c >= 0x7F ? '?' : static_cast<char>(c);
    }
  }
  return shown;
}

// A typed name keeps no control byte, so that no one who looks at the file (with
// cat, say) has their terminal obey it.
std::string Stored(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
  return FitName(name);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

enum class Line { Entry, Damaged, Blank, EndOfText };

// Reads the line at the start of text and moves text past it. A word is kept only
// as far as a name can hold it, and a number is judged digit by digit. A line that
// reaches the end of a text that is not the whole file was cut, and is damaged.
Line ReadLine(std::string_view& text, bool whole, std::string& name, int& score) {
  if (text.empty()) return Line::EndOfText;
  const std::size_t end = text.find('\n');
  std::string_view line = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  if (end == std::string_view::npos && !whole) return Line::Damaged;
  const auto word = [&line] {
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    std::size_t length = 0;
    while (length < line.size() && !IsBlank(line[length])) ++length;
    const std::string_view taken = line.substr(0, length);
    line.remove_prefix(length);
    return taken;
  };
  const std::string_view first = word();
  if (first.empty()) return Line::Blank;
  name = FitName(first);
  std::string_view number = word();
  const bool negative = !number.empty() && number[0] == '-';
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  if (number.empty()) return Line::Damaged;
  long long magnitude = 0;
  for (const char c : number) {
    if (c < '0' || c > '9' || magnitude > INT_MAX) return Line::Damaged;
    magnitude = magnitude * 10 + (c - '0');
  }
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT_MIN || value > INT_MAX) return Line::Damaged;
  score = static_cast<int>(value);
  return Line::Entry;
}

}  // namespace

ScoreTable::ScoreTable() : scores{}, current(0) {
  for (std::string& name : names) name = DEFAULT_NAME;
}

std::string FitName(std::string_view name) {
  std::size_t end = 0;
  while (end < name.size()) {
    const std::size_t length = console::IsGbkPair(name.substr(end)) ? 2 : 1;
    if (end + length > NAME_LIMIT) break;
    end += length;
  }
  return std::string(name.substr(0, end));
}

void ReadEntries(std::string_view text, bool whole, std::string (&names)[ENTRIES],
                 int (&scores)[ENTRIES]) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int i = 0;
  while (i < ENTRIES) {
    std::string name;
    int score = 0;
    const Line line = ReadLine(text, whole, name, score);
    if (line == Line::EndOfText) break;
    if (line == Line::Blank) continue;
    names[i] = line == Line::Entry ? std::move(name) : std::string(DEFAULT_NAME);
    scores[i] = line == Line::Entry ? score : 0;
    ++i;
  }
  for (; i < ENTRIES; ++i) {
    names[i] = DEFAULT_NAME;
    scores[i] = 0;
  }
}

std::string ScoreFileText(const std::string (&names)[ENTRIES], const int (&scores)[ENTRIES]) {
  std::string text;
  for (int i = 0; i < ENTRIES; ++i) text += names[i] + " " + std::to_string(scores[i]) + "\n";
  return text;
}

bool ScoreTable::Show() {
  std::string text;
  bool whole = true;
  const bool found = ScoreFile(std::string(SCORE_FILE)).Read(text, whole) == Found::Read;
  PrintLine(SEPARATOR);
  PrintLine(RANKING_HEADER);
  PrintLine(SEPARATOR);
  if (!found) {
    PrintLine(NO_RANKING);
    PrintLine(SEPARATOR);
    return false;
  }
  ReadEntries(text, whole, names, scores);
  for (int i = 0; i < ENTRIES; ++i) {
    console::PrintNumber(i + 1);
    console::Print(".");
    console::Print(Shown(names[i]));
    console::Print(" ");
    console::PrintNumber(scores[i]);
    console::EndLine();
  }
  PrintLine(SEPARATOR);
  return true;
}

bool ScoreTable::Record() {
  // The name is asked for before the lock is taken: a player who is slow to type
  // holds up nobody.
  const bool asked = current > scores[ENTRIES - 1];
  std::string name;
  if (asked) {
    console::Print(NEW_RECORD);
    if (!console::ReadWord(name)) return false;
    name = Stored(name);
  }

  ScoreFile file{std::string(SCORE_FILE)};
  std::string text;
  bool whole = true;
  // The leaderboard is shown before a wait for another player's save.
  console::Flush();
  const Found found = file.Lock(LOCK_SECONDS) ? file.Read(text, whole) : Found::Refused;
  bool saved = false;
  // With nothing there, the table is the one Show worked on; with something
  // unreadable there, nothing may replace it.
  if (found != Found::Refused) {
    if (found == Found::Read) ReadEntries(text, whole, names, scores);
    if (asked && current > scores[ENTRIES - 1]) {
      names[ENTRIES - 1] = std::move(name);
      scores[ENTRIES - 1] = current;
    }
    // One pass upwards puts a new fifth entry in its place in a sorted table, below
    // every equal score.
    for (int p = ENTRIES - 2; p >= 0; --p) {
      if (scores[p] < scores[p + 1]) {
        std::swap(names[p], names[p + 1]);
        std::swap(scores[p], scores[p + 1]);
      }
    }
    saved = file.Write(ScoreFileText(names, scores));
  }
  if (!saved) PrintLine(SAVE_FAILED);
  return saved;
}
