// A set of leaves as a bit vector (bit i for empty leaf i).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct LeafSet {
  std::vector<uint64_t> words;
};

inline LeafSet MakeLeafSet(int32_t count) { return LeafSet{std::vector<uint64_t>((count + 63) / 64, 0)}; }

inline bool Has(const LeafSet& set, int32_t i) { return (set.words[i >> 6] >> (i & 63)) & 1; }

inline void Add(LeafSet* set, int32_t i) { set->words[i >> 6] |= uint64_t{1} << (i & 63); }

inline LeafSet Intersection(const LeafSet& a, const LeafSet& b) {
  LeafSet r = a;
  for (size_t w = 0; w < r.words.size(); ++w) r.words[w] &= b.words[w];
  return r;
}

// True when every member of a is in b.
inline bool Within(const LeafSet& a, const LeafSet& b) {
  for (size_t w = 0; w < a.words.size(); ++w) {
    if (a.words[w] & ~b.words[w]) return false;
  }
  return true;
}
