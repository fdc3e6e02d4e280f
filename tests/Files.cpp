/*
 * Gives tests throwaway folders, whole-file reading and writing, and a comparison that names the
 * first differing line. InScratchDir rests on ScratchDir: its folder member is built before the
 * constructor body moves in and removed after the destructor body has moved out. The current
 * folder belongs to the whole process, so nested objects must end in reverse order.
 */
#include "tests/Files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchDir::ScratchDir() {
  // mkdtemp replaces the six X in place, so afterwards pattern holds the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / "kivo-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

InScratchDir::InScratchDir() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(dir_.Path());
}

InScratchDir::~InScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

std::string Transcript(const std::string& name) {
  return ReadFile(std::string(KIVO_TESTS_DIR) + "/transcripts/" + name);
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::size_t start = 0;
  int line = 1;
  for (;;) {
    const std::size_t e = expected.find('\n', start);
    const std::size_t a = actual.find('\n', start);
    const std::string expectedLine = expected.substr(start, e == std::string::npos ? e : e - start);
    const std::string actualLine = actual.substr(start, a == std::string::npos ? a : a - start);
    if (expectedLine != actualLine || e != a || e == std::string::npos) {
      return "line " + std::to_string(line) + " differs:\n  expected: \"" + expectedLine +
             (e == std::string::npos ? "\" (end)" : "\"") + "\n  actual:   \"" + actualLine +
             (a == std::string::npos ? "\" (end)" : "\"");
    }
    start = e + 1;
    ++line;
  }
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}
