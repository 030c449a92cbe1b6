#pragma once

// The brightness of the alerting tiles' band, 0..14; the skin registry answers it.
class AlertGlow
{
public:
    virtual ~AlertGlow() = default;
    virtual void setAlertLevel(int level) = 0;
};
