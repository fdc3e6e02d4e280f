#pragma once

// Runs the real kivo binary with scripted standard input, as a user at a pipe would.

#include <string>
#include <vector>

struct RunResult {
  std::string output;
  int exitCode = -1;  // -1 when it did not exit by itself
  bool timedOut = false;
};

struct RunOptions {
  std::vector<std::string> command;    // the program and its arguments
  std::string workDir;                 // the folder that holds Score.txt
  std::vector<std::string> env;        // the whole environment, NAME=value
  double timeoutSeconds = 10;
  // Wine leaves helper processes behind that would hold the test's standard error.
  bool discardStderr = false;
};

RunResult RunProgram(const RunOptions& options, const std::string& input);

// A running program that a test talks to step by step.
class Child {
 public:
  explicit Child(const RunOptions& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Write(const std::string& text);
  // Reads the output until it holds needle; false after timeoutSeconds.
  bool ReadUntil(const std::string& needle, double timeoutSeconds);
  void Signal(int signal);
  // Waits for the program to end; its exit code, or -1 when it was killed.
  int Wait();

 private:
  int pid_;
  int in_;
  int out_;
  std::string output_;
};
