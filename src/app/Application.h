#pragma once

#include "core/ApplicationControl.h"
#include "prefs/ApplicationValueHolder.h"
#include "presentation/ApplicationCommands.h"

#include <atomic>
#include <cstdint>
#include <functional>

class ApplicationWindows;
class JobPool;

// What the daily pass decided.
enum class DailyCheck { None, ProgramUpgrade, TeskUpgrade };

// The daily upgrade pass: once a day (now later than today + 86,400) today becomes now, zero
// check times become today, and at most one check is due: the program's every 4 days, else the
// Tesks' every 7 days. Updates the times it is given.
DailyCheck dailyUpgradePass(
    uint32_t now, uint32_t& today, uint32_t& lastProgramUpgrade, uint32_t& lastTeskUpgrade);

// The one object that ties the main window, the preferences window and the tray icon together,
// and holds the online, alpha, always-on-top and today values. Built once by the start sequence
// and never destroyed during the run. Operations other than tick run on the user-interface
// thread. The lower folders reach it through the interfaces it implements: the lifecycle
// (ApplicationControl), the settings file (ApplicationValueHolder) and the desktop
// (ApplicationCommands).
class Application final : public ApplicationControl, public ApplicationValueHolder, public ApplicationCommands
{
public:
    // Services that later parts provide; each may be empty.
    struct Hooks
    {
        std::function<void()> stopAllRefreshes; // going off line (the collection's cancelAll)
        std::function<void()> refreshAll; // command 9 (the collection's refreshAll)
        std::function<void()> startProgramUpgradeCheck;
        std::function<void()> startTeskUpgradeCheck;
        std::function<void()> showPreferences; // command 7
        std::function<void()> quit; // command 1: the quit sequence
    };

    Application();
    ~Application() override;

    // Settings values; the settings reader sets them between construction and applyStartSettings,
    // the settings writer reads them.
    bool online() const override { return m_online; }
    uint8_t alpha() const { return m_alpha; }
    bool alwaysOnTop() const { return m_alwaysOnTop; }
    uint32_t today() const { return m_today; }
    void setToday(uint32_t today) { m_today = today; }
    // The scriptthreads setting, 1 to 10 (other values give 4).
    int scriptThreads() const { return m_scriptThreads; }
    void setScriptThreads(int count);
    // The upgrade service's times of its last checks.
    uint32_t lastProgramUpgrade() const { return m_lastProgramUpgrade; }
    uint32_t lastTeskUpgrade() const { return m_lastTeskUpgrade; }
    void setLastProgramUpgrade(uint32_t time) { m_lastProgramUpgrade = time; }
    void setLastTeskUpgrade(uint32_t time) { m_lastTeskUpgrade = time; }
    // Read from the settings before applyStartSettings; applied there.
    void setStartValues(bool online, uint8_t alpha, bool alwaysOnTop);

    // The stored values of the preferences file: the start values, today, the script threads and
    // the upgrade check times; a save reads the current ones back.
    void takeStoredValues(const ApplicationSettings& values) override;
    void giveStoredValues(ApplicationSettings& values) const override;

    // The rest of the construction once the settings are read: a today later than now becomes
    // now, scriptThreads - 1 more script threads join the pool, always-on-top and alpha apply.
    void applyStartSettings(JobPool* pool, uint32_t now) override;

    void setWindows(ApplicationWindows* windows) { m_windows = windows; }
    ApplicationWindows* windows() const override { return m_windows; }
    Hooks& hooks() { return m_hooks; }
    void setQuitCommand(std::function<void()> quit) override { m_hooks.quit = std::move(quit); }

    bool isMinimised() const override { return m_minimised; }
    void minimise(bool animate) override;
    void restore(bool animate) override;
    void bringToFront(bool activate) override;
    void setOnline(bool online) override;
    // Nothing happens when the value equals the current one.
    void setAlwaysOnTop(bool onTop);
    void setAlpha(uint8_t alpha);

    // A command of the main window; false for a code it does not handle.
    bool onCommand(int code, int argument = 0) override;

    // Ticker client: the main window's animations, then the daily upgrade pass.
    void tick(uint32_t now, uint32_t clockMs) override;
    // What the windows ask for, and the tick after the day has passed.
    uint32_t msUntilNextTick(uint32_t now, uint32_t clockMs) const override;

private:
    ApplicationWindows* m_windows { nullptr };
    Hooks m_hooks;
    std::atomic<bool> m_online { true };
    std::atomic<bool> m_minimised { false };
    std::atomic<uint8_t> m_alpha { 255 };
    std::atomic<bool> m_alwaysOnTop { false };
    std::atomic<uint32_t> m_today { 0 };
    std::atomic<uint32_t> m_lastProgramUpgrade { 0 };
    std::atomic<uint32_t> m_lastTeskUpgrade { 0 };
    int m_scriptThreads { 4 };
    bool m_startOnline { true };
    uint8_t m_startAlpha { 255 };
    bool m_startAlwaysOnTop { false };
};
