// The program's pictures: every name the windows ask for is there, at the
// size its place expects, with something drawn, the captions inside the
// picture and clear of the button's edge. A sheet of them all goes to the
// screenshot folder for people to look at.

#include "base/Artwork.h"

#include "DesktopWorld.h"

#include <QFontDatabase>
#include <QPainter>
#include <QSvgRenderer>
#include <QtTest>

using namespace kelo::desktop;

namespace {

struct Picture {
    const char* name;
    QSize size;
    int captionTop; // first row of the caption band; 0 when there is none
};

const Picture PICTURES[] = {
    {"list-primary", {16, 16}, 0},         {"list-secondary", {16, 16}, 0},
    {"list-third", {16, 16}, 0},           {"list-fourth", {16, 16}, 0},
    {"list-camera", {16, 16}, 0},          {"list-coin", {16, 16}, 0},
    {"list-new", {16, 16}, 0},             {"list-escrow", {16, 16}, 0},
    {"list-featured", {16, 16}, 0},        {"tree-folder", {16, 16}, 0},
    {"tree-folder-open", {16, 16}, 0},     {"tree-page", {16, 16}, 0},
    {"tree-list", {16, 16}, 0},            {"tree-favorites", {16, 16}, 0},
    {"tree-my-auction", {16, 16}, 0},      {"tree-history", {16, 16}, 0},
    {"tree-network", {16, 16}, 0},         {"toolbar-user", {32, 44}, 24},
    {"toolbar-favorites", {32, 44}, 24},   {"toolbar-refresh", {32, 44}, 24},
    {"toolbar-bid", {32, 44}, 24},         {"toolbar-search", {32, 44}, 24},
    {"toolbar-person-search", {32, 44}, 24}, {"toolbar-next", {32, 44}, 24},
    {"toolbar-battle", {32, 44}, 24},      {"button-details", {40, 48}, 33},
    {"button-bid-record", {40, 48}, 33},   {"button-qanda", {40, 48}, 33},
    {"button-bid", {40, 48}, 33},          {"button-question", {40, 48}, 33},
    {"button-refresh", {40, 48}, 33},      {"button-favorites", {40, 48}, 33},
    {"app-icon", {32, 32}, 0},             {"emblem-vanto", {32, 32}, 0},
    {"emblem-sorel", {32, 32}, 0},         {"emblem-ferra", {32, 32}, 0},
};

QImage Render(const QString& name, QSize size, qreal ratio = 1.0) {
    QImage image = ArtworkPixmap(name, size, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
    return image;
}

int InkIn(const QImage& image, const QRect& area) {
    int ink = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qAlpha(image.pixel(x, y)) > 64)
                ++ink;
    return ink;
}

} // namespace

class ArtworkTest : public QObject {
    Q_OBJECT
private slots:
    void everyPictureIsThereAtItsSize_data();
    void everyPictureIsThereAtItsSize();
    void captionsAreWrittenInTheJapaneseFace();
    void unknownNamesAreReportedMissing();
    void sheetOfAllPictures();
};

void ArtworkTest::everyPictureIsThereAtItsSize_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("captionTop");
    for (const Picture& picture : PICTURES)
        QTest::newRow(picture.name) << QString::fromLatin1(picture.name) << picture.size << picture.captionTop;
}

void ArtworkTest::everyPictureIsThereAtItsSize() {
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(int, captionTop);
    QVERIFY(ArtworkExists(name));
    QSvgRenderer renderer(QStringLiteral(":/resources/%1.svg").arg(name));
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.defaultSize(), size);

    for (qreal ratio : {1.0, 2.0}) {
        const QImage image = Render(name, size, ratio);
        QCOMPARE(image.size(), size * ratio);
        const int ink = InkIn(image, image.rect());
        // Drawn, and not a solid block either.
        QVERIFY2(ink > image.width() * image.height() / 20, qPrintable(name));
        QVERIFY2(ink < image.width() * image.height(), qPrintable(name));
    }
    if (captionTop == 0)
        return;
    const QImage image = Render(name, size);
    QVERIFY2(InkIn(image, QRect(0, captionTop, size.width(), size.height() - captionTop)) > 12, "caption missing");
    // The outermost columns stay clear: the flat button draws its edge there.
    QCOMPARE(InkIn(image, QRect(0, 0, 1, size.height())), 0);
    QCOMPARE(InkIn(image, QRect(size.width() - 1, 0, 1, size.height())), 0);
}

