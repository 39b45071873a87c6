// The game executable: the command line is not interpreted.
#include "game/startup.hpp"

int main(int, char**)
{
    startGame();
}
