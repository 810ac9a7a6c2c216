#include <cstdio>

int main() {
    std::puts("Snake Arena: the engine is not built yet.");
    return 0;
}
