// Kivo in a real terminal: tmux runs it in a UTF-8 window, keys are typed with
// send-keys, and the screen is read back with capture-pane.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/Files.h"
#include "tests/Process.h"

namespace {

std::string Shell(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  return output;
}

// One screen line as display cells: the character that starts at each column, and
// an empty string for the second column of a wide character.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::mbstate_t state{};
  const char* p = line.c_str();
  const char* end = p + line.size();
  while (p < end) {
    wchar_t wc;
    const std::size_t n = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &state);
    if (n == 0 || n > static_cast<std::size_t>(end - p)) break;
    cells.emplace_back(p, n);
    if (wcwidth(wc) == 2) cells.emplace_back();
    p += n;
  }
  while (!cells.empty() && cells.back() == " ") cells.pop_back();
  return cells;
}

class Tmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").empty()) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true")
        FAIL() << "tmux is missing, and CI must run this test";
      GTEST_SKIP() << "tmux is not installed; CI installs it";
    }
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  // Starts kivo in a UTF-8 window, with more of the environment and arguments.
  // Each start gets a server of its own, so that one being shut down cannot take
  // the next one with it.
  void Start(const std::string& environment = "", const std::string& arguments = "") {
    if (!socket_.empty()) Run("kill-server");
    socket_ = "kivo-test-" + std::to_string(getpid()) + "-" + std::to_string(++starts_);
    Run("-f /dev/null new-session -d -s kivo -x 100 -y 45 -c " + dir_.Path() +
        " 'env LC_ALL=C.UTF-8 " + environment + " " + std::string(KIVO_BINARY) + " " + arguments +
        "'");
  }
  void TearDown() override {
    if (!socket_.empty()) Run("kill-server");
    std::setlocale(LC_CTYPE, "C");
  }

  std::string Run(const std::string& arguments) {
    return Shell("LC_ALL=C.UTF-8 tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
  }
  void Type(const std::string& keys) { Run("send-keys -t kivo '" + keys + "' Enter"); }
  // The screen as text, or with -e, with the escape sequences of its attributes.
  std::vector<std::string> Screen(const std::string& options = "-p") {
    std::vector<std::string> lines;
    std::istringstream in(Run("capture-pane " + options + " -t kivo"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // From the menu to the first board of a game.
  std::vector<std::string> OpenGame() {
    WaitFor("您的选择：");
    Type("1");
    WaitFor("(按任意键继续)...");
    Type("");
    return WaitFor("Your getting chess(行/列):");
  }
  // One half-move of side ("Your" or "AI"); the screen once the other side is asked.
  std::vector<std::string> HalfMove(const std::string& side, const std::string& from,
                                    const std::string& to) {
    Type(from);
    WaitFor(side + " setting chess(行/列):");
    Type(to);
    return WaitFor((side == "Your" ? "AI" : "Your") + std::string(" getting chess(行/列):"));
  }
  // The screen once its last non-empty line ends with the text.
  std::vector<std::string> WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      std::vector<std::string> lines = Screen();
      for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (it->find_first_not_of(' ') == std::string::npos) continue;
        if (it->size() >= text.size() &&
            it->compare(it->find_last_not_of(' ') + 1 - text.size(), text.size(), text) == 0)
          return lines;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the screen never showed \"" << text << "\"";
    return Screen();
  }

  ScratchDir dir_;
  std::string socket_;
  int starts_ = 0;
};

const std::string INDENT = "　　　　　　　";
const int LEFT = 14;  // the indent's width: every frame column is LEFT + 4k

// Checks the 29 lines of a board that starts at screen line top, against the
// glyphs that should stand on it.
void ExpectAlignedBoard(const std::vector<std::string>& screen, std::size_t top,
                        const std::vector<std::vector<std::string>>& glyphs) {
  ASSERT_GE(screen.size(), top + 29);
  const std::vector<std::string> rowLabels = {"", "⒈", "⒉", "⒊", "⒋", "⒌", "⒍", "⒎", "⒏", "⒐", "⒑"};
  const std::string junctions = "│├┼┤┌┬┐└┴┘";
  int boardRow = 0;
  for (std::size_t i = top; i < top + 29; ++i) {
    const std::vector<std::string> cells = Cells(screen[i]);
    SCOPED_TRACE("screen line " + std::to_string(i) + ": " + screen[i]);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(LEFT + 45)) << "every line has the same width";
    const bool river = i >= top + 13 && i <= top + 15;
    for (int k = 0; k <= 11; ++k) {
      if (river && k != 0 && k != 11) continue;
      EXPECT_NE(junctions.find(cells[LEFT + 4 * k]), std::string::npos) << "frame column " << k;
    }
    if (cells[LEFT] != "│" || river || i == top + 1 || i == top + 27) continue;
    ++boardRow;
    EXPECT_EQ(cells[LEFT + 2], rowLabels[boardRow]);
    EXPECT_EQ(cells[LEFT + 42], rowLabels[boardRow]);
    for (int col = 1; col <= 9; ++col)
      EXPECT_EQ(cells[LEFT + 4 * col + 2], glyphs[boardRow - 1][col - 1]) << "column " << col;
  }
  EXPECT_EQ(boardRow, 10);
}

int Count(const std::vector<std::string>& screen, const std::string& text) {
  int count = 0;
  for (const std::string& line : screen) count += line.find(text) != std::string::npos;
  return count;
}

TEST_F(Tmux, TheBoardIsAlignedAndRedrawnOnAClearedScreen) {
  std::vector<std::vector<std::string>> board = {
      {"車", "馬", "相", "仕", "將", "仕", "相", "馬", "車"},
      {"　", "　", "　", "　", "　", "　", "　", "　", "　"},
      {"　", "砲", "　", "　", "　", "　", "　", "砲", "　"},
      {"卒", "　", "卒", "　", "卒", "　", "卒", "　", "卒"},
      {"　", "　", "　", "　", "　", "　", "　", "　", "　"},
      {"　", "　", "　", "　", "　", "　", "　", "　", "　"},
      {"兵", "　", "兵", "　", "兵", "　", "兵", "　", "兵"},
      {"　", "炮", "　", "　", "　", "　", "　", "炮", "　"},
      {"　", "　", "　", "　", "　", "　", "　", "　", "　"},
      {"车", "马", "象", "士", "将", "士", "象", "马", "车"},
  };
  Start();
  std::vector<std::string> screen = OpenGame();
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(screen[i], "") << "line " << i;
  ExpectAlignedBoard(screen, 6, board);
  EXPECT_EQ(screen[35], INDENT + "Your getting chess(行/列):") << "the prompt follows the board";
  EXPECT_EQ(Count(screen, "┌"), 1);

  screen = HalfMove("Your", "7 5", "6 5");
  board[6][4] = "　";
  board[5][4] = "兵";
  ExpectAlignedBoard(screen, 6, board);
  EXPECT_EQ(Count(screen, "┌"), 1) << "one board on a cleared screen";
  EXPECT_EQ(Count(screen, "Your"), 0) << "the last half-move's prompts are gone";
  EXPECT_EQ(screen[35], INDENT + "AI getting chess(行/列):");

  screen = HalfMove("AI", "4 5", "5 5");
  board[3][4] = "　";
  board[4][4] = "卒";
  ExpectAlignedBoard(screen, 6, board);
  EXPECT_EQ(Count(screen, "┌"), 1);

  std::ostringstream shown;
  for (std::size_t i = 6; i < 36; ++i) shown << screen[i] << "\n";
  std::cout << "[ screen    ] after two half-moves:\n" << shown.str();
}

// One screen cell of a capture with escape sequences: the character that starts
// there and the attributes it is drawn with.
struct StyledCell {
  std::string text;
  bool bold = false;
  bool reverse = false;
  int foreground = 39;  // 39: the terminal's own
};

// Reads a line of capture-pane -e: the SGR sequences set the attributes of the
// characters that follow them.
std::vector<StyledCell> StyledCells(const std::string& line) {
  std::vector<StyledCell> cells;
  StyledCell style;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '\x1B') {
      const std::size_t end = line.find('m', i);
      std::istringstream parameters(line.substr(i + 2, end - i - 2));
      for (std::string p; std::getline(parameters, p, ';');) {
        const int n = p.empty() ? 0 : std::stoi(p);
        if (n == 0) style = StyledCell{};
        else if (n == 1) style.bold = true;
        else if (n == 22) style.bold = false;
        else if (n == 7) style.reverse = true;
        else if (n == 27) style.reverse = false;
        else if ((n >= 30 && n <= 37) || n == 39) style.foreground = n;
      }
      i = end + 1;
      continue;
    }
    std::mbstate_t state{};
    wchar_t wc;
    const std::size_t n = std::mbrtowc(&wc, line.c_str() + i, line.size() - i, &state);
    if (n == 0 || n > line.size() - i) break;
    StyledCell cell = style;
    cell.text = line.substr(i, n);
    cells.push_back(cell);
    if (wcwidth(wc) == 2)
      cells.push_back(StyledCell{"", style.bold, style.reverse, style.foreground});
    i += n;
  }
  return cells;
}

