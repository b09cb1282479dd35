// The log page on a real "Alarm" database (rows written with the sqlite3
// tool): its table model's pages and columns, the searches and their
// refusals, paging at its ends, the export read back with openpyxl and the
// hidden XML import.
#include "logs_test_util.h"

#include "fake_devices.h"
#include "text_fit.h"
#include "model_msghelper.h"
#include "qlinedelegate.h"
#include "ztdatetimeedit.h"
#include "ztlocallogsmodel.h"
#include "ztlog.h"
#include "ztlogpage.h"
#include "ztlogsearchdelege.h"
#include "ztsystemlogtable.h"
#include "ztchanneldata.h"
#include "ztgroupdata.h"
#include "zttimescale.h"
#include "zttreemodel.h"
#include "ztxpcombobox.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QSortFilterProxyModel>
#include <QTreeView>

using zt_fake::ClientDatabases;

namespace {

// Drives the log page the way a user would. The fixture fills the "Alarm" database or a test
// writes an XML file, the page's widgets are found by object name and clicked, and the outcome is
// read from the page's table model, its labels and the last message. A search or export also
// writes a system log row of its own, so tests compare row counts from before and after instead of
// fixed totals. Results may arrive through the event loop, which is why several tests wait on the
// model before reading it. The helper below numbers its records from 0, so the 31st is "T30".
QList<ZTLogBaseClass*> records(int n)
{
    QList<ZTLogBaseClass*> out;
    for (int i = 0; i < n; ++i) {
        auto* r = new ZTLogBaseClass;
        r->groupName = QStringLiteral("G%1").arg(i);
        r->typeText = QStringLiteral("T%1").arg(i);
        out << r;
    }
    return out;
}

class LogPageTest : public ::testing::Test
{
protected:
    // Runs after the members are built, so the page already exists when the admin account is added
    // and made current. If the databases did not open, the assertion ends SetUp before an account
    // is written.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        logtest::addAccount("admin", 0);
        logtest::become("admin");
    }
    // n system log rows of today (sub type 1, the login).
    void systemRows(int n, const QString& comment = QString())
    {
        QStringList values;
        const QString day = QDate::currentDate().toString("yyyy-MM-dd");
        for (int i = 0; i < n; ++i)
            values << QString("(1, '%1 10:%2:%3', 1, 0, '%4')")
                          .arg(day)
                          .arg(i / 60, 2, 10, QChar('0'))
                          .arg(i % 60, 2, 10, QChar('0'))
                          .arg(comment);
        int rc = 0;
        db.sqlite3Alarm("INSERT INTO TSystemLog (UserID, HappenTime, LogType, Content, Comment) VALUES " +
                            values.join(',') + ";",
                        &rc);
        ASSERT_EQ(rc, 0);
    }
    // The flush comes before the count because the program writes its rows through its own
    // connection while the tool reads the database from outside. Output that is not a number
    // becomes 0 and shows up as a wrong count.
    int systemLogCount()
    {
        ClientDatabases::flush();
        return db.sqlite3Alarm("SELECT count(*) FROM TSystemLog;").trimmed().toInt();
    }
    // Returns null when no child has both this name and this type. Most callers use the result at
    // once, so renaming a widget in the page means changing the strings here as well.
    template <class T>
    T* find(const char* name)
    {
        return page->findChild<T*>(QLatin1String(name));
    }
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand. Without it, whatever the page ties to activated would not run and it would
    // keep the state of the former type.
    void chooseMainType(int index)
    {
        auto* combo = find<ZTXPComboBox>("m_pComMainType");
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Declared before the page on purpose: members are built in this order and destroyed in
    // reverse, so the databases are there for the page's whole life, its constructor and
    // destructor included.
    ClientDatabases db{clienttest::appDir()};
    std::unique_ptr<ZTLogPage> page{new ZTLogPage(nullptr)};
};

} // namespace

