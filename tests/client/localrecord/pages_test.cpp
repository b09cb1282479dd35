// The local record page offscreen: the manager tab (screenshot), the
// overwrite choices and their save, Start without a folder, Stop's busy
// buttons, column widths, the save-path delegate's hit areas and the folder
// picker's same-drive rule, the dialog's result, the record channel table's
// header tri-state and status texts.
#include "local_record_fixture.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "localrecoperatmodel.h"
#include "popup_spy.h"
#include "ztappsettings.h"
#include "ztcheckboxheaderview.h"
#include "ztlocaldiskdelegate.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecdiskmodel.h"
#include "ztlocalrecmanger.h"
#include "ztlocalrecordschedule.h"
#include "ztlocalsetrecpath.h"
#include "ztxpcombobox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>

namespace {

// Replaces the whole folder list of the shared disk model. A status of 2 marks a folder as
// checked, 0 as unchecked; an empty list clears the model for the next test.
void setFolders(const QList<QPair<QString, int>>& folders)
{
    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    ztLocalRecDiskModel* m = ztLocalRecDiskModel::getInstance();
    // The list holds plain pointers, so the entries are deleted before the list is cleared. Row
    // pointers fetched earlier are dangling after this call.
    qDeleteAll(m->records());
    m->records().clear();
    for (const auto& f : folders) {
        auto* r = new ZTSavePathInfo;
        r->path = f.first;
        r->status = f.second;
        r->total = 102400;
        r->free = 51200;
        // 3072 is 3 times 1024, which matches the text 3 on the next line.
        r->reserve = 3072;
        r->reserveText = QStringLiteral("3");
        m->records().append(r);
    }
    // Brings the visible rows in line with the new list, still under the lock so that nobody
    // holding it sees one without the other.
    m->rebuildRows();
}

} // namespace

// The folder model and the channel table are single instances that outlive a test. Whatever a test
// puts into them has to be taken out in TearDown, while the channels, owned by the base fixture's
// owner object, still exist.
class Pages : public LocalRecordTest
{
protected:
    void TearDown() override
    {
        setFolders({});
        // The picker hook may hold references to locals of the test body, which are gone by now.
        ztLocalRecManger::s_pickFolder = nullptr;
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("localRecord/overwriteIndex"));
        ZTAppSettings::instance()->m_bTwoDayOverwrite = false;
        LocalRecOperatModel* t = LocalRecOperatModel::getLocalReModel();
        // A test may have removed a row itself; removeitem leaves a channel that is not in the
        // table untouched, so the second call does no harm.
        for (ztChannelData* c : rows)
            t->removeitem(c);
    }
    // Channels inserted into the shared table, kept for TearDown. The list does not own them.
    QList<ztChannelData*> rows;
};

