#include <cstdio>

int main() {
  std::fprintf(stderr, "usage: sfxtool create|attach|list ...\n");
  return 2;
}
