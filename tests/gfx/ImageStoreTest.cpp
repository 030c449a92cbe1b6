/*
 * Tests ImageStore, which decodes encoded bytes into Images scaled to fit a box chosen by
 * ImagePurpose. It keeps them under an ImageKey, made of an owner address and a slot, with a
 * version so that the newest keep or drop of a key wins. It can forget every picture of one owner
 * at once, and it hands out shared_ptrs that outlive replacement. A fixture wires the store into
 * EngineServices alongside a JobPool with one download thread, an HttpClient, a DownloadCache and
 * a local HTTP test server. Through it, TeskDocument pictures travel from download to store and
 * leave with their document.
 */
#include "gfx/ImageStore.h"

#include "core/JobPool.h"
#include "docs/IconSlot.h"
#include "docs/TeskDocument.h"
#include "gfx/Image.h"
#include "net/DownloadCache.h"
#include "net/HttpClient.h"
#include "support/Eventually.h"
#include "support/HttpTestServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestCurl.h"
#include "support/WatchdogRunner.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Encodes a solid-colour picture of the given size in the named Qt format and returns the bytes,
// the same form decode and keep take. RGB32 has no alpha, so JPEG and BMP can hold it too.
std::string encodedImage(int width, int height, const char* format, QRgb colour = qRgb(255, 0, 0))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A null picture reads as -1 by -1, so a test can compare a width with -1 to mean that the store
// holds nothing.
Size sizeOf(const std::shared_ptr<const Image>& picture)
{
    return picture ? picture->size() : Size { -1, -1 };
}

// One table row: source size and format, the purpose that picks the box, and the size decode must
// give.
struct DecodeCase
{
    int width;
    int height;
    const char* format;
    ImagePurpose purpose;
    Size expected;
};

// Lets gtest name a failing row by its size and format in its output.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << " " << c.format;
}

class DecodeImageTable : public testing::TestWithParam<DecodeCase>
{
};

// The rows show proportions kept and no enlargement. A 64 by 32 icon scales by 16/64 = 0.25 in
// both directions to 16 by 8. A 10 by 12 icon already fits and stays 10 by 12. A 468 by 60 banner
// halves to 234 by 30, and 200 by 50 is left alone.
TEST_P(DecodeImageTable, ScalesDownToFitTheBoxKeepingProportions)
{
    const DecodeCase& c = GetParam();
    std::shared_ptr<const Image> picture
        = ImageStore::decode(encodedImage(c.width, c.height, c.format), c.purpose);
    ASSERT_TRUE(picture) << c.format;
    EXPECT_EQ(picture->size(), c.expected) << c.width << "x" << c.height;
}

INSTANTIATE_TEST_SUITE_P(Images, DecodeImageTable,
    testing::Values(DecodeCase { 32, 32, "PNG", ImagePurpose::Icon, { 16, 16 } },
        DecodeCase { 64, 32, "JPEG", ImagePurpose::Icon, { 16, 8 } },
        DecodeCase { 10, 12, "PNG", ImagePurpose::Icon, { 10, 12 } },
        DecodeCase { 468, 60, "PNG", ImagePurpose::Banner, { 234, 30 } },
        DecodeCase { 100, 120, "BMP", ImagePurpose::Banner, { 50, 60 } },
        DecodeCase { 200, 50, "PNG", ImagePurpose::Banner, { 200, 50 } }));

// An HTML error page or no bytes at all yields a null pointer rather than an empty image.
TEST(ImageStore, BytesThatAreNoImageDecodeToNothing)
{
    EXPECT_FALSE(ImageStore::decode("<html>not found</html>", ImagePurpose::Icon));
    EXPECT_FALSE(ImageStore::decode("", ImagePurpose::Icon));
}

// The GIF is a literal byte table, not made through encodedImage; decoding it must report a 1 by 1
// picture.
TEST(ImageStore, GifImagesDecode)
{
    // A 1 by 1 GIF.
    static const unsigned char gif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
        0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c,
        0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b };
    std::shared_ptr<const Image> picture = ImageStore::decode(
        std::string_view(reinterpret_cast<const char*>(gif), sizeof gif), ImagePurpose::Icon);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->size(), (Size { 1, 1 }));
}

