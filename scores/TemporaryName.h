#pragma once

// The temporary files of a save, named alike on every system whatever the
// leaderboard file is called, so that the leftovers of a killed save are known for
// what they are: ".Score.txt.kivo-" and six letters or digits.

#include <ctime>
#include <random>
#include <string>
#include <string_view>

constexpr std::string_view TEMPORARY_PREFIX = ".Score.txt.kivo-";
constexpr std::string_view TEMPORARY_LETTERS =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t TEMPORARY_RANDOM = 6;

// A leftover is removed only once no save can still be writing it.
constexpr std::time_t LEFTOVER_SECONDS = 60;

// A fresh name, which may still be taken: the caller creates the file exclusively.
inline std::string TemporaryName() {
  static std::mt19937 random{std::random_device{}()};
  std::string name(TEMPORARY_PREFIX);
  for (std::size_t i = 0; i < TEMPORARY_RANDOM; ++i)
    name += TEMPORARY_LETTERS[random() % TEMPORARY_LETTERS.size()];
  return name;
}

inline bool IsTemporaryName(std::string_view name) {
  return name.size() == TEMPORARY_PREFIX.size() + TEMPORARY_RANDOM &&
         name.substr(0, TEMPORARY_PREFIX.size()) == TEMPORARY_PREFIX &&
         name.find_first_not_of(TEMPORARY_LETTERS, TEMPORARY_PREFIX.size()) == std::string::npos;
}
