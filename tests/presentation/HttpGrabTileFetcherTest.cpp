/*
 * Loads a skin whose fresh grab tile is an http address through a SkinLoader that was given an
 * HttpGrabTileFetcher. A local test server answers a picture on one path and a 404 page on
 * another. The test checks what reaches the skin and how often the server is asked.
 */
#include "presentation/HttpGrabTileFetcher.h"

#include "gfx/Image.h"
#include "net/HttpClient.h"
#include "net/NetworkSettings.h"
#include "presentation/Skin.h"
#include "presentation/SkinFixtures.h"
#include "presentation/SkinLoader.h"
#include "support/HttpTestServer.h"
#include "support/TestCurl.h"
#include "support/WatchdogRunner.h"

#include <gtest/gtest.h>

TEST(HttpGrabTileFetcher, ASkinsWebGrabTileIsFetchedOverHttp)
{
    WatchdogRunner watchdog;
    HttpTestServer server;
    // 24 by 5 is already the band's height, so the size checked below is the picture's own.
    server.setReply("/band.png", TestReply::ok(pngBytes({ 30, 160, 90 }, 24, 5)));
    server.setReply("/gone.png", TestReply::status(404, "Not Found", "missing"));

    const HttpClient http(&testCurl(), &watchdog.watch());
    HttpGrabTileFetcher fetcher(http, nullptr);
    ProgramFolder program;
    program.write("skins/web.skin", skinText("Web", server.url("/band.png")));
    SkinLoader loader(program.path(), &fetcher);
    std::unique_ptr<Skin> skin = loader.loadSkin("web.skin", SkinLoadMode::Installed);
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin->grabTile(SkinSet::Fresh), nullptr);
    EXPECT_EQ(skin->grabTile(SkinSet::Fresh)->size(), (Size { 24, 5 }));
    EXPECT_EQ(server.hits("/band.png"), 1);

    // Nothing listens on port 1 of the loopback address, so the connection fails and fetch answers
    // no body.
    EXPECT_FALSE(fetcher.fetch("http://127.0.0.1:1/refused.png"));
    // An error page is not a picture: the band stays empty, as for any undecodable picture.
    program.write("skins/gone.skin", skinText("Gone", server.url("/gone.png")));
    std::unique_ptr<Skin> gone = loader.loadSkin("gone.skin", SkinLoadMode::Installed);
    ASSERT_NE(gone, nullptr);
    const Image* band = gone->grabTile(SkinSet::Fresh);
    EXPECT_TRUE(band == nullptr || band->isEmpty());
    // Even with no usable picture the band keeps its height of five pixels.
    EXPECT_EQ(gone->bandHeight(SkinSet::Fresh), 5);
}
