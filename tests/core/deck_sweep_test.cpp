// The values of a sweep, counted exactly in decimal, and the parts of a run.
#include "core/deck/deck_sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin {
namespace {

std::vector<std::string> valuesOf(const std::string& text) {
    SweepValues values;
    std::string why;
    EXPECT_TRUE(values.parse(text, why)) << why;
    std::vector<std::string> all;
    for (std::uint64_t i = 0; i < values.count(); ++i) {
        all.push_back(values.value(i));
    }
    return all;
}

TEST(SweepValues, RangesAreCountedWithoutDrift) {
    using Values = std::vector<std::string>;
    EXPECT_EQ(valuesOf("0:1:0.1"),
              (Values{"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}));
    EXPECT_EQ(valuesOf("10:0:-2.5"), (Values{"10", "7.5", "5", "2.5", "0"}));
    EXPECT_EQ(valuesOf("1:2:0.3"), (Values{"1", "1.3", "1.6", "1.9"}));  // TO off the grid
    EXPECT_EQ(valuesOf("0:0.25:0.1"), (Values{"0", "0.1", "0.2"}));      // TO finer than the step
    EXPECT_EQ(valuesOf("1e3:3e3:1e3"), (Values{"1000", "2000", "3000"}));
    EXPECT_EQ(valuesOf("5:5:1"), (Values{"5"}));
    EXPECT_EQ(valuesOf("rural,urban,3"), (Values{"rural", "urban", "3"}));
    EXPECT_EQ(valuesOf("4000"), (Values{"4000"}));
    EXPECT_EQ(valuesOf("0:100000:1").size(), 100001u);
}

TEST(SweepValues, RangesThatAreNotOnesAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"0:1:0", "\"0:1:0\" has a step of 0"},
        {"0:1:-0.5", "\"0:1:-0.5\": the step leads away from 1"},
        {"0:x:1", "\"x\" is not a number"},
        {"0:1", "\"0:1\" is not FROM:TO:STEP (nor a list V1,V2,...)"},
        {"0:1:1e-30", "\"0:1:1e-30\" needs more than 18 digits for its values"},
    };
    for (const auto& [text, why] : cases) {
        SweepValues values;
        std::string problem;
        EXPECT_FALSE(values.parse(text, problem)) << text;
        EXPECT_EQ(problem, why);
    }
}

TEST(DeckRange, PartsAreEqualAndTogetherTheWhole) {
    for (const std::uint64_t total : {0u, 1u, 7u, 100u}) {
        for (const std::uint64_t parts : {1u, 3u, 8u}) {
            std::uint64_t next = 0;
            for (std::uint64_t part = 1; part <= parts; ++part) {
                const DeckRange range = partOf(total, part, parts);
                EXPECT_EQ(range.first, next);
                EXPECT_LE(range.end - range.first, total / parts + 1);
                EXPECT_GE(range.end - range.first, total / parts);
                next = range.end;
            }
            EXPECT_EQ(next, total);
        }
    }
}

}  // namespace
}  // namespace tarvelin
