// The game executable. With no arguments it starts the game. `oath --check [FOLDER]` checks a
// game folder's content instead and exits with 1 when it finds an error; `oath --record FILE`
// plays with the input written to FILE; `oath --replay FILE ...` plays such a file back headless;
// `oath --preview MAP FILE` and `oath --sheets FILE` draw a map and the sheets into a picture;
// `oath --start MAP X Y [--flag N=V]...` plays from a chosen place (MAP named as for --preview).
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
