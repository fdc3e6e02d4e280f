// The leaderboard reader on arbitrary bytes. It must never crash, and what it reads
// must survive a round trip: written back as the file's five lines and read again,
// it is the same table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "scores/ScoreTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string names[ENTRIES];
  int scores[ENTRIES];
  ReadEntries(in, names, scores);

  std::istringstream again(ScoreFileText(names, scores));
  std::string namesAgain[ENTRIES];
  int scoresAgain[ENTRIES];
  ReadEntries(again, namesAgain, scoresAgain);
  for (int i = 0; i < ENTRIES; ++i)
    if (names[i] != namesAgain[i] || scores[i] != scoresAgain[i]) std::abort();
  return 0;
}
