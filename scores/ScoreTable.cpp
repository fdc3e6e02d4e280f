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

// A name from the file or typed in is shown, never obeyed by the terminal: no
// control byte can be part of a two-byte GBK character, so each becomes '?'.
std::string Shown(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = '?';
  return name;
}

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
bool EndsLine(int c) { return c == '\n' || c == EOF; }

enum class Line { Entry, Damaged, Blank, EndOfFile };

// Reads one line of the file. A word is kept only as far as a name can hold it, and
// a number is judged digit by digit, so no line can fill the memory.
Line ReadLine(std::FILE* file, std::string& name, int& score) {
  int c = std::getc(file);
  while (IsBlank(c)) c = std::getc(file);
  if (c == EOF) return Line::EndOfFile;
  if (c == '\n') return Line::Blank;
  name.clear();
  for (; !EndsLine(c) && !IsBlank(c); c = std::getc(file))
    if (name.size() <= NAME_LIMIT) name += static_cast<char>(c);
  while (IsBlank(c)) c = std::getc(file);

  bool number = !EndsLine(c);
  const bool negative = c == '-';
  if (c == '-' || c == '+') c = std::getc(file);
  long long magnitude = 0;
  int digits = 0;
  for (; !EndsLine(c) && !IsBlank(c); c = std::getc(file)) {
    number = number && c >= '0' && c <= '9' && magnitude <= INT_MAX;
    if (number) magnitude = magnitude * 10 + (c - '0'), ++digits;
  }
  while (!EndsLine(c)) c = std::getc(file);
  const long long value = negative ? -magnitude : magnitude;
  if (!number || digits == 0 || value < INT_MIN || value > INT_MAX) return Line::Damaged;
  name = FitName(name);
  score = static_cast<int>(value);
  return Line::Entry;
}

void SkipByteOrderMark(std::FILE* file) {
  char start[3];
  if (std::fread(start, 1, 3, file) != 3 || std::string_view(start, 3) != "\xEF\xBB\xBF")
    std::rewind(file);
}

}  // namespace

ScoreTable::ScoreTable() : scores{}, current(0) {
  for (std::string& name : names) name = DEFAULT_NAME;
}

std::string FitName(std::string_view name) {
  std::size_t end = 0;
  while (end < name.size()) {
    const auto lead = static_cast<unsigned char>(name[end]);
    const std::size_t length = lead >= 0x81 && lead <= 0xFE && end + 1 < name.size() ? 2 : 1;
    if (end + length > NAME_LIMIT) break;
    end += length;
  }
  return std::string(name.substr(0, end));
}

void ReadEntries(std::FILE* file, std::string (&names)[ENTRIES], int (&scores)[ENTRIES]) {
  SkipByteOrderMark(file);
  int i = 0;
  while (i < ENTRIES) {
    std::string name;
    int score = 0;
    const Line line = ReadLine(file, name, score);
    if (line == Line::EndOfFile) break;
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
  bool missing;
  std::FILE* file = OpenForReading(std::string(SCORE_FILE), missing);
  PrintLine(SEPARATOR);
  PrintLine(RANKING_HEADER);
  PrintLine(SEPARATOR);
  if (file == nullptr) {
    PrintLine(NO_RANKING);
    PrintLine(SEPARATOR);
    return false;
  }
  ReadEntries(file, names, scores);
  std::fclose(file);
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
    name = FitName(name);
  }

  const std::string path(SCORE_FILE);
  const FolderLock lock(LOCK_SECONDS);
  bool saved = false;
  bool missing = false;
  std::FILE* file = lock.Held() ? OpenForReading(path, missing) : nullptr;
  // With nothing there, the table is the one Show worked on; with something
  // unreadable there, nothing may replace it.
  if (file != nullptr || missing) {
    if (file != nullptr) {
      ReadEntries(file, names, scores);
      std::fclose(file);
    }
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
    saved = ReplaceFileContents(path, ScoreFileText(names, scores));
  }
  if (!saved) PrintLine(SAVE_FAILED);
  return saved;
}
