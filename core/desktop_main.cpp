// The desktop program. Its start-up sequence is not there yet: it says so and
// ends, so that the command that starts it stays the same from now on.
#include <cstdio>

int main()
{
    std::puts("Corvane Paperdesk: the desktop's start-up is not built yet.");
    return 0;
}
