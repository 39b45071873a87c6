// The game executable: the command line is not interpreted.
#include "core/startup.hpp"

int main(int, char**)
{
    startGame();
}
