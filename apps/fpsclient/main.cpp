// fpsclient: the game's client run headless, and its development tools.

#include "commands.h"

int main(int argc, char** argv) {
  return fpsclient::RunProgram(fpsclient::Args(argv + 1, argv + argc));
}
