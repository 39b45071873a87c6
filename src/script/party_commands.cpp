// The party, item, enemy and battle commands of the script table.
// Called through the executor's command table and the developer console.
#include "script/party_commands.hpp"

#include <algorithm>

#include "battle/battle_end.hpp"
#include "battle/battle_loop.hpp"
#include "battle/knockouts.hpp"
#include "core/console_history.hpp"
#include "core/files.hpp"
#include "core/inventory.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/title_menu.hpp"
#include "script/script_file.hpp"

void commandGiveitem(const std::string& line, Execution&)
{
    giveItem(toLowerAscii(wordOf(line, 2)), numberWord(line, 3));
}

// The next line runs once the title menu has played a new game from entry 1 or loaded a slot.
// `startmenu PICTURE` draws pics/PICTURE behind the menu; without a word it draws over the screen.
void commandStartmenu(const std::string& line, Execution&)
{
    if (platform.titleMenuSkipped) return;
    const std::string picture = wordOf(line, 2);
    titleMenu(picture.empty() ? std::string() : ".\\pics\\" + picture);
}

// The experience is kept as written, fraction and all; the levels follow, then the refill.
void commandSetexperience(const std::string& line, Execution& execution)
{
    int32_t member = numberWord(line, 2);
    if (!party.contains(member)) return;
    party[member].experience = parseNumber(wordOf(line, 3));
    recomputeLevels();
    commandFillall(line, execution);
}

void commandBattle(const std::string&, Execution& execution)
{
    battleItemUses = 0;
    prepareBattleStats();
    int32_t result = 0;
    ++battlesRunning;
    runBattle(result);
    --battlesRunning;
    addConsoleMessage("Result:" + formatInt(result));
    // Only a lost battle with a defeat entry comes back with 0. Its lines stop here, and so does
    // every entry that ran them; the defeat entry runs once they all have (at once when no entry
    // is running: the battle was typed at the console, which closes).
    if (result != 0 || defeatEntry == 0) return;
    execution.ended = true;
    if (scriptDepth > 0) {
        abandonedForEntry = defeatEntry;
        return;
    }
    runDefeatEntry(defeatEntry);
}

void commandFillall(const std::string&, Execution&)
{
    for (int member = 1; member <= 3; ++member) {
        party[member].hp = party[member].maxHp;
        party[member].mp = party[member].maxMp;
        // With knockouts on the refill also stands up every knocked-out member.
        if (knockoutsOn != 0) reviveMember(member, party[member].hp);
    }
}

void commandKnockouts(const std::string& line, Execution&)
{
    // Any word but on or off leaves the rule as it is.
    const std::string word = toLowerAscii(wordOf(line, 2));
    if (word == "on") knockoutsOn = 1;
    if (word == "off") knockoutsOn = 0;
}

// 0 names no entry: a lost battle ends the game again.
void commandDefeat(const std::string& line, Execution&)
{
    defeatEntry = numberWord(line, 2);
}

// A member or slot number outside rows 0 to 3 makes these commands do nothing.
void commandPlayer(const std::string& line, Execution&)
{
    int32_t member = numberWord(line, 2);
    if (!party.contains(member)) return;
    setFixedText(party[member].name, wordOf(line, 3));
}

void commandPlayersprite(const std::string& line, Execution&)
{
    int32_t member = numberWord(line, 2);
    if (!party.contains(member)) return;
    party[member].objectRow = numberWord(line, 3);
}

void commandEnemy(const std::string& line, Execution&)
{
    int32_t slot = numberWord(line, 2);
    if (!enemies.contains(slot)) return;
    Enemy& enemy = enemies[slot];
    setFixedText(enemy.name, wordOf(line, 3));
    enemy.objectRow = numberWord(line, 4);
    enemy.hp = numberWord(line, 5);
    enemy.attack = numberWord(line, 6);
    enemy.defence = numberWord(line, 7);
    enemy.alive = numberWord(line, 8);
    enemy.extraA = numberWord(line, 9);
    enemy.actionInterval = numberWord(line, 10);
    enemy.extraB = numberWord(line, 11);
    // A twelfth word is the experience the enemy is worth (below 0 counts as 0); without one it
    // is worked out from attack and defence when the battle starts.
    EnemyWorth& worth = enemyWorth[slot];
    worth = {};
    if (wordCount(line) >= 12) {
        worth.given = 1;
        worth.experience = std::max(0, numberWord(line, 12));
    }
    // A thirteenth word names the enemy's section of attack blocks in "battles1.jss", matched in
    // lower case (as the console types it); without one, or with "none", it has plain attacks only.
    enemy.startHp = enemy.hp;
    std::string section;
    if (wordCount(line) >= 13) section = toLowerAscii(wordOf(line, 13));
    if (section == "none") section.clear();
    setFixedText(enemy.blockSection, section);
}