TEST(LogModelTest, PagesAndColumnsByKind)
{
    ZTLocalLogsModel m;
    struct Case {
        int records, page, rows;
        QString firstType;
    };
    // With 30 rows to a page, 31 records leave one row on page 2 and its first record is T30. Page
    // 2 of exactly 30 records is past the end and must come out empty, as must page 1 of an empty
    // list.
    const Case cases[] = {{31, 1, 30, "T0"}, {31, 2, 1, "T30"}, {60, 2, 30, "T30"}, {30, 2, 0, ""}, {0, 1, 0, ""}};
    for (const Case& c : cases) {
        m.setLogs(records(c.records));
        m.onePageLogs(c.page);
        EXPECT_EQ(m.rowCount(), c.rows) << c.records << "/" << c.page;
        // The item count is that of the whole result while the row count is that of the page
        // shown: 31 against 1 for the second case.
        EXPECT_EQ(m.itemCount(), c.records);
        if (c.rows) {
            // Column 0 numbers the rows within the page, so it starts again at 1: the only row of
            // page 2 of 31 records shows 1, not 31.
            EXPECT_EQ(m.index(0, 0).data().toInt(), 1);
            EXPECT_EQ(m.index(c.rows - 1, 0).data().toInt(), c.rows);
            EXPECT_EQ(m.index(0, 3).data().toString(), c.firstType);
        }
    }
    // The first argument selects the set of columns: four for 2, with the type in column 1, and
    // six for 0. The loop above, which made no such call, found the type in column 3. Code that
    // reads cells by number therefore depends on the kind chosen last.
    m.updateHeaderData(2, true);
    m.setLogs(records(1));
    m.onePageLogs(1);
    ASSERT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.index(0, 1).data().toString(), "T0");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), LoadStringFromID(492));
    m.updateHeaderData(0, false);
    m.setLogs(records(1));
    EXPECT_EQ(m.columnCount(), 6);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), LoadStringFromID(491));
}

