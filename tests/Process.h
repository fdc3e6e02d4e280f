#pragma once

// Runs the real kivo binary with scripted standard input, as a user at a pipe would.

#include <string>
#include <vector>

struct RunResult {
  std::string output;
  std::string errors;  // what it wrote on standard error
  int exitCode = -1;   // -1 when it did not exit by itself
  bool timedOut = false;
  long peakMemoryKb = 0;
};

struct RunOptions {
  std::vector<std::string> command;  // the program and its arguments
  std::string workDir;               // the folder that holds Score.txt
  std::vector<std::string> env;      // the whole environment, NAME=value
  double timeoutSeconds = 10;
  int uid = -1;  // when set, the program runs as this user, in the group of that number
  std::vector<unsigned> groups;  // and, for that user, these groups besides
  long long fileSizeLimit = -1;  // when set, the largest file it may write (RLIMIT_FSIZE)
  // Where the program's standard output goes: a pipe that the test reads, no open
  // file at all, a pipe set to non-blocking, a pipe whose reader has gone, or a
  // device that is always full (/dev/full).
  enum class Output { Pipe, Closed, NonBlockingPipe, NoReader, Full } output = Output::Pipe;
  bool ignoreSigpipe = false;  // the program starts with SIGPIPE ignored
  bool readSlowly = false;     // the output is taken a little at a time, with pauses
};

// The kivo built for this machine, run in workDir in a UTF-8 locale.
RunOptions KivoIn(const std::string& workDir);

// Whether this process may run programs as another user.
bool CanSwitchUser();
// The user that the tests run the program as when it must be someone else.
constexpr int NOBODY = 65534;
// The kivo built here, copied once into a folder that every user can reach,
// wherever the build folder lies.
const std::string& KivoForAnyUser();

RunResult RunProgram(const RunOptions& options, const std::string& input);

// Gives back to the system the memory this process has freed. A program started
// from here counts the pages of the process it was forked from towards its own
// peak, so a test that freed a large table in-process calls this before others
// measure what the programs they start hold.
void ReturnFreedMemory();

// Faults made to order: the program runs under strace, which at the when-th call of
// the named system calls (a comma-separated list) injects fault as strace takes it:
// "error=EIO" makes the call fail so, "signal=SIGKILL" kills the program as it makes
// the call. With a path, only the calls on that path count. Tests that use it skip
// when CanInjectFaults() is false.
void InjectFault(RunOptions& options, const std::string& calls, const std::string& fault,
                 int when = 1, const std::string& path = "");
bool CanInjectFaults();

// A running program that a test talks to step by step.
class Child {
 public:
  explicit Child(const RunOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Write(const std::string& text);
  // Ends the program's input.
  void CloseInput();
  // Reads the output until its part from offset from on holds needle; false after
  // timeoutSeconds.
  bool ReadUntil(const std::string& needle, double timeoutSeconds, std::size_t from = 0);
  // Reads the output until its part from offset on holds one of the needles; the
  // index of the first needle found, or -1 after timeoutSeconds or at the end of the
  // output. With no needles it reads to the end of the output.
  int ReadUntilAny(const std::vector<std::string>& needles, std::size_t offset,
                   double timeoutSeconds);
  // What the program has printed so far.
  const std::string& Output() const { return output_; }
  void Signal(int signal);
  // Waits for the program to end; its exit code, or -1 when it was killed. One that
  // has not ended after timeoutSeconds is killed, so that no test hangs on it.
  int Wait(double timeoutSeconds = 30);
  // After Wait, the most memory the program held at once.
  long PeakMemoryKb() const { return peakMemoryKb_; }

 private:
  int pid_;
  int in_;
  int out_;
  std::string output_;
  long peakMemoryKb_ = 0;
};
