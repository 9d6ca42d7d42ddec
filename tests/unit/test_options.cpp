// The engine's one table of options: how each kind reads a value, what a
// refusal leaves, and the lines each protocol announces.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.hpp"
#include "engine/options.hpp"

namespace tess {
namespace {

// Checks the option table by filling it from a new engine in each test, then setting options by
// text and reading back the outcome, the stored value and the engine's own state. The first test
// runs its rows in order on one table, so each row starts from the value the row before it left.
// The second compares the announced UCI and xboard texts, then adds an option whose callback can
// refuse a change.
TEST(OptionTable, ReadsEachKindAndRefusesBadValuesWithoutChange) {
    Engine engine;
    OptionTable table;
    AddEngineOptions(table, engine);
    const struct {
        const char* name;
        const char* text;
        bool refused;
        // The value expected once the row has run; a refused row repeats the earlier one, so "3x"
        // still expects the 64 left by the clamped row.
        const char* after;
    } cases[] = {
        {"Ponder", "TRUE", false, "true"},
        {"Ponder", "maybe", true, "true"},
        {"MultiPV", "3", false, "3"},
        {"MultiPV", "0", false, "1"},        // clamped to the range
        {"MultiPV", "999999999999999999999", false, "64"},
        {"MultiPV", "3x", true, "64"},
        {"MultiPV", "", true, "64"},
        {"Search", "classic", false, "Classic"},
        {"Search", "weak", true, "Classic"},
        {"BookFile", "my book.txt", false, "my book.txt"},
    };
    for (const auto& c : cases) {
        Option* option = table.Find(c.name);
        ASSERT_NE(option, nullptr) << c.name;
        const OptionOutcome outcome = table.Set(*option, c.text);
        EXPECT_EQ(outcome.refused, c.refused) << c.name << " " << c.text;
        // A message must come with a refusal and only with one.
        EXPECT_EQ(outcome.refused, !outcome.message.empty()) << c.name << " " << c.text;
        EXPECT_EQ(option->value, c.after) << c.name << " " << c.text;
    }
    // Changes reach the engine.
    EXPECT_EQ(engine.Lines(), 64);
    EXPECT_EQ(engine.Algorithm(), SearchAlgorithmKind::Classic);
    table.Set(*table.Find("search"), "Strong");
    EXPECT_EQ(engine.Algorithm(), SearchAlgorithmKind::Strong);
    EXPECT_EQ(table.Find("no such option"), nullptr);
    EXPECT_EQ(table.FindXboard("Hash"), nullptr) << "xboard sets the table's size by memory";
    // Both lookups must give the same Option object, since the pointers are compared.
    EXPECT_EQ(table.FindXboard("limit STRENGTH"), table.Find("UCI_LimitStrength"));
}

TEST(OptionTable, AnnouncesItselfInEachProtocolsForm) {
    Engine engine;
    OptionTable table;
    AddEngineOptions(table, engine);
    EXPECT_EQ(UciOptionLine(*table.Find("Hash")),
              "option name Hash type spin default 8 min 1 max 65536");
    EXPECT_EQ(UciOptionLine(*table.Find("Clear Hash")), "option name Clear Hash type button");
    EXPECT_EQ(UciOptionLine(*table.Find("Search")),
              "option name Search type combo default Strong var Classic var Strong");
    EXPECT_EQ(XboardOptionText(*table.Find("OwnBook")), "Book -check 1");
    // The current value comes first, then the minimum and the maximum.
    EXPECT_EQ(XboardOptionText(*table.Find("UCI_Elo")), "Elo -spin 2450 800 2450");
    EXPECT_EQ(XboardOptionText(*table.Find("Search")), "Search -combo Classic /// *Strong");
    // A change that cannot be made is refused and the value stays.
    Option custom;
    custom.name = "Custom";
    custom.kind = OptionKind::Spin;
    custom.defaultValue = "5";
    custom.max = 10;
    // The callback reads the new number from the option itself: 9 exceeds 7 and is refused, so the
    // value must be 5 again afterwards, while 6 passes.
    custom.apply = [](Option& o) {
        return o.Number() > 7 ? OptionOutcome{true, "too many"} : OptionOutcome{};
    };
    Option& added = table.Add(custom);
    EXPECT_TRUE(table.Set(added, "9").refused);
    EXPECT_EQ(added.value, "5");
    EXPECT_FALSE(table.Set(added, "6").refused);
    EXPECT_EQ(added.value, "6");
}

}  // namespace
}  // namespace tess
