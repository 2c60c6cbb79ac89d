// Test stand-in for the window program: writes each of its arguments,
// argument 0 included, to standard output, each ended by a NUL byte, and
// ends with status 7 so that a test sees it was this program that ran.
#include <cstdio>

int main(int argc, char **argv)
{
    for (int i = 0; i < argc; i++) {
        std::fputs(argv[i], stdout);
        std::fputc('\0', stdout);
    }
    return 7;
}