// A successful keep returns true and picture() gives back the decoded pixels. Another slot of the
// same owner has nothing. Any pointer serves as owner, here the store itself.
TEST(ImageStore, KeepsThePicturesPixels)
{
    ImageStore store;
    const ImageKey key { &store, 1 };
    ASSERT_TRUE(store.keep(key, 1, encodedImage(4, 4, "PNG", qRgb(0, 0, 255)), ImagePurpose::Icon));
    std::shared_ptr<const Image> picture = store.picture(key);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->pixels().pixel(2, 2), qRgb(0, 0, 255));
    EXPECT_FALSE(store.picture({ &store, 2 }));
}

// Keeps and drops of one key in the order the threads happened to run them; what the store
// holds afterwards.
TEST(ImageStore, TheNewestVersionOfAKeyWins)
{
    // Keep with decodable bytes, keep with bytes that decode to nothing, or drop.
    enum class Step { Keep, KeepNoPicture, Drop };
    struct Call
    {
        Step step;
        uint32_t version;
        int width; // of the picture kept
    };
    // The expected width tells which picture survived; -1 means none.
    const struct
    {
        const char* name;
        std::vector<Call> calls;
        int width; // -1: no picture held
    } cases[] = {
        { "a newer picture replaces", { { Step::Keep, 1, 2 }, { Step::Keep, 2, 3 } }, 3 },
        { "the same version replaces", { { Step::Drop, 2, 0 }, { Step::Keep, 2, 3 } }, 3 },
        { "a late answer after a newer value", { { Step::Drop, 2, 0 }, { Step::Keep, 1, 2 } }, -1 },
        { "a late answer after a newer picture", { { Step::Keep, 3, 3 }, { Step::Keep, 2, 2 } }, 3 },
        { "a drop of an older value", { { Step::Keep, 3, 3 }, { Step::Drop, 2, 0 } }, 3 },
        { "a drop of the newest value", { { Step::Keep, 3, 3 }, { Step::Drop, 4, 0 } }, -1 },
        { "bytes that are no picture", { { Step::Keep, 1, 2 }, { Step::KeepNoPicture, 2, 0 } }, 2 },
    };
    // The cases show the rule: a call counts only if its version is at least the newest seen for
    // the key. Drop 2 then Keep 1 leaves nothing, because 1 < 2. Keep 3 then Drop 4 clears the
    // key, while Drop 2 after Keep 3 is ignored. A keep whose bytes fail returns false and leaves
    // the width 2 picture of version 1.
    for (const auto& c : cases) {
        // A fresh store for each case, so no version carries over from the previous case.
        ImageStore store;
        const ImageKey key { &store, 0 };
        for (const Call& call : c.calls) {
            if (call.step == Step::Keep)
                EXPECT_TRUE(
                    store.keep(key, call.version, encodedImage(call.width, 1, "PNG"), ImagePurpose::Icon));
            else if (call.step == Step::KeepNoPicture)
                EXPECT_FALSE(store.keep(key, call.version, "no picture", ImagePurpose::Icon));
            else
                store.drop(key, call.version);
        }
        EXPECT_EQ(sizeOf(store.picture(key)).width, c.width) << c.name;
    }
}

// Two owners, the addresses of two locals, with three slots each make six entries. forget removes
// exactly the three of one owner.
TEST(ImageStore, ForgettingAnOwnerDropsItsPicturesOnly)
{
    ImageStore store;
    int first = 0;
    int second = 0;
    const std::string bytes = encodedImage(4, 4, "PNG");
    for (uint16_t slot : { 0, 1, 2 }) {
        store.keep({ &first, slot }, 1, bytes, ImagePurpose::Icon);
        store.keep({ &second, slot }, 1, bytes, ImagePurpose::Icon);
    }
    ASSERT_EQ(store.count(), 6);
    store.forget(&first);
    EXPECT_EQ(store.count(), 3);
    EXPECT_FALSE(store.picture({ &first, 1 }));
    EXPECT_TRUE(store.picture({ &second, 1 }));
    // A new owner at the same address starts afresh.
    EXPECT_TRUE(store.keep({ &first, 0 }, 0, bytes, ImagePurpose::Icon));
    EXPECT_TRUE(store.picture({ &first, 0 }));
}