TEST_F(LogPageTest, SystemLogsPageThroughTheirEnds)
{
    // One row more than two full pages, so that there is a third page. The test sets no dates, so
    // the page's default range has to cover ten o'clock of today.
    systemRows(61);
    const int before = systemLogCount();
    chooseMainType(2);
    find<QPushButton>("m_pBtnSearch")->click();
    // The search writes its own system row after the rows searched, or before:
    // either way the result holds the 61 rows and possibly that one.
    const int count = page->logModel()->itemCount();
    EXPECT_GE(count, 61);
    EXPECT_EQ(systemLogCount(), before + 1);
    EXPECT_FALSE(page->waiting());
    // Rounds up to whole pages: 61 rows give 90 / 30 = 3, and 62, with the search's own row, give
    // 91 / 30 = 3 as well.
    EXPECT_EQ(page->pageCount(), (count + 29) / 30);
    EXPECT_EQ(find<QLabel>("m_pLabPages")->text(), QString("/%1").arg(page->pageCount()));
    EXPECT_TRUE(find<QPushButton>("m_pBtnBackup")->isEnabled());
    auto* first = find<QToolButton>("m_pBtnFrist");
    auto* prev = find<QToolButton>("m_pBtnPrev");
    auto* next = find<QToolButton>("m_pBtnNext");
    auto* last = find<QToolButton>("m_pBtnLast");
    EXPECT_FALSE(first->isEnabled());
    EXPECT_FALSE(prev->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // On the last page the forward buttons go off and the backward ones come on, the mirror of
    // page 1. What is left there is the count less the full pages before it: 61 - 60 = 1 row, or 2
    // when the search's own row was found too.
    last->click();
    EXPECT_EQ(page->currentPage(), page->pageCount());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_FALSE(last->isEnabled());
    EXPECT_TRUE(prev->isEnabled());
    EXPECT_EQ(page->logModel()->rowCount(), count - 30 * (page->pageCount() - 1));
    // Return in the page edit: 0, text and beyond the count refuse with 195.
    auto* edit = find<QLineEdit>("m_pEditPage");
    for (const QString& typed : {QString("0"), QString("x"), QString::number(page->pageCount() + 1)}) {
        // Clears the last message before each try. Otherwise the refusal of the previous value
        // would still be there and the check would pass even if this value had been accepted.
        Msg().setMsg(QString(), 0, false);
        edit->setText(typed);
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // The key goes to the page and not to the edit, so it is the page's own key handling that
        // reads the typed number. sendEvent delivers before it returns and does not take the event
        // over, so a local event is enough.
        QCoreApplication::sendEvent(page.get(), &ret);
        EXPECT_EQ(Msg().lastText(), LoadStringFromID(195)) << typed.toStdString();
        EXPECT_EQ(page->currentPage(), page->pageCount());
    }
    edit->setText("2");
    // The keypad's Enter is a different key code from Return, and both have to work. Page 2 of 3
    // lies within the range, so it is accepted.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    QCoreApplication::sendEvent(page.get(), &ret);
    EXPECT_EQ(page->currentPage(), 2);
    first->click();
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_EQ(page->logModel()->rowCount(), 30);
}

TEST_F(LogPageTest, RefusalsOfTheThreeSourcesStillLogTheSearch)
{
    // Start not before end.
    auto* start = find<ZtDateTimeEdit>("m_pDateStart");
    auto* end = find<ZtDateTimeEdit>("m_pDateEnd");
    // Kept so that the range can be put back before the next source is tried; left as it is, the
    // range would remain a reason to refuse the later searches.
    const QDateTime s = start->dateTime();
    // Equal ends are already refused with text 484, so a valid range needs a start strictly before
    // its end. The refused search still adds its one system row.
    start->setDateTime(end->dateTime());
    int before = systemLogCount();
    find<QPushButton>("m_pBtnSearch")->click();
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(484));
    EXPECT_EQ(systemLogCount(), before + 1);
    start->setDateTime(s);
    // Alarm logs without a checked channel.
    chooseMainType(0);
    before = systemLogCount();
    find<QPushButton>("m_pBtnSearch")->click();
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(1225));
    EXPECT_EQ(systemLogCount(), before + 1);
    EXPECT_FALSE(page->waiting());
    // Device logs without a chosen device.
    auto* tabs = find<QTabWidget>("m_pTabWidget");
    tabs->setCurrentIndex(1);
    // Setting the index by code sends no tab click, so the page's handler is called directly. On
    // the device tab it hides the sub type and offers eight main types, the last of which carries
    // 7 as its data.
    page->tabClicked(1);
    EXPECT_TRUE(find<ZTXPComboBox>("m_pComSubType")->isHidden());
    EXPECT_EQ(find<ZTXPComboBox>("m_pComMainType")->count(), 8);
    EXPECT_EQ(find<ZTXPComboBox>("m_pComMainType")->itemData(7).toInt(), 7);
    find<QPushButton>("m_pBtnSearch")->click();
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(485));
    // Clicking the current tab again resets the type combos.
    tabs->setCurrentIndex(0);
    page->tabClicked(0);
    // Moves the main type away from its first entry, so that the reset by the next click is
    // visible. The page is never shown in this test, hence isHidden(), which reports an explicit
    // hide; isVisible() would be false for each child here.
    chooseMainType(2);
    page->tabClicked(0);
    EXPECT_EQ(find<ZTXPComboBox>("m_pComMainType")->currentIndex(), 0);
    EXPECT_FALSE(find<ZTXPComboBox>("m_pComSubType")->isHidden());
}