TEST_F(Pages, TheManagerTabShowsFoldersAndChannelsAndSavesTheOverwriteRule)
{
    // Stored before the page is built, because the combo box picks its current entry from the
    // setting when it is filled.
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("localRecord/overwriteIndex"), 7);
    setFolders({{records.path(), 2}, {records.path() + QStringLiteral("/second"), 0}});
    LocalRecOperatModel* t = LocalRecOperatModel::getLocalReModel();
    for (quint64 id : {71, 72}) {
        ztChannelData* c = channel(id, &owner);
        c->setTreeItemName(QStringLiteral("Channel %1").arg(id));
        // The second argument is the status code: 0 for channel 71 and 10 for channel 72, read
        // back below as texts 1110 and 1109 in column 5.
        t->insertNewRow(c, id == 71 ? 0 : 10);
        rows << c;
    }
    ztLocalRecordSchedule page(nullptr);
    page.resize(1000, 600);
    page.show();
    auto* tabs = page.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(0), LoadStringFromID(1149));
    ztLocalRecManger* m = page.manager();
    auto* combo = m->findChild<ZTXPComboBox*>(QStringLiteral("m_pComOverWrite"));
    ASSERT_NE(combo, nullptr);
    QList<int> values;
    for (int i = 0; i < combo->count(); ++i)
        values << combo->itemData(i).toInt();
    EXPECT_EQ(values, (QList<int>{-1, 0, 1, 3, 7, 14, 30, 90, 180, 365})) << "2 only in its editions";
    EXPECT_EQ(combo->currentData().toInt(), 7);
    auto* disk = m->findChild<QTableView*>(QStringLiteral("m_pTableDisk"));
    auto* rec = m->findChild<QTableView*>(QStringLiteral("m_pTableRecord"));
    ASSERT_TRUE(disk && rec);
    EXPECT_EQ(disk->model()->rowCount(), 2);
    EXPECT_EQ(rec->model()->rowCount(), 2);
    EXPECT_EQ(rec->model()->index(0, 5).data().toString(), LoadStringFromID(1110));
    EXPECT_EQ(rec->model()->index(1, 5).data().toString(), LoadStringFromID(1109));
    // Lets pending layout and paint events run before the page is captured.
    QApplication::processEvents();
    page.grab().save(clienttest::outputDir() + QStringLiteral("/local_record_manager.png"));

    // Widths: the folder column takes what the check, number, edit and the
    // four figures leave (a whole path did not fit 150 pixels).
    disk->resize(1000, 200);
    ztLocalRecManger::sizeColumns(disk);
    QApplication::processEvents();
    QList<int> widths;
    for (int i = 0; i < 8; ++i)
        widths << disk->columnWidth(i);
    // The fixed columns take 20 + 40 + 60 + 4 * 90 = 480 pixels. A viewport 1000 wide would leave
    // 520 for the folder; the limit of 450 below leaves room for the frame and a scroll bar.
    const int folder = disk->viewport()->width() - (20 + 40 + 60 + 4 * 90);
    EXPECT_EQ(widths, (QList<int>{20, 40, folder, 60, 90, 90, 90, 90}));
    EXPECT_GT(folder, 450);

    zt_fake::PopupSpy popups;
    // -1 is here the value of an entry, looked up by its data; the entry's position in the list is
    // a different number.
    combo->setCurrentIndex(combo->findData(-1));
    m->SaveDiskChange();
    EXPECT_EQ(ZTAppSettings::instance()->overwriteIndex.value(), -1);
    EXPECT_TRUE(popups.showedText(1122));

    // The edition's 2-day choice; a stored value not offered selects nothing.
    ZTAppSettings::instance()->m_bTwoDayOverwrite = true;
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("localRecord/overwriteIndex"), 5);
    ZTXPComboBox other;
    ztLocalRecManger::fillOverwrite(&other);
    EXPECT_NE(other.findData(2), -1);
    // Here -1 is a position and means that no entry is selected. 5 is not among the choices, and
    // it must not be turned silently into a neighbouring one.
    EXPECT_EQ(other.currentIndex(), -1);
}

