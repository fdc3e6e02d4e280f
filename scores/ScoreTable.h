#pragma once

#include <cstddef>
#include <string>
#include <string_view>

constexpr int ENTRIES = 5;

// The leaderboard of five names, best first, kept in "Score.txt" in the current
// folder, and the running score of this run, which reaches the file only as an
// entry made by Record.
class ScoreTable {
 public:
  std::string names[ENTRIES];  // GBK
  int scores[ENTRIES];
  int current;

  ScoreTable();

  // Reads the file into the table and lists it; false when there is no readable
  // leaderboard file.
  bool Show();
  // Enters the running score if it beats fifth place, then rewrites the file
  // whole. The entry goes into the table as the file holds it at that moment, so
  // that players saving at once into the same file lose nothing. False when the
  // file could not be written (it then reads as it did) or the input ended before
  // a name was given (nothing is written).
  bool Record();
};

extern ScoreTable theScores;

// A name is at most this many bytes as stored.
constexpr std::size_t NAME_LIMIT = 64;

// The longest start of name, in whole GBK characters, that fits NAME_LIMIT.
std::string FitName(std::string_view name);

// Reads the five entries of a leaderboard file's text, line by line; lines of white
// space do not count. A line is an entry when its first word is a name and its
// second is, as a whole, a decimal integer within int; anything after those two is
// ignored. Any other line, and each missing line, is NoName with 0. A UTF-8 byte
// order mark at the start is skipped. However long a word, no more of it than a
// name can hold is kept. When the text is not the whole file, its last line may
// have been cut anywhere, and counts as damaged unless it ends.
void ReadEntries(std::string_view text, bool whole, std::string (&names)[ENTRIES],
                 int (&scores)[ENTRIES]);

// The file's five lines, one entry each: the name, one blank and the score.
std::string ScoreFileText(const std::string (&names)[ENTRIES], const int (&scores)[ENTRIES]);

constexpr std::string_view SCORE_FILE = "Score.txt";
constexpr std::string_view DEFAULT_NAME = "NoName";
constexpr std::string_view SEPARATOR = "---------------------------";
constexpr std::string_view RANKING_HEADER = "\xB5\xB1\xC7\xB0\xC5\xC5\xD0\xD0: ";  // 当前排行:
constexpr std::string_view NO_RANKING =
    "\xB5\xB1\xC7\xB0\xC3\xBB\xD3\xD0\xC5\xC5\xD0\xD0";  // 当前没有排行

constexpr std::string_view NEW_RECORD =  // 新记录！大侠的名字：
    "\xD0\xC2\xBC\xC7\xC2\xBC\xA3\xA1\xB4\xF3\xCF\xC0\xB5\xC4\xC3\xFB\xD7\xD6\xA3\xBA";
constexpr std::string_view SAVE_FAILED =
    "\xC5\xC5\xD0\xD0\xB0\xF1\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC...";  // 排行榜保存失败...
