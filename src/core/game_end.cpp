// endGame: the reason kept where the tools read it, then the installed handler.
#include "core/game_end.hpp"

#include "platform/process.hpp"

void endGame(GameEndReason reason, int code)
{
    platform.endReason = reason;
    if (platform.quitHandler) platform.quitHandler(code);
    platformExit(code);
}