// Start needs both a checked channel and a checked folder. The first half has the channel but a
// folder with status 0, so a message appears and the channel stays off.
TEST_F(Pages, StartNeedsAFolderAndStopKeepsTheButtonsBusyUntilDone)
{
    setFolders({{records.path(), 0}});
    ztLocalRecManger m;
    zt_fake::PopupSpy popups;
    ztChannelData* c = channel(81, &owner);
    c->m_nPlanChecked = 2;
    LocalRecOperatModel::getLocalReModel()->insertNewRow(c, 10);
    rows << c;
    m.OnStartCheckedRecord();
    EXPECT_TRUE(popups.showedText(1127));
    EXPECT_FALSE(c->m_bPlanStart);

    setFolders({{records.path(), 2}});
    m.OnStartCheckedRecord();
    EXPECT_TRUE(c->m_bPlanStart);
    // Status 12 is set by Start itself, replacing the 10 the row was inserted with.
    EXPECT_EQ(LocalRecOperatModel::getLocalReModel()->status(c), 12);
    EXPECT_EQ(LocalRecOperatModel::getLocalReModel()->savePath(), records.path());

    auto* start = m.findChildren<QPushButton*>().value(1);
    // The three buttons share one object name, so they are told apart by position: 1 is Start and
    // 2 is Stop. A change in the order they are created in breaks this lookup.
    QList<QPushButton*> buttons = m.findChildren<QPushButton*>(QStringLiteral("tablebtn"));
    ASSERT_EQ(buttons.size(), 3);
    start = buttons.at(1);
    QPushButton* stop = buttons.at(2);
    EXPECT_EQ(stop->text(), LoadStringFromID(1069));
    // Stop returns before its work is finished. Both buttons are locked meanwhile, so neither
    // action can be clicked again until the stop is complete.
    m.OnStopCheckedRecord();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    ASSERT_TRUE(clienttest::waitFor([&] { return stop->isEnabled(); }, 10000));
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(Pages, TheEditButtonAndTheFolderPicker)
{
    setFolders({{records.path(), 2}});
    ztLocalRecDiskModel* model = ztLocalRecDiskModel::getInstance();
    ztlocaldiskdelegate delegate;
    QSignalSpy modify(&delegate, &ztlocaldiskdelegate::ModifyPath), change(&delegate, &ztlocaldiskdelegate::ChangePath);
    QStyleOptionViewItem option;
    option.rect = QRect(100, 0, 150, 30);
    const QRect button = ztlocaldiskdelegate::buttonRect(option.rect);
    // The button is 20 by 20 and centred in the cell: 100 + (150 - 20) / 2 = 165 across and (30 -
    // 20) / 2 = 5 down.
    EXPECT_EQ(button, QRect(165, 5, 20, 20));
    const QModelIndex edit = model->index(0, 3), folder = model->index(0, 2);
    // Calls the delegate directly, without a view, so the result shows whether the event was
    // consumed.
    auto send = [&](QEvent::Type type, QPoint at, const QModelIndex& i, Qt::MouseButton b = Qt::LeftButton) {
        QMouseEvent e(type, at, b, b, Qt::NoModifier);
        return delegate.editorEvent(&e, model, option, i);
    };
    // Releasing inside the button is what opens the picker, not pressing. The button covers x 165
    // to 184 and y 5 to 24, so (184, 24) is its last point and (185, 25) lies just outside. Moves
    // and releases are consumed even when they do nothing.
    struct Case {
        const char* what;
        QEvent::Type type;
        QPoint at;
        bool consumed;
        int modifies;
    } cases[] = {
        {"press inside", QEvent::MouseButtonPress, QPoint(170, 10), false, 0},
        {"release inside", QEvent::MouseButtonRelease, QPoint(170, 10), true, 1},
        {"release outside", QEvent::MouseButtonRelease, QPoint(110, 10), true, 0},
        {"release on the edge", QEvent::MouseButtonRelease, QPoint(184, 24), true, 1},
        {"release just past it", QEvent::MouseButtonRelease, QPoint(185, 25), true, 0},
        {"move", QEvent::MouseMove, QPoint(170, 10), true, 0},
    };
    for (const Case& c : cases) {
        modify.clear();
        EXPECT_EQ(send(c.type, c.at, edit), c.consumed) << c.what;
        EXPECT_EQ(modify.count(), c.modifies) << c.what;
    }
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, QPoint(120, 10), folder));
    EXPECT_EQ(change.count(), 1) << "a double click on the folder opens the picker too";

    // The picker: same first character taken, another drive refused.
    zt_fake::PopupSpy popups;
    QString asked;
    QString answer = records.path() + QStringLiteral("/picked");
    // Stands in for the folder dialog. It notes the folder the picker would start in and returns
    // the current answer, which is captured by reference so it can change between calls.
    ztLocalRecManger::s_pickFolder = [&](const QString& start) {
        asked = start;
        return answer;
    };
    ztLocalRecManger::modifyVideoPath(0);
    EXPECT_EQ(asked, records.path());
    EXPECT_EQ(model->row(0)->path, answer);
    answer = QStringLiteral("D:/rec");
    // Only the first character is compared. The present path starts with a slash and the answer
    // with D, so the choice is refused with a message and the row keeps its path.
    ztLocalRecManger::modifyVideoPath(0);
    EXPECT_TRUE(popups.showedText(1123));
    EXPECT_EQ(model->row(0)->path, records.path() + QStringLiteral("/picked"));
    // The picked folder was never created on disk, so the picker cannot start there. For a path
    // such as D:/rec the first three characters are the drive root.
    ztLocalRecManger::modifyVideoPath(0);
    EXPECT_EQ(asked, records.path().left(3)) << "a folder that is not there starts at its first three characters";
    ztLocalRecManger::modifyVideoPath(7); // no such row: nothing
}

// Ticking the row changes the model, and OK then saves it and ends the dialog once. The current
// record folder must afterwards be the ticked one.
TEST_F(Pages, TheDialogEndsDoneAfterSaveAndMakesTheCheckedRowCurrent)
{
    setFolders({{records.path(), 0}});
    ztLocalSetRecPath content;
    QSignalSpy done(&content, &Widget_DialogBase::doneRequest);
    ztLocalRecDiskModel::getInstance()->setData(ztLocalRecDiskModel::getInstance()->index(0, 0), 2, Qt::CheckStateRole);
    content.okButton()->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).toInt(), int(ResultType_Done));
    ztLocalRecDiskModel::getInstance(); // made outside the lock it takes
    // Taken after the click has returned, to read the current folder under the same lock that
    // guards the list.
    QMutexLocker lock(&ztLocalRecDiskModel::s_localSaveMutex);
    EXPECT_EQ(ztLocalDiskMng::getInstance()->getRecrodDir(), records.path());
}

