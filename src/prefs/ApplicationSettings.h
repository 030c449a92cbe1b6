#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The values of the preferences file that the Application reads at start and writes back: its
// own, and those of the main window, the current skin and the upgrade service, held here with
// their defaults until those holders exist and take them over.
struct ApplicationSettings
{
    // The Application's own.
    bool online { true };
    uint8_t alpha { 255 };
    bool alwaysOnTop { false };
    uint32_t today { 0 };
    int32_t scriptThreads { 4 };

    // The main window's grid origin, in screen pixels.
    int32_t originX { 50 };
    int32_t originY { 50 };

    // The current skin: its file name in the skins folder, none for the built-in skin. A file of
    // an earlier version names it by full path; that path is kept for the skin loader.
    std::optional<std::string> currentSkin;
    std::optional<std::string> currentSkinPath;
    int16_t hue { 0 };
    // Whether the file gave the hue: only a file with an <interface> does (then 0 when absent).
    bool hueStored { false };

    // The upgrade service.
    bool nbUpgrades { true };
    bool teskUpgrades { false };
    uint32_t lastNbUpgrade { 0 };
    uint32_t lastTeskUpgrade { 0 };
    uint32_t firstRun { 0 };
    // Desktop notifications when Tesks start alerting ("desktopnotify").
    bool desktopNotify { true };
};
