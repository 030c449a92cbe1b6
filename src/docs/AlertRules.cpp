/*
 * Makes the keyword list on first use and decides whether a new item alerts.
 */
#include "docs/AlertRules.h"

#include "docs/KeywordList.h"

AlertRules::AlertRules() = default;

AlertRules::~AlertRules() = default;

void AlertRules::setKeywords(std::string_view text)
{
    if (!m_keywords)
        m_keywords = std::make_unique<KeywordList>();
    m_keywords->setText(text);
}

bool AlertRules::newItemAlerts(const std::optional<std::string>& title) const
{
    // Without keywords or a title, only the alert-on-new flag counts.
    return m_alertOnNew || (m_keywords && title && m_keywords->matches(*title));
}