// The rail's two pictures stand out from their tabs' ground, the shown
// tab's (white strokes) as well as the other's.
TEST_F(LogPageTest, BothRailIconsShowOnTheirTabs)
{
    auto* tabs = find<QTabWidget>("m_pTabWidget");
    ASSERT_TRUE(tabs);
    page->resize(1200, 800);
    page->show();
    // Lets the pending show and layout events run, so that the tab rectangles read next belong to
    // the page at its new size.
    QCoreApplication::processEvents();
    QTabBar* bar = tabs->tabBar();
    const QImage shot = bar->grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/log_page_rail.png"));
    for (int t = 0; t < 2; ++t) {
        SCOPED_TRACE(t);
        // Tab rectangles are in widget coordinates but are used as pixel positions in the shot,
        // which agrees at a device pixel ratio of 1. Clipping to the image keeps the pixel reads
        // inside it, and a tab wholly outside fails the next check.
        const QRect r = bar->tabRect(t).intersected(shot.rect());
        ASSERT_FALSE(r.isEmpty());
        // The tab's ground at its corner, and how many pixels of the tab differ from it clearly.
        const QColor ground = shot.pixelColor(r.left() + 2, r.top() + 2);
        // Counts the pixels whose lightness is more than 80 away from the ground, in either
        // direction, so white strokes on a dark tab and dark strokes on a light one both score. A
        // white pixel (255) on a ground of 100 counts, one of 170 does not. More than 40 such
        // pixels are wanted, so a few stray ones are not taken for a picture.
        int strokes = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                strokes += qAbs(shot.pixelColor(x, y).lightness() - ground.lightness()) > 80;
        EXPECT_GT(strokes, 40) << "the picture vanishes on its tab";
    }
}

TEST_F(LogPageTest, TheWaitEndsAtItsScaledLimitAndALateResultIsStillShown)
{
    // Stands in for an answer that comes too late: it is started only after the wait has ended.
    // The page is the connection's context object, so the handler is dropped if the page goes
    // first. The posted event belongs to Qt's queue and carries the three records with it.
    QTimer late;
    late.setSingleShot(true);
    QObject::connect(&late, &QTimer::timeout, page.get(), [&] {
        QList<ZTLogBaseClass*> rows = records(3);
        QCoreApplication::postEvent(page.get(), new QlogEvent(QlogEvent::kType, rows, page.get()));
    });
    QElapsedTimer clock;
    clock.start();
    page->startWaitForDialg(nullptr); // returns when the wait timer closed the dialog
    EXPECT_FALSE(page->waiting());
    // The wait has to last for its scaled limit and not merely end. The 50 ms taken off allow for
    // Qt's coarse timers, which may fire slightly early.
    EXPECT_GE(clock.elapsed(), ZtTimeScale::ms(ZTLogPage::kWaitMs) - 50);
    late.start(10);
    // The model still takes the records although the page no longer waits, and the item label is
    // written for them too. The loop is needed because both the timer and the posted event depend
    // on events being run.
    ASSERT_TRUE(clienttest::waitFor([&] { return page->logModel()->itemCount() == 3; }));
    EXPECT_EQ(find<QLabel>("m_pLabItems")->text(), LoadStringFromID(483).arg(3));
}

