/*
 * Runs one deferred launch at once on the worker thread, then frees itself.
 */
#include "net/BrowserOpenJob.h"

#include "net/BrowserList.h"

BrowserOpenJob::BrowserOpenJob(BrowserList& list, std::string address)
    : m_list(list)
    , m_address(std::move(address))
{ }

void BrowserOpenJob::run()
{
    m_list.openUrl(m_address, BrowserList::Launch::Now);
    delete this;
}
