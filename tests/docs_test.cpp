// The rules tables of the README and of the manual name the glyphs that the board
// draws, kind by kind, so that neither text can drift from the code.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/Layout.h"
#include "tests/Files.h"
#include "tests/TestSupport.h"

namespace {

// The English names that both texts give the kinds, in the order of Kind.
const char* const KIND_NAMES[] = {
    "chariot", "horse", "elephant", "advisor", "general", "cannon", "soldier",
};

std::string Source(const std::string& name) {
  return ReadFile(std::string(KIVO_TESTS_DIR) + "/../" + name);
}

std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> cells;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, separator);) {
    const std::size_t first = cell.find_first_not_of(' ');
    const std::size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The rows of the rules table, as cells: those whose name cell names a kind.
std::vector<std::vector<std::string>> TableRows(const std::string& text, char separator,
                                                std::size_t nameCell) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(separator) == std::string::npos) continue;
    const std::vector<std::string> cells = Split(line, separator);
    if (cells.size() <= nameCell + 2) continue;
    for (const char* name : KIND_NAMES)
      if (cells[nameCell] == name) rows.push_back(cells);
  }
  return rows;
}

void ExpectGlyphsOfEveryKind(const std::vector<std::vector<std::string>>& rows,
                             std::size_t nameCell, const std::string& what) {
  ASSERT_EQ(rows.size(), 7u) << what << ": one row for each kind";
  for (int kind = 0; kind < 7; ++kind) {
    const std::vector<std::string>& row = rows[kind];
    SCOPED_TRACE(what + ", " + KIND_NAMES[kind]);
    EXPECT_EQ(row[nameCell], KIND_NAMES[kind]) << "the kinds in the board's order";
    EXPECT_EQ(row[nameCell + 1], GbkToUtf8(GlyphOf(static_cast<Kind>(kind), false)))
        << "the bottom side's glyph";
    EXPECT_EQ(row[nameCell + 2], GbkToUtf8(GlyphOf(static_cast<Kind>(kind), true)))
        << "the top side's glyph";
  }
}

TEST(Docs, TheReadmeTableNamesTheBoardsGlyphs) {
  // A Markdown row begins with its separator, so the name is the second cell.
  ExpectGlyphsOfEveryKind(TableRows(Source("README.md"), '|', 1), 1, "README.md");
}

TEST(Docs, TheManualTableNamesTheBoardsGlyphs) {
  const std::string manual = Source("man/kivo.6");
  ExpectGlyphsOfEveryKind(TableRows(manual, '|', 0), 0, "man/kivo.6");
  EXPECT_EQ(manual.rfind("'\\\" t\n", 0), 0u) << "the first line asks for tbl";
  // A device without Chinese glyphs would warn about each one that has no fallback.
  for (const auto* glyphs : {&SIMP_GLYPHS, &TRAD_GLYPHS})
    for (const std::string_view glyph : *glyphs)
      EXPECT_NE(manual.find(".fchar " + GbkToUtf8(glyph) + " "), std::string::npos)
          << GbkToUtf8(glyph) << " has a fallback";
}

}  // namespace
