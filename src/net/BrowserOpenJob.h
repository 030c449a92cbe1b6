#pragma once

#include <string>

#include "core/Job.h"

class BrowserList;

// Opens one address with the browser list on a worker thread (kind 64), so that the
// user-interface thread never waits for a browser to start. Deletes itself when run.
class BrowserOpenJob final : public Job
{
public:
    BrowserOpenJob(BrowserList&, std::string address);

    void run() override;
    JobKind kind() const override { return JobKind::Download; }

private:
    BrowserList& m_list;
    std::string m_address;
};
