/*
 * Stands in for ApplicationActions in the tray and menu tests. Each command appends one text to
 * calls, so a test can compare the exact sequence of what was asked. Commands that have a matching
 * public flag update it, so later queries agree with the commands given. Queries with no matching
 * command return fields that the test sets directly.
 */
#pragma once

#include "presentation/ApplicationActions.h"

#include <string>
#include <vector>

// The program as the tray and the menu see it, with every command recorded in order.
class FakeActions final : public ApplicationActions
{
public:
    bool isMinimised() const override { return minimised; }
    void minimise(bool animate) override
    {
        calls.push_back(animate ? "minimise animated" : "minimise");
        minimised = true;
    }
    void restore(bool animate) override
    {
        calls.push_back(animate ? "restore animated" : "restore");
        minimised = false;
    }
    // Only recorded; no flag tracks which window is in front.
    void bringToFront(bool activate) override { calls.push_back(activate ? "front activated" : "front"); }
    bool barsFullyVisible() override { return fullyVisible; }
    bool dialogActive() override { return dialog; }
    bool trayAvailable() override { return tray; }
    bool isOnline() const override { return online; }
    void setOnline(bool on) override
    {
        calls.push_back(on ? "online" : "offline");
        online = on;
    }
    void refreshAll() override { calls.push_back("refresh all"); }
    bool anyAlerting() const override { return alerting; }
    // Records the request but leaves alerting unchanged; a test that wants the alerts gone sets
    // the field itself.
    void clearAlerts() override { calls.push_back("clear alerts"); }
    bool preferencesShown() const override { return preferences; }
    void showPreferences(bool shown) override
    {
        calls.push_back(shown ? "show preferences" : "hide preferences");
        preferences = shown;
    }
    void openUrl(std::string_view address) override { calls.push_back("open " + std::string(address)); }
    void quit() override { calls.push_back("quit"); }

    // Defaults: shown, bars fully visible, a tray present, online, nothing alerting, no dialog and
    // no preferences open.
    bool minimised { false };
    bool fullyVisible { true };
    bool dialog { false };
    bool tray { true };
    bool online { true };
    bool alerting { false };
    bool preferences { false };
    std::vector<std::string> calls;
};
