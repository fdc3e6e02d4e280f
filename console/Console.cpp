#include "console/Console.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <limits>
#include <locale>
#include <ostream>
#include <utility>

#include "console/Keys.h"
#include "console/LineEditor.h"
#include "console/Terminal.h"

namespace console {

namespace {

// The game's input as the reads take it, through a buffer of the console's own, so
// that the next line can be looked at whole before a read takes any of it. It asks
// the source only for what it has at hand, so a pipe is read as it comes.
class AheadBuffer : public std::streambuf {
 public:
  void Bind(std::streambuf* source) {
    source_ = source;
    held_.clear();
    lineStart_ = true;
    setg(held_.data(), held_.data(), held_.data());
  }

  // Whether what is read next begins a line.
  bool AtLineStart() const { return gptr() > eback() ? gptr()[-1] == '\n' : lineStart_; }

  // The unread bytes up to the next line end, or up to the end of the input, or up
  // to limit bytes; false when nothing at all is left.
  bool PeekLine(std::string& line, std::size_t limit) {
    for (;;) {
      const std::string_view unread(gptr(), static_cast<std::size_t>(egptr() - gptr()));
      const std::size_t end = unread.find('\n');
      if (end != std::string_view::npos || unread.size() >= limit) {
        line.assign(unread.substr(0, std::min({end, unread.size(), limit})));
        return true;
      }
      if (!Pull()) {
        line.assign(unread);
        return !unread.empty();
      }
    }
  }

 protected:
  int_type underflow() override {
    if (gptr() == egptr() && !Pull()) return traits_type::eof();
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Adds what the source has at hand to the unread bytes: at least one byte, waiting
  // for it if need be; false at the end of the input. Read bytes are let go.
  bool Pull() {
    if (source_ == nullptr) return false;
    const int_type first = source_->sbumpc();
    if (traits_type::eq_int_type(first, traits_type::eof())) return false;
    lineStart_ = AtLineStart();
    // In place, so that a long input is read without a new allocation for each part.
    held_.erase(0, static_cast<std::size_t>(gptr() - eback()));
    held_ += traits_type::to_char_type(first);
    while (source_->in_avail() > 0) held_ += traits_type::to_char_type(source_->sbumpc());
    setg(held_.data(), held_.data(), held_.data() + held_.size());
    return true;
  }

  std::streambuf* source_ = nullptr;
  std::string held_;  // the get area: unread bytes, and those read since the last pull
  bool lineStart_ = true;
};

struct State {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;  // nullptr: the process's standard output
  Encoding encoding = Encoding::Gbk;
  // Where padding applies, how wide the terminal draws each ambiguous character.
  bool padded = false;
  Widths widths = Widths::AllNarrow();
  bool terminal = false;
  bool color = false;
  bool clear = false;
  bool ended = false;
  bool outputFailed = false;
  // The alternate screen has been asked for: standard output that is cleared.
  bool screenAsked = false;
  // The last byte printed; the output starts at the beginning of a line.
  char last = '\n';
  // Output not yet written, in GBK like every text of the game.
  std::string pending;

  // Standard input and output are one terminal, read key by key where it helps.
  bool keys = false;
  bool mouse = false;
  enum class Reading { Lines, Edit, OneKey } reading = Reading::Lines;
  KeyDecoder decoder{Encoding::Gbk};
  LineEditor editor{Encoding::Gbk};
  // Read from the terminal and not yet decoded: what was typed after the key or the
  // line that the last read took.
  std::string ahead;
  // The row of a move has been read and its column not yet.
  bool afterRow = false;
  // A press answered, and its release has not come yet.
  bool pressed = false;
  // The line that the last click typed, without its line end, while it may be
  // unread; empty once a typed line follows.
  std::string clicked;
  int clickedRow = 0;
  int clickedCol = 0;