TEST_F(LogPageTest, TheExportHoldsEveryRecordAsTextAndTheImportTakesNoDtd)
{
    const QString dir = clienttest::outputDir() + "/log_export";
    QDir().mkpath(dir);
    const QString xml = dir + "/logs.xml";
    {
        // The file lives in its own block so that it is closed, and thereby written out, before
        // the page opens it.
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray body = "<?xml version=\"1.0\"?>\n<Logs>\n";
        // 35 records fill one page and part of a second. The day is i % 9 + 1, which stays a
        // single digit behind the fixed 0: the last record, i = 34, gets 2026-05-08. Record 0 has
        // a text that a spreadsheet could read as a formula.
        for (int i = 0; i < 35; ++i)
            body += QString("<Log><HappenTime>2026-05-0%1 10:00:00</HappenTime><Content>%2</Content>"
                            "<GroupName>Yard &amp; gate</GroupName><GroupChannelName>CH%3</GroupChannelName>"
                            "<Type>Login</Type></Log>\n")
                        .arg(i % 9 + 1)
                        .arg(i == 0 ? "=1+2" : QString("entry %1").arg(i))
                        .arg(i)
                        .toUtf8();
        // An element other than Log ends the reading: the record after Other is well formed, yet
        // the count below stays at 35.
        body += "<Other/><Log><Content>after the end</Content></Log></Logs>\n";
        f.write(body);
    }
    page->importFrom(xml);
    ASSERT_EQ(page->logModel()->itemCount(), 35);
    EXPECT_EQ(page->pageCount(), 2);
    EXPECT_EQ(page->logModel()->getLogForIndex(0)->groupName, "Yard & gate");

    const int before = systemLogCount();
    // Only what follows the last dot of the file name gives way to xlsx. A dot in a directory, as
    // in /tmp/a.b, is left alone, and a name without a suffix simply gets one.
    EXPECT_EQ(ZTLogPage::exportPath(dir + "/report.2026"), dir + "/report.xlsx");
    EXPECT_EQ(ZTLogPage::exportPath("/tmp/a.b/report"), "/tmp/a.b/report.xlsx");
    ASSERT_TRUE(page->exportTo(dir + "/report.2026"));
    EXPECT_EQ(systemLogCount(), before + 1);
    // Prints six lines: the number of rows, the header, the first record, the kind of its details
    // cell, the last record and the Python type of its time. Row 0 is the header, so rows[35] is
    // the 35th record. The type is asked for separately because str() prints a real date just like
    // a text of the same form.
    const QString script = QString(R"(
import openpyxl
wb = openpyxl.load_workbook(%1)
ws = wb.active
rows = list(ws.iter_rows(values_only=True))
print(len(rows))
print("|".join(rows[0]))
print("|".join(str(v) for v in rows[1]))
print(ws["E2"].data_type)
print("|".join(str(v) for v in rows[35]))
print(type(rows[1][3]).__name__)
)")
                               .arg("'" + dir + "/report.xlsx'");
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script});
    ASSERT_TRUE(py.waitForFinished(60000));
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n');
    // Checked before the lines are read by position, since a script that failed prints fewer of
    // them; its error output then becomes the message.
    ASSERT_EQ(out.size(), 6) << py.readAllStandardError().toStdString();
    // 35 records and the header, so the export goes beyond the 30 rows of the page shown.
    EXPECT_EQ(out.at(0), "36");
    EXPECT_EQ(out.at(1), "Group Name|Channel Name|Type|Time|Details");
    EXPECT_EQ(out.at(2), "Yard & gate|CH0|Login|2026-05-01 10:00:00|=1+2");
    // openpyxl reports "s" for a string and "f" for a formula, so the details "=1+2" were stored
    // as plain text.
    EXPECT_EQ(out.at(3), "s");
    EXPECT_EQ(out.at(4), "Yard & gate|CH34|Login|2026-05-08 10:00:00|entry 34");
    EXPECT_EQ(out.at(5), "datetime"); // a date and time, not a text

    // A file with a DTD (and an entity) is refused; the table keeps its rows.
    const QString evil = dir + "/evil.xml";
    {
        QFile f(evil);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?>\n<!DOCTYPE Logs [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                "<Logs><Log><Content>&x;</Content></Log></Logs>\n");
    }
    page->importFrom(evil);
    EXPECT_EQ(page->logModel()->itemCount(), 35);
    // Another root empties the table.
    const QString other = dir + "/other.xml";
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Records><Log><Content>x</Content></Log></Records>");
    }
    page->importFrom(other);
    // Unlike the refused file before it, a wrong root counts as a result without records. The
    // export is then switched off, and the label still says one page, although rounding up 0 rows
    // would give none.
    EXPECT_EQ(page->logModel()->itemCount(), 0);
    EXPECT_FALSE(find<QPushButton>("m_pBtnBackup")->isEnabled());
    EXPECT_EQ(find<QLabel>("m_pLabPages")->text(), "/1");
}

