#include "engine/TranspositionTable.h"

#include <algorithm>

namespace engine {

TranspositionTable::TranspositionTable(std::size_t megabytes) { Resize(megabytes); }

void TranspositionTable::Resize(std::size_t megabytes) {
  megabytes = std::clamp<std::size_t>(megabytes, 1, MAX_MB);
  this->megabytes = megabytes;
  // A power of two of buckets that fits.
  std::size_t buckets = 1;
  while (buckets * 2 * BUCKET * sizeof(TableEntry) <= megabytes * 1024 * 1024) buckets *= 2;
  entries.assign(buckets * BUCKET, TableEntry{});
  entries.shrink_to_fit();
  bucketMask = buckets - 1;
  generation = 0;
}

void TranspositionTable::Clear() {
  std::fill(entries.begin(), entries.end(), TableEntry{});
  generation = 0;
}

const TableEntry* TranspositionTable::Probe(Key key) const {
  const std::uint32_t check = static_cast<std::uint32_t>(key >> 32);
  const TableEntry* bucket = &entries[(key & bucketMask) * BUCKET];
  for (int i = 0; i < BUCKET; ++i)
    if (bucket[i].bound != Bound::None && bucket[i].check == check) return &bucket[i];
  return nullptr;
}

void TranspositionTable::Store(Key key, MoveCode move, int score, int depth, Bound bound, int ply) {
  const std::uint32_t check = static_cast<std::uint32_t>(key >> 32);
  TableEntry* bucket = &entries[(key & bucketMask) * BUCKET];
  TableEntry* slot = nullptr;
  for (int i = 0; i < BUCKET && slot == nullptr; ++i)
    if (bucket[i].bound == Bound::None || bucket[i].check == check) slot = &bucket[i];
  if (slot == nullptr) {
    // The shallowest entry of an older search first, then the shallowest.
    const auto worth = [this](const TableEntry& e) {
      return e.depth + (e.generation == generation ? 256 : 0);
    };
    slot = bucket;
    for (int i = 1; i < BUCKET; ++i)
      if (worth(bucket[i]) < worth(*slot)) slot = &bucket[i];
  } else if (slot->check == check && slot->bound != Bound::None && depth < slot->depth - 2 &&
             bound != Bound::Exact) {
    return;  // a much deeper result for the same position stays
  }
  if (move == NO_MOVE && slot->check == check) move = slot->move;
  slot->check = check;
  slot->move = move;
  slot->score = static_cast<std::int16_t>(ScoreToTable(score, ply));
  slot->depth = static_cast<std::int8_t>(depth);
  slot->bound = bound;
  slot->generation = generation;
}

}  // namespace engine
