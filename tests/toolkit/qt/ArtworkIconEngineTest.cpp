#include "toolkit/qt/ArtworkIconEngine.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

QString artwork(const char* name)
{
    return QStringLiteral(":/nimbrel/images/%1.png").arg(QLatin1String(name));
}

QImage decoded(const QString& file)
{
    return QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage picture(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QIcon programIcon()
{
    return QIcon(new ArtworkIconEngine({ artwork("nimbrel-128"), artwork("nimbrel-16"),
        artwork("no-such-picture"), artwork("nimbrel-48") }));
}

}

TEST(ArtworkIconEngine, OffersTheSizesOfItsReadableFilesSmallestFirst)
{
    QIcon icon = programIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> { { 16, 16 }, { 48, 48 }, { 128, 128 } }));
    EXPECT_TRUE(QIcon(new ArtworkIconEngine({ artwork("no-such-picture") })).isNull());
    EXPECT_TRUE(QIcon(new ArtworkIconEngine({ artwork("no-such-picture") })).pixmap(16, 16).isNull());
}

TEST(ArtworkIconEngine, ALaterFileOfTheSameSizeTakesItsPlace)
{
    // Two frames of the tray animation, both 16 pixels square and unlike each other.
    ASSERT_NE(decoded(artwork("tray-0")), decoded(artwork("tray-3")));
    QIcon icon(new ArtworkIconEngine({ artwork("tray-0"), artwork("nimbrel-32"), artwork("tray-3") }));
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> { { 16, 16 }, { 32, 32 } }));
    EXPECT_EQ(picture(icon.pixmap(QSize(16, 16))), decoded(artwork("tray-3")));
}

struct PictureCase
{
    QSize asked;
    QSize shown;
};

class ArtworkIconPictures : public testing::TestWithParam<PictureCase>
{
};

// The same pixels as Qt's own icon of the same files, which decodes them all at once and keeps them.
TEST_P(ArtworkIconPictures, AreThoseOfAnIconThatKeepsItsFilesDecoded)
{
    const PictureCase& c = GetParam();
    QIcon icon = programIcon();
    QIcon kept;
    for (const char* name : { "nimbrel-16", "nimbrel-48", "nimbrel-128" })
        kept.addFile(artwork(name));
    QImage drawn = picture(icon.pixmap(c.asked));
    EXPECT_EQ(drawn.size(), c.shown);
    EXPECT_EQ(icon.actualSize(c.asked), c.shown);
    EXPECT_EQ(drawn, picture(kept.pixmap(c.asked)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArtworkIconPictures,
    testing::Values(PictureCase { { 16, 16 }, { 16, 16 } }, PictureCase { { 48, 48 }, { 48, 48 } },
        PictureCase { { 128, 128 }, { 128, 128 } },
        // Between two sizes: the larger picture scaled down.
        PictureCase { { 32, 32 }, { 32, 32 } },
        // Beyond the largest: the largest, never scaled up.
        PictureCase { { 256, 256 }, { 128, 128 } }));