TEST_F(LogPageTest, TheChannelTreeDelegateTogglesTheLogSearchMarks)
{
    zt_fake::FakeDevices fakes;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ASSERT_TRUE(tree);
    ztGroupData* top = fakes.addGroup(1, "All");
    top->setTreeItemType(1);
    // The tree is built from the top down: the group "All", a device level below it and one
    // channel below that, with item types 1, 2 and 3.
    fakes.attach(tree->getRoot(), top);
    ztGroupData* g = fakes.addGroup(101, "NVR");
    g->setTreeItemType(2);
    fakes.attach(top, g);
    ztChannelData* ch = fakes.addChannel(1000, nullptr, 0, 101);
    ch->setTreeItemType(3);
    fakes.attach(g, ch);
    QTreeView view;
    view.setModel(tree);
    ZTLogSearchDelege delegate;
    view.setItemDelegate(&delegate);
    view.expandAll();
    view.resize(300, 300);
    view.show();
    const QModelIndex ci = tree->getModelIndex(ch);
    // The view does not paint here, so the option it would pass to the delegate is put together by
    // hand. The style places a check box only for an item that declares one, and from that the
    // middle of the box is worked out as the point to press. Expanding and showing the view first
    // gives the channel row a rectangle.
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.rect = view.visualRect(ci);
    opt.widget = &view;
    opt.state |= QStyle::State_Enabled;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view).center();
    QMouseEvent right(QEvent::MouseButtonPress, box, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // A right press is left unhandled and must not mark anything. That shows in the next step: one
    // left press leaves the channel marked, where a second toggle would have cleared it.
    EXPECT_FALSE(delegate.editorEvent(&right, tree, opt, ci));
    QMouseEvent press(QEvent::MouseButtonPress, box, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(delegate.editorEvent(&press, tree, opt, ci));
    EXPECT_EQ(tree->logSearchCheckLs(), QList<ztChannelData*>({ch}));
    // The group's own mark follows its channels: with its only channel marked it becomes 2.
    EXPECT_EQ(g->m_nLogSearchCheck, 2);
    // The same press again takes the mark off, so a press toggles and does not merely set.
    EXPECT_TRUE(delegate.editorEvent(&press, tree, opt, ci));
    EXPECT_TRUE(tree->logSearchCheckLs().isEmpty());
    // The model comes from the service locator and not from this test, so no search mark is left
    // in it.
    tree->clearChkForLogSearch();
}

// The search tree lists the devices and their channels in ascending order
// of their names, as the other pages' trees do (it listed them backwards).
TEST_F(LogPageTest, TheSearchTreeListsDevicesInAscendingOrder)
{
    zt_fake::FakeDevices fakes;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ASSERT_TRUE(tree);
    ztGroupData* top = fakes.addGroup(1, "All");
    top->setTreeItemType(1);
    fakes.attach(tree->getRoot(), top);
    // Added out of order, so that an unsorted tree would show too. The letter at position 4 makes
    // the ids: A is 65, which gives group 265 and channel 3065.
    for (const char* name : {"NVR B", "NVR A", "NVR C"}) {
        ztGroupData* g = fakes.addGroup(200 + name[4], name);
        g->setTreeItemType(2);
        fakes.attach(top, g);
        ztChannelData* ch = fakes.addChannel(3000 + name[4], nullptr, 0, g->m_id);
        ch->setTreeItemType(3);
        fakes.attach(g, ch);
    }
    // The groups were attached after the page had built its view, so the proxy is told to filter
    // and sort afresh before its rows are read.
    if (auto* proxy = qobject_cast<QSortFilterProxyModel*>(page->findChild<QTreeView*>(QStringLiteral("m_pTreeGrp"))->model()))
        proxy->invalidate();
    auto* view = page->findChild<QTreeView*>(QStringLiteral("m_pTreeGrp"));
    ASSERT_TRUE(view && view->model());
    QAbstractItemModel* m = view->model();
    QModelIndex topRow;
    // Looks for the group by its text, as the position of its row at the top level is not fixed by
    // this test.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->index(r, 0).data().toString() == QLatin1String("All"))
            topRow = m->index(r, 0);
    ASSERT_TRUE(topRow.isValid());
    QStringList names;
    for (int r = 0; r < m->rowCount(topRow); ++r)
        names << m->index(r, 0, topRow).data().toString();
    EXPECT_EQ(names, (QStringList{"NVR A", "NVR B", "NVR C"}));
}

// A whole date and time fits the time column, at the page's width on a
// 1280 x 800 screen.
TEST_F(LogPageTest, TheTimeColumnFitsAWholeDateAndTime)
{
    ASSERT_NO_FATAL_FAILURE(systemRows(3));
    page->resize(1280, 700);
    page->show();
    chooseMainType(2);
    find<QPushButton>("m_pBtnSearch")->click();
    auto* table = find<QTableView>("m_pTableLog");
    ASSERT_TRUE(table);
    ASSERT_TRUE(clienttest::waitFor([&] { return table->model()->rowCount() > 0; }, 10000));
    page->grab().save(clienttest::outputDir() + QStringLiteral("/log_page_times.png"));
    QStringList cut;
    // Of the texts reported as cut, those that name a cell count here; other entries of the list
    // are ignored.
    for (const QString& c : zt_fake::cutTexts(table))
        if (c.contains(QLatin1String(" cell ")))
            cut << c;
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

// A search hands the page its rows, of which each page shown is made into
// records: the pages, a row outside the page (as the export reads it), a
// search that replaces the result, and the export of every row.
TEST_F(LogPageTest, ASearchsRowsArePagedReplacedAndExportedWhole)
{
    const QDate day = QDate::currentDate().addDays(-1);
    QStringList values;
    for (int i = 0; i < 65; ++i)
        values << QString("(1, '%1 10:%2:%3', 1, 0, 'entry %4')")
                      .arg(day.toString("yyyy-MM-dd"))
                      .arg(i / 60, 2, 10, QChar('0'))
                      .arg(i % 60, 2, 10, QChar('0'))
                      .arg(i);
    int rc = 0;
    db.sqlite3Alarm("INSERT INTO TSystemLog (UserID, HappenTime, LogType, Content, Comment) VALUES " +
                        values.join(',') + ";",
                    &rc);
    ASSERT_EQ(rc, 0);
    page->resize(1280, 700);
    page->show();
    chooseMainType(2);
    // Yesterday only: the search's own system row of today stays out.
    find<ZtDateTimeEdit>("m_pDateStart")->setDateTime(QDateTime(day, QTime(0, 0)));
    find<ZtDateTimeEdit>("m_pDateEnd")->setDateTime(QDateTime(day, QTime(23, 59, 59)));
    auto* subType = find<ZTXPComboBox>("m_pComSubType");
    auto* search = find<QPushButton>("m_pBtnSearch");
    auto* table = find<QTableView>("m_pTableLog");
    ZTLocalLogsModel* m = page->logModel();
    // Column 3 holds the content for system logs. The rows are numbered by age, so row r of the
    // whole result reads "entry" 64 - r, and the checks below follow from that.
    const auto content = [&](int row) { return m->index(row, 3).data().toString(); };

    search->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return m->itemCount() == 65; }, 10000));
    EXPECT_EQ(page->pageCount(), 3);
    ASSERT_EQ(m->rowCount(), 30);
    EXPECT_EQ(content(0), "entry 64"); // newest first
    EXPECT_EQ(content(29), "entry 35");
    EXPECT_EQ(m->index(0, 1).data().toString(), ZTSystemLogTable::getSystemLogType(ZTSystemLog::System_Login));
    EXPECT_EQ(m->index(0, 2).data().toString(), day.toString("yyyy-MM-dd") + " 10:01:04");
    // 65 rows make pages of 30, 30 and 5. The last page starts at result row 60, so its row 4 is
    // result row 64, entry 0; the page before runs from result row 30 to 59, entries 34 to 5.
    find<QToolButton>("m_pBtnLast")->click();
    ASSERT_EQ(m->rowCount(), 5);
    EXPECT_EQ(m->index(0, 0).data().toInt(), 1);
    EXPECT_EQ(content(4), "entry 0");
    find<QToolButton>("m_pBtnPrev")->click();
    ASSERT_EQ(m->rowCount(), 30);
    EXPECT_EQ(content(0), "entry 34");
    EXPECT_EQ(content(29), "entry 5");
    table->viewport()->grab();
    // Rows off the page shown, and the page's own, by their index in the result.
    ASSERT_TRUE(m->getLogForIndex(64) && m->getLogForIndex(0));
    // The second page is on show while these are read: 64 lies on the third page, 0 on the first
    // and 30 is the first row of the page itself. An index of 65 or -1 is outside the result and
    // gives null.
    EXPECT_EQ(m->getLogForIndex(64)->contentText, "entry 0");
    EXPECT_EQ(m->getLogForIndex(0)->contentText, "entry 64");
    EXPECT_EQ(m->getLogForIndex(30)->contentText, "entry 34");
    EXPECT_EQ(m->getLogForIndex(65), nullptr);
    EXPECT_EQ(m->getLogForIndex(-1), nullptr);

    const QString dir = clienttest::outputDir() + "/log_rows_export";
    QDir().mkpath(dir);
    ASSERT_TRUE(page->exportTo(dir + "/rows"));
    QProcess py;
    py.start("/usr/bin/python3", {"-c", QString("import openpyxl\nws = openpyxl.load_workbook('%1').active\n"
                                                "rows = list(ws.iter_rows(values_only=True))\n"
                                                "print(len(rows)); print(rows[1][4]); print(rows[65][4])\n")
                                            .arg(dir + "/rows.xlsx")});
    ASSERT_TRUE(py.waitForFinished(60000));
    // The header and 65 rows make 66, although the page shown holds 30. Column 4 is the details,
    // running from the newest row to the oldest.
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).trimmed().split('\n'),
              QStringList({"66", "entry 64", "entry 0"}))
        << py.readAllStandardError().toStdString();

    // Another sub type (no rows) replaces the result and its records; then all again.
    subType->setCurrentIndex(2);
    emit subType->activated(2);
    search->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return m->itemCount() == 0 && !page->waiting(); }, 10000));
    EXPECT_EQ(m->rowCount(), 0);
    // The page number has to fall back from 2 to 1, and an empty result still counts as being on
    // page 1. Asking for index 0 gives null, not a record of the replaced result.
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_EQ(m->getLogForIndex(0), nullptr);
    table->viewport()->grab();
    subType->setCurrentIndex(0);
    emit subType->activated(0);
    search->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return m->itemCount() == 65; }, 10000));
    EXPECT_EQ(page->currentPage(), 1);
    EXPECT_EQ(content(0), "entry 64");
    table->viewport()->grab().save(clienttest::outputDir() + "/log_rows_page.png");
}

