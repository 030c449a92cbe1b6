#pragma once

#include "docs/Forward.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// When a Tesk's items alert: every new item, an item whose title changed, or an item whose title
// matches one of the Tesk's keywords. The flags may be read and set from any thread; the
// keywords are set when the Tesk's state is read or by the user, before items arrive.
class AlertRules
{
public:
    AlertRules();
    ~AlertRules();
    AlertRules(const AlertRules&) = delete;
    AlertRules& operator=(const AlertRules&) = delete;

    // Makes the keyword list on first use; an empty text keeps an empty list.
    void setKeywords(std::string_view);
    // None until keywords were set.
    KeywordList* keywords() const { return m_keywords.get(); }
    bool alertOnNew() const { return m_alertOnNew; }
    void setAlertOnNew(bool on) { m_alertOnNew = on; }
    bool alertOnChanged() const { return m_alertOnChanged; }
    void setAlertOnChanged(bool on) { m_alertOnChanged = on; }

    // Whether a new item with this title alerts.
    bool newItemAlerts(const std::optional<std::string>& title) const;

private:
    std::unique_ptr<KeywordList> m_keywords;
    std::atomic<bool> m_alertOnNew { false };
    std::atomic<bool> m_alertOnChanged { false };
};
