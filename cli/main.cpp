#include <iostream>

#include "Command.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  // Boards and reports go out byte for byte, with no CR added before each LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  return zolva::cli::Main(argc, argv, {std::cin, std::cout, std::cerr});
}
