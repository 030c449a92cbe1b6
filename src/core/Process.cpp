/*
 * Lowers the four flags so each test starts from a fresh process.
 */
#include "core/Process.h"

namespace Process {

void resetForTests()
{
    closing = false;
    shuttingDown = false;
    uninstalling = false;
    developer = false;
}

}
