// The game binary: the engine's runner with the game's modules installed.
#include "engine/app/Runner.h"

int main(int argc, char** argv) { return engine::app::Main(argc, argv, {}); }
