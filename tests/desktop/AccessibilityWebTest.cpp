// The main window as assistive technology reads it, through Qt's
// accessibility interfaces (what the AT-SPI bridge hands a screen reader):
// the owner-drawn controls name themselves, give their text and their state,
// and the pictures of the list and the tree say what they show.

#include "DesktopWorld.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "collections/KeloCategoryView.h"
#include "controls/EZMenu.h"
#include "controls/FlatButton.h"
#include "controls/KeloToolBar.h"
#include "controls/KeloView.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"
#include "listing/ListingRow.h"
#include "listing/ResultListModel.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;

namespace {

// The first interface under root, depth first, that matches.
QAccessibleInterface* Find(QAccessibleInterface* root, const std::function<bool(QAccessibleInterface*)>& wanted) {
    if (!root)
        return nullptr;
    if (wanted(root))
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface* found = Find(root->child(i), wanted))
            return found;
    return nullptr;
}

QAccessibleInterface* Named(QAccessibleInterface* root, QAccessible::Role role, const QString& name) {
    return Find(root, [&](QAccessibleInterface* node) {
        return node->role() == role && node->text(QAccessible::Name) == name;
    });
}

QAccessibleInterface* Of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

// The events the controls send, as a screen reader would hear them.
struct Heard {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
};
std::vector<Heard>* heard = nullptr;

void Listen(QAccessibleEvent* event) {
    if (!heard)
        return;
    QAccessibleInterface* target = event->accessibleInterface();
    heard->push_back({event->type(), target ? target->role() : QAccessible::NoRole,
                      target ? target->text(QAccessible::Name) : QString()});
}

} // namespace

class AccessibilityWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;
    std::vector<Heard> heard_;
    // What the field and menu runs sent, for the test of what is told.
    QStringList changedFields_;
    std::vector<Heard> fieldEvents_;
    std::vector<Heard> menuEvents_;

    // A keyword search on sitesim, then the row shown as a double click shows it.
    void ShowListedItem(int row) {
        if (frame_->DataView()->RowCount() <= row) {
            frame_->KeywordBox()->setCurrentText(QStringLiteral("ノート"));
            frame_->OnCommand(SEARCH_TARGET_ALL);
        }
        QTableView* list = frame_->DataView()->ListControl();
        frame_->DataView()->SelectRow(row);
        const QPoint at = list->visualRect(list->model()->index(row, RESULT_COLUMN_TITLE)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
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
        // As when a screen reader is running.
        heard = &heard_;
        QAccessible::installUpdateHandler(&Listen);
        QAccessible::setActive(true);
    }

    void cleanupTestCase() {
        QAccessible::installUpdateHandler(nullptr);
        heard = nullptr;
        frame_.reset();
        world_.reset();
    }

    void init() { heard_.clear(); }

    // The picture buttons of both bars are push buttons named by the
    // caption their picture carries, greyed when their command is not there.
    void pictureButtonsAreNamedPushButtons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("onToolBar");
        QTest::newRow("tool favourites") << QStringLiteral("お気に入り") << ID_TOOL_FAVORITES << true;
        QTest::newRow("tool refresh") << QStringLiteral("更新") << ID_SAMPLE_ROWS << true;
        QTest::newRow("tool bid") << QStringLiteral("入札") << ID_BID << true;
        QTest::newRow("tool search") << QStringLiteral("商品検索") << ID_SEARCH_TARGET_MENU << true;
        const char* const names[] = {"詳細", "入札履歴", "Q&A", "入札", "質問", "更新", "お気に入り"};
        for (int id = KeloView::FIRST_BUTTON; id <= KeloView::LAST_BUTTON; ++id)
            QTest::addRow("bar %d", id) << QString::fromUtf8(names[id - KeloView::FIRST_BUTTON]) << id << false;
    }

    void pictureButtonsAreNamedPushButtons() {
        QFETCH(QString, name);
        QFETCH(int, id);
        QFETCH(bool, onToolBar);
        QWidget* bar = onToolBar ? static_cast<QWidget*>(frame_->ToolBar()) : frame_->ButtonBarView();
        FlatButton* button = onToolBar ? frame_->ToolBar()->Button(id) : frame_->ButtonBarView()->Button(id);
        QAccessibleInterface* read = Named(Of(bar), QAccessible::Button, name);
        QVERIFY2(read, qPrintable(name));
        QCOMPARE(read->object(), button);
        QVERIFY(read->actionInterface());
        QVERIFY(read->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        const bool was = button->isEnabled();
        button->setEnabled(false);
        QVERIFY(read->state().disabled);
        button->setEnabled(true);
        QVERIFY(!read->state().disabled);
        button->setEnabled(was);
    }

    // The title and the summary fields read as static text, the field's
    // whole value as its name and its text, what it holds as description,
    // and a new value is told as it comes.
    void buttonBarFieldsGiveTheirText() {
        KeloView* bar = frame_->ButtonBarView();
        // Room for every field to show its whole value.
        frame_->resize(1200, frame_->height());
        ShowListedItem(0);
        QTRY_VERIFY_WITH_TIMEOUT(!bar->SummaryFieldText(KeloView::PRICE).isEmpty(), 10000);

        QAccessibleInterface* title = Of(bar->TitleField());
        QCOMPARE(title->role(), QAccessible::StaticText);
        QVERIFY(!title->text(QAccessible::Name).isEmpty());
        QCOMPARE(title->text(QAccessible::Description), QStringLiteral("商品名"));

        const QString meanings[] = {QStringLiteral("数量"), QStringLiteral("現在価格"), QStringLiteral("希望落札価格"),
                                    QStringLiteral("最低落札価格未達"), QStringLiteral("終了日時と残り時間")};
        for (int field = 0; field < KeloView::FIELD_COUNT; ++field) {
            const QString value = bar->SummaryFieldText(KeloView::Field(field));
            // The reader finds each field from the window down.
            QAccessibleInterface* read = Find(Of(frame_.get()), [&](QAccessibleInterface* node) {
                return node->object() == bar->SummaryFieldWidget(KeloView::Field(field));
            });
            QVERIFY(read);
            QCOMPARE(read->role(), QAccessible::StaticText);
            QCOMPARE(read->text(QAccessible::Name), value);
            QCOMPARE(read->text(QAccessible::Value), value);
            QCOMPARE(read->text(QAccessible::Description), meanings[field]);
            QVERIFY(read->state().readOnly);
            QAccessibleTextInterface* text = read->textInterface();
            QVERIFY(text);
            QCOMPARE(text->characterCount(), int(value.size()));
            QCOMPARE(text->text(0, text->characterCount()), value);
        }
        // The first character of the end field stands where it is drawn.
        QAccessibleTextInterface* end = Of(bar->SummaryFieldWidget(KeloView::END))->textInterface();
        const QRect place = end->characterRect(0);
        QVERIFY(!place.isEmpty());
        QVERIFY(QRect(bar->SummaryFieldWidget(KeloView::END)->mapToGlobal(QPoint(0, 0)),
                      bar->SummaryFieldWidget(KeloView::END)->size())
                    .contains(place));
        QCOMPARE(end->offsetAtPoint(place.center()), 0);

        // Another item: each field that changes tells its new value.
        QStringList before;
        for (int field = 0; field < KeloView::FIELD_COUNT; ++field)
            before << bar->SummaryFieldText(KeloView::Field(field));
        heard_.clear();
        const std::string first = bar->CurrentItemUrl();
        ShowListedItem(1);
        QTRY_VERIFY_WITH_TIMEOUT(bar->CurrentItemUrl() != first, 10000);
        for (int field = 0; field < KeloView::FIELD_COUNT; ++field)
            if (bar->SummaryFieldText(KeloView::Field(field)) != before[field])
                changedFields_ << bar->SummaryFieldText(KeloView::Field(field));
        QVERIFY(!changedFields_.isEmpty());
        fieldEvents_ = heard_;
    }

    // Every picture cell of the result list says what its picture shows; a
    // cell without a mark says nothing.
    void listPicturesSayWhatTheyShow() {
        ListingRow marked;
        marked.flags = ROW_ICON_SECONDARY | ROW_FLAG_NEW | ROW_FLAG_PICTURE | ROW_FLAG_FEATURED;
        marked.title = "marked";
        frame_->DataView()->InsertRow(0, marked);
        QAccessibleInterface* table = Of(frame_->DataView()->ListControl());
        QVERIFY(table);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells);
        const struct {
            int column;
            const char* says;
        } expected[] = {
            {RESULT_COLUMN_MAIN_ICON, "Sorel"},  {RESULT_COLUMN_TITLE, "marked"},
            {ResultListModel::COLUMN_PICTURE, "写真あり"}, {ResultListModel::COLUMN_ESCROW, ""},
            {ResultListModel::COLUMN_FEATURED, "注目"}, {ResultListModel::COLUMN_NEW, "新着"},
        };
        for (const auto& cell : expected) {
            QAccessibleInterface* read = cells->cellAt(0, cell.column);
            QVERIFY(read);
            QCOMPARE(read->text(QAccessible::Name), QString::fromUtf8(cell.says));
        }
    }

    // A tree node's picture is told as its description; the folders' open
    // state comes with the node.
    void treePicturesSayWhatTheyShow() {
        QTreeView* tree = frame_->CategoryView()->TreeControl();
        QAccessibleInterface* read = Of(tree);
        QVERIFY(read && read->tableInterface());
        QStringList descriptions;
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            QAccessibleInterface* node = read->tableInterface()->cellAt(row, 0);
            QVERIFY(node);
            QVERIFY(!node->text(QAccessible::Name).isEmpty());
            descriptions << node->text(QAccessible::Description);
        }
        QVERIFY2(descriptions.contains(QStringLiteral("お気に入り")), qPrintable(descriptions.join(',')));
        QVERIFY2(descriptions.contains(QStringLiteral("履歴")), qPrintable(descriptions.join(',')));
        QVERIFY2(!descriptions.contains(QString()), qPrintable(descriptions.join(',')));
    }

    // The search-target menu reads as a pop-up menu of items with their
    // texts, the separator as one; the highlight is told as the focus moving
    // through the items, and pressing an item chooses it.
    void ownerDrawnMenuReadsAsAMenu() {
        bool shown = false;
        QStringList names;
        QList<QAccessible::Role> roles;
        QString focusedAfterDown;
        bool separatorFocusable = true;
        bool childrenKnowTheirPlace = true;
        QTimer::singleShot(300, this, [&] {
            auto* menu = qobject_cast<EZMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            QAccessibleInterface* read = Of(menu);
            if (read->role() != QAccessible::PopupMenu)
                return;
            for (int i = 0; i < read->childCount(); ++i) {
                names << read->child(i)->text(QAccessible::Name);
                roles << read->child(i)->role();
                childrenKnowTheirPlace = childrenKnowTheirPlace && read->indexOfChild(read->child(i)) == i &&
                                         read->child(i)->parent() == read;
            }
            separatorFocusable = read->child(1)->state().focusable;
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Down);
            if (QAccessibleInterface* focused = read->focusChild())
                if (focused->state().focused)
                    focusedAfterDown = focused->text(QAccessible::Name);
            // SOREL, pressed as a reader's "click" would.
            read->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        frame_->KeywordBox()->setCurrentText(QStringLiteral("カメラ"));
        frame_->OnCommand(ID_SEARCH_TARGET_MENU);
        QVERIFY(shown);
        QCOMPARE(names, QStringList({QStringLiteral("全て"), QString(), QStringLiteral("Vanto!ｵｰｸｼｮﾝ"),
                                     QStringLiteral("SOREL"), QStringLiteral("Ferra")}));
        QCOMPARE(roles, QList<QAccessible::Role>({QAccessible::MenuItem, QAccessible::Separator, QAccessible::MenuItem,
                                                  QAccessible::MenuItem, QAccessible::MenuItem}));
        QVERIFY(!separatorFocusable);
        QVERIFY(childrenKnowTheirPlace);
        QCOMPARE(focusedAfterDown, QStringLiteral("Vanto!ｵｰｸｼｮﾝ"));

        // The press chose SOREL: another site's target keeps the keyword.
        QVERIFY(frame_->KeywordBox()->findText(QStringLiteral("カメラ")) >= 0);

        menuEvents_ = heard_;
    }

    // What a listening screen reader hears of the two runs above: each new
    // value of a field, and the menu opening, its highlight moving through
    // the items and the menu closing. Qt passes events on only while an
    // accessibility bridge is active, which needs an AT-SPI registry.
    void changesAreTold() {
        if (!QAccessible::isActive())
            QSKIP("no accessibility bridge is active on this display");
        for (const QString& value : changedFields_) {
            bool told = false;
            for (const Heard& event : fieldEvents_)
                told = told || (event.type == QAccessible::NameChanged && event.role == QAccessible::StaticText &&
                                event.name == value);
            QVERIFY2(told, qPrintable(value));
        }
        QStringList highlighted;
        int starts = 0;
        int ends = 0;
        for (const Heard& event : menuEvents_) {
            if (event.type == QAccessible::Focus && event.role == QAccessible::MenuItem)
                highlighted << event.name;
            starts += event.type == QAccessible::PopupMenuStart;
            ends += event.type == QAccessible::PopupMenuEnd;
        }
        QCOMPARE(highlighted, QStringList({QStringLiteral("全て"), QStringLiteral("Vanto!ｵｰｸｼｮﾝ")}));
        QCOMPARE(starts, 1);
        QCOMPARE(ends, 1);
    }
};

QTEST_MAIN(AccessibilityWebTest)
#include "AccessibilityWebTest.moc"