// The signal carries the header's state: 0 when no row is checked, 1 when some are and 2 when all
// are. One of three rows gives 1, all three give 2.
TEST_F(Pages, RecordTableHeaderFollowsTheChecksAndStatusTexts)
{
    LocalRecOperatModel* t = LocalRecOperatModel::getLocalReModel();
    QSignalSpy header(t, &LocalRecOperatModel::checkStateToHeaderView);
    for (quint64 id : {91, 92, 93}) {
        ztChannelData* c = channel(id, &owner);
        t->insertNewRow(c, 10);
        rows << c;
    }
    t->setData(t->index(0, 0), 2, Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    t->setData(t->index(1, 0), 2, Qt::CheckStateRole);
    t->setData(t->index(2, 0), 2, Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 2);
    for (int r = 0; r < 3; ++r)
        t->setData(t->index(r, 0), 0, Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 0);
    // Column 1 is not a check box cell, so the edit must be reported as refused.
    EXPECT_FALSE(t->setData(t->index(0, 1), 2, Qt::DisplayRole));

    // An unknown code such as 99 falls back to the text of code 7.
    struct Code {
        int code, text;
    } codes[] = {{0, 1110}, {2, 1091}, {3, 1111}, {4, 1093}, {5, 1094}, {6, 1095}, {7, 1096},
                 {8, 1112}, {9, 1113}, {10, 1109}, {11, 1114}, {12, 1167}, {99, 1096}};
    for (const Code& c : codes)
        EXPECT_EQ(LocalRecOperatModel::statusText(c.code), LoadStringFromID(c.text)) << c.code;

    // Start leaves switched-on rows alone; a removed row's flags are cleared.
    rows.at(0)->m_nPlanChecked = 2;
    rows.at(1)->m_nPlanChecked = 2;
    rows.at(1)->m_bPlanStart = true;
    // Gives the row that is already on a status of 0, which differs from the 12 that Start sets;
    // still finding 0 afterwards proves that Start passed it by.
    t->localRecordStatusChanegeRes(rows.at(1), 0);
    t->StartCheckedRecord(records.path());
    EXPECT_EQ(t->status(rows.at(0)), 12);
    EXPECT_EQ(t->status(rows.at(1)), 0);
    // Two of the three rows are on: the one just started and the one that was on before. The third
    // was not checked.
    EXPECT_EQ(t->getRecordChs(), 2);
    ztChannelData* stranger = channel(99, &owner);
    stranger->m_bPlanStart = true;
    t->removeitem(stranger);
    EXPECT_TRUE(stranger->m_bPlanStart) << "not in the table: untouched";
    t->removeitem(rows.at(1));
    EXPECT_FALSE(rows.at(1)->m_bPlanStart);
    EXPECT_EQ(t->rowCount(), 2);

    // A click on the check box cell toggles only inside the indicator, only with the left button.
    QTableView view;
    view.setModel(t);
    view.resize(600, 200);
    auto* d = new LocalRecDelegate(&view);
    view.setItemDelegate(d);
    view.show();
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = view.visualRect(t->index(0, 0));
    option.widget = &view;
    QStyleOptionViewItem o(option);
    // The style gives a rectangle for the check box only if the option says there is one. The flag
    // is set on a copy, so the delegate is tested with an option that lacks it.
    o.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &o, &view);
    const int before = t->index(0, 0).data(Qt::CheckStateRole).toInt();
    QMouseEvent right(QEvent::MouseButtonPress, box.center(), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    d->editorEvent(&right, t, option, t->index(0, 0));
    EXPECT_EQ(t->index(0, 0).data(Qt::CheckStateRole).toInt(), before);
    // Still within the cell but near its right edge, well away from the check box.
    QMouseEvent outside(QEvent::MouseButtonPress, QPoint(option.rect.right() - 1, option.rect.center().y()),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    d->editorEvent(&outside, t, option, t->index(0, 0));
    EXPECT_EQ(t->index(0, 0).data(Qt::CheckStateRole).toInt(), before);
    QMouseEvent inside(QEvent::MouseButtonPress, box.center(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(d->editorEvent(&inside, t, option, t->index(0, 0)));
    // Works from either starting state: a checked row becomes 0 and any other becomes 2, with no
    // partial state in between.
    EXPECT_EQ(t->index(0, 0).data(Qt::CheckStateRole).toInt(), before == 2 ? 0 : 2);
}
