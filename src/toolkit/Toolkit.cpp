#include "toolkit/Toolkit.h"

// The compare-exchange lets only one racing caller win and beep each minute.
void Toolkit::warnPlacementFailure(int64_t nowMs)
{
    int64_t last = m_lastWarning.load();
    while (last < 0 || nowMs - last >= 60'000) {
        if (m_lastWarning.compare_exchange_weak(last, nowMs)) {
            beep();
            return;
        }
    }
}
