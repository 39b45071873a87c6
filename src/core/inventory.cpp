// giveItem and takeItem over the items table, for the script, the battles and the in-game menu.
#include "core/inventory.hpp"

#include "core/files.hpp"
#include "core/state.hpp"
#include "core/text.hpp"

namespace {

std::string itemKey(const std::string& name)
{
    return toLowerAscii(trimLeft(trimRight(name)));
}

}  // namespace

bool isFreeItemRow(int32_t row)
{
    if (!items.contains(row)) return false;
    const std::string name = fixedTextValue(items[row].name);
    return toUpperAscii(name) == toLowerAscii(name);
}

void giveItem(const std::string& name, int32_t kind)
{
    const std::string key = itemKey(name);
    for (InventoryItem& item : items) {
        if (itemKey(fixedTextValue(item.name)) == key) {
            // A name past 20 characters never equals its stored cut, so it takes a new row each time.
            item.count = static_cast<int32_t>(static_cast<uint32_t>(item.count) + 1u);
            return;
        }
    }
    for (int32_t row = items.first; row <= items.last; ++row) {
        if (!isFreeItemRow(row)) continue;
        InventoryItem& item = items[row];
        item.count = 1;
        item.kind = kind;
        setFixedText(item.name, key);
        return;
    }
}

void takeItem(int32_t row)
{
    if (!items.contains(row)) return;
    InventoryItem& item = items[row];
    item.count = static_cast<int32_t>(static_cast<uint32_t>(item.count) - 1u);
    if (item.count == 0) {
        item.kind = 0;
        setFixedText(item.name, "");
    }
}
