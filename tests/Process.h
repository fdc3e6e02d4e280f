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
  std::string binary;
  std::string workDir;                 // the folder that holds Score.txt
  std::vector<std::string> env;        // the whole environment, NAME=value
  double timeoutSeconds = 10;
};

RunResult RunProgram(const RunOptions& options, const std::string& input);

// A fresh empty folder below the system's temporary folder, removed with the object.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
