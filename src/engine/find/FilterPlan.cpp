#include "engine/find/FilterPlan.h"

#include <algorithm>
#include <cmath>

#include "engine/find/SubstringFinder.h"

namespace korvane {

void ByteCounts::Add(const char* text, size_t length) {
  // Four tables side by side, so that runs of one byte value do not wait on
  // the same counter.
  std::array<std::array<uint32_t, 256>, 4> part{};
  size_t i = 0;
  for (; i + 4 <= length; i += 4) {
    ++part[0][static_cast<unsigned char>(text[i])];
    ++part[1][static_cast<unsigned char>(text[i + 1])];
    ++part[2][static_cast<unsigned char>(text[i + 2])];
    ++part[3][static_cast<unsigned char>(text[i + 3])];
  }
  for (; i < length; ++i) ++part[0][static_cast<unsigned char>(text[i])];
  // Old counts are halved once they grow large, so that the text read lately
  // weighs most and no counter overflows.
  const bool halve = total_ + length > (uint64_t{1} << 24);
  total_ = 0;
  for (size_t b = 0; b < 256; ++b) {
    if (halve) counts_[b] /= 2;
    counts_[b] += part[0][b] + part[1][b] + part[2][b] + part[3][b];
    total_ += counts_[b];
  }
}

double ByteCounts::Share(unsigned char byte, double guess) const {
  return (counts_[byte] + kGuessWeight * guess) / (static_cast<double>(total_) + kGuessWeight);
}

// The ranks of ByteCommonness taken as falling off geometrically (from about
// 15 % for the blank to well under 0.1 % for z), with a floor for the bytes
// that it does not rank.
double GuessedShare(unsigned char byte) {
  const int rank = 1000 - ByteCommonness(byte);
  return std::max(0.15 * std::pow(0.82, rank), 0.0005);
}

namespace {

double SetShare(const std::vector<unsigned char>& set, const ByteCounts& counts) {
  double share = 0;
  for (unsigned char byte : set) share += counts.Share(byte, GuessedShare(byte));
  return std::min(share, 1.0);
}

}  // namespace

FilterPlan ChooseFilterPlan(const PositionBytes& positions, const ByteCounts& counts) {
  std::vector<double> shares(positions.size(), 2.0);  // 2: cannot be tested
  for (size_t i = 0; i < positions.size(); ++i) {
    if (!positions[i].empty()) shares[i] = SetShare(positions[i], counts);
  }
  const size_t first = std::min_element(shares.begin(), shares.end()) - shares.begin();
  size_t second = first;
  bool secondDiffers = false;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (i == first || positions[i].empty()) continue;
    const bool differs = positions[i] != positions[first];
    if (second == first || (differs && !secondDiffers) ||
        (differs == secondDiffers && shares[i] < shares[second])) {
      second = i;
      secondDiffers = differs;
    }
  }
  return {first, second};
}

double PassShare(const PositionBytes& positions, const FilterPlan& plan, const ByteCounts& counts) {
  const double first = SetShare(positions[plan.first], counts);
  return plan.second == plan.first ? first : first * SetShare(positions[plan.second], counts);
}

}  // namespace korvane
