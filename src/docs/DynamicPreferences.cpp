/*
 * Keeps a Tesk's stored settings as an ordered list of owned records, and each call holds the lock
 * for its whole scan. Lookups by name go from the front, so with duplicate names only the first
 * counts: set, value and remove act on it alone, while restore appends whatever it is given.
 * Pointers handed out lead into separately owned records, so they survive the list growing, but
 * not the removal of their record.
 */
#include "docs/DynamicPreferences.h"

#include <mutex>
#include <utility>

DynamicPreferences::DynamicPreferences() = default;

DynamicPreferences::~DynamicPreferences() = default;

uint32_t DynamicPreferences::count() const
{
    std::lock_guard guard(m_lock);
    return static_cast<uint32_t>(m_records.size());
}

DynamicPreference* DynamicPreferences::at(uint32_t index) const
{
    std::lock_guard guard(m_lock);
    // An index past the end answers null instead of failing.
    return index < m_records.size() ? m_records[index].get() : nullptr;
}

bool DynamicPreferences::contains(const DynamicPreference* record) const
{
    std::lock_guard guard(m_lock);
    // Compares addresses only, so a pointer kept from earlier can be checked before it is used.
    for (const std::unique_ptr<DynamicPreference>& known : m_records) {
        if (known.get() == record)
            return true;
    }
    return false;
}

std::vector<const DynamicPreference*> DynamicPreferences::snapshot() const
{
    std::lock_guard guard(m_lock);
    std::vector<const DynamicPreference*> records;
    records.reserve(m_records.size());
    for (const std::unique_ptr<DynamicPreference>& record : m_records)
        records.push_back(record.get());
    return records;
}

void DynamicPreferences::set(std::string_view name, std::string_view value)
{
    std::lock_guard guard(m_lock);
    for (const std::unique_ptr<DynamicPreference>& record : m_records) {
        if (record->name == name) {
            record->value = std::string(value);
            return;
        }
    }
    // A new name goes at the end, so earlier records keep their indexes.
    m_records.push_back(
        std::make_unique<DynamicPreference>(DynamicPreference { std::string(name), std::string(value) }));
}

std::optional<std::string> DynamicPreferences::value(std::string_view name) const
{
    std::lock_guard guard(m_lock);
    for (const std::unique_ptr<DynamicPreference>& record : m_records) {
        if (record->name == name)
            return record->value;
    }
    return std::nullopt;
}

bool DynamicPreferences::remove(std::string_view name)
{
    std::lock_guard guard(m_lock);
    for (auto at = m_records.begin(); at != m_records.end(); ++at) {
        if ((*at)->name == name) {
            // Erasing destroys the record, so any pointer to it from at() or snapshot() no longer
            // points to a record.
            m_records.erase(at);
            return true;
        }
    }
    return false;
}

void DynamicPreferences::restore(std::string name, std::string value)
{
    std::lock_guard guard(m_lock);
    m_records.push_back(
        std::make_unique<DynamicPreference>(DynamicPreference { std::move(name), std::move(value) }));
}
