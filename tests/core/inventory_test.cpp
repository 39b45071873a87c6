// The inventory: giving items by name into matching or free rows, and taking units away.
#include <cstring>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/inventory.hpp"
#include "core/state.hpp"
#include "support/game_fixture.hpp"

namespace {

struct Row {
    std::string name;
    int32_t kind, count;
};

// The name and kind go to giveItem, and the after rows describe the whole table, so a case also
// fails when a row it doesn't mention changes.
struct GiveCase {
    const char* what;
    std::vector<Row> before;  // rows 0, 1, ... as they stand; the rest free
    std::string name;
    int32_t kind;
    std::vector<Row> after;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// GiveCase; a failing case then prints its description.
void PrintTo(const GiveCase& c, std::ostream* os)
{
    *os << c.what;
}

class InventoryTest : public GameTest {
  protected:
    // Writes straight into the table without giveItem's lowercasing, so a case can start from
    // "Potion " or from a nameless row with a count. Rows past the list keep what they held; a
    // second call with fewer rows does not clear the rest.
    void setRows(const std::vector<Row>& rows)
    {
        for (size_t i = 0; i < rows.size(); ++i) {
            InventoryItem& item = items[static_cast<int>(i)];
            setFixedText(item.name, rows[i].name);
            item.kind = rows[i].kind;
            item.count = rows[i].count;
        }
    }

