/*
 * Prints a notice on standard error and exits with success, running nothing.
 */
#include <cstdio>

int main()
{
    std::fputs("Nimbrel: the start sequence is not built yet; nothing to run.\n", stderr);
    return 0;
}
