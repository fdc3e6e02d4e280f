#pragma once

// A program on a pseudo-terminal that plays the terminal's part in kivo's width
// probe: it answers the cursor-position and device-attributes requests as a
// terminal that draws ambiguous characters wide or narrow would, or later, or never.
// Used by the tests and by bench/measure.sh.

#include <sys/types.h>

#include <string>
#include <vector>

class PseudoTerminal {
 public:
  enum class Answers { Wide, Narrow, Late, Never };

  // Starts command (its first word a path) in workDir with exactly env, on a new
  // pseudo-terminal that neither echoes nor turns line ends into CR LF, so that the
  // output is the program's own bytes. With inputFromPipe, standard input is a pipe
  // instead, and Type writes into it.
  PseudoTerminal(const std::vector<std::string>& command, const std::vector<std::string>& env,
                 const std::string& workDir, Answers answers, bool inputFromPipe = false);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Answers with this device-attributes reply instead of a short one of its own,
  // and, with a chunk, a few bytes at a time with a pause between them, as a
  // terminal over a slow line does.
  void AnswerAs(const std::string& attributes, std::size_t chunk = 0);
  // Reads the output until it holds text, answering a probe on the way as the
  // answers say; false after timeoutSeconds.
  bool ReadUntil(const std::string& text, double timeoutSeconds);
  void Type(const std::string& keys);
  // Ends the input: closes the pipe, or types the terminal's end-of-file character.
  void EndInput();
  void Signal(int signal);
  // Gives the terminal a new size, which the program hears of by SIGWINCH.
  void Resize(int lines, int columns);
  // Whether the terminal reads whole lines, as the program found it.
  bool Canonical() const;
  // What a terminal answers to the probe seen so far (for Late, to be typed later):
  // narrow or wide as the answers say, Late as Narrow.
  std::string Replies() const;
  // Waits up to timeoutSeconds for the program to end, reading its output; its exit
  // code, or -1 when it had to be killed.
  int Wait(double timeoutSeconds);

  const std::string& Output() const { return output_; }
  // Seconds from the start to the moment the output first held the text that the
  // last successful ReadUntil waited for.
  double SecondsToLastRead() const { return lastRead_; }

 private:
  bool ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int master_ = -1;
  int pipe_ = -1;
  Answers answers_;
  bool answered_ = false;
  std::string attributes_ = "\x1B[?62;22c";
  std::size_t chunk_ = 0;
  std::string output_;
  double started_ = 0;
  double lastRead_ = 0;
};

// The bytes of the probe that kivo writes before its first screen, if the output
// starts with one; empty otherwise.
std::string ProbeIn(const std::string& output);
