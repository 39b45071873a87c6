// The program's entry. With no arguments it starts the game; --check, --record, --replay,
// --preview, --sheets and --start go to the checker, replay, preview and start-up (see README.md).
#include <cstdio>
#include <string>

#include "check/content_check.hpp"
#include "game/preview.hpp"
#include "game/replay.hpp"
#include "game/startup.hpp"

int main(int argc, char** argv)
{
    const std::string option = argc >= 2 ? argv[1] : "";
    if (option == "--check") return runContentCheck(argc >= 3 ? argv[2] : "");
    if (option == "--record") {
        if (argc == 3) return recordGame(argv[2]);
        std::fputs("usage: oath --record FILE\n", stderr);
        return 2;
    }
    if (option == "--replay") {
        ReplayOptions options;
        if (parseReplayArguments(argc, argv, options) != 0) return 2;
        return replayGame(options);
    }
    if (option == "--preview") {
        if (argc == 4) return previewMap(argv[2], argv[3]);
        std::fputs("usage: oath --preview MAP FILE.bmp\n", stderr);
        return 2;
    }
    if (option == "--sheets") {
        if (argc == 3) return previewSheets(argv[2]);
        std::fputs("usage: oath --sheets FILE.bmp\n", stderr);
        return 2;
    }
    if (option == "--start" && parseStartArguments(argc, argv) != 0) return 2;
    startGame();
}
