#include <iostream>

#include "Command.h"

int main(int argc, char** argv) {
  return zolva::cli::Main(argc, argv, {std::cin, std::cout, std::cerr});
}
