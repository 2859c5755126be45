// Saved searches in the window against sitesim: saving the list's search,
// its first run in the background, the tree's count and the notice of a new
// listing, its results opened new first, a failing page that keeps what the
// search had, two searches due together, and the user's own search going
// ahead while a background page is on its way.

#include "DesktopWorld.h"
#include "NextModal.h"
#include "OpenMainFrame.h"

#include "app/CommandIds.h"
#include "app/KeloCommands.h"
#include "app/KeloMainFrame.h"
#include "app/SavedSearchCommands.h"
#include "base/DesktopText.h"
#include "base/NetworkOperation.h"
#include "collections/KeloCategoryView.h"
#include "item/KeloHtmlView.h"
#include "listing/KeloDataView.h"
#include "listing/KeloSaveSearchDlg.h"
#include "listing/ResultListModel.h"
#include "listing/SavedSearchWatcher.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace kelo;
using namespace kelo::desktop;
using kelo::desktop::test::DesktopWorld;
using kelo::desktop::test::OnNextModal;
using kelo::desktop::test::SaveScreenshot;

namespace {

const QString KEYWORD = QStringLiteral("管理00番");
const std::string CONTROL = "control.sitesim.test";

std::string PercentEncoded(const QString& text) {
    std::string encoded;
    for (unsigned char c : text.toUtf8().toStdString()) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        encoded += escape;
    }
    return encoded;
}

} // namespace

class SavedSearchWebTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DesktopWorld> world_;
    std::unique_ptr<KeloMainFrame> frame_;

    SavedSearchWatcher& Watcher() { return frame_->SavedSearches()->Watcher(); }

    QString ListNew(const QString& title) {
        return QString::fromStdString(world_->Site().Get(CONTROL, "/list?title=" + PercentEncoded(title))).trimmed();
    }

    int IdOf(const char* name) {
        Watcher().Reload();
        const SavedSearch* search = Watcher().Store().FindByName(name);
        return search ? search->id : 0;
    }

    QStringList TreeTexts() {
        QStringList texts;
        auto* tree = qobject_cast<QTreeWidget*>(frame_->CategoryView()->TreeControl());
        for (int root = 0; root < tree->topLevelItemCount(); ++root) {
            QTreeWidgetItem* item = tree->topLevelItem(root);
            texts << item->text(0);
            if (item->text(0) == QStringLiteral("保存した検索"))
                for (int child = 0; child < item->childCount(); ++child)
                    texts << QStringLiteral("  ") + item->child(child)->text(0);
        }
        return texts;
    }

