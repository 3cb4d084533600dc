// The game's entry point. Until the application object exists it only starts the
// platform and leaves; the display work replaces this with the frame loop.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::puts("zr5");
  return 0;
}
