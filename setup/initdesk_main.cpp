// The installation program. Not there yet: it says so and ends.
#include <cstdio>

int main()
{
    std::puts("Corvane Paperdesk installer: not built yet.");
    return 0;
}
