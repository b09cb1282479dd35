// The face configuration page, its library face list model with its row
// delegate and the face database device table: tabs built on first show
// only, header states and checked rows in click order, clicks on and beside
// the cell buttons and boxes, and which devices the database table lists.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "model_servicelocator.h"
#include "ztalarmwidget.h"
#include "attendance_personnelmanagementwidget.h"
#include "ztattendancewidget.h"
#include "ztfaceconfig.h"
#include "ztfaceconfigdatabasedelegate.h"
#include "ztfaceconfigdatabasemodel.h"
#include "ztfaceconfigdelegate.h"
#include "ztfaceconfigmodel.h"
#include "ztrecognition.h"
#include "ztsetupwidget.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Row i can be told from each of its texts: row 1 gives "Person 1", "ID1" and "5551". The Ids
// start at 100, so a test that expects row 2 from a signal cannot pass by accident on the Id 102.
QList<QJsonObject> libraryFaces(int n)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << QJsonObject{{"Id", 100 + i}, {"Name", QStringLiteral("Person %1").arg(i)},
                           {"IdCode", QStringLiteral("ID%1").arg(i)}, {"Phone", QStringLiteral("555%1").arg(i)}};
    return out;
}

// Takes the first argument of each recorded emission as an int, in the order sent. It serves the
// row signals of the delegates as well as the header states, and needs signals that have at least
// one argument.
QList<int> headerStates(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& a : spy)
        out << a.at(0).toInt();
    return out;
}

// The events go to the viewport because an item view handles the mouse there, and visualRect()
// gives its rectangles in viewport coordinates. Press and release share one point; a case that
// needs two different points sends the events itself.
void clickCell(QTableView& view, const QPoint& at)
{
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

TEST(FaceConfigPage, TabsAreBuiltOnFirstShowOnly)
{
    modeltest::Registry r;
    ZTFaceConfig page(nullptr);
    EXPECT_EQ(page.objectName(), QStringLiteral("ZTFaceConfig"));
    QTabWidget* tabs = page.tabWidget();
    ASSERT_EQ(tabs->count(), 4);
    // Names and titles run parallel by tab index. Go by the index and not by the object name: the
    // checks below expect tab 1, "tab_alarm", to fill m_pSetupPage and tab 2, "tab_setup", to fill
    // m_pAlarmPage.
    const char* names[] = {"tab_edit", "tab_alarm", "tab_setup", "tab_attendanceManagement"};
    const int titles[] = {1363, 1646, 1, 1747};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), QLatin1String(names[i]));
        EXPECT_EQ(tabs->tabText(i), LoadStringFromID(titles[i]));
        // The comparison above holds for whatever LoadStringFromID returns, since both sides use
        // it, so a text that starts with a bracket is ruled out separately.
        EXPECT_FALSE(tabs->tabText(i).startsWith('['));
    }
    // Reads the page's pointers anew at each call. The flags stand in tab index order, so a switch
    // to tab 2 shows up as the third one.
    auto built = [&] {
        return QList<bool>{page.m_pRecognitionPage != nullptr, page.m_pSetupPage != nullptr,
                           page.m_pAlarmPage != nullptr, page.m_pAttendancePage != nullptr};
    };
    // The first tab is current from the start, so its page has to exist right after construction,
    // with no tab change and no show() to trigger it.
    EXPECT_EQ(built(), (QList<bool>{true, false, false, false}));
    EXPECT_EQ(page.m_pRecognitionPage->parentWidget(), tabs->widget(0));
    ztRecognition* recognition = page.m_pRecognitionPage;

    // QTabWidget reports -1 when no tab is current, so the slot has to accept it without building
    // anything.
    page.onTabWidgetChange(-1);
    EXPECT_EQ(built(), (QList<bool>{true, false, false, false}));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(built(), (QList<bool>{true, false, true, false}));
    // Returning to tab 0 is what could build its page a second time. The pointer comparison
    // catches a replaced page, and the child counts catch a spare one left behind under the same
    // parent.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(built(), (QList<bool>{true, true, true, false}));
    EXPECT_EQ(page.m_pRecognitionPage, recognition) << "built once";
    EXPECT_EQ(page.findChildren<ztRecognition*>().size(), 1);
    EXPECT_EQ(page.findChildren<ztAlarmWidget*>().size(), 1);

    // Without the attendance tab nothing is saved or handed on.
    page.savedata();
    // 0x10 is no device, only a non-null value: reading through it would most likely crash the
    // test, so getting past this call shows that the pointer is left alone while there is no
    // attendance page.
    page.setBaseCurDev(reinterpret_cast<DeviceIteminfo*>(0x10));
    EXPECT_EQ(page.m_pAttendancePage, nullptr);
}

