// Which two positions of the search text the filter loop tests, and how they
// are chosen: the positions whose bytes the text being searched holds least
// often, each position standing for the set of bytes that may stand there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

// How often each byte value turns up in text: counts of the bytes seen, blended
// with a starting guess that decides while little has been seen.
class ByteCounts {
 public:
  // Counts every byte of [text, text + length).
  void Add(const char* text, size_t length);

  // The share of `byte` among the bytes of the text: the guess (`guess`, a
  // share of ordinary text) weighs as much as kGuessWeight bytes seen.
  double Share(unsigned char byte, double guess) const;

  uint64_t Total() const { return total_; }

  static constexpr double kGuessWeight = 1024;

 private:
  std::array<uint32_t, 256> counts_{};
  uint64_t total_ = 0;
};

// The two offsets into the search text that the filter loop tests; they may be
// the same one.
struct FilterPlan {
  size_t first = 0;
  size_t second = 0;
  bool operator==(const FilterPlan& other) const {
    return first == other.first && second == other.second;
  }
};

// The bytes that may stand at each offset of the search text; an empty set
// marks an offset that the filter loop cannot test.
using PositionBytes = std::vector<std::vector<unsigned char>>;

// A rough share of `byte` in ordinary text, before any text was seen.
double GuessedShare(unsigned char byte);

// The plan whose two positions the counted text holds least often: the rarest
// position first, then the rarest other one whose byte set differs (the same
// bytes twice let the same places through twice). `positions` holds at least
// one offset that can be tested.
FilterPlan ChooseFilterPlan(const PositionBytes& positions, const ByteCounts& counts);

// The share of places that pass both of the plan's positions in text counted
// by `counts`, taking the two as independent.
double PassShare(const PositionBytes& positions, const FilterPlan& plan, const ByteCounts& counts);

// Candidates the filter loop let through: the searcher adds each one it
// checked, and how many bytes it searched.
struct FilterTally {
  uint64_t candidates = 0;
  uint64_t bytes = 0;
};

// What a finder keeps for its plans: the bytes that may stand at each offset
// of its needle, and the plan that fits ordinary text. `Finder` searches
// with a plan by Find(plan, haystack, length, from, tally).
template <typename Finder>
class PlannedFinder {
 public:
  // The first place at or after `from` in [haystack, haystack + length), the
  // whole needle fitting before the end, or npos; with the default plan.
  size_t Find(const char* haystack, size_t length, size_t from) const {
    FilterTally tally;
    return static_cast<const Finder&>(*this).Find(defaultPlan_, haystack, length, from, tally);
  }

  // Two of the needle's rarest positions in ordinary text.
  const FilterPlan& DefaultPlan() const { return defaultPlan_; }
  // The bytes that may stand at each offset of the needle; an empty set where
  // the vector loops cannot test it.
  const PositionBytes& Positions() const { return positions_; }

 protected:
  FilterPlan defaultPlan_;
  PositionBytes positions_;
};

}  // namespace korvane