  // The picture of the screen: lines printed since it was cleared, what draws its
  // top again, the text printed since (whole unless it grew past SINCE_KEPT), and
  // where the last board drawn since the clearing stands (boardLine -1: none).
  int line = 0;
  bool lineStart = true;
  std::function<void()> draw;
  std::string since;
  bool sinceWhole = true;
  bool redrawing = false;
  int boardLine = -1;
  BoardPlace place;
};

constexpr std::size_t SINCE_KEPT = std::size_t{1} << 16;

State theState;

// The output can take nothing more: from here on the program winds down as at the
// end of the input, and says why once.
void FailOutput(int error) {
  State& s = theState;
  s.outputFailed = true;
  s.ended = true;
  s.pending.clear();
  terminal::LeaveScreen();
  std::fprintf(stderr, "kivo: cannot write to standard output: %s\n", std::strerror(error));
}

void MarkEnded() {
  State& s = theState;
  if (s.ended) return;
  if (s.last != '\n') s.pending += '\n';
  Flush();
  s.ended = true;
  terminal::LeaveScreen();
}

// Reads through the next line end; false when the input ends first.
bool SkipLine() {
  std::istream& in = *theState.in;
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  if (in.eof()) {
    MarkEnded();
    return false;
  }
  return true;
}

// The typed bytes of a word that are kept: more than any caller keeps of it (a name
// keeps 64 GBK bytes, and each comes from at most four typed ones).
constexpr std::size_t WORD_KEPT = 4 * 64 + 4;

// Reads one word as operator>> does, but keeps only its first WORD_KEPT bytes and
// reads the rest without keeping it; false when the input ends before a blank or a
// line end closes the word.
bool ReadWordStart(std::istream& in, std::string& typed) {
  const std::istream::sentry skipped(in);
  if (!skipped) return false;
  std::streambuf& buffer = *in.rdbuf();
  const auto& types = std::use_facet<std::ctype<char>>(in.getloc());
  for (;;) {
    const int c = buffer.sgetc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return false;
    }
    const char byte = std::char_traits<char>::to_char_type(c);
    if (types.is(std::ctype_base::space, byte)) return true;
    if (typed.size() < WORD_KEPT) typed += byte;
    buffer.sbumpc();
  }
}

// Every read flushes first; once the input has ended no read is tried again.
bool BeginRead() {
  Flush();
  return !theState.ended;
}

// Keeps printed text for a redraw.
void Keep(std::string_view gbk) {
  State& s = theState;
  if (!s.keys || s.redrawing || !s.sinceWhole) return;
  if (s.since.size() + gbk.size() > SINCE_KEPT) {
    s.since.clear();
    s.sinceWhole = false;
    return;
  }
  s.since += gbk;
}

// Counts the lines and keeps the text for a redraw.
void Picture(std::string_view gbk) {
  for (const char c : gbk) theState.line += c == '\n';
  if (!gbk.empty()) theState.lineStart = gbk.back() == '\n';
  Keep(gbk);
}

// The screen again, for the window as it is now.
void Redraw() {
  State& s = theState;
  s.redrawing = true;
  s.pending += terminal::CLEAR_SCREEN;
  s.line = 0;
  s.lineStart = true;
  s.boardLine = -1;
  if (s.draw) s.draw();
  Print(s.since);
  Print(s.editor.Shown());
  s.redrawing = false;
  Flush();
}

// The square under a left press, typed as its row and column; false where the
// click answers nothing.
bool Clicked(const Key& key, std::string& bytes) {
  State& s = theState;
  if (!s.mouse || !key.press || key.button != 0 || !s.editor.Empty() || s.afterRow ||
      s.boardLine < 0)
    return false;
  // A board that has scrolled or wraps is not where it was drawn.
  const int lines = terminal::WindowLines();
  const int columns = terminal::WindowColumns();
  if (lines <= 0 || s.line >= lines || columns < s.place.width) return false;
  const int drawingLine = key.y - 1 - s.boardLine;
  int row = 0;
  for (int r = 1; r <= 10; ++r)
    if (s.place.rowLines[r] == drawingLine) row = r;
  const int across = key.x - 1 - s.place.firstColumn;
  if (row == 0 || across < 0 || across % 4 >= 2 || across / 4 >= 9) return false;
  const int col = across / 4 + 1;
  s.clicked = std::to_string(row) + " " + std::to_string(col);
  s.clickedRow = row;
  s.clickedCol = col;
  Print(s.clicked + "\n");
  Flush();
  bytes += s.clicked + "\n";
  s.pressed = true;
  return true;
}

// The next key, decoded one byte at a time so that what follows it stays as it
// came; false at the end of the input.
bool NextKey(Key& key, bool edit) {
  State& s = theState;
  for (;;) {
    while (!s.ahead.empty()) {
      const std::vector<Key> keys = s.decoder.Feed(std::string_view(s.ahead).substr(0, 1));
      s.ahead.erase(0, 1);
      if (keys.empty()) continue;
      key = keys.front();
      return true;
    }
    // A lone ESC is dropped after 100 ms; it may be the start of a sequence.
    const terminal::Awoken awoken = terminal::ReadBytes(s.ahead, s.decoder.Pending() ? 100 : -1);
    if (awoken == terminal::Awoken::Quiet) s.decoder.Expire();
    if (awoken == terminal::Awoken::Resized && edit) Redraw();
    if (awoken == terminal::Awoken::Ended) return false;
  }
}

// Standard input's next bytes while keys are read: a line from the editor, or one
// byte for a key at a wait. False at the end of the input.
bool ReadKeys(std::string& bytes) {
  State& s = theState;
  const bool edit = s.reading == State::Reading::Edit;
  terminal::KeysOn(edit && s.mouse);
  bool more = true;
  for (bool done = false; !done;) {
    Key key;
    if (!NextKey(key, edit)) {
      more = false;
      break;
    }
    if (!edit) {
      // Any key but the end of the input goes on; a click is no key. What was typed
      // after it is read as it came.
      if (key.kind == Key::Kind::Mouse) continue;
      more = key.kind != Key::Kind::EndOfFile;
      if (more) bytes += '\n' + WithoutMouseReports(std::exchange(s.ahead, std::string()));
      break;
    }
    if (key.kind == Key::Kind::Redraw) {
      Redraw();
    } else if (key.kind == Key::Kind::Mouse) {
      if (!key.press) s.pressed = false;
      done = Clicked(key, bytes);
    } else {
      std::string echo;
      const LineEditor::Outcome outcome = s.editor.Take(key, echo);
      // The picture keeps a line once it is submitted; until then a redraw shows the
      // editor's line as it stands.
      s.redrawing = true;
      Print(echo);
      s.redrawing = false;
      Flush();
      if (outcome == LineEditor::Outcome::Ended) more = false;
      if (outcome == LineEditor::Outcome::Submitted) {
        s.clicked.clear();
        bytes += s.editor.Line();
        Keep(ToGbk(s.editor.Line(), s.encoding));
      }
      done = outcome != LineEditor::Outcome::Editing;
    }
  }
  // At a move prompt the keys stay as they are until it is answered: the line may
  // be only the row.
  if (!edit) terminal::KeysOff();
  return more;
}

void Read(State::Reading reading) {
  State& s = theState;
  if (!s.keys) return;
  s.reading = reading;
  terminal::UseSource(reading == State::Reading::Lines ? nullptr : ReadKeys);
}

AheadBuffer theAhead;
std::istream theAheadInput(&theAhead);

void Bind(std::istream& in, std::ostream* out, Encoding encoding, bool padded, bool terminal) {
  theState = State{};
  theState.decoder = KeyDecoder(encoding);
  theState.editor = LineEditor(encoding);
  theAhead.Bind(in.rdbuf());
  theAheadInput.clear();
  theState.in = &theAheadInput;
  theState.out = out;
  theState.encoding = encoding;
  theState.padded = padded;
  theState.terminal = terminal;
  theState.clear = terminal;
}

}  // namespace

bool WantColor(ColorWhen when, bool escapes, const char* noColor) {
  if (when != ColorWhen::Auto) return when == ColorWhen::Always;
  const bool noColorSet = noColor != nullptr && *noColor != '\0';
  return escapes && !noColorSet;
}

bool WantClear(bool terminal, const char* term) {
  return terminal && term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

void AttachStandard(const Settings& settings) {
  const terminal::Output output = terminal::AttachStandard(settings.term);
  Bind(terminal::StandardInput(), nullptr, output.encoding, output.padded, output.terminal);
  theState.clear = output.clears;
  theState.color = !output.colorless && WantColor(settings.color, output.escapes, settings.noColor);
  UseAmbiWidth(settings.ambiwidth, output.escapes);
  theState.keys = output.keys;
  theState.mouse = settings.mouse;
}

void Attach(std::istream& in, std::ostream& out, Encoding encoding, bool terminal) {
  Bind(in, &out, encoding, encoding == Encoding::Utf8, terminal);
}

void Print(std::string_view gbk) {
  State& s = theState;
  if (s.ended || gbk.empty()) return;
  s.pending += gbk;
  s.last = gbk.back();
  Picture(gbk);
}

void PrintNumber(int value) { Print(std::to_string(value)); }

void EndLine() {
  State& s = theState;
  if (s.ended) return;
  s.pending += '\n';
  s.last = '\n';
  Picture("\n");
}

void Flush() {
  State& s = theState;
  if (s.pending.empty()) return;
  // A terminal that is cleared between screens is played on its alternate screen,
  // so that what it showed before and its scrollback stay.
  if (s.clear && s.out == nullptr && !s.screenAsked) {
    s.screenAsked = true;
    terminal::EnterScreen();
  }
  // Converted as a whole, so that a flush is one conversion and one write.
  const std::string text = s.encoding == Encoding::Utf8 ? ToUtf8(s.pending, s.widths)
                           : s.padded                   ? Padded(s.pending, s.widths)
                                                        : s.pending;
  s.pending.clear();
  int error = 0;
  if (s.out == nullptr) {
    error = terminal::WriteStandard(text);
  } else if (!s.out->write(text.data(), static_cast<std::streamsize>(text.size())).flush()) {
    error = EIO;
  }
  if (error != 0) FailOutput(error);
}

bool ReadChar(char& c) {
  if (!BeginRead()) return false;
  if (*theState.in >> c) return true;
  MarkEnded();
  return false;
}

bool ReadRawChar() {
  State& s = theState;
  const State::Reading before = s.reading;
  Read(State::Reading::OneKey);
  // A read that will wait reads keys from before the wait shows.
  if (s.keys && !s.ended && s.in->rdbuf()->in_avail() <= 0) terminal::KeysOn(false);
  if (!BeginRead()) {
    Read(before);
    terminal::KeysOff();
    return false;
  }
  const bool read = theState.in->get() != std::char_traits<char>::eof();
  Read(before);
  if (read) return true;
  MarkEnded();
  return false;
}

ReadStatus ReadRowCol(int& row, int& col) {
  if (!BeginRead()) return ReadStatus::Ended;
  std::istream& in = *theState.in;
  if (in >> row) {
    theState.afterRow = true;
    in >> col;
    theState.afterRow = false;
    if (in) return ReadStatus::Ok;
  }
  if (in.eof()) {
    MarkEnded();
    return ReadStatus::Ended;
  }
  return ReadStatus::NotNumber;
}

Answer PeekAnswer() {
  Answer answer;
  if (!BeginRead()) return answer;
  std::istream& in = *theState.in;
  std::streambuf& buffer = *in.rdbuf();
  // The blanks that a read of a row would skip, and with them every blank line.
  bool lineStart = theAhead.AtLineStart();
  for (;;) {
    const int c = buffer.sgetc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      MarkEnded();
      return answer;
    }
    if (c == '\n') lineStart = true;
    else if (!std::isspace(c)) break;
    buffer.sbumpc();
  }
  std::string typed;
  theAhead.PeekLine(typed, WORD_KEPT);
  // A click came in as its square typed on a line of its own; it is never a word.
  const State& s = theState;
  if (lineStart && !s.clicked.empty() && typed == s.clicked) {
    answer.kind = Answer::Kind::Click;
    answer.row = s.clickedRow;
    answer.col = s.clickedCol;
    return answer;
  }
  answer.kind = Answer::Kind::Line;
  answer.wholeLine = lineStart;
  answer.line = ToGbk(typed, theState.encoding);
  return answer;
}

void Recover() {
  if (!BeginRead()) return;
  theState.in->clear();
  SkipLine();
}

void DropRestOfLine() {
  if (BeginRead()) SkipLine();
}

bool ReadWord(std::string& gbk) {
  if (!BeginRead()) return false;
  std::string typed;
  // A word cut off by the end of the input is not taken: the user never finished it.
  if (!ReadWordStart(*theState.in, typed)) {
    MarkEnded();
    return false;
  }
  gbk = ToGbk(typed, theState.encoding);
  return true;
}

void WaitForEnter() {
  ReadRawChar();
  ReadRawChar();
}

void Pause() {
  Print(PAUSE_TEXT);
  WaitForEnter();
}

void ClearScreen() {
  State& s = theState;
  if (s.ended || !s.clear) return;
  s.pending += terminal::CLEAR_SCREEN;
  s.line = 0;
  s.lineStart = true;
  s.boardLine = -1;
  if (s.redrawing) return;
  s.draw = nullptr;
  s.since.clear();
  s.sinceWhole = true;
}

void DrawScreen(const std::function<void()>& draw) {
  State& s = theState;
  draw();
  s.draw = draw;
  s.since.clear();
  s.sinceWhole = true;
}

void BoardDrawn(const BoardPlace& place) {
  State& s = theState;
  s.place = place;
  s.boardLine = s.clear && s.lineStart ? s.line : -1;
}

// Keys are read from before the prompt shows, so that nothing typed at it meets
// the terminal's own line editing.
MovePrompt::MovePrompt() {
  Read(State::Reading::Edit);
  if (theState.keys && !theState.ended) terminal::KeysOn(theState.mouse);
}

MovePrompt::~MovePrompt() {
  State& s = theState;
  Read(State::Reading::Lines);
  if (!s.keys) return;
  // The release of a click that answered comes while the button is let go: it is
  // waited for a moment, unseen, so that the terminal does not show it once it
  // echoes again.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (s.pressed && !s.ended && WithoutMouseReports(s.ahead) == s.ahead) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0 ||
        terminal::ReadBytes(s.ahead, static_cast<int>(left.count())) == terminal::Awoken::Ended)
      break;
  }
  s.pressed = false;
  s.clicked.clear();
  terminal::KeysOff();
  // Typed after the answer: the next read, whatever it is, takes it first.
  terminal::Unread(WithoutMouseReports(std::exchange(s.ahead, std::string())));
}

