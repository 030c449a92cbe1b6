#pragma once

#include "toolkit/qt/QtPeer.h"

#include <atomic>
#include <memory>

class CanvasWidget;

// The peer of a canvas (kind 1): one frameless tool window, created when the canvas is first
// shown and deleted with the peer, both on the user-interface thread.
class QtCanvasPeer final : public QtPeer
{
public:
    explicit QtCanvasPeer(Toolkit&);
    ~QtCanvasPeer() override;

    uint64_t nativeWindow() const override;
    bool hasWindow() const override;
    CanvasWidget* widget() const { return m_widget.get(); }

protected:
    bool handleHere(PeerCommand, const PeerArgs&) override;

private:
    void createWindow();
    void destroyWindow();
    bool placeZOrder(const PeerArgs&);
    void applyTopmost(bool on);
    void applyAlpha(int alpha);

    std::unique_ptr<CanvasWidget> m_widget;
    std::atomic<uint64_t> m_window { 0 };
};
