// "maps.txt" with a tile file and an object file, loaded and walked: the input is the three
// files one after the other, each ended by a line "%%" (the last may go without it). The index
// names the other two as maps\fuzz.
#include <string>

#include "core/state.hpp"
#include "fuzz_support.hpp"
#include "game/main_loop.hpp"
#include "render/map_view.hpp"
#include "world/map_file.hpp"

namespace {

void loadAndWalk()
{
    for (int32_t map : {2, 1}) {
        loadMap(map);
        focusCamera(PLAYER_ROW);
    }
    for (;;) mainLoopPass();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const char* const files[] = {"maps.txt", "maps\\fuzz.txt", "maps\\fuzz.obf"};
    size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        size_t end = start <= input.size() ? input.find("%%\n", start) : std::string::npos;
        if (end == std::string::npos) end = input.size();
        fuzz::writeGameFile(files[part], start < input.size() ? input.substr(start, end - start) : std::string());
        start = end + 3;
    }
    fuzz::runBounded({24, 5000, nullptr, 0}, loadAndWalk);
    return 0;
}
