// Must not compile: Haskett has none of the workstation's data layer on its include path,
// only the shared database library. The test "layers.server_has_no_workstation" builds this
// and expects exactly that failure.
#include "ConPool.h"

int main()
{
    TConPool pool;
    return 0;
}