TEST(FaceConfigPage, QuickOpenBuildsOneAttendancePageOnItsPersonnelPage)
{
    modeltest::Registry r;
    ZTFaceConfig page(nullptr);
    page.quickOpenPage();
    ASSERT_TRUE(page.m_pAttendancePage);
    ztAttendanceWidget* attendance = page.m_pAttendancePage;
    EXPECT_EQ(page.tabWidget()->currentIndex(), 3);
    EXPECT_EQ(attendance->stackedWidget()->currentWidget(), attendance->personnelPage());
    EXPECT_EQ(attendance->parentWidget(), page.tabWidget()->widget(3));
    // Leaves both the personnel page and the attendance tab, so the second quickOpenPage() has to
    // bring them back itself and the check below cannot pass on leftover state.
    attendance->OnBasicPageClick();
    page.tabWidget()->setCurrentIndex(0);
    page.quickOpenPage();
    EXPECT_EQ(page.m_pAttendancePage, attendance);
    EXPECT_EQ(page.findChildren<ztAttendanceWidget*>().size(), 1);
    EXPECT_EQ(attendance->stackedWidget()->currentWidget(), attendance->personnelPage());
    // Jumping straight to tab 3 builds only what it needs; the tabs passed over stay empty.
    EXPECT_EQ(page.m_pSetupPage, nullptr);
    DeviceIteminfo device(false, nullptr);
    device.m_Name = QStringLiteral("Setup recorder");
    // The flag is static and shared by the whole process, so it is raised just for this call and
    // lowered again before later tests can see it.
    Model_ServiceLocator::s_IsGetPersonnelManagement = true;
    page.setBaseCurDev(&device);
    Model_ServiceLocator::s_IsGetPersonnelManagement = false;
    EXPECT_EQ(attendance->personnelPage()->currentDevice(), &device);
}

