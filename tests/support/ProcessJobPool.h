#pragma once

#include "core/JobPool.h"
#include "core/Process.h"

// Makes a pool the process's job pool for a scope and forgets it when the scope ends, also when
// a failed assertion leaves the test early: no later code finds a pool that is gone.
class ProcessJobPool
{
public:
    explicit ProcessJobPool(JobPool& pool) { Process::jobPool = &pool; }
    ~ProcessJobPool() { Process::jobPool = nullptr; }
    ProcessJobPool(const ProcessJobPool&) = delete;
    ProcessJobPool& operator=(const ProcessJobPool&) = delete;
};
