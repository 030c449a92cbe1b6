#pragma once

#include <cstdint>

// The preferences the Tesk collection holds; the tiles read them.
struct CollectionSettings
{
    bool autoscroll { false };
    uint16_t autoscrollSpeed { 10 }; // 1 to 60
    uint8_t autoRemoveDays { 1 }; // 0 to 14; 0 switches the ageing of items off
    uint16_t zoomDelay { 24 }; // 1 to 64
    uint16_t zoomRate { 8 }; // 1 to 64
};