private slots:
    void initTestCase() {
        world_ = std::make_unique<DesktopWorld>();
        QVERIFY(world_->SiteIsUp());
        frame_ = OpenMainFrame(*world_, {1000, 700});
        QVERIFY(frame_);
    }

    void cleanupTestCase() {
        frame_.reset();
        world_.reset();
    }

    void savedFromTheListRunsAndTellsWhatIsNew() {
        // Nothing is shown yet: nothing to save.
        QVERIFY(!frame_->SavedSearches()->CanSaveCurrent());
        frame_->KeywordBox()->setCurrentText(KEYWORD);
        frame_->OnCommand(SEARCH_TARGET_ALL);
        QCOMPARE(frame_->DataView()->RowCount(), 120);

        QSignalSpy finished(&Watcher(), &SavedSearchWatcher::runFinished);
        bool shown = false;
        OnNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<KeloSaveSearchDlg*>(modal);
            if (!dialog)
                return;
            shown = dialog->NameField()->text() == KEYWORD;
            dialog->NameField()->setText(QStringLiteral("lot"));
            dialog->IntervalBox()->setCurrentIndex(dialog->IntervalBox()->findData(15));
            SaveScreenshot(dialog, "save-search-dialog");
            dialog->accept();
        });
        frame_->DataView()->SelectRow(0);
        emit frame_->DataView()->menuCommand(ID_SAVE_SEARCH);
        QVERIFY(shown);
        const int id = IdOf("lot");
        QVERIFY(id != 0);
        QCOMPARE(Watcher().Store().Find(id)->intervalMinutes, 15);

        // The first run goes in the background at once: all new, no notice.
        QSignalSpy notices(frame_->SavedSearches(), &SavedSearchCommands::noticeShown);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.front().at(2).toStringList().size(), 120);
        QVERIFY(finished.front().at(3).toBool());
        QCOMPARE(notices.count(), 0);
        QVERIFY(TreeTexts().contains(QStringLiteral("  lot (120)")));

        // A new listing: the next run finds it alone and tells it.
        const QString title = QStringLiteral("新着の掛け軸 ") + KEYWORD;
        QVERIFY(!ListNew(title).isEmpty());
        Watcher().RunNow(id);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
        QCOMPARE(finished.back().at(2).toStringList(), QStringList{title});
        QCOMPARE(notices.count(), 1);
        QVERIFY2(notices.front().at(1).toString().contains(title), qPrintable(notices.front().at(1).toString()));
        QVERIFY(TreeTexts().contains(QStringLiteral("  lot (1)")));
        QCOMPARE(TreeTexts().mid(0, 3),
                 (QStringList{QStringLiteral("お気に入り"), QStringLiteral("履歴"), QStringLiteral("保存した検索")}));

        // A click on the notice opens the search: the new listing first, bold and marked 新.
        QVERIFY(frame_->SavedSearches()->OnNoticeClicked());
        KeloDataView* list = frame_->DataView();
        QCOMPARE(list->RowCount(), 121);
        QCOMPARE(FromSjis(list->Row(0).title), title);
        QVERIFY(list->Row(0).flags & ROW_FLAG_NEW);
        QVERIFY(!(list->Row(1).flags & ROW_FLAG_NEW));
        QVERIFY(list->Model()->data(list->Model()->index(0, 1), Qt::FontRole).value<QFont>().bold());
        QVERIFY(!list->Model()->data(list->Model()->index(1, 1), Qt::FontRole).isValid());
        SaveScreenshot(frame_.get(), "saved-search-opened");

        // Opened, it is new no more.
        list->SelectRow(0);
        frame_->SavedSearches()->OnRowOpened();
        QVERIFY(!list->Model()->data(list->Model()->index(0, 1), Qt::FontRole).isValid());
        QCOMPARE(Watcher().NewCount(id), 0);
        QVERIFY(TreeTexts().contains(QStringLiteral("  lot")));
    }

    void aFailingPageKeepsWhatTheSearchHad() {
        const int id = IdOf("lot");
        const QString title = QStringLiteral("失敗の後で ") + KEYWORD;
        ListNew(title);
        QVERIFY(world_->Site().Fault("500", "b=51"));
        QSignalSpy finished(&Watcher(), &SavedSearchWatcher::runFinished);
        QSignalSpy status(&Watcher(), &SavedSearchWatcher::status);
        Watcher().RunNow(id);
        QTRY_VERIFY_WITH_TIMEOUT(!Watcher().Queued(id), 30000);
        QCOMPARE(finished.count(), 0);
        QVERIFY2(status.back().at(0).toString().contains(QStringLiteral("(010002)")),
                 qPrintable(status.back().at(0).toString()));
        QVERIFY(frame_->statusBar()->currentMessage().contains(QStringLiteral("(010002)")));
        QCOMPARE(Watcher().LastResults(id).size(), std::size_t(121));

        Watcher().RunNow(id);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.front().at(2).toStringList(), QStringList{title});
    }

    void twoDueTogetherRunOneAfterTheOther() {
        SavedSearch other;
        other.kind = SavedSearchKind::Keyword;
        other.name = "other";
        other.target = ToSjis(QStringLiteral("管理01番"));
        other.intervalMinutes = 15;
        std::string refusal;
        QVERIFY(Watcher().Store().Add(other, refusal));
        // Both due now: "lot" last ran long ago on this clock.
        QVERIFY(Watcher().Store().NoteRun(IdOf("lot"), 1));
        Watcher().Reload();

        QSignalSpy finished(&Watcher(), &SavedSearchWatcher::runFinished);
        QSignalSpy status(&Watcher(), &SavedSearchWatcher::status);
        Watcher().Tick();
        QVERIFY(Watcher().Queued(IdOf("lot")) && Watcher().Queued(IdOf("other")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 60000);
        // One listing at a time: the second starts once the first has ended.
        QStringList told;
        for (const QList<QVariant>& message : status)
            told << message.at(0).toString();
        const auto at = [&](const QString& text) {
            for (int index = 0; index < told.size(); ++index)
                if (told[index].startsWith(text))
                    return index;
            return -1;
        };
        QVERIFY2(at(QStringLiteral("保存した検索「lot」を実行中")) >= 0 &&
                     at(QStringLiteral("保存した検索「lot」: ")) < at(QStringLiteral("保存した検索「other」を実行中")),
                 qPrintable(told.join(u'\n')));
        QCOMPARE(finished[0].at(0).toInt(), IdOf("lot"));
        QCOMPARE(finished[1].at(0).toInt(), IdOf("other"));
        // Every running auction of the tag, all new to this search.
        QVERIFY(finished[1].at(2).toStringList().size() > 100);
        // Not due again before their interval.
        Watcher().Tick();
        QVERIFY(!Watcher().Queued(IdOf("lot")) && !Watcher().Queued(IdOf("other")));
    }

    void theUsersSearchGoesAheadOfABackgroundPage() {
        const int id = IdOf("other");
        // The search's first page (its keyword as the site receives it)
        // hangs for a while on its way.
        world_->Site().Get(CONTROL, "/fault?kind=stall&match=" + PercentEncoded(QStringLiteral("%FD01%C8")) +
                                        "&count=1&seconds=5");
        QSignalSpy finished(&Watcher(), &SavedSearchWatcher::runFinished);
        // The user searches while the page is on its way, from the events
        // the background fetch lets through.
        bool searched = false;
        QString refused;
        int rows = 0;
        QString firstTitle;
        QTimer user;
        QElapsedTimer busy;
        connect(&user, &QTimer::timeout, this, [&] {
            if (searched || !NetworkOperation::Busy())
                return;
            // Once the page has surely reached the site and hangs there.
            if (!busy.isValid())
                busy.start();
            if (busy.elapsed() < 500)
                return;
            searched = true;
            user.stop();
            // A refusal would show the busy message: none may open.
            auto stop = OnNextModal([&](QWidget* modal) {
                refused = modal->objectName() + QLatin1Char(' ') + QLatin1String(modal->metaObject()->className());
                for (QLabel* label : modal->findChildren<QLabel*>())
                    refused += QLatin1Char(' ') + label->text();
            });
            frame_->KeywordBox()->setCurrentText(QStringLiteral("管理02番"));
            frame_->OnCommand(SEARCH_TARGET_ALL);
            *stop = true;
            rows = frame_->DataView()->RowCount();
            firstTitle = FromSjis(frame_->DataView()->Row(0).title);
        });
        user.start(10);
        Watcher().RunNow(id);
        QTRY_VERIFY_WITH_TIMEOUT(searched, 20000);
        QVERIFY2(refused.isEmpty(), qPrintable(refused));
        QVERIFY(rows > 100);
        QVERIFY(firstTitle.contains(QStringLiteral("管理02番")));
        // The interrupted page is read again, and the run ends as usual.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(finished.front().at(0).toInt(), id);
    }
};

QTEST_MAIN(SavedSearchWebTest)
#include "SavedSearchWebTest.moc"