void LeaveScreen() {
  Flush();
  terminal::LeaveScreen();
}

int WindowLines() {
  return theState.out == nullptr && theState.terminal ? terminal::WindowLines() : 0;
}

int WindowColumns() {
  return theState.out == nullptr && theState.terminal ? terminal::WindowColumns() : 0;
}

bool ClearsScreen() { return theState.clear; }

bool InputEnded() { return theState.ended; }

bool OutputFailed() { return theState.outputFailed; }

Thinking::Thinking() : start_(std::chrono::steady_clock::now()) {
  Flush();
  // Only the process's own terminal; a bound stream is never held.
  if (!theState.ended && theState.out == nullptr) typingHeld_ = terminal::HoldTyping();
}

Thinking::~Thinking() {
  if (typingHeld_) terminal::ReleaseTyping();
  if (!shown_) return;
  // GBK takes as many columns as it has bytes: backspaces, blanks, backspaces.
  const std::size_t columns = THINKING_TEXT.size();
  Print(std::string(columns, '\b') + std::string(columns, ' ') + std::string(columns, '\b'));
  Flush();
}

void Thinking::Tick() {
  const State& s = theState;
  if (shown_ || s.ended || !s.terminal) return;
  if (std::chrono::steady_clock::now() - start_ < std::chrono::milliseconds(500)) return;
  Print(THINKING_TEXT);
  Flush();
  shown_ = true;
}

