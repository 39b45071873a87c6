// The developer console's command table in dispatch order and the commands only the console has.
// The console's loop looks commands up here.
#include "console/console_commands.hpp"

#include "core/console_history.hpp"
#include "core/game_end.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "menu/save_file.hpp"
#include "platform/clock.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "script/flags.hpp"
#include "script/party_commands.hpp"
#include "script/presentation_commands.hpp"
#include "script/world_commands.hpp"
#include "world/motion.hpp"

namespace {

constexpr int32_t BENCHMARK_PASSES = 200;

// Dispatch order: the first equal name runs. The console has no night and day. Its enemy
// configures the next battle's enemies exactly as the script's does, so consoleEnemies is never
// written; its music plays the tune as the script's does.
const ScriptCommand CONSOLE_COMMANDS[] = {
    {"purgesprites", commandNothing},
    {"usejoystick", commandUsejoystick},
    {"script", commandScript},
    {"exit", commandExit},
    {"fps", commandFps},
    {"quit", commandQuit},
    {"objectshadows", commandObjectshadows},
    {"giveitem", commandGiveitem},
    {"startmenu", commandStartmenu},
    {"rain", commandRain},
    {"snow", commandSnow},
    {"norain", commandNorain},
    {"runbeside", commandRunbeside},
    {"playersprite", commandPlayersprite},
    {"focus", commandFocus},
    {"fillall", commandFillall},
    {"setexperience", commandSetexperience},
    {"setpeople", commandSetpeople},
    {"special", commandSpecial},
    {"faceup", commandFaceup},
    {"facedown", commandFacedown},
    {"faceleft", commandFaceleft},
    {"faceright", commandFaceright},
    {"spriteundersprite", commandSpriteundersprite},
    {"paragraph", commandParagraph},
    {"txtsleep", commandTxtsleep},
    {"gradient", commandNothing},
    {"player", commandPlayer},
    {"bool", commandBool},
    {"if", commandIf},
    {"enemy", commandEnemy},
    {"chgme", commandChgme},
    {"loadgame", commandLoadgame},
    {"savegame", commandSavegame},
    {"battle", commandBattle},
    {"pscrl", commandPscrl},
    {"stpal", commandNothing},
    {"fulsp", commandFulsp},
    {"allscreenfullpic", commandFulsp},
    {"objset", commandObjset},
    {"steps", commandSteps},
    {"dualmove", commandDualmove},
    {"move", commandMove},
    {"chfile", commandChfile},
    {"pvpx", commandPvpx},
    {"pvpy", commandPvpy},
    {"pminx", commandPminx},
    {"pminy", commandPminy},
    {"pmaxx", commandPmaxx},
    {"pmaxy", commandPmaxy},
    {"drawall", commandDrawall},
    {"sleep", commandNothing},
    {"music", commandMusic},
    {"pause", commandPause},
    {"warp", commandWarp},
    {"knockouts", commandKnockouts},
    {"musicloop", commandMusicloop},
    {"sound", commandSound},
    {"afterload", commandAfterload},
};

// The benchmark's visible range: recomputed on every pass whatever the camera did, and one
// column narrower than the walking view's.
void benchmarkVisibleRange()
{
    int32_t w = 0, h = 0;
    getScreenSize(w, h);
    firstVisibleRow = static_cast<int32_t>(-static_cast<long long>(PvPVarY) / CELL_SIZE);
    lastVisibleRow = static_cast<int32_t>((static_cast<long long>(h) - PvPVarY) / CELL_SIZE);
    firstVisibleColumn = static_cast<int32_t>(-static_cast<long long>(PvPVarX) / CELL_SIZE);
    lastVisibleColumn = static_cast<int32_t>(static_cast<long long>(w / CELL_SIZE) + firstVisibleColumn);
}

}  // namespace

CommandHandler findConsoleCommand(const std::string& command)
{
    for (const ScriptCommand& entry : CONSOLE_COMMANDS)
        if (command == entry.name) return entry.handler;
    return nullptr;
}

void commandUsejoystick(const std::string& line, Execution&)
{
    useJoystick = numberWord(line, 2);
}

void commandExit(const std::string&, Execution& execution)
{
    execution.ended = true;
}

void commandFps(const std::string&, Execution&)
{
    const double start = secondsNow();
    for (int32_t pass = 1; pass <= BENCHMARK_PASSES; ++pass) {
        std::string counter = "frames" + formatInt(pass);
        int32_t colour = 1;
        drawTextLine(0, counter, colour);
        updateObjects();
        benchmarkVisibleRange();
        drawMap();
        drawObjects();
    }
    redrawWithPanel();
    addConsoleMessage("Refresh on 200 frames calculated.");
    addConsoleMessage("FPS:" + formatReal(BENCHMARK_PASSES / (secondsNow() - start)));
}

void commandQuit(const std::string&, Execution&)
{
    endGame(END_CONSOLE_QUIT, 0);
}

void commandLoadgame(const std::string& line, Execution&)
{
    // A slot that holds no save loads nothing and changes nothing; the history says so.
    addConsoleMessage(loadGame(numberWord(line, 2)) ? "Loaded Game" : "Could not load Game");
}

void commandSavegame(const std::string& line, Execution&)
{
    addConsoleMessage(saveGame(numberWord(line, 2)) ? "Saved Game" : "Could not save Game");
}