TEST_F(Tmux, ColoursTellTheSidesApartAndMarkTheLastMove) {
  const std::string simplified = "车马象士将炮兵";
  const std::string traditional = "車馬相仕將砲卒";
  Start();
  OpenGame();
  std::vector<std::string> styled = Screen("-e -p");
  for (std::size_t i = 6; i < 35; ++i)
    for (const StyledCell& cell : StyledCells(styled[i]))
      EXPECT_FALSE(cell.reverse) << "the first drawing of a game marks nothing: line " << i;

  HalfMove("Your", "7 5", "6 5");
  const std::vector<std::string> plain = HalfMove("AI", "4 5", "5 5");
  styled = Screen("-e -p");
  ASSERT_GE(styled.size(), 36u);

  int red = 0;
  int black = 0;
  std::vector<std::pair<int, int>> marked;
  int boardRow = 0;
  for (std::size_t i = 6; i < 35; ++i) {
    const std::vector<StyledCell> cells = StyledCells(styled[i]);
    SCOPED_TRACE("screen line " + std::to_string(i) + ": " + plain[i]);
    ASSERT_EQ(cells.size(), Cells(plain[i]).size()) << "colours change no width";
    const bool boardLine = cells.size() > LEFT + 2 && cells[LEFT].text == "│" && i != 7 &&
                           i != 33 && !(i >= 19 && i <= 21);
    if (boardLine) ++boardRow;
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const StyledCell& cell = cells[k];
      if (cell.text.empty()) continue;
      const bool glyphPlace =
          boardLine && k >= LEFT + 6 && k <= LEFT + 38 && (k - LEFT - 2) % 4 == 0;
      if (cell.reverse) {
        EXPECT_TRUE(glyphPlace) << "only squares are marked";
        marked.emplace_back(boardRow, static_cast<int>((k - LEFT - 2) / 4));
      }
      if (simplified.find(cell.text) != std::string::npos) {
        EXPECT_TRUE(cell.bold && cell.foreground == 31) << cell.text << " is bold red";
        ++red;
      } else if (traditional.find(cell.text) != std::string::npos) {
        EXPECT_TRUE(cell.bold && cell.foreground == 39)
            << cell.text << " is bold in the terminal's colour";
        ++black;
      } else {
        EXPECT_FALSE(cell.bold || cell.foreground != 39 || (cell.reverse && !glyphPlace))
            << "\"" << cell.text << "\" at column " << k << " is plain";
      }
    }
  }
  EXPECT_EQ(red, 16);
  EXPECT_EQ(black, 16);
  EXPECT_EQ(marked, (std::vector<std::pair<int, int>>{{4, 5}, {5, 5}})) << "AI's 4 5 to 5 5";

  const std::vector<StyledCell> prompt = StyledCells(styled[35]);
  ASSERT_GT(prompt.size(), LEFT + 5u);
  for (std::size_t k = LEFT; k < LEFT + 4; ++k)
    EXPECT_TRUE(prompt[k].bold && prompt[k].foreground == 31) << "\"Your\" is red";
  EXPECT_FALSE(prompt[LEFT + 5].bold) << "the rest of the prompt is plain";

  std::ostringstream shown;
  for (std::size_t i = 6; i < 36; ++i) shown << styled[i] << "\n";
  std::cout << "[ screen -e ] after two half-moves:\n" << shown.str();
}

TEST_F(Tmux, NoColoursWhenTheUserSaysSo) {
  for (const auto& [environment, arguments] : std::vector<std::pair<std::string, std::string>>{
           {"NO_COLOR=1", ""}, {"TERM=dumb", ""}, {"", "--color=never"}}) {
    SCOPED_TRACE(environment + arguments);
    Start(environment, arguments);
    OpenGame();
    for (const std::string& line : Screen("-e -p"))
      EXPECT_EQ(line.find('\x1B'), std::string::npos) << line;
  }
}

}  // namespace
