// Must not compile: a window reaching up into the shell's module table. Only the shell knows
// every window; the windows library's include paths hold no shell folder.
#include "Modules.h"

int main()
{
    return 0;
}
