#pragma once

#include "core/Ticker.h"
#include "presentation/HoverTips.h"

#include <atomic>
#include <memory>

class HoverTip;
class MonitorList;
class Toolkit;

// The program's one hover tip as the tiles and the bars ask for it, and the tip's tick pass:
// while a countdown runs or the tip shows, every tick of the ticker posts one pass that runs
// the tip's tick on the user-interface thread (never more than one waiting); otherwise the
// ticker posts nothing.
class DesktopHoverTips final : public HoverTips, public TickerClient
{
public:
    // The ticker (may be null) is woken when the tip starts to need its passes.
    DesktopHoverTips(Toolkit&, MonitorList&, Ticker* = nullptr);
    ~DesktopHoverTips() override;

    HoverTip& tip() { return *m_tip; }

    // HoverTips, on the user-interface thread. A bar's tip (TipKind::Bar) that shows already
    // is left as it is, so that its delay does not start again.
    void showTip(Point, std::string_view title, std::string_view body, TipKind) override;
    void hideTip() override;
    // The kind of the tip requested last while it is pending or shows; -1 without one.
    int tipKind() const override;
    bool showsTitle(std::string_view title) const override;

    // Ticker thread.
    void tick(uint32_t now, uint32_t clockMs) override;
    uint32_t msUntilNextTick(uint32_t, uint32_t) const override { return m_active ? 0 : Ticker::notNeeded; }

private:
    void runPass();
    void noteActivity();

    Toolkit& m_toolkit;
    Ticker* m_ticker;
    std::unique_ptr<HoverTip> m_tip;
    std::atomic<bool> m_active { false };
    std::atomic<bool> m_passQueued { false };
};
