#pragma once

// Scratch folders, whole files, and the recorded transcripts of tests/transcripts.

#include <string>
#include <vector>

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

// Makes a fresh scratch folder the current folder, for code that works on
// "Score.txt" where it stands; the previous folder comes back with the object.
class InScratchDir {
 public:
  InScratchDir();
  ~InScratchDir();
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

 private:
  ScratchDir dir_;
  std::string previous_;
};

std::string ReadFile(const std::string& path);
// The names of what a folder holds, in order.
std::vector<std::string> FilesIn(const std::string& folder);
void WriteFile(const std::string& path, const std::string& content);
// A file of tests/transcripts: a scripted input or what the program printed for it.
std::string Transcript(const std::string& name);

// Empty when actual is the expected output; otherwise the first line where they
// differ, numbered from 1, with both versions of it.
std::string FirstDifference(const std::string& expected, const std::string& actual);
