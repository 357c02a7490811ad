// The values a sweep gives a field, and the parts a run of many decks is cut
// into for a cluster's job array.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// FROM:TO:STEP, counted in the decimal digits as written: the values are
// FROM + i*STEP exactly (0:1:0.1 gives 0, 0.1, ... 0.9 and 1, eleven values,
// with no rounding drift), up to TO and never past it. Or a list of values
// V1,V2,... taken as they stand (any text), or one value.
class SweepValues {
  public:
    // False, with `why`, for a range that is not one: not three numbers, a
    // step of 0 or one that leads away from TO, more than 18 digits.
    bool parse(std::string_view text, std::string& why);

    bool isRange() const { return isRange_; }
    std::uint64_t count() const { return isRange_ ? count_ : list_.size(); }
    // The i-th value as decimal text ("0.3", "-12", "1500"), or the list's.
    std::string value(std::uint64_t i) const;
    // Whether every value of a range is a whole number.
    bool wholeNumbers() const;

  private:
    bool isRange_ = false;
    // A range: FROM and STEP as whole numbers times 10^exponent_.
    std::int64_t from_ = 0;
    std::int64_t step_ = 0;
    int exponent_ = 0;
    std::uint64_t count_ = 0;
    std::vector<std::string> list_;
};

// The decks [first, end) of part `part` (from 1) of `parts` equal parts of
// `total`, in order: parts differ in size by one at most, and together they
// are the whole.
struct DeckRange {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
};
DeckRange partOf(std::uint64_t total, std::uint64_t part, std::uint64_t parts);

}  // namespace tarvelin
