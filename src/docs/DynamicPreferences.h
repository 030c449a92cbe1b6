#pragma once

#include "core/Lock.h"
#include "docs/DynamicPreference.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A Tesk's own stored settings (the script's Prefs), in order, owning its records. Every call
// takes the lock, which is re-entrant; hold lock() across several calls to see a consistent
// list. Records handed out stay valid while the lock is held.
class DynamicPreferences
{
public:
    DynamicPreferences();
    ~DynamicPreferences();
    DynamicPreferences(const DynamicPreferences&) = delete;
    DynamicPreferences& operator=(const DynamicPreferences&) = delete;

    Lock& lock() const { return m_lock; }
    uint32_t count() const;
    // Null beyond the end.
    DynamicPreference* at(uint32_t index) const;
    bool contains(const DynamicPreference*) const;
    std::vector<const DynamicPreference*> snapshot() const;

    // Replaces the value of the first record of that name, or appends one.
    void set(std::string_view name, std::string_view value);
    // The value of the first record of that name.
    std::optional<std::string> value(std::string_view name) const;
    // Removes the first record of that name; answers whether there was one.
    bool remove(std::string_view name);
    // Appends a record read back from the state entry as it stands, even beside one of the
    // same name, so that the entry is written back as it was.
    void restore(std::string name, std::string value);

private:
    mutable Lock m_lock;
    std::vector<std::unique_ptr<DynamicPreference>> m_records;
};