void UseAmbiWidth(AmbiWidth ambiwidth, bool escapes) {
  State& s = theState;
  // A pipe, and GBK bytes that a GBK console shows, stay as they are.
  if (!s.padded || !s.terminal) return;
  if (ambiwidth == AmbiWidth::Single) s.widths = Widths::AllNarrow();
  if (ambiwidth == AmbiWidth::Double) s.widths = Widths::AllWide();
  if (ambiwidth != AmbiWidth::Auto || s.out != nullptr) return;
  if (const std::optional<Widths> measured = terminal::MeasureWidths(escapes)) s.widths = *measured;
}

void UseColor(bool on) { theState.color = on; }

bool UsesColor() { return theState.color; }

std::string Inked(std::string_view gbk, Ink ink, Mark mark) {
  if (!theState.color || (ink == Ink::Plain && mark == Mark::None)) return std::string(gbk);
  // A mark sets the text's colour with its ground, whatever the user's own colours,
  // and without bold, which xterm shows as the bright colour (black as grey).
  const char* const marks[] = {"", "97;44", "30;46", "30;42", "97;41", "30;43"};
  const std::string look = mark != Mark::None ? marks[static_cast<int>(mark)]
                           : ink == Ink::Red  ? "1;31"
                                              : "1";
  return "\x1B[" + look + "m" + std::string(gbk) + "\x1B[0m";
}

}  // namespace console
