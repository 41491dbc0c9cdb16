// Halcyra: start-up of the program on the host.
#include <cstdio>

int main(int argc, char** argv) {
  std::printf("Halcyra\n");
  return 0;
}
