/*
 * Sets environment variables with setenv and records each name's earlier value, or that it had
 * none, so the destructor can put the environment back.
 */
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Sets environment variables for the life of the object and restores them afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) { set(name, value.c_str()); }
    // Setting the same name twice saves the original value first and then the first scoped one;
    // restoring in reverse order leaves the original value in place at the end.
    ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (auto [name, value] : values)
            set(name, value);
    }
    ~ScopedEnvironment()
    {
        for (auto saved = m_saved.rbegin(); saved != m_saved.rend(); ++saved) {
            // A name that had no value before is removed rather than set to an empty string.
            if (saved->second)
                ::setenv(saved->first.c_str(), saved->second->c_str(), 1);
            else
                ::unsetenv(saved->first.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value, 1);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
