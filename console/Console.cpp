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
};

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

AheadBuffer theAhead;
std::istream theAheadInput(&theAhead);

void Bind(std::istream& in, std::ostream* out, Encoding encoding, bool padded, bool terminal) {
  theState = State{};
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
}

void Attach(std::istream& in, std::ostream& out, Encoding encoding, bool terminal) {
  Bind(in, &out, encoding, encoding == Encoding::Utf8, terminal);
}

void Print(std::string_view gbk) {
  State& s = theState;
  if (s.ended || gbk.empty()) return;
  s.pending += gbk;
  s.last = gbk.back();
}

void PrintNumber(int value) { Print(std::to_string(value)); }

void EndLine() {
  State& s = theState;
  if (s.ended) return;
  s.pending += '\n';
  s.last = '\n';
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
  if (!BeginRead()) return false;
  if (theState.in->get() != std::char_traits<char>::eof()) return true;
  MarkEnded();
  return false;
}

ReadStatus ReadRowCol(int& row, int& col) {
  if (!BeginRead()) return ReadStatus::Ended;
  std::istream& in = *theState.in;
  if (in >> row && in >> col) return ReadStatus::Ok;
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
}

void LeaveScreen() {
  Flush();
  terminal::LeaveScreen();
}

int WindowLines() {
  return theState.out == nullptr && theState.terminal ? terminal::WindowLines() : 0;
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
