// The main window on a dense screen. ctest runs this program twice: at scale
// 1, and with QT_SCALE_FACTOR=2 on a 4K screen. At 2 every picture must be
// drawn afresh from the artwork at the screen's own pixels, never a bitmap of
// the logical size stretched, and every size the windows measure grows with
// the scale. The screenshots of both runs go to the screenshot folder.

#include "DesktopWorld.h"

#include "app/AboutBox.h"
#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "app/KeloRightPaneFrame.h"
#include "base/DialogUnits.h"
#include "collections/KeloCategoryView.h"
#include "controls/EZMenu.h"
#include "controls/FlatButton.h"
#include "controls/KeloToolBar.h"
#include "controls/KeloView.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"
#include "listing/ListingRow.h"
#include "listing/ResultListModel.h"
#include "options/KeloTabOptions.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::SaveScreenshot;

namespace {

// The artwork drawn by the SVG renderer itself, at a size in device pixels.
QImage Drawn(const QString& name, QSize deviceSize) {
    QSvgRenderer renderer(QStringLiteral(":/resources/%1.svg").arg(name));
    QImage image(deviceSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

// What a stretched bitmap shows: the picture at its logical size, enlarged.
QImage Stretched(const QString& name, QSize logicalSize, QSize deviceSize) {
    return Drawn(name, logicalSize).scaled(deviceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The most common colour along the area's edge: what the picture lies on.
QRgb Background(const QImage& shot, const QRect& area) {
    QHash<QRgb, int> counts;
    const QRect inside = area & shot.rect();
    for (int x = inside.left(); x <= inside.right(); ++x) {
        ++counts[shot.pixel(x, inside.top())];
        ++counts[shot.pixel(x, inside.bottom())];
    }
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        ++counts[shot.pixel(inside.left(), y)];
        ++counts[shot.pixel(inside.right(), y)];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// The smallest mean difference per colour channel (0 to 255) between the shot
// and the picture laid on the background, over every place the picture can
// take inside area (device pixels).
double BestDistance(const QImage& shot, const QRect& area, const QImage& picture, QRgb background) {
    // Both on the same opaque ground, for a shot with see-through parts.
    const QRgb ground = qRgb(qRed(background), qGreen(background), qBlue(background));
    QImage laid(picture.size(), QImage::Format_RGB32);
    laid.fill(ground);
    QPainter(&laid).drawImage(0, 0, picture);
    QImage screen(shot.size(), QImage::Format_RGB32);
    screen.fill(ground);
    QImage unscaled = shot;
    unscaled.setDevicePixelRatio(1);
    QPainter(&screen).drawImage(0, 0, unscaled);
    const QRect inside = area & screen.rect();
    const int w = laid.width();
    const int h = laid.height();
    const long long cells = 3LL * w * h;
    long long best = 255 * cells;
    for (int top = inside.top(); top + h - 1 <= inside.bottom(); ++top)
        for (int left = inside.left(); left + w - 1 <= inside.right(); ++left) {
            long long sum = 0;
            for (int y = 0; y < h && sum < best; ++y) {
                const auto* shown = reinterpret_cast<const QRgb*>(screen.constScanLine(top + y)) + left;
                const auto* wanted = reinterpret_cast<const QRgb*>(laid.constScanLine(y));
                for (int x = 0; x < w; ++x)
                    sum += qAbs(qRed(shown[x]) - qRed(wanted[x])) + qAbs(qGreen(shown[x]) - qGreen(wanted[x])) +
                           qAbs(qBlue(shown[x]) - qBlue(wanted[x]));
            }
            best = qMin(best, sum);
        }
    return double(best) / double(cells);
}

struct Likeness {
    double drawn;     // to the artwork drawn at the screen's pixels
    double stretched; // to the logical-size bitmap stretched
};

// How the picture of that name at that logical size, somewhere in area (the
// shot's logical coordinates), compares with the two ways it could be drawn.
// Of a picture cut by its place only the top left part shown is compared.
Likeness Compare(const QImage& shot, const QRect& area, const QString& name, QSize logicalSize, QSize shown = {}) {
    const qreal ratio = shot.devicePixelRatio();
    const QRect device(area.topLeft() * ratio, area.size() * ratio);
    const QSize deviceSize = logicalSize * ratio;
    const QRect cut(QPoint(0, 0), (shown.isValid() ? shown : logicalSize) * ratio);
    const QRgb background = Background(shot, device);
    return {BestDistance(shot, device, Drawn(name, deviceSize).copy(cut), background),
            BestDistance(shot, device, Stretched(name, logicalSize, deviceSize).copy(cut), background)};
}

// The picture on the screen is the artwork drawn at the screen's pixels, all
// but identical, and at a scale above 1 plainly not a stretched bitmap.
bool IsCrisp(const Likeness& likeness, qreal ratio, QByteArray& why) {
    why = QByteArray::number(likeness.drawn, 'f', 2) + " from the artwork, " +
          QByteArray::number(likeness.stretched, 'f', 2) + " from a stretched bitmap";
    if (likeness.drawn > 1.5)
        return false;
    return ratio < 1.5 || likeness.drawn * 2.0 < likeness.stretched;
}

// The sum of squared steps between neighbouring grey values: how sharp the
// edges in the area are.
double EdgeEnergy(const QImage& image, const QRect& area) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const QRect inside = area & grey.rect();
    double energy = 0;
    for (int y = inside.top(); y < inside.bottom(); ++y)
        for (int x = inside.left(); x < inside.right(); ++x) {
            const int here = qGray(grey.pixel(x, y));
            const int right = qGray(grey.pixel(x + 1, y)) - here;
            const int below = qGray(grey.pixel(x, y + 1)) - here;
            energy += right * right + below * below;
        }
    return energy;
}

// The widget painted at scale 1 and stretched to the screen's pixels: what a
// window drawn without regard to the scale would show.
QImage PaintedAtOneStretched(QWidget* widget, qreal ratio) {
    QImage one(widget->size(), QImage::Format_ARGB32_Premultiplied);
    one.setDevicePixelRatio(1);
    one.fill(Qt::transparent);
    widget->render(&one);
    return one.scaled(widget->size() * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString Suffix(qreal ratio) { return QStringLiteral("-%1x").arg(qRound(ratio)); }

} // namespace

class HighDpiWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    qreal ratio_ = 1;

    void Screenshot(QWidget* widget, const QString& name) {
        SaveScreenshot(widget, (name + Suffix(ratio_)).toStdString());
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        KeloHtmlView::ApplyProxySettingsBeforeStart(world_->Settings());
        frame_ = std::make_unique<KeloMainFrame>();
        frame_->OnInitialUpdate();
        frame_->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame_.get()));
        ratio_ = frame_->devicePixelRatioF();
        qInfo("scale %.2f", ratio_);
        // The run at 2 must really be at 2: a lost variable would pass as 1.
        QCOMPARE(ratio_, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());

        // A row with a mark in every picture column, above the sample rows.
        frame_->OnCommand(ID_SAMPLE_ROWS);
        ListingRow marked;
        marked.flags = ROW_ICON_PRIMARY | ROW_FLAG_NEW | ROW_FLAG_PICTURE | ROW_FLAG_ESCROW | ROW_FLAG_FEATURED;
        marked.title = "marked";
        frame_->DataView()->InsertRow(0, marked);
        QTest::qWait(1000);
        Screenshot(frame_.get(), QStringLiteral("main-window"));
    }

    void cleanupTestCase() {
        frame_.reset();
        world_.reset();
    }

    // The sizes are logical pixels: the same numbers at every scale, and the
    // window's own pixels that many times the scale.
    void measuredSizesGrowWithTheScale() {
        QCOMPARE(frame_->CategoryView()->width(), KeloMainFrame::TREE_WIDTH);
        QCOMPARE(frame_->ButtonBarView()->height(), KeloRightPaneFrame::BUTTON_BAR_HEIGHT);
        QCOMPARE(frame_->DataView()->height(), KeloRightPaneFrame::LIST_HEIGHT);
        QCOMPARE(frame_->KeywordBox()->width(), KeloToolBar::KEYWORD_SLOT_WIDTH);
        const QImage bar = frame_->ButtonBarView()->grab().toImage();
        QCOMPARE(bar.height(), qRound(KeloRightPaneFrame::BUTTON_BAR_HEIGHT * ratio_));
        const QImage tree = frame_->CategoryView()->grab().toImage();
        QCOMPARE(tree.width(), qRound(KeloMainFrame::TREE_WIDTH * ratio_));

        AboutBox about(frame_.get());
        QCOMPARE(about.size(), QSize(DialogUnitsX(235), DialogUnitsY(110)));
        QCOMPARE(about.grab().toImage().size(), about.size() * ratio_);
    }

    void toolBarAndButtonBarPictures_data() {
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("picture");
        QTest::newRow("favourites") << "tool" << ID_TOOL_FAVORITES << "toolbar-favorites";
        QTest::newRow("refresh") << "tool" << ID_SAMPLE_ROWS << "toolbar-refresh";
        QTest::newRow("bid") << "tool" << ID_BID << "toolbar-bid";
        QTest::newRow("search target") << "tool" << ID_SEARCH_TARGET_MENU << "toolbar-search";
        const char* const pictures[] = {"button-details", "button-bid-record", "button-qanda", "button-bid",
                                        "button-question", "button-refresh", "button-favorites"};
        for (int id = KeloView::FIRST_BUTTON; id <= KeloView::LAST_BUTTON; ++id)
            QTest::addRow("%s", pictures[id - KeloView::FIRST_BUTTON])
                << "button" << id << pictures[id - KeloView::FIRST_BUTTON];
    }

    void toolBarAndButtonBarPictures() {
        QFETCH(QString, bar);
        QFETCH(int, id);
        QFETCH(QString, picture);
        FlatButton* button = bar == QLatin1String("tool") ? frame_->ToolBar()->Button(id)
                                                           : frame_->ButtonBarView()->Button(id);
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        const QImage shot = button->grab().toImage();
        // The button bar's pictures are a pixel taller than the button.
        const QSize shown = button->PictureSize().boundedTo(button->size());
        QByteArray why;
        QVERIFY2(IsCrisp(Compare(shot, button->rect(), picture, button->PictureSize(), shown), ratio_, why), why);
    }

    void listPictures_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("picture");
        QTest::newRow("site") << int(RESULT_COLUMN_MAIN_ICON) << "list-primary";
        QTest::newRow("camera") << ResultListModel::COLUMN_PICTURE << "list-camera";
        QTest::newRow("escrow") << ResultListModel::COLUMN_ESCROW << "list-escrow";
        QTest::newRow("featured") << ResultListModel::COLUMN_FEATURED << "list-featured";
        QTest::newRow("new") << ResultListModel::COLUMN_NEW << "list-new";
    }

    void listPictures() {
        QFETCH(int, column);
        QFETCH(QString, picture);
        QTableView* list = frame_->DataView()->ListControl();
        const QModelIndex index = list->model()->index(0, column);
        list->scrollTo(index);
        const QRect cell = list->visualRect(index);
        QVERIFY(!cell.isEmpty());
        const QImage shot = list->viewport()->grab().toImage();
        QByteArray why;
        QVERIFY2(IsCrisp(Compare(shot, cell, picture, list->iconSize()), ratio_, why), why);
    }

    void treePictures() {
        QTreeView* tree = frame_->CategoryView()->TreeControl();
        const QImage shot = tree->viewport()->grab().toImage();
        const QStringList pictures = {QStringLiteral("tree-folder"),    QStringLiteral("tree-folder-open"),
                                      QStringLiteral("tree-favorites"), QStringLiteral("tree-history"),
                                      QStringLiteral("tree-network"),   QStringLiteral("tree-my-auction")};
        const QModelIndex first = tree->model()->index(0, 0);
        QVERIFY(first.isValid());
        const QRect row = tree->visualRect(first);
        // The first node's picture, whichever of the tree's it is.
        Likeness best{255, 255};
        for (const QString& picture : pictures) {
            const Likeness likeness = Compare(shot, row, picture, tree->iconSize());
            if (likeness.drawn < best.drawn)
                best = likeness;
        }
        QByteArray why;
        QVERIFY2(IsCrisp(best, ratio_, why), why);
    }

    void applicationIconAtEverySize() {
        for (int side : {16, 32, 48, 64}) {
            const QImage icon = frame_->windowIcon().pixmap(QSize(side, side), ratio_).toImage();
            QCOMPARE(icon.size(), QSize(side, side) * ratio_);
            QImage shot = icon;
            shot.setDevicePixelRatio(ratio_);
            QByteArray why;
            QVERIFY2(IsCrisp(Compare(shot, QRect(0, 0, side, side), QStringLiteral("app-icon"), {side, side}),
                             ratio_, why),
                     why + " at " + QByteArray::number(side));
        }
    }

    // The search-target menu: its 32-pixel emblems and the side bar's name.
    void searchTargetMenu() {
        bool shown = false;
        QStringList faults;
        // The menu runs its own loop: read it while it is up, then close it.
        QTimer::singleShot(300, this, [&] {
            auto* menu = qobject_cast<EZMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            Screenshot(menu, QStringLiteral("search-target-menu"));
            const QImage shot = menu->grab().toImage();
            const struct {
                int id;
                const char* picture;
            } items[] = {{SEARCH_TARGET_ALL, "app-icon"},
                         {SEARCH_TARGET_PRIMARY, "emblem-vanto"},
                         {SEARCH_TARGET_SECONDARY, "emblem-sorel"},
                         {SEARCH_TARGET_THIRD, "emblem-ferra"}};
            for (const auto& item : items) {
                const QRect area = menu->ItemRect(item.id);
                if (area.height() < 32 + 3)
                    faults << QStringLiteral("%1: lower than its icon").arg(QLatin1String(item.picture));
                QByteArray why;
                if (!IsCrisp(Compare(shot, area, QString::fromLatin1(item.picture), {32, 32}), ratio_, why))
                    faults << QStringLiteral("%1: %2").arg(QLatin1String(item.picture), QString::fromLatin1(why));
            }
            if (ratio_ > 1.5) {
                // The side bar's lettering has the edges of text set at the
                // screen's pixels, not the soft ones of a stretched copy.
                const QRect bar(QPoint(0, 0), QSize(22, menu->height()) * ratio_);
                const double sharp = EdgeEnergy(shot, bar);
                const double soft = EdgeEnergy(PaintedAtOneStretched(menu, ratio_), bar);
                if (sharp < 1.3 * soft)
                    faults << QStringLiteral("side bar: edge energy %1 against %2 stretched").arg(sharp).arg(soft);
            }
            QTest::keyClick(menu, Qt::Key_Escape);
        });
        frame_->OnCommand(ID_SEARCH_TARGET_MENU);
        QVERIFY(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    void dialogScreenshot() {
        KeloTabOptions options(frame_.get(), world_->Settings());
        options.show();
        QVERIFY(QTest::qWaitForWindowExposed(&options));
        QCOMPARE(options.size(), QSize(DialogUnitsX(324), DialogUnitsY(265)));
        QCOMPARE(options.grab().toImage().size(), options.size() * ratio_);
        Screenshot(&options, QStringLiteral("options-dialog"));
    }
};

QTEST_MAIN(HighDpiWebTest)
#include "HighDpiWebTest.moc"
