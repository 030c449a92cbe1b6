#pragma once

// The tray icon's animation while Tesks alert; the tray answers it.
class TrayAnimation
{
public:
    virtual ~TrayAnimation() = default;
    virtual void showNextFrame() = 0;
    virtual void showFirstFrame() = 0;
};