    // Walks all ITEM_SLOTS rows and expects those past the list to be empty with kind and count 0,
    // which catches a write to the wrong row.
    void expectRows(const std::vector<Row>& rows)
    {
        for (int i = 0; i < ITEM_SLOTS; ++i) {
            const Row expected = i < static_cast<int>(rows.size()) ? rows[i] : Row{"", 0, 0};
            EXPECT_EQ(fixedTextValue(items[i].name), expected.name) << "row " << i;
            EXPECT_EQ(items[i].kind, expected.kind) << "row " << i;
            EXPECT_EQ(items[i].count, expected.count) << "row " << i;
        }
    }
};

class GiveItemTest : public InventoryTest, public ::testing::WithParamInterface<GiveCase> {};

TEST_P(GiveItemTest, GiveItemCountsTheMatchingRowOrFillsTheFirstFreeOne)
{
    const GiveCase& c = GetParam();
    setRows(c.before);
    giveItem(c.name, c.kind);
    expectRows(c.after);
}

// A match is sought before a free row: "123" raises its own row from 4 to 5 although a digits-only
// row counts as free. Matching ignores case and outer blanks and changes the count alone, so "
// POTION " with kind 5 leaves kind 1. The full name is compared before the cut, so 26 letters
// never match their stored 20 and take a second row. Filling a free row sets the count to 1
// whatever it held: the empty row with count 2 becomes herb with 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, GiveItemTest,
    ::testing::Values(
        GiveCase{"new name in an empty table", {}, "potion", 1, {{"potion", 1, 1}}},
        GiveCase{"same name in other capitals with blanks", {{"potion", 1, 1}}, "  POTION ", 5, {{"potion", 1, 2}}},
        GiveCase{"stored capitals match and stay", {{"Potion ", 1, 3}}, "potion", 2, {{"Potion ", 1, 4}}},
        GiveCase{"new name after others", {{"potion", 1, 1}, {"ether", 11, 2}}, "Elixir", 3,
                 {{"potion", 1, 1}, {"ether", 11, 2}, {"elixir", 3, 1}}},
        GiveCase{"a freed row is reused from the top", {{"", 0, 0}, {"ether", 11, 2}}, "herb", 1,
                 {{"herb", 1, 1}, {"ether", 11, 2}}},
        GiveCase{"long name is cut to 20", {}, "abcdefghijklmnopqrstuvwxyz", 4, {{"abcdefghijklmnopqrst", 4, 1}}},
        GiveCase{"long name never matches its cut", {{"abcdefghijklmnopqrst", 4, 1}}, "abcdefghijklmnopqrstuvwxyz", 4,
                 {{"abcdefghijklmnopqrst", 4, 1}, {"abcdefghijklmnopqrst", 4, 1}}},
        GiveCase{"the cut itself matches", {{"abcdefghijklmnopqrst", 4, 1}}, "ABCDEFGHIJKLMNOPQRST", 9,
                 {{"abcdefghijklmnopqrst", 4, 2}}},
        GiveCase{"empty name counts in the first empty row", {{"potion", 1, 1}}, "", 7,
                 {{"potion", 1, 1}, {"", 0, 1}}},
        GiveCase{"blank name is the empty name", {{"potion", 1, 1}, {"", 0, 1}}, "   ", 7,
                 {{"potion", 1, 1}, {"", 0, 2}}},
        GiveCase{"a counted empty row is still free", {{"", 0, 2}}, "herb", 6, {{"herb", 6, 1}}},
        GiveCase{"digits-only row is free", {{"123", 5, 4}, {"potion", 1, 1}}, "herb", 6,
                 {{"herb", 6, 1}, {"potion", 1, 1}}},
        GiveCase{"digits-only name matches its row", {{"123", 5, 4}}, "123", 6, {{"123", 5, 5}}},
        GiveCase{"digits-only name takes a free row and stays free", {{"potion", 1, 1}}, "42", 6,
                 {{"potion", 1, 1}, {"42", 6, 1}}},
        GiveCase{"signs-only row is free", {{"+-.!", 2, 9}}, "herb", 6, {{"herb", 6, 1}}}));

TEST_F(InventoryTest, FullTableTakesNoNewItemButCountsAKnownOne)
{
    std::vector<Row> rows;
    // Each name holds letters, so no row counts as free, and the index keeps the names distinct.
    // Row 30 gets 'a' + 30 % 26, which is 'e', hence "iteme30".
    for (int i = 0; i < ITEM_SLOTS; ++i)
        rows.push_back({"item" + std::string(1, char('a' + i % 26)) + std::to_string(i), 1, 1});
    setRows(rows);
    const auto before = items;
    giveItem("potion", 1);
    // Comparing raw memory also covers bytes behind the end of a name, which expectRows does not
    // look at directly.
    EXPECT_EQ(std::memcmp(&before, &items, sizeof items), 0);

    giveItem("ITEMe30", 1);  // the last row
    rows[30].count = 2;
    expectRows(rows);
}

TEST_F(InventoryTest, NewNameLeavesNoBytesOfTheOldOneInItsRow)
{
    // Twenty digits fill the name to its full length, yet leave the row free for herb to overwrite
    // despite its count of 1.
    setRows({{"12345678901234567890", 3, 1}});
    giveItem("herb", 2);
    const InventoryItem& item = items[0];
    EXPECT_EQ(std::memcmp(item.name.bytes, "herb", 4), 0);
    // The bound is inclusive so that the byte after the longest name is checked too.
    for (int i = 4; i <= ITEM_NAME_LENGTH; ++i) EXPECT_EQ(item.name.bytes[i], 0) << "byte " << i;
}

struct TakeCase {
    const char* what;
    Row before;
    Row after;
};

void PrintTo(const TakeCase& c, std::ostream* os)
{
    *os << c.what;
}

class TakeItemTest : public InventoryTest, public ::testing::WithParamInterface<TakeCase> {};

// The filled rows on both sides show that taking from row 1 neither touches nor shifts its
// neighbours.
TEST_P(TakeItemTest, TakeItemTakesOneUnitAndFreesTheRowAtExactlyZero)
{
    const TakeCase& c = GetParam();
    setRows({{"potion", 1, 5}, c.before, {"ether", 11, 1}});
    takeItem(1);
    expectRows({{"potion", 1, 5}, c.after, {"ether", 11, 1}});
}

// The row is cleared only when the lowered count is exactly 0. A count of 0 goes to -1 and keeps
// its name and kind.
INSTANTIATE_TEST_SUITE_P(Cases, TakeItemTest,
                         ::testing::Values(TakeCase{"count 3", {"herb", 6, 3}, {"herb", 6, 2}},
                                           TakeCase{"count 1", {"herb", 6, 1}, {"", 0, 0}},
                                           TakeCase{"count 0", {"herb", 6, 0}, {"herb", 6, -1}},
                                           TakeCase{"count -4", {"herb", 6, -4}, {"herb", 6, -5}}));

TEST_F(InventoryTest, TakeItemEmptiesTheWholeNameAndIgnoresRowsOutsideTheTable)
{
    setRows({{"abcdefghijklmnopqrst", 4, 1}});
    takeItem(0);
    for (int i = 0; i <= ITEM_NAME_LENGTH; ++i) EXPECT_EQ(items[0].name.bytes[i], 0) << "byte " << i;
    EXPECT_TRUE(isFreeItemRow(0));

    setRows({{"potion", 1, 2}});
    const auto before = items;
    // These are the nearest indexes outside the table on either side.
    takeItem(-1);
    takeItem(ITEM_SLOTS);
    EXPECT_EQ(std::memcmp(&before, &items, sizeof items), 0);
}

TEST_F(InventoryTest, TakingTheLastUnitMakesRoomForTheNextNewItem)
{
    giveItem("potion", 1);
    giveItem("ether", 11);
    takeItem(0);
    giveItem("herb", 6);
    giveItem("ether", 99);
    // Herb lands in row 0, freed by the potion, while ether stays in row 1; its second unit keeps
    // kind 11, not 99.
    expectRows({{"herb", 6, 1}, {"ether", 11, 2}});
}

}  // namespace
