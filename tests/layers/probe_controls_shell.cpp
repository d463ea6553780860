// Must not compile: a control reaching up into the shell. The controls library's include
// paths hold no shell folder, so the shell's head cannot be found.
#include "GlobalHead.h"

int main()
{
    return 0;
}