void ArtworkTest::captionsAreWrittenInTheJapaneseFace() {
    // A caption in a face without Japanese glyphs would come out as empty
    // boxes; the face the pictures name must be installed and cover them.
    QVERIFY(QFontDatabase::families().contains(QStringLiteral("IPAGothic")));
    const QFont face(QStringLiteral("IPAGothic"));
    const QFontMetrics metrics(face);
    for (const QString& text : {QStringLiteral("お気に入り更新入札商品検索詳細履歴質問ﾕｰｻﾞｰﾊﾞﾄﾙ次読込人物")})
        for (const QChar ch : text)
            QVERIFY2(metrics.inFont(ch), qPrintable(QString(ch)));
}

void ArtworkTest::unknownNamesAreReportedMissing() {
    QVERIFY(!ArtworkExists(QStringLiteral("no-such-picture")));
    QVERIFY(!ArtworkExists(QString()));
}

// The pictures from first to last (indexes into PICTURES), each on a light
// and on a dark ground as the list's selection or a dark theme shows it,
// drawn at the ratio and then enlarged pixel for pixel by zoom.
QImage Sheet(int first, int last, int ratio, int zoom, int columns) {
    const int count = last - first + 1;
    const int cell = 48 * ratio + 4;
    const int rows = (count + columns - 1) / columns;
    QImage sheet(columns * cell * 2, rows * cell, QImage::Format_ARGB32);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter painter(&sheet);
    for (int i = 0; i < count; ++i) {
        const Picture& picture = PICTURES[first + i];
        const int x = (i % columns) * cell * 2;
        const int y = (i / columns) * cell;
        painter.fillRect(x + cell, y, cell, cell, QColor(0x30, 0x30, 0x38));
        const QImage image = Render(QString::fromLatin1(picture.name), picture.size * ratio);
        painter.drawImage(x + 2, y + 2, image);
        painter.drawImage(x + cell + 2, y + 2, image);
    }
    painter.end();
    return zoom == 1 ? sheet : sheet.scaled(sheet.size() * zoom, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void ArtworkTest::sheetOfAllPictures() {
    const std::string folder = test::ScreenshotFolder();
    if (folder.empty())
        QSKIP("no screenshot folder");
    const QString path = QString::fromStdString(folder) + QStringLiteral("/artwork-%1.png");
    const int count = int(std::size(PICTURES));
    QVERIFY(Sheet(0, count - 1, 1, 1, 9).save(path.arg(QStringLiteral("1x"))));
    QVERIFY(Sheet(0, count - 1, 2, 1, 9).save(path.arg(QStringLiteral("2x"))));
    // The small pictures enlarged, to judge them pixel by pixel.
    QVERIFY(Sheet(0, 16, 1, 3, 6).save(path.arg(QStringLiteral("1x-small-zoomed"))));
    QVERIFY(Sheet(17, count - 1, 1, 3, 5).save(path.arg(QStringLiteral("1x-large-zoomed"))));
    // The application picture at the sizes an installation asks for.
    QImage icons(48 + 64 + 128 + 40, 136, QImage::Format_ARGB32);
    icons.fill(Qt::white);
    QPainter painter(&icons);
    int x = 8;
    for (int side : {48, 64, 128}) {
        painter.drawImage(x, 4, Render(QStringLiteral("app-icon"), QSize(side, side)));
        x += side + 8;
    }
    painter.end();
    QVERIFY(icons.save(path.arg(QStringLiteral("app-icon"))));
}

QTEST_MAIN(ArtworkTest)
#include "ArtworkTest.moc"