// The shared_ptr from picture() stays valid and unchanged at 2 by 2 after a newer keep and then a
// drop remove it from the store.
TEST(ImageStore, APainterKeepsItsPictureWhileANewerOneReplacesIt)
{
    ImageStore store;
    const ImageKey key { &store, 0 };
    store.keep(key, 1, encodedImage(2, 2, "PNG"), ImagePurpose::Icon);
    std::shared_ptr<const Image> painting = store.picture(key);
    store.keep(key, 2, encodedImage(3, 3, "PNG"), ImagePurpose::Icon);
    store.drop(key, 3);
    ASSERT_TRUE(painting);
    EXPECT_EQ(painting->size(), (Size { 2, 2 }));
}

// The documents' downloads and cache hits decode into the store, on the download thread and
// on the thread that sets a value.
class DocumentPictures : public testing::Test
{
protected:
    // pool starts with no threads and gets one download thread. cache is built from cacheFolder's
    // path, which works because cacheFolder is declared, and so constructed, first.
    DocumentPictures()
        : cache(cacheFolder.path())
        , pool(0)
    {
        pool.addThread(JobKind::Download);
    }

    EngineServices services()
    {
        return { .jobPool = &pool, .downloadCache = &cache, .images = &store, .http = &http };
    }

    // Members are destroyed in reverse order, so the pool goes before the cache, the client and
    // the store its jobs were given.
    ImageStore store;
    WatchdogRunner watchdog;
    HttpClient http { &testCurl(), &watchdog.watch() };
    TemporaryFolder cacheFolder;
    DownloadCache cache;
    HttpTestServer server;
    JobPool pool;
};

// The document's banner and icon come from its file. The badge comes from an override URL. A 40 by
// 20 badge scales by 16/40 = 0.4 to 16 by 8.
TEST_F(DocumentPictures, IconsAndBannerAreDecodedToFitTheirBoxes)
{
    TemporaryFolder teskFolder;
    server.setReply("/banner.png", TestReply::ok(encodedImage(468, 60, "PNG")));
    server.setReply("/icon.png", TestReply::ok(encodedImage(32, 32, "PNG")));
    server.setReply("/badge.png", TestReply::ok(encodedImage(40, 20, "PNG")));
    teskFolder.write("a.tesk",
        "<tesk><locations><banner>" + server.url("/banner.png") + "</banner><icon>" + server.url("/icon.png")
            + "</icon></locations></tesk>");
    {
        TeskDocument document("a.tesk", services());
        ASSERT_TRUE(document.loadFile(teskFolder.path() + "/"));
        document.pictures().setIconOverride(IconSlotId::B, server.url("/badge.png"));
        const IconSlot& icon = document.pictures().iconSlot(IconSlotId::A);
        const IconSlot& badge = document.pictures().iconSlot(IconSlotId::B);
        // Downloads run on the pool's thread, so the test polls until all three slots report
        // Loaded.
        ASSERT_TRUE(eventually([&] {
            return document.pictures().banner().state() == PictureState::Loaded
                && icon.pictureState() == PictureState::Loaded
                && badge.pictureState() == PictureState::Loaded;
        }));
        EXPECT_EQ(sizeOf(store.picture(document.pictures().banner().imageKey())), (Size { 234, 30 }));
        EXPECT_EQ(sizeOf(store.picture(icon.imageKey())), (Size { 16, 16 }));
        EXPECT_EQ(sizeOf(store.picture(badge.imageKey())), (Size { 16, 8 }));

        // From the cache, at once, for a second document.
        TeskDocument other("b.tesk", services());
        other.pictures().setIconOverride(IconSlotId::A, server.url("/badge.png"));
        EXPECT_EQ(
            sizeOf(store.picture(other.pictures().iconSlot(IconSlotId::A).imageKey())), (Size { 16, 8 }));
        EXPECT_EQ(server.hits("/badge.png"), 1);
        EXPECT_EQ(store.count(), 4);
    }
    // Documents that go take their pictures with them.
    EXPECT_EQ(store.count(), 0);
}

}
