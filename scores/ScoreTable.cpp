#include "scores/ScoreTable.h"

#include <fstream>
#include <istream>
#include <utility>

#include "console/Console.h"
#include "scores/AtomicFile.h"

namespace {

void PrintLine(std::string_view text) {
  console::Print(text);
  console::EndLine();
}

}  // namespace

ScoreTable::ScoreTable() : scores{}, current(0) {
  for (std::string& name : names) name = DEFAULT_NAME;
}

void ReadEntries(std::istream& in, std::string (&names)[ENTRIES], int (&scores)[ENTRIES]) {
  bool whole = true;
  for (int i = 0; i < ENTRIES; ++i) {
    std::string name;
    int score = 0;
    whole = whole && in >> name >> score;
    names[i] = whole ? std::move(name) : std::string(DEFAULT_NAME);
    scores[i] = whole ? score : 0;
  }
}

std::string ScoreFileText(const std::string (&names)[ENTRIES], const int (&scores)[ENTRIES]) {
  std::string text;
  for (int i = 0; i < ENTRIES; ++i) text += names[i] + " " + std::to_string(scores[i]) + "\n";
  return text;
}

bool ScoreTable::Show() {
  std::ifstream file{std::string(SCORE_FILE)};
  PrintLine(SEPARATOR);
  PrintLine(RANKING_HEADER);
  PrintLine(SEPARATOR);
  if (!file.is_open()) {
    PrintLine(NO_RANKING);
    PrintLine(SEPARATOR);
    return false;
  }
  ReadEntries(file, names, scores);
  for (int i = 0; i < ENTRIES; ++i) {
    console::PrintNumber(i + 1);
    console::Print(".");
    console::Print(names[i]);
    console::Print(" ");
    console::PrintNumber(scores[i]);
    console::EndLine();
  }
  PrintLine(SEPARATOR);
  return true;
}

bool ScoreTable::Record() {
  if (current > scores[ENTRIES - 1]) {
    console::Print(NEW_RECORD);
    std::string name;
    if (!console::ReadWord(name)) return false;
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

  if (ReplaceFileContents(std::string(SCORE_FILE), ScoreFileText(names, scores))) return true;
  PrintLine(SAVE_FAILED);
  return false;
}
