/*
 * Checks the console layer from its conversions up to its reads and writes: picking an encoding
 * from locale variables, turning GBK into padded UTF-8, turning typed bytes into GBK, then output
 * and input over string streams. The program's text is GBK, so expectations are written either as
 * raw bytes or as readable UTF-8 passed through the test helpers. Printing and reading take no
 * console argument and work on shared state, so a test sets up a ConsoleCapture or calls Attach
 * before it prints or reads. The last tests pin down how the end of input is remembered and what
 * it does to later output.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <sstream>

#include "console/Console.h"
#include "console/Encoding.h"
#include "tests/Dialogue.h"
#include "tests/TestSupport.h"

using console::Encoding;
using console::ReadStatus;

namespace {

// The arguments stand in order of precedence, and an empty string counts as unset, like null. The
// first value set decides alone: "C" in front hides a GBK charset in the last argument.
TEST(EncodingFromLocale, FirstNonEmptyVariableNamesTheCharset) {
  struct Case {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    Encoding expected;
  };
  // Charset names match in either case and as a whole, and a modifier after '@' is ignored, so
  // "zh_CN.gb18030@euro" gives Gbk but "zh_CN.GBKX" does not. A bare "zh_CN" implies Gbk; "zh_TW"
  // and "zh_CNX" fall back to Utf8.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, Encoding::Utf8},
      {"", "", "", Encoding::Utf8},
      {nullptr, nullptr, "zh_CN.GBK", Encoding::Gbk},
      {"", nullptr, "zh_CN.gbk", Encoding::Gbk},
      {nullptr, "zh_CN.GB2312", "en_US.UTF-8", Encoding::Gbk},
      {nullptr, "zh_CN.gb18030@euro", nullptr, Encoding::Gbk},
      {"zh_CN.CP936", nullptr, nullptr, Encoding::Gbk},
      {"C.UTF-8", "zh_CN.GBK", "zh_CN.GBK", Encoding::Utf8},
      {"C", nullptr, "zh_CN.GBK", Encoding::Utf8},
      {"POSIX", nullptr, nullptr, Encoding::Utf8},
      {nullptr, nullptr, "zh_CN", Encoding::Gbk},
      {nullptr, nullptr, "zh_CN@pinyin", Encoding::Gbk},
      {nullptr, nullptr, "zh_CN.eucCN", Encoding::Gbk},
      {nullptr, nullptr, "zh_CN.EUC-CN", Encoding::Gbk},
      {nullptr, nullptr, "zh_CN.gb2312", Encoding::Gbk},
      {nullptr, nullptr, "zh_TW", Encoding::Utf8},
      {nullptr, nullptr, "zh_CNX", Encoding::Utf8},
      {nullptr, nullptr, "zh_CN.GBKX", Encoding::Utf8},
      {nullptr, nullptr, "de_DE.ISO-8859-1", Encoding::Utf8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::EncodingFromLocale(c.lcAll, c.lcCtype, c.lang), c.expected)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

std::string Utf8Of(std::string_view gbk) { return console::ToUtf8(gbk); }

// A double-byte GBK character is meant to fill two columns. Where it is drawn in one, a filler
// restores the second: another ─ if its line runs on to the right, otherwise a blank. So ┌ becomes
// "┌─" but ┐ becomes "┐ ".
TEST(ToUtf8, PadsWhatATerminalShowsNarrow) {
  struct Case {
    std::string readable;
    std::string expected;
  };
  const Case cases[] = {
      {"Kivo  v1.0", "Kivo  v1.0"},
      {"将", "将"},                   // wide: no padding
      {"│", "│ "},                    // narrow, no line to the right
      {"─┌┬├┼└┴", "──┌─┬─├─┼─└─┴─"},  // a line goes on to the right
      {"┐┤┘", "┐ ┤ ┘ "},
      {"⒈□", "⒈ □ "},
      {"　！", "　！"},
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Of(Utf8ToGbk(c.readable)), c.expected) << c.readable;
}

// Each ambiguous character is padded only where the terminal draws it one column
// wide; every other character stays as it is.
TEST(Padded, FollowsTheWidthOfEachCharacter) {
  console::Widths mixed;
  mixed.wide[0] = true;   // ─
  mixed.wide[11] = true;  // □
  struct Case {
    console::Widths widths;
    std::string expected;
  };
  // In the mixed case ─ and □ are wide and stay alone, while the entries left unset count as
  // narrow: ┌ gains a ─, and │ and ⒑ gain a blank each. 将 and the plain letter never change.
  const Case cases[] = {
      {console::Widths::AllNarrow(), "┌───□ │ ⒑ 将a"},
      {console::Widths::AllWide(), "┌─□│⒑将a"},
      {mixed, "┌──□│ ⒑ 将a"},
  };
  for (const Case& c : cases) {
    // Padded stays in GBK and ToUtf8 pads and converts in one call; both must give the same text.
    EXPECT_EQ(GbkToUtf8(console::Padded(Gbk("┌─□│⒑将a"), c.widths)), c.expected) << c.expected;
    EXPECT_EQ(console::ToUtf8(Gbk("┌─□│⒑将a"), c.widths), c.expected) << c.expected;
  }
  // A lead byte with nothing after it passes through padding unchanged; replacing it is left to
  // the conversion.
  EXPECT_EQ(console::Padded("\xB7", console::Widths::AllNarrow()), "\xB7") << "a stray byte";
}

TEST(UseAmbiWidth, ChangesATerminalAndNeverAPipe) {
  struct Case {
    bool terminal;
    console::AmbiWidth ambiwidth;
    std::string expected;
  };
  const Case cases[] = {
      {true, console::AmbiWidth::Double, "│"},
      {true, console::AmbiWidth::Single, "│ "},
      {true, console::AmbiWidth::Auto, "│ "},  // a stream is no terminal to ask
      {false, console::AmbiWidth::Double, "│ "},
  };
  // Only the terminal set to Double drops the blank after │. The same setting on a pipe still
  // gives "│ ", so redirected output does not depend on the width option.
  for (const Case& c : cases) {
    ConsoleCapture capture("", Encoding::Utf8, c.terminal);
    console::UseAmbiWidth(c.ambiwidth, true);
    console::Print(Gbk("│"));
    EXPECT_EQ(capture.Output(), c.expected) << c.terminal << static_cast<int>(c.ambiwidth);
  }
  ConsoleCapture gbk("", Encoding::Gbk, true);
  console::UseAmbiWidth(console::AmbiWidth::Single, true);
  console::Print(Gbk("│"));
  EXPECT_EQ(gbk.Output(), Gbk("│")) << "GBK bytes stay as they are";
}

TEST(ToUtf8, BytesThatAreNoCharacterBecomeQuestionMarks) {
  // The literal is split because a hex escape takes every hex digit that follows: "\x80a" would be
  // read as a single escape.
  EXPECT_EQ(Utf8Of(std::string("\x80") + "a"), "?a");
  EXPECT_EQ(Utf8Of("\xFF"), "?");
  EXPECT_EQ(Utf8Of("a\xB7"), "a?");     // a lead byte cut off at the end
  EXPECT_EQ(Utf8Of("\xB7\x20"), "? ");  // a lead byte followed by a blank
  EXPECT_EQ(Utf8Of("\xB7\xB1\xB7"), "繁?");
  EXPECT_EQ(Utf8Of(std::string("\xB7\x7F") + "b"), std::string("?\x7F") + "b");  // no trail byte
  // Both bytes have a valid form, so the unassigned pair is consumed together and gives one '?',
  // not two. The next pair is then still read in step.
  EXPECT_EQ(Utf8Of("\xB7\xB1\xA2\xA0\xB7\xB1"), "繁?繁");  // a pair that GBK leaves unassigned
  EXPECT_EQ(Utf8Of("\x81\x80\xB7\xB1"), "亐繁");           // 80 as a trail byte is no stray byte
}

// Bad input never fails the call; it turns into '?' and reading goes on. A complete three-byte
// form with a forbidden value gives one '?', whereas C0 AF and a sequence cut short by the end
// give one for each byte. A byte that cannot continue a sequence is kept, so E5 followed by "ab"
// gives "?ab".
TEST(ToGbk, ConvertsWhatTheTerminalTyped) {
  EXPECT_EQ(console::ToGbk("Li", Encoding::Utf8), "Li");
  EXPECT_EQ(console::ToGbk("张三", Encoding::Utf8), Utf8ToGbk("张三"));
  EXPECT_EQ(console::ToGbk("a😀b", Encoding::Utf8), "a?b");                       // GBK lacks it
  EXPECT_EQ(console::ToGbk(std::string("\xFF") + "ab", Encoding::Utf8), "?ab");  // no character
  EXPECT_EQ(console::ToGbk("x\xE5\xBC", Encoding::Utf8), "x??");                 // cut short
  EXPECT_EQ(console::ToGbk("\xC0\xAF", Encoding::Utf8), "??");                   // overlong '/'
  EXPECT_EQ(console::ToGbk("\xE0\x80\xAFx", Encoding::Utf8), "?x");  // overlong, three bytes
  EXPECT_EQ(console::ToGbk("\xED\xA0\x80x", Encoding::Utf8), "?x");  // a surrogate
  EXPECT_EQ(console::ToGbk(std::string("\xE5") + "ab", Encoding::Utf8), "?ab");  // cut off
  EXPECT_EQ(console::ToGbk("\xB7\xB1z", Encoding::Gbk), "\xB7\xB1z");
  // GBK input is checked too and not just copied: a lone lead byte is replaced.
  EXPECT_EQ(console::ToGbk("\xB7", Encoding::Gbk), "?");
}

TEST(ConsoleOutput, GbkGoesOutUnchangedAndUtf8IsConverted) {
  {
    ConsoleCapture capture("", Encoding::Gbk);
    console::Print("\xB7\xB1|");
    console::PrintNumber(-5);
    EXPECT_EQ(capture.Output(), "\xB7\xB1|-5");
  }
  {
    ConsoleCapture capture("", Encoding::Utf8);
    console::Print("\xB7\xB1\xA9\xA6");
    EXPECT_EQ(capture.Output(), "繁│ ");
  }
}

// A stream buffer that keeps what is written to it and counts the writes.
class CountingBuffer : public std::stringbuf {
 public:
  // Counts calls to xsputn, so a block handed over at once is one write whatever its length.
  int writes = 0;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    ++writes;
    return std::stringbuf::xsputn(s, n);
  }
};

// On a terminal as on a pipe, a screen and its prompt go out in one write when the
// dialogue waits for input.
TEST(ConsoleOutput, AScreenGoesOutInOneWriteWhenTheDialogueWaits) {
  for (const bool terminal : {true, false}) {
    std::istringstream in("x");
    CountingBuffer buffer;
    std::ostream out(&buffer);
    // Attached directly so that the counting buffer receives the output. The console goes on using
    // both streams after this call, so they must live through the reads and prints below.
    console::Attach(in, out, Encoding::Utf8, terminal);
    console::ClearScreen();
    console::Print("\xA9\xA6");  // │
    console::EndLine();
    console::Print("line");
    console::EndLine();
    console::Print("prompt: ");
    // Finished lines are held back as well; the read below is what sends them out.
    EXPECT_EQ(buffer.str(), "") << terminal;
    char c;
    EXPECT_TRUE(console::ReadChar(c));
    EXPECT_EQ(buffer.str(), (terminal ? CLEAR_SCREEN : "") + "│ \nline\nprompt: ") << terminal;
    EXPECT_EQ(buffer.writes, 1) << terminal;
  }
}

TEST(ConsoleOutput, ClearingWritesNothingUnlessItIsATerminal) {
  {
    ConsoleCapture capture("", Encoding::Utf8, false);
    console::ClearScreen();
    EXPECT_EQ(capture.Output(), "");
  }
  {
    ConsoleCapture capture("", Encoding::Utf8, true);
    console::ClearScreen();
    EXPECT_EQ(capture.Output(), CLEAR_SCREEN);
  }
}

TEST(ConsoleInput, RowAndColumn) {
  struct Case {
    const char* input;
    ReadStatus status;
    int row;
    int col;
  };
  // Blanks and line ends may separate the two numbers, and text after the second is left unread. A
  // number too large for int is NotNumber. A number that touches the end of input, as in "3", is
  // Ended, since its line was never completed. Negative values are accepted here, so checking them
  // against the board is up to the caller.
  const Case cases[] = {
      {"3 4\n", ReadStatus::Ok, 3, 4},        {"  10\n\n 9 rest\n", ReadStatus::Ok, 10, 9},
      {"-1 0\n", ReadStatus::Ok, -1, 0},      {"3 x\n", ReadStatus::NotNumber, 0, 0},
      {"x 3\n", ReadStatus::NotNumber, 0, 0}, {"99999999999 1\n", ReadStatus::NotNumber, 0, 0},
      {"", ReadStatus::Ended, 0, 0},          {" \n \n", ReadStatus::Ended, 0, 0},
      {"3", ReadStatus::Ended, 0, 0},         {"3 ", ReadStatus::Ended, 0, 0},
  };
  for (const Case& c : cases) {
    ConsoleCapture capture(c.input);
    int row = 0;
    int col = 0;
    EXPECT_EQ(console::ReadRowCol(row, col), c.status) << c.input;
    // The numbers are compared only after Ok; a failed read promises nothing here about row and
    // col.
    if (c.status == ReadStatus::Ok) {
      EXPECT_EQ(row, c.row) << c.input;
      EXPECT_EQ(col, c.col) << c.input;
    }
    EXPECT_EQ(console::InputEnded(), c.status == ReadStatus::Ended) << c.input;
  }
}

TEST(ConsoleInput, RecoverDiscardsTheRestOfTheFailedLine) {
  ConsoleCapture capture("3 x y\n5 6\n");
  int row;
  int col;
  ASSERT_EQ(console::ReadRowCol(row, col), ReadStatus::NotNumber);
  // The failed read stopped at x. Dropping the input up to the line end lets the next read start
  // at "5 6" instead of meeting y.
  console::Recover();
  ASSERT_EQ(console::ReadRowCol(row, col), ReadStatus::Ok);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 6);
}

TEST(ConsoleInput, ARecoveryThatFindsNoLineEndEndsTheInput) {
  ConsoleCapture capture("abc");
  int row;
  int col;
  ASSERT_EQ(console::ReadRowCol(row, col), ReadStatus::NotNumber);
  console::Recover();
  EXPECT_TRUE(console::InputEnded());
}

// ReadChar skips blanks and line ends, and ReadWord leaves the line end after the word unread.
// ReadRawChar skips nothing, so it takes that line end. InputEnded turns true only once a read has
// failed, not when the last character has been taken.
TEST(ConsoleInput, CharactersWordsAndLines) {
  ConsoleCapture capture("  \n y rest\nnext\n", Encoding::Utf8);
  char c;
  ASSERT_TRUE(console::ReadChar(c));
  EXPECT_EQ(c, 'y');
  console::DropRestOfLine();
  std::string word;
  ASSERT_TRUE(console::ReadWord(word));
  EXPECT_EQ(word, "next");
  EXPECT_TRUE(console::ReadRawChar());  // the line end
  EXPECT_FALSE(console::InputEnded());
  EXPECT_FALSE(console::ReadRawChar());
  EXPECT_TRUE(console::InputEnded());
}

// A word counts only if something follows it. Otherwise the caller's string keeps its old value,
// so half a name cannot replace it.
TEST(ConsoleInput, AWordCutOffByTheEndOfInputIsNotTaken) {
  ConsoleCapture capture("  Li");
  std::string word = "before";
  EXPECT_FALSE(console::ReadWord(word));
  EXPECT_EQ(word, "before");
  EXPECT_TRUE(console::InputEnded());
}

TEST(ConsoleInput, AWordIsStoredInGbk) {
  ConsoleCapture capture("张三 x\n", Encoding::Utf8);
  std::string word;
  ASSERT_TRUE(console::ReadWord(word));
  EXPECT_EQ(word, Utf8ToGbk("张三"));
}

// The two characters are taken raw. If line ends were skipped, Pause would swallow the z.
TEST(ConsoleInput, PauseShowsItsTextAndTakesTwoCharacters) {
  ConsoleCapture capture("\n\nz");
  console::Pause();
  char c;
  ASSERT_TRUE(console::ReadChar(c));
  EXPECT_EQ(c, 'z');
  EXPECT_EQ(capture.Output(), console::PAUSE_TEXT);
}

// The failed read sends out the pending prompt and closes its unfinished line. From then on
// printing, clearing and pausing add nothing, so a caller still unwinding leaves no trace in the
// output.
TEST(EndOfInput, EndsTheOutputWithOneLineEndThenSilence) {
  ConsoleCapture capture("");
  console::Print("prompt: ");
  char c;
  EXPECT_FALSE(console::ReadChar(c));
  console::Print("more");
  console::EndLine();
  console::ClearScreen();
  console::Pause();
  EXPECT_EQ(capture.Output(), "prompt: \n");
}

// The output already stands at the start of a line, so the end of input adds no second line end.
TEST(EndOfInput, AddsNoLineEndAfterACompleteLine) {
  ConsoleCapture capture("");
  console::Print("bye");
  console::EndLine();
  EXPECT_FALSE(console::ReadRawChar());
  EXPECT_EQ(capture.Output(), "bye\n");
}

// The end is remembered across every kind of read, so none of them waits for input again.
TEST(EndOfInput, EveryLaterReadFailsAtOnce) {
  ConsoleCapture capture("");
  char c;
  EXPECT_FALSE(console::ReadChar(c));
  int row;
  int col;
  EXPECT_EQ(console::ReadRowCol(row, col), ReadStatus::Ended);
  std::string word;
  EXPECT_FALSE(console::ReadWord(word));
  EXPECT_FALSE(console::ReadRawChar());
  EXPECT_TRUE(console::InputEnded());
}

}  // namespace
