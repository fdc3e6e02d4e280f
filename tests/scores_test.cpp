/*
 * Checks how a score table of five places is loaded, shown, updated and saved, working on real
 * files in a scratch folder. Most tests write the score file byte by byte, call Show to load and
 * print it, then call Record, which asks for a name if the current score beats fifth place and
 * saves the table. ConsoleCapture feeds the typed input and collects the output, in UTF-8 or GBK,
 * while names in the file are GBK. Show has to come before Record where a test expects entries of
 * an existing file to survive the save. Only the last test works one level below, on ScoreFile
 * itself, to step in between its read and its write.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "scores/ScoreFile.h"
#include "scores/ScoreTable.h"
#include "tests/Files.h"
#include "tests/Process.h"
#include "tests/TestSupport.h"

namespace {

// A plain relative name, so it lands in the current folder, which is the scratch folder of the
// running test.
const std::string FILE_NAME(SCORE_FILE);

// Every line gets its own line end, the last one too: {"A 1", "B 2"} gives "A 1\nB 2\n". Files
// that must stop without a line end, or that hold a NUL, are built by hand.
std::string FileLines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\n";
  return text;
}

const std::string DEFAULT_FILE =
    FileLines({"NoName 0", "NoName 0", "NoName 0", "NoName 0", "NoName 0"});
// Kept in UTF-8. Tests with a GBK console have to convert it before they compare.
const std::string HEADER = "---------------------------\n当前排行: \n---------------------------\n";

// Each test runs in a folder of its own, with a fresh table.
class Scores : public ::testing::Test {
 protected:
  // Lists the whole folder rather than asking for one file, so a temporary file left by a save
  // shows up as well.
  static std::vector<std::string> FilesHere() { return FilesIn("."); }

  // Declared before the table, so the folder is set up before the table is built and outlives it.
  InScratchDir here_;
  ScoreTable table_;
};

// Show returns false when there is no file, but that is no obstacle to Record: 5 beats the 0 in
// fifth place, so the name is asked for and a full file of five lines is created.
TEST_F(Scores, NoFileAndAWonGame) {
  table_.current = 5;
  ConsoleCapture capture("Li\n", console::Encoding::Utf8);
  EXPECT_FALSE(table_.Show());
  EXPECT_EQ(capture.Output(), HEADER + "当前没有排行\n---------------------------\n");
  capture.Clear();
  EXPECT_TRUE(table_.Record());
  EXPECT_EQ(capture.Output(), "新记录！大侠的名字：");
  EXPECT_EQ(ReadFile(FILE_NAME),
            FileLines({"Li 5", "NoName 0", "NoName 0", "NoName 0", "NoName 0"}));
}

// A score enters only if it is strictly greater than fifth place, and then goes below its equals.
// With the board 50, 40, 30, 20, 10, a score of 10 changes nothing, while 30 becomes fourth, moves
// D 20 to fifth and drops E 10.
TEST_F(Scores, RecordingAskForANameOnlyForAScoreThatBeatsFifthPlace) {
  struct Case {
    const char* what;
    std::string file;  // empty: no file
    int current;
    std::string expected;
  };
  const std::string board = FileLines({"A 50", "B 40", "C 30", "D 20", "E 10"});
  const Case cases[] = {
      {"no file, nothing won", "", 0, DEFAULT_FILE},
      {"no file, a negative score never enters", "", -5, DEFAULT_FILE},
      {"equal to fifth place is no record", board, 10, board},
      {"a new score goes below equal scores", board, 30,
       FileLines({"A 50", "B 40", "C 30", "New 30", "D 20"})},
      {"a new best", board, 55, FileLines({"New 55", "A 50", "B 40", "C 30", "D 20"})},
      {"a negative score beats a lower one", FileLines({"A 5", "B 0", "C -5", "D -10", "E -20"}),
       -15, FileLines({"A 5", "B 0", "C -5", "D -10", "New -15"})},
      {"seven lines are read to the fifth and written back as five",
       FileLines({"A 7", "B 6", "C 5", "D 4", "E 3", "F 2", "G 1"}), 0,
       FileLines({"A 7", "B 6", "C 5", "D 4", "E 3"})},
  };
  for (const Case& c : cases) {
    // The previous case has saved a file here. Without the removal, a case meant to have no file
    // would load that one.
    std::filesystem::remove(FILE_NAME);
    if (!c.file.empty()) WriteFile(FILE_NAME, c.file);
    ScoreTable table;
    table.current = c.current;
    ConsoleCapture capture("New\n");
    // Called to load the file into the table. Its printed listing is cleared next, so that the
    // output compared below is Record's alone.
    table.Show();
    capture.Clear();
    // Record's result tells whether the save worked, not whether a record was set: it is true for
    // the cases that ask for no name too.
    EXPECT_TRUE(table.Record()) << c.what;
    // The typed name can reach the file only through the prompt, so its presence in the expected
    // file also decides whether the prompt must have been printed.
    const bool asked = c.expected.find("New") != std::string::npos;
    EXPECT_EQ(capture.Output(), asked ? std::string(NEW_RECORD) : "") << c.what;
    EXPECT_EQ(ReadFile(FILE_NAME), c.expected) << c.what;
  }
}

// Each entry is one line: a damaged line costs its own entry and no other.
TEST_F(Scores, EachLineIsOneEntry) {
  struct Case {
    const char* what;
    // A std::string, since a case may hold NUL bytes. The binary one passes its length of 6
    // explicitly, as a plain literal would end at the leading NUL.
    std::string file;
    std::string listing;
  };
  const std::string x100(100, 'x');
  const std::string x64(64, 'x');
  // One byte short of the 64 that a name may have. A two-byte GBK character after it would make
  // 65, so it is dropped whole and the name stays at 63.
  const std::string a63(63, 'a');
  // The padded cases count up to 65536 bytes. After 65530 line ends, "A 1\n" reaches 65534, so
  // only "Lo" of the next name is read, a word without a score. In the next case "A 1234" fits
  // exactly, and must not pass for a score of 1234. With 65531 line ends, "A 12\n" ends on the
  // last byte read, so it counts and "B 3" is not seen.
  const Case cases[] = {
      {"empty", "", "1.NoName 0\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"short", FileLines({"A 1", "B 2"}), "1.A 1\n2.B 2\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"a damaged line in the middle", FileLines({"S 50", "S x", "S 30", "S 20", "S 0"}),
       "1.S 50\n2.NoName 0\n3.S 30\n4.S 20\n5.S 0\n"},
      {"one word", FileLines({"A 1", "B", "C 3"}),
       "1.A 1\n2.NoName 0\n3.C 3\n4.NoName 0\n5.NoName 0\n"},
      {"a name without its score at the end", "A 1\nB",
       "1.A 1\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"out of the range of int",
       FileLines(
           {"A 99999999999", "B 2147483648", "C -2147483649", "D 2147483647", "E -2147483648"}),
       "1.NoName 0\n2.NoName 0\n3.NoName 0\n4.D 2147483647\n5.E -2147483648\n"},
      {"a number only as a whole", FileLines({"A 1x", "B -", "C +7", "D 007", "E --1"}),
       "1.NoName 0\n2.NoName 0\n3.C 7\n4.D 7\n5.NoName 0\n"},
      {"words after the score are ignored", FileLines({"A 1 and more", "B\t2\tx y"}),
       "1.A 1\n2.B 2\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"blank lines do not count", "\n  \nA 1\n\t\n\nB 2\n \n",
       "1.A 1\n2.B 2\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"CR LF", "A 1\r\nB 2\r\n\r\nC 3\r\n", "1.A 1\n2.B 2\n3.C 3\n4.NoName 0\n5.NoName 0\n"},
      {"a UTF-8 byte order mark", std::string("\xEF\xBB\xBF") + "A 1\nB 2\n",
       "1.A 1\n2.B 2\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"seven lines", FileLines({"A 7", "B 6", "C 5", "D 4", "E 3", "F 2", "G 1"}),
       "1.A 7\n2.B 6\n3.C 5\n4.D 4\n5.E 3\n"},
      {"a long name is cut", x100 + " 5\n",
       "1." + x64 + " 5\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"never inside a character", a63 + Gbk("张") + " 5\n",
       "1." + a63 + " 5\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"binary bytes", std::string("\0\xFF\x80 1\n", 6),
       "1.??? 1\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      // Only the first 64 KiB are read: a line cut there is damaged, not shortened.
      {"a name cut by the bound", std::string(65530, '\n') + "A 1\nLongName 12345\n",
       "1.A 1\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"a score cut by the bound", std::string(65530, '\n') + "A 12345678\n",
       "1.NoName 0\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"a line that ends at the bound", std::string(65531, '\n') + "A 12\nB 3\n",
       "1.A 12\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
      {"a file that ends at the bound", std::string(65531, '\n') + "A 12",
       "1.A 12\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"},
  };
  for (const Case& c : cases) {
    WriteFile(FILE_NAME, c.file);
    ScoreTable table;
    // If loading left this place alone, a short file would list "4.NoName 77" instead of "4.NoName
    // 0".
    table.scores[3] = 77;  // what a failed read must not leave behind
    ConsoleCapture capture("", console::Encoding::Utf8);
    // An empty or wholly damaged file still counts as a ranking and is listed; only a missing file
    // makes Show return false.
    EXPECT_TRUE(table.Show()) << c.what;
    EXPECT_EQ(capture.Output(), HEADER + c.listing + "---------------------------\n") << c.what;
  }
}

// Kivo never writes entries beyond the bound; a file that has them is rewritten from
// what was read.
TEST_F(Scores, AFileWhoseEntriesLieBeyondTheBoundIsRewrittenFromWhatWasRead) {
  // Puts "B 8" at byte 70004, well past the 65536 that are read. No score is won here, yet Record
  // still saves, and that save is what drops the entry.
  WriteFile(FILE_NAME, "A 9\n" + std::string(70000, '\n') + "B 8\n");
  ConsoleCapture capture;
  table_.Show();
  ASSERT_TRUE(table_.Record());
  EXPECT_EQ(ReadFile(FILE_NAME),
            FileLines({"A 9", "NoName 0", "NoName 0", "NoName 0", "NoName 0"}));
}

// Show lists entries in the order of the file, but the save puts them in order of score: the
// damaged "B" is loaded as NoName 0 in second place, and C 1 moves above it.
TEST_F(Scores, ADamagedLineIsWrittenBackAsNoNameAndTheRestKept) {
  WriteFile(FILE_NAME, FileLines({"A 3", "B", "C 1"}));
  ConsoleCapture capture;
  table_.Show();
  ASSERT_TRUE(table_.Record());
  EXPECT_EQ(ReadFile(FILE_NAME), FileLines({"A 3", "C 1", "NoName 0", "NoName 0", "NoName 0"}));
}

// A GBK console shows only well-formed GBK characters of a name: a byte that is no
// part of one could be a control to the terminal.
TEST_F(Scores, StrayBytesInNamesAreShownAsQuestionMarksOnAGbkConsole) {
  struct Case {
    const char* what;
    // Some of these literals are split because a hex escape takes in every hex digit that follows:
    // "\xFFc" would be one escape, not a byte and a letter.
    std::string name;
    std::string shown;
  };
  // A GBK pair is a lead byte of 81 to FE and a trail of 40 to FE other than 7F. In "\x81\x30" the
  // trail is too low, so only the lead is replaced and the digit 0 is kept. In "\x81\x7F" both go,
  // since 7F is a control byte by itself.
  const Case cases[] = {
      {"a lead byte alone at the end", "ab\x81", "ab?"},
      {"a lead byte before a digit", "\x81\x30", "?0"},
      {"bytes that lead nothing",
       "\x80\xFF"
       "c",
       "??c"},
      {"a trail of 7F", "\x81\x7F", "??"},
      {"a C1 control sequence",
       "\x9B"
       "2J",
       "?2J"},
      {"whole characters", Gbk("张三") + "x", Gbk("张三") + "x"},
  };
  for (const Case& c : cases) {
    WriteFile(FILE_NAME, c.name + " 5\n");
    ScoreTable table;
    ConsoleCapture capture("", console::Encoding::Gbk);
    ASSERT_TRUE(table.Show()) << c.what;
    EXPECT_EQ(capture.Output(), Utf8ToGbk(HEADER) + "1." + c.shown +
                                    " 5\n2.NoName 0\n3.NoName 0\n4.NoName 0\n5.NoName 0\n"
                                    "---------------------------\n")
        << c.what;
  }
}

// A name is shown, never obeyed: a planted escape sequence must not reach the
// terminal, whatever its encoding, and the file keeps the name as it is.
TEST_F(Scores, ControlBytesInNamesAreShownAsQuestionMarks) {
  // Every control byte that can stand in a name (the others separate words).
  std::string controls;
  // Leaves out 09 to 0D, which are white space and would split the name. That gives 27 bytes, NUL
  // included, and 7F makes 28. With the "a" and the "b" the name has 30 bytes, so the length limit
  // does not cut it.
  for (char c = 0; c < 0x20; ++c)
    if (c < '\t' || c > '\r') controls += c;
  controls += '\x7F';
  // The entry with all the control bytes is appended outside FileLines, which takes C strings and
  // would stop at the NUL. The digits after 9B are written as escapes because a plain "31" would
  // be read as part of it.
  const std::string file = FileLines({"\x1B]52;c;ZWNobw==\x07 9", "\x1B]0;X\x07 8",
                                      "\x1B[2J\x1B[3J 7", "\x9B\x33\x31m 5"}) +
                           "a" + controls + "b 6\n";
  const std::string listing = "1.?]52;c;ZWNobw==? 9\n2.?]0;X? 8\n3.?[2J?[3J 7\n";
  // One question mark for each control byte, so none is dropped or merged. This entry stays fifth
  // although its 6 is more than the 5 above it, as the listing follows the file.
  const std::string fifth = "5.a" + std::string(controls.size(), '?') + "b 6\n";
  for (const console::Encoding encoding : {console::Encoding::Utf8, console::Encoding::Gbk}) {
    WriteFile(FILE_NAME, file);
    ScoreTable table;
    ConsoleCapture capture("", encoding);
    ASSERT_TRUE(table.Show());
    const std::string out = capture.Output();
    for (const char c : controls) EXPECT_EQ(out.find(c), std::string::npos) << int(c);
    // A lone 9B is no GBK character, and a C1 control to some terminals.
    const std::string header = encoding == console::Encoding::Utf8 ? HEADER : Utf8ToGbk(HEADER);
    EXPECT_EQ(out, header + listing + "4.?31m 5\n" + fifth + "---------------------------\n");
    // The replacement happens only on the way to the console; showing a table does not touch the
    // file.
    EXPECT_EQ(ReadFile(FILE_NAME), file);
  }
}

TEST_F(Scores, ATypedNameIsCutToItsLimitInWholeCharacters) {
  table_.current = 5;
  ConsoleCapture capture(std::string(63, 'a') + "张三\n", console::Encoding::Utf8);
  table_.Show();
  ASSERT_TRUE(table_.Record());
  EXPECT_EQ(ReadFile(FILE_NAME),
            std::string(63, 'a') + " 5\nNoName 0\nNoName 0\nNoName 0\nNoName 0\n");
}

// Typed names are cleaned before they are stored, unlike names from a file, which are cleaned when
// shown. A character that has no two-byte GBK form becomes a single question mark however many
// bytes it took: the four bytes 81 30 81 30 give "?", whereas a file name with 81 30 is shown as
// "?0".
TEST_F(Scores, TypedNamesHoldOnlyTwoByteGbk) {
  struct Case {
    const char* what;
    std::string typed;
    console::Encoding encoding;
    std::string stored;
  };
  const Case cases[] = {
      {"the euro sign", "a€b", console::Encoding::Utf8, "a?b"},
      {"an emoji", "😀x", console::Encoding::Utf8, "?x"},
      {"a GB18030 four-byte character", "a\x81\x30\x81\x30\x62", console::Encoding::Gbk, "a?b"},
      {"a GB18030 emoji", "\x94\x39\xFC\x36", console::Encoding::Gbk, "?"},
      {"GBK as it is", Gbk("张三"), console::Encoding::Gbk, Gbk("张三")},
      // cat Score.txt must not set the terminal's title.
      {"control bytes",
       "a\x1B]0;X\x07\x7F"
       "b",
       console::Encoding::Utf8, "a?]0;X??b"},
      {"control bytes in GBK", "\x01" + Gbk("张") + "\x1B", console::Encoding::Gbk,
       "?" + Gbk("张") + "?"},
      {"a long name, in whole characters", std::string(63, 'a') + "张三", console::Encoding::Utf8,
       std::string(63, 'a')},
      {"a long name of characters GBK lacks", std::string(70, '\x01') + "😀😀",
       console::Encoding::Utf8, std::string(64, '?')},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(FILE_NAME);
    ScoreTable table;
    table.current = 5;
    ConsoleCapture capture(c.typed + "\n", c.encoding);
    // Show can be left out here: there is no file to load, and the score of 5 beats the empty
    // table, so each case reaches the prompt.
    ASSERT_TRUE(table.Record()) << c.what;
    EXPECT_EQ(ReadFile(FILE_NAME), c.stored + " 5\nNoName 0\nNoName 0\nNoName 0\nNoName 0\n")
        << c.what;
  }
}

TEST_F(Scores, NamesRoundTripInGbk) {
  WriteFile(FILE_NAME, FileLines({"A 50", "B 40", "C 30", "D 20", "E 10"}));
  table_.current = 35;
  {
    // Only the first word becomes the name, because white space ends a name in the file. The block
    // ends this capture before the next one begins.
    ConsoleCapture capture("张三 extra\n", console::Encoding::Utf8);
    table_.Show();
    ASSERT_TRUE(table_.Record());
  }
  EXPECT_EQ(ReadFile(FILE_NAME), Utf8ToGbk(FileLines({"A 50", "B 40", "张三 35", "C 30", "D 20"})));
  // A new table has nothing in memory, so the name it shows must have come from the file.
  ScoreTable fresh;
  ConsoleCapture capture("", console::Encoding::Utf8);
  ASSERT_TRUE(fresh.Show());
  EXPECT_EQ(capture.Output(),
            HEADER + "1.A 50\n2.B 40\n3.张三 35\n4.C 30\n5.D 20\n---------------------------\n");
  // Names are held in GBK even when the console is UTF-8; conversion takes place at the console.
  EXPECT_EQ(fresh.names[2], Utf8ToGbk("张三"));
}

// The score of 5 earns a prompt, but the input is already at its end. Record then gives up before
// it creates anything, so the folder stays empty.
TEST_F(Scores, EndOfInputAtTheNamePromptWritesNothing) {
  table_.current = 5;
  ConsoleCapture capture("");
  EXPECT_FALSE(table_.Record());
  EXPECT_FALSE(std::filesystem::exists(FILE_NAME));
  EXPECT_TRUE(FilesHere().empty());
}

// No score is won, so no name is asked for and the failure message is the only output.
TEST_F(Scores, AScoreFileThatIsAFolderCannotBeWritten) {
  std::filesystem::create_directory(FILE_NAME);
  ConsoleCapture capture("", console::Encoding::Utf8);
  EXPECT_FALSE(table_.Record());
  EXPECT_EQ(capture.Output(), "排行榜保存失败...\n");
  EXPECT_TRUE(std::filesystem::is_directory(FILE_NAME));
  EXPECT_EQ(FilesHere(), std::vector<std::string>{FILE_NAME}) << "no temporary file is left";
}

// Root ignores file permissions, so the write is made to fail by a file size limit.
TEST_F(Scores, AFailedWriteLeavesTheOldFileByteForByte) {
  const std::string old =
      FileLines({"Alpha 500", "Beta 400", "Gamma 300", "Delta 200", "Epsilon 100"});
  WriteFile(FILE_NAME, old);
  table_.current = 1000;
  ConsoleCapture capture("Winner\n", console::Encoding::Utf8);
  table_.Show();
  // Drops the listing, leaving the prompt and the failure message to be compared.
  capture.Clear();

  rlimit previous;
  getrlimit(RLIMIT_FSIZE, &previous);
  rlimit tiny = previous;
  // Less than the first line alone needs, "Winner 1000\n" being 12 bytes, so the save must fail
  // partway. Only the soft limit is lowered, which lets the process raise it again without
  // privileges.
  tiny.rlim_cur = 8;
  // Going over the limit raises SIGXFSZ, which by default kills the process. Ignored, it turns
  // into an ordinary write error that Record can report.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tiny);
  const bool recorded = table_.Record();
  // Limit and handler are restored before any check runs, since the limit holds for the whole
  // process and would also hit files the test framework writes.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(recorded);
  EXPECT_EQ(capture.Output(), "新记录！大侠的名字：排行榜保存失败...\n");
  EXPECT_EQ(ReadFile(FILE_NAME), old);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{FILE_NAME}) << "no temporary file is left";
  EXPECT_EQ(table_.names[0], "Winner") << "the table keeps the entry for the rest of the run";
}

TEST_F(Scores, TheFileKeepsItsPermissions) {
  WriteFile(FILE_NAME, DEFAULT_FILE);
  // Under the common umask of 022 a newly created file would get 0644, so 0640 shows that the mode
  // was carried over and not just set by default.
  std::filesystem::permissions(FILE_NAME, std::filesystem::perms(0640));
  ConsoleCapture capture;
  ASSERT_TRUE(table_.Record());
  EXPECT_EQ(std::filesystem::status(FILE_NAME).permissions(), std::filesystem::perms(0640));
}

// Another player's save, or a hand, can put a new file in the place of the one
// read. Saving over it would drop what it holds unseen, so the save fails and the
// file that is there now stays as it is.
TEST_F(Scores, AFileSwappedBetweenTheReadAndTheWriteIsLeftAsItIs) {
  const std::string read = FileLines({"A 50", "B 40", "C 30", "D 20", "E 3"});
  const std::string swapped = FileLines({"Z 90", "Y 80", "X 70", "W 60", "V 50"});
  WriteFile(FILE_NAME, read);
  // Used directly because the swap has to fall between Read and Write.
  ScoreFile file(FILE_NAME);
  ASSERT_TRUE(file.Lock(1));
  std::string text;
  bool whole = false;
  ASSERT_EQ(file.Read(text, whole), Found::Read);
  EXPECT_EQ(text, read);
  // Written under another name and renamed into place, so that the path leads to a different file.
  // Writing to the path directly would change the contents of the same file instead.
  WriteFile("swapped", swapped);
  std::filesystem::rename("swapped", FILE_NAME);
  // The text is a proper update of the board that was read, with Li 5 in place of E 3, so it is
  // the swap that makes the write fail.
  EXPECT_FALSE(file.Write(FileLines({"A 50", "B 40", "C 30", "D 20", "Li 5"})));
  EXPECT_EQ(ReadFile(FILE_NAME), swapped);
  EXPECT_EQ(FilesHere(), std::vector<std::string>{FILE_NAME}) << "no temporary file is left";
}

}  // namespace
