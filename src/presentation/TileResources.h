#pragma once

#include <memory>

class Font;
class Image;

// What every tile draws with, made once on the user-interface thread (it needs the
// application's fonts) and shared by all tiles: the indicator pictures of the program's
// artwork and the two item fonts, "Verdana" 8 points normal and bold (11 pixels high).
class TileResources
{
public:
    // Loads the artwork; a picture that is missing from the program stays null and is not
    // drawn.
    TileResources();
    ~TileResources();
    TileResources(const TileResources&) = delete;
    TileResources& operator=(const TileResources&) = delete;

    const Image* stopwatch() const { return m_stopwatch.get(); }
    // The default icon while script jobs are queued, and the stand-in for a picture on its way.
    const Image* queryPage() const { return m_queryPage.get(); }
    // The default icon otherwise.
    const Image* failedPage() const { return m_failedPage.get(); }
    // The activity strips: 14 frames of 8 by 4 side by side.
    const Image* greyStrip() const { return m_greyStrip.get(); }
    const Image* greenStrip() const { return m_greenStrip.get(); }
    const Image* orangeStrip() const { return m_orangeStrip.get(); }

    const Font& normalFont() const { return *m_normalFont; }
    const Font& boldFont() const { return *m_boldFont; }

private:
    std::unique_ptr<Image> m_stopwatch;
    std::unique_ptr<Image> m_queryPage;
    std::unique_ptr<Image> m_failedPage;
    std::unique_ptr<Image> m_greyStrip;
    std::unique_ptr<Image> m_greenStrip;
    std::unique_ptr<Image> m_orangeStrip;
    std::unique_ptr<Font> m_normalFont;
    std::unique_ptr<Font> m_boldFont;
};
