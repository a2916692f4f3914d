// Linked only into the test twins of the connector programs (never into a shipped program):
// the end-to-end tests run them as child processes, which cannot share a test's clock, and
// shorten their fixed pauses of a second or more by VX_SLEEP_DIVISOR (socket time-outs keep
// their length).
#include "vx_log.h"

#include <cstdlib>

int vx_sleep_divisor() {
    const char* divisor = std::getenv("VX_SLEEP_DIVISOR");
    const int d = divisor ? std::atoi(divisor) : 1;
    return d > 1 ? d : 1;
}