// The line under each row is drawn in the grid colour on the cells' last
// pixel row only.
TEST_F(LogPageTest, EachRowHasItsLineUnderItOnly)
{
    ASSERT_NO_FATAL_FAILURE(systemRows(3));
    page->resize(1280, 700);
    page->show();
    chooseMainType(2);
    find<QPushButton>("m_pBtnSearch")->click();
    auto* table = find<QTableView>("m_pTableLog");
    ASSERT_TRUE(clienttest::waitFor([&] { return table->model()->rowCount() >= 3; }, 10000));
    auto* delegate = qobject_cast<QLineDelegate*>(table->itemDelegate());
    ASSERT_TRUE(delegate);
    // The colour is taken from the delegate's pen and not written out here, so a change of the
    // grid colour does not break the test.
    const QRgb line = delegate->pen().color().rgb();
    const QImage shot = table->viewport()->grab().toImage();
    for (int row = 0; row < 3; ++row) {
        // QRect::bottom() is the last pixel row that belongs to the cell: a cell 30 high at 0 has
        // its line on 29, and 28 must be free of it. Each pixel across the width has to match, so
        // a gap in the line fails as well.
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        int onLine = 0, above = 0;
        for (int x = cell.left(); x <= cell.right(); ++x) {
            onLine += shot.pixel(x, cell.bottom()) == line;
            above += shot.pixel(x, cell.bottom() - 1) == line;
        }
        EXPECT_EQ(onLine, cell.width()) << row;
        EXPECT_EQ(above, 0) << row;
    }
}
