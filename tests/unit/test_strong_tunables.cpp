// The strong search's tunables: one list, seen by the front ends with its
// ranges, in SPSA's input form, and settable only in the tuning build.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "engine/tuning.hpp"
#include "strong/tunables.hpp"

namespace tess {
namespace {

TEST(StrongTunables, EveryEntryHasItsValueWithinARangeAndAStep) {
    ASSERT_FALSE(TuningParameters().empty());
    for (const TuningParameter& p : TuningParameters()) {
        EXPECT_LE(p.min, p.defaultValue) << p.name;
        EXPECT_LE(p.defaultValue, p.max) << p.name;
        EXPECT_GT(p.step, 0) << p.name;
        if (!TuningBuild) {
            EXPECT_EQ(*p.value, p.defaultValue) << p.name;
        }
    }
    // The list is the search's constants themselves.
    EXPECT_EQ(*TuningParameters().front().value, strong::AspirationDelta);
}

TEST(StrongTunables, SpsaInputHasALineAParameter) {
    std::istringstream lines(SpsaInput());
    const std::regex form(R"(([A-Za-z]+), int, (-?\d+), (-?\d+), (-?\d+), (\d+), 0\.002)");
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, form)) << line;
        EXPECT_EQ(m[1].str(), TuningParameters()[count].name);
    }
    EXPECT_EQ(count, TuningParameters().size());
}

TEST(StrongTunables, OnlyTheTuningBuildSetsThemClampedToTheirRange) {
    const TuningParameter& p = TuningParameters().front();
    const int before = *p.value;
    EXPECT_EQ(SetTuningParameter("aspirationdelta", p.max + 1000), TuningBuild);
    EXPECT_EQ(*p.value, TuningBuild ? p.max : before);
    SetTuningParameter(p.name, before);
    EXPECT_EQ(*p.value, before);
    EXPECT_FALSE(SetTuningParameter("NoSuchParameter", 1));
}

}  // namespace
}  // namespace tess