TEST(FaceConfigModel, HeaderStatesAndCheckedRowsInClickOrder)
{
    ZTFaceConfigModel m;
    EXPECT_EQ(m.columnCount(), 5);
    const QStringList titles{"No", "Name", "ID Code", "Phone Number", "Operation"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles.at(c));
        // 132 is Qt::AlignCenter, 128 for vertical plus 4 for horizontal centring.
        EXPECT_EQ(m.headerData(c, Qt::Vertical, Qt::TextAlignmentRole).toInt(), 132);
    }
    // The spy is not cleared until the six toggles below have been compared, so a signal from the
    // header call on the empty model or from setInfo() would appear at the front of that list and
    // fail it.
    QSignalSpy header(&m, &ZTFaceConfigModel::checkStateToHeaderView);
    m.headerViewStateToTable(2);
    EXPECT_TRUE(m.getChkLs().isEmpty()) << "all of nothing";

    m.setInfo(libraryFaces(3));
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.data(m.index(1, 1), Qt::DisplayRole).toString(), "Person 1");
    EXPECT_EQ(m.data(m.index(1, 2), Qt::DisplayRole).toString(), "ID1");
    EXPECT_EQ(m.data(m.index(1, 3), Qt::DisplayRole).toString(), "5551");
    // The operation column has no text; the delegate's buttons occupy it.
    EXPECT_FALSE(m.data(m.index(1, 4), Qt::DisplayRole).isValid());
    EXPECT_EQ(m.data(m.index(2, 3), Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_EQ(int(m.flags(m.index(0, 0))), int(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
    EXPECT_EQ(int(m.flags(m.index(0, 1))), int(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
    // With three rows and five columns, row 3 and column 5 are the first ones outside. The table
    // is flat, so an index below a valid parent is invalid too.
    EXPECT_FALSE(m.index(3, 0).isValid());
    EXPECT_FALSE(m.index(0, 5).isValid());
    EXPECT_FALSE(m.index(0, 0, m.index(0, 0)).isValid());

    // Checked one by one in the order 2, 0, 1: 1, 1, 2; then unchecked to 0.
    for (int r : {2, 0, 1})
        EXPECT_TRUE(m.setData(m.index(r, 0), Qt::Checked, ZTFaceConfigModel::kCheckRole));
    // The list keeps the order of checking; sorted by row it would be 0, 1, 2.
    EXPECT_EQ(m.getChkLs(), (QList<int>{2, 0, 1}));
    EXPECT_TRUE(m.data(m.index(2, 0), ZTFaceConfigModel::kCheckRole).toBool());
    for (int r : {0, 2, 1})
        m.setData(m.index(r, 0), Qt::Unchecked, ZTFaceConfigModel::kCheckRole);
    // With three rows, 0 means none checked, 1 some and 2 all. Checking rows 2, 0, 1 gives 1, 1,
    // 2, and unchecking 0, 2, 1 gives 1, 1, 0.
    EXPECT_EQ(headerStates(header), (QList<int>{1, 1, 2, 1, 1, 0}));
    header.clear();

    // Ignored: another role, a row past the end.
    EXPECT_TRUE(m.setData(m.index(0, 0), Qt::Checked, Qt::DisplayRole));
    // Taken while row 2 exists and kept across setInfo(), because index(2, 0) on the two-row model
    // would be invalid and could not carry a row past the end into setData().
    const QModelIndex last = m.index(2, 0);
    m.setInfo(libraryFaces(2));
    // The result is true although nothing is stored, so a caller cannot learn from it whether the
    // check was taken; getChkLs() tells.
    EXPECT_TRUE(m.setData(last, Qt::Checked, ZTFaceConfigModel::kCheckRole)) << "a row past the end";
    EXPECT_TRUE(m.getChkLs().isEmpty());
    EXPECT_EQ(header.count(), 0);
    m.setInfo(libraryFaces(3));

    // Checks survive setInfo, also past the new end; the header box's states.
    m.setData(m.index(2, 0), Qt::Checked, ZTFaceConfigModel::kCheckRole);
    m.setInfo(libraryFaces(2));
    // The list can name a row the model no longer has, here row 2 of a two-row model, so whoever
    // uses it to look up faces has to check the range.
    EXPECT_EQ(m.getChkLs(), QList<int>{2});
    // A partial header state clears every check, including the stale row 2. The full state then
    // fills the list from the present rows, in row order.
    m.headerViewStateToTable(1);
    EXPECT_TRUE(m.getChkLs().isEmpty());
    m.headerViewStateToTable(2);
    EXPECT_EQ(m.getChkLs(), (QList<int>{0, 1}));
    header.clear();
    // Sends the state of the present checks again without changing them: two of two rows give 2.
    m.updateHeaderView();
    EXPECT_EQ(headerStates(header), QList<int>{2});
}

TEST(FaceConfigDelegate, ClicksOnAndBesideTheButtonsAndTheBox)
{
    ZTFaceConfigModel m;
    m.setInfo(libraryFaces(3));
    QTableView view;
    view.setModel(&m);
    auto* delegate = new ZTFaceConfigDelegate(&view);
    view.setItemDelegate(delegate);
    view.setMouseTracking(true);
    view.resize(700, 300);
    // Fixed widths leave room beside the box and the buttons, which the clicks that must miss
    // depend on.
    view.setColumnWidth(0, 100);
    view.setColumnWidth(4, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy edits(delegate, &ZTFaceConfigDelegate::EditInfo);
    QSignalSpy dels(delegate, &ZTFaceConfigDelegate::DelInfo);

    const QRect cell0 = view.visualRect(m.index(1, 0));
    const QRect box = ZTFaceConfigDelegate::checkBoxRect(cell0);
    clickCell(view, box.center());
    EXPECT_EQ(m.getChkLs(), QList<int>{1});
    // The row number beside the box does not toggle it.
    clickCell(view, QPoint(box.right() + 12, box.center().y()));
    EXPECT_EQ(m.getChkLs(), QList<int>{1});
    // A second click on the same spot takes the check away, which also leaves row 1 unchecked for
    // the picture comparison at the end.
    clickCell(view, box.center());
    EXPECT_TRUE(m.getChkLs().isEmpty());

    const QRect cell4 = view.visualRect(m.index(2, 4));
    const QRect edit = delegate->buttonRect(cell4, 0), del = delegate->buttonRect(cell4, 1);
    EXPECT_EQ(edit.size(), QSize(25, 25));
    // A step of 30 is one button of 25 plus a gap of 5, so the pair is 25 + 5 + 25 = 55 wide.
    // Centred in a cell of 120 it starts (120 - 55) / 2 = 32 in, by integer division.
    EXPECT_EQ(del.left() - edit.left(), 30);
    EXPECT_EQ(edit.left(), cell4.x() + (cell4.width() - 55) / 2);
    clickCell(view, edit.center());
    clickCell(view, del.center());
    // QRect::right() is left + 24, so this point is left + 27, within the gap from left + 25 to
    // left + 29.
    clickCell(view, QPoint(edit.right() + 3, edit.center().y())); // the gap
    clickCell(view, QPoint(cell4.x() + 2, cell4.center().y()));   // beside both
    // Four clicks give one signal for each button, and its argument is the row, not the face's Id.
    EXPECT_EQ(headerStates(edits), QList<int>{2});
    EXPECT_EQ(headerStates(dels), QList<int>{2});
    // A press beside and the release on a button: the release decides.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell4.x() + 2, cell4.center().y()));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, del.center());
    EXPECT_EQ(headerStates(dels), (QList<int>{2, 2}));
    // The right button does nothing.
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, edit.center());
    EXPECT_EQ(edits.count(), 1);
    // The picture of a checked row differs from an unchecked one.
    m.setData(m.index(0, 0), Qt::Checked, ZTFaceConfigModel::kCheckRole);
    // The cell rectangles are used directly as pixel positions in the image, which holds at a
    // device pixel ratio of 1.
    const QImage shot = view.viewport()->grab().toImage();
    const QRect on = ZTFaceConfigDelegate::checkBoxRect(view.visualRect(m.index(0, 0)));
    const QRect off = ZTFaceConfigDelegate::checkBoxRect(view.visualRect(m.index(1, 0)));
    EXPECT_NE(shot.copy(on), shot.copy(off));
    shot.save(clienttest::outputDir() + QStringLiteral("/face-config-list.png"));
}

TEST(FaceDataBaseModel, FaceRecordersOnlyAndNoHubShowsOffline)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    auto deviceRow = [](qint64 id, const char* name, bool face) {
        zt_fake::DeviceSpec s;
        s.id = id;
        s.name = QString::fromLatin1(name);
        s.face = face;
        return s;
    };
    DeviceIteminfo* online = devices.addDevice(deviceRow(3, "Face NVR", true));
    online->m_LoginStatus = 1;
    DeviceIteminfo* camera = devices.addDevice(deviceRow(4, "Face camera", true));
    camera->m_LoginStatus = 1;
    // This device has a face object and is logged in like the first one, so the type alone keeps
    // it out of the table.
    camera->m_DevType = 4;
    DeviceIteminfo* plain = devices.addDevice(deviceRow(5, "Plain NVR", false));
    plain->m_LoginStatus = 1;
    DeviceIteminfo* hubless = devices.addDevice(deviceRow(6, "Hubless NVR", true));
    hubless->m_LoginStatus = 1;
    // The device stays logged in but loses its face object, and the table has to show it as
    // offline. The pointer is cleared so that nothing reaches the deleted object later.
    delete hubless->m_pFaceObj;
    hubless->m_pFaceObj = nullptr;
    devices.addDevice(deviceRow(7, "Offline NVR", true));

    ZTFaceConfigDateBaseModel m;
    m.initData();
    ASSERT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.columnCount(), 4);
    // The number is the position in the table counted from 1, not the device id: the listed ids 3,
    // 6 and 7 become 1, 2 and 3.
    struct Row {
        int number;
        const char* name;
        int online;
    } rows[] = {{1, "Face NVR", 1}, {2, "Hubless NVR", 0}, {3, "Offline NVR", 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.data(m.index(i, 0), Qt::DisplayRole).toInt(), rows[i].number);
        EXPECT_EQ(m.data(m.index(i, 1), Qt::DisplayRole).toString(), QLatin1String(rows[i].name));
        EXPECT_EQ(m.data(m.index(i, 2), Qt::DisplayRole).toInt(), rows[i].online) << rows[i].name;
        EXPECT_FALSE(m.data(m.index(i, 3), Qt::DisplayRole).isValid());
    }
    const int headers[] = {157, 491, 268, 817};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), LoadStringFromID(headers[c]));

    // The buttons of a row: upload, then download; the release decides.
    QTableView view;
    view.setModel(&m);
    auto* delegate = new ZTFaceConfigDataBaseDelegate(&view);
    view.setItemDelegate(delegate);
    view.setMouseTracking(true);
    view.resize(700, 200);
    view.setColumnWidth(3, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QSignalSpy up(delegate, &ZTFaceConfigDataBaseDelegate::uploadData);
    QSignalSpy down(delegate, &ZTFaceConfigDataBaseDelegate::downloadData);
    const QRect cell = view.visualRect(m.index(1, 3));
    const QRect u = delegate->buttonRect(cell, 0), d = delegate->buttonRect(cell, 1);
    EXPECT_EQ(d.left() - u.left(), 30);
    clickCell(view, u.center());
    clickCell(view, d.center());
    clickCell(view, QPoint(cell.x() + 2, cell.center().y()));
    // The signals carry the model row counted from 0, so the device numbered 2 in the first column
    // is reported as 1.
    EXPECT_EQ(headerStates(up), QList<int>{1});
    EXPECT_EQ(headerStates(down), QList<int>{1});
    // Hover gives the download button its hover state, a press never the pressed one.
    QTest::mouseMove(view.viewport(), d.center());
    // buttonState() takes no button, so one value serves the whole delegate: 0 after hovering over
    // download, -1 after a press there and 1 after a press on upload. The signal spies have been
    // read by now, so what these clicks send no longer counts.
    EXPECT_EQ(delegate->buttonState(), 0);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, d.center());
    EXPECT_EQ(delegate->buttonState(), -1);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, d.center());
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, u.center());
    EXPECT_EQ(delegate->buttonState(), 1);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, u.center());
    // Online and offline icons differ.
    const QImage shot = view.viewport()->grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/face-database-table.png"));
    const QRect on = view.visualRect(m.index(0, 2)), off = view.visualRect(m.index(2, 2));
    EXPECT_NE(shot.copy(on), shot.copy(off));
    // The dot lies on the cell's own background: no button's square
    // (a bevel, or black under the program's style sheet) around it, and
    // no state number under it.
    for (const QRect& c : {on, off}) {
        // Sampled near the left edge at mid height, clear of the centred square as long as the
        // column is clearly wider than 25.
        const QColor background = shot.pixelColor(c.left() + 4, c.center().y());
        // The centred 25 by 25 button area shrunk by one pixel on each side, hence 23. Its corners
        // lie where a round dot does not reach but a square button would paint.
        const QRect square(c.x() + (c.width() - 25) / 2 + 1, c.y() + (c.height() - 25) / 2 + 1, 23, 23);
        for (const QPoint& p : {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()})
            EXPECT_EQ(shot.pixelColor(p), background) << "at " << p.x() << "," << p.y();
        // Each pixel with a grey value below 80 adds one, so even a thin stroke of a digit is
        // found; the dot itself has to stay brighter than that.
        int dark = 0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 80;
        EXPECT_EQ(dark, 0) << "no text under the dot";
    }
}
