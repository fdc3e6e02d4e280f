// Bytes as real terminals send them, decoded to keys, and keys edited to lines.

#include <gtest/gtest.h>

#include "console/Keys.h"
#include "console/LineEditor.h"

using console::Encoding;
using console::Key;
using console::KeyDecoder;
using console::LineEditor;
using Kind = Key::Kind;

namespace {

Key Char(const std::string& text) {
  Key key;
  key.kind = Kind::Char;
  key.text = text;
  return key;
}

Key Of(Kind kind) {
  Key key;
  key.kind = kind;
  return key;
}

Key Mouse(int button, int x, int y, bool press) {
  Key key;
  key.kind = Kind::Mouse;
  key.button = button;
  key.x = x;
  key.y = y;
  key.press = press;
  return key;
}

std::string Describe(const std::vector<Key>& keys) {
  std::string s;
  for (const Key& k : keys)
    s += "[" + std::to_string(static_cast<int>(k.kind)) + " '" + k.text + "' " +
         std::to_string(k.button) + "," + std::to_string(k.x) + "," + std::to_string(k.y) +
         (k.press ? " press" : "") + "]";
  return s;
}

TEST(KeyDecoder, RealBytesBecomeKeys) {
  struct Case {
    const char* what;
    Encoding encoding;
    std::string bytes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"digits and a blank", Encoding::Utf8, "7 5", {Char("7"), Char(" "), Char("5")}},
      {"a UTF-8 character", Encoding::Utf8, "\xE5\x85\xB5", {Char("\xE5\x85\xB5")}},
      {"a four-byte UTF-8 character",
       Encoding::Utf8,
       "\xF0\x9F\x98\x80",
       {Char("\xF0\x9F\x98\x80")}},
      {"a GBK character",
       Encoding::Gbk,
       "\xB1\xF8"
       "1",
       {Char("\xB1\xF8"), Char("1")}},
      {"a lone UTF-8 trail byte",
       Encoding::Utf8,
       "\x85"
       "1",
       {Char("1")}},
      {"a GBK lead without a trail", Encoding::Gbk, "\xB1\x0A", {Of(Kind::Enter)}},
      {"DEL", Encoding::Utf8, "\x7F", {Of(Kind::Backspace)}},
      {"Ctrl+H", Encoding::Utf8, "\x08", {Of(Kind::Backspace)}},
      {"Ctrl+U, Ctrl+W", Encoding::Utf8, "\x15\x17", {Of(Kind::KillLine), Of(Kind::KillWord)}},
      {"Ctrl+D, Ctrl+L", Encoding::Utf8, "\x04\x0C", {Of(Kind::EndOfFile), Of(Kind::Redraw)}},
      {"Enter as CR", Encoding::Utf8, "\r", {Of(Kind::Enter)}},
      {"Enter as LF", Encoding::Utf8, "\n", {Of(Kind::Enter)}},
      {"a tab", Encoding::Utf8, "\t", {Char("\t")}},
      {"other control characters", Encoding::Utf8, "\x01\x1A", {Of(Kind::Other), Of(Kind::Other)}},
      {"arrows, CSI", Encoding::Utf8, "\x1B[A\x1B[D", {Of(Kind::Other), Of(Kind::Other)}},
      {"arrows, SS3",
       Encoding::Utf8,
       "\x1BOA"
       "1",
       {Of(Kind::Other), Char("1")}},
      {"F1 SS3, Shift+F3, F5",
       Encoding::Utf8,
       "\x1BOP\x1B[1;2R\x1B[15~",
       {Of(Kind::Other), Of(Kind::Other), Of(Kind::Other)}},
      {"focus in and out", Encoding::Utf8, "\x1B[I\x1B[O", {Of(Kind::Other), Of(Kind::Other)}},
      {"Alt+x",
       Encoding::Utf8,
       "\x1Bx"
       "1",
       {Of(Kind::Other), Char("1")}},
      {"an SGR press and release",
       Encoding::Utf8,
       "\x1B[<0;25;12M\x1B[<0;25;12m",
       {Mouse(0, 25, 12, true), Mouse(0, 25, 12, false)}},
      {"a right press far out", Encoding::Utf8, "\x1B[<2;223;100M", {Mouse(2, 223, 100, true)}},
      {"a report with two fields", Encoding::Utf8, "\x1B[<0;25M", {Of(Kind::Other)}},
      {"a report cut by another",
       Encoding::Utf8,
       "\x1B[<0;2\x1B[<0;25;12M",
       {Mouse(0, 25, 12, true)}},
      {"a report cut by Enter", Encoding::Utf8, "\x1B[<0;2\n", {Of(Kind::Enter)}},
      {"ESC ESC", Encoding::Utf8, "\x1B\x1B[B", {Of(Kind::Other)}},
      {"a long sequence",
       Encoding::Utf8,
       "\x1B[" + std::string(200, ';') + "~5",
       {Of(Kind::Other), Char("5")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder(c.encoding);
    EXPECT_EQ(Describe(decoder.Feed(c.bytes)), Describe(c.keys));
    EXPECT_FALSE(decoder.Pending());
  }
}

// Keys arrive in pieces over a slow line; a piece that never ends is dropped once
// the caller says the quiet has lasted.
TEST(KeyDecoder, KeysCutIntoPiecesAndLoneEscapes) {
  const std::string report = "\x1B[<0;25;12M";
  for (std::size_t cut = 1; cut < report.size(); ++cut) {
    KeyDecoder decoder(Encoding::Utf8);
    EXPECT_TRUE(decoder.Feed(report.substr(0, cut)).empty());
    EXPECT_TRUE(decoder.Pending());
    EXPECT_EQ(Describe(decoder.Feed(report.substr(cut))), Describe({Mouse(0, 25, 12, true)}));
  }
  KeyDecoder decoder(Encoding::Utf8);
  EXPECT_TRUE(decoder.Feed("\xE5\x85").empty());
  EXPECT_EQ(Describe(decoder.Feed("\xB5")), Describe({Char("\xE5\x85\xB5")}));
  for (const std::string start : {"\x1B", "\x1B[<0;25", "\x1BO"}) {
    EXPECT_TRUE(decoder.Feed(start).empty());
    EXPECT_TRUE(decoder.Pending());
    decoder.Expire();
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(Describe(decoder.Feed("5")), Describe({Char("5")})) << "nothing of it is left";
  }
}

TEST(WithoutMouseReports, OnlyCompleteReportsGo) {
  EXPECT_EQ(console::WithoutMouseReports("y\x1B[<0;25;12m\n"), "y\n");
  EXPECT_EQ(console::WithoutMouseReports("\x1B[<0;1;1M\x1B[<0;1;1mname\n"), "name\n");
  EXPECT_EQ(console::WithoutMouseReports("\x1B[<0;1"), "\x1B[<0;1");
  EXPECT_EQ(console::WithoutMouseReports("\x1B[A\n"), "\x1B[A\n");
}

// What each key leaves on the line, what it echoes, and what Enter submits.
TEST(LineEditor, EditsAsATerminalDoes) {
  struct Case {
    const char* what;
    Encoding encoding;
    std::string bytes;
    std::string line;  // submitted, or as it stands
    std::string echo;  // GBK
  };
  const Case cases[] = {
      {"typed and submitted", Encoding::Utf8, "7 5\r", "7 5\n", "7 5\n"},
      {"Backspace takes a digit", Encoding::Utf8,
       "78\x7F"
       "5",
       "75", "78\b \b5"},
      {"and a wide character whole", Encoding::Utf8, "\xE5\x85\xB5\x08", "", "\xB1\xF8\b\b  \b\b"},
      {"and a GBK one", Encoding::Gbk, "1\xB1\xF8\x7F\x7F", "", "1\xB1\xF8\b\b  \b\b\b \b"},
      {"Backspace on nothing", Encoding::Utf8, "\x7F", "", ""},
      {"Ctrl+U", Encoding::Utf8,
       "12\x15"
       "3",
       "3", "12\b \b\b \b3"},
      {"Ctrl+W takes the word and its blanks", Encoding::Utf8, "7 55 \x17", "7 ",
       "7 55 \b \b\b \b\b \b"},
      {"arrows and clicks edit nothing", Encoding::Utf8, "7\x1B[D\x1B[<0;1;1M5", "75", "75"},
      {"Ctrl+D on a line", Encoding::Utf8, "7\x04", "7", "7"},
      {"a tab is a blank", Encoding::Utf8, "7\t5\n", "7 5\n", "7 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder(c.encoding);
    LineEditor editor(c.encoding);
    std::string echo;
    for (const Key& key : decoder.Feed(c.bytes))
      EXPECT_NE(editor.Take(key, echo), LineEditor::Outcome::Ended);
    EXPECT_EQ(editor.Line(), c.line);
    EXPECT_EQ(echo, c.echo);
  }
  LineEditor editor(Encoding::Utf8);
  std::string echo;
  EXPECT_EQ(editor.Take(Of(Kind::EndOfFile), echo), LineEditor::Outcome::Ended);
  EXPECT_EQ(editor.Take(Char("1"), echo), LineEditor::Outcome::Editing);
  EXPECT_EQ(editor.Take(Of(Kind::Enter), echo), LineEditor::Outcome::Submitted);
  EXPECT_EQ(editor.Take(Char("2"), echo), LineEditor::Outcome::Editing);
  EXPECT_EQ(editor.Line(), "2") << "a new line after a submitted one";
  for (int i = 0; i < 500; ++i) editor.Take(Char("9"), echo);
  EXPECT_EQ(editor.Line().size(), LineEditor::LONGEST_LINE) << "a line that never ends is bounded";
}

}  // namespace
