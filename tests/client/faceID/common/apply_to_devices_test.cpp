// The apply-to-devices table: the rows a reload makes from the registry's
// face devices (online only with a face request hub), the current device
// checked, the header state after each check, the select-all slot, and the
// delegate in a real table view (the check image toggles, the row number and
// other cells do not; the online and offline icons differ by pixels).
#include "face_test_support.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztapplytodevicedelegate.h"
#include "ztapplytodevicemodel.h"

#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The model is not owned here: the locator hands out one shared model, so a test sets
// m_strCurDevName and calls init() itself instead of relying on what the model held before.
// Members are built in the order declared, so the registry and the fake devices stand before the
// constructor body adds to them.
struct ApplyWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    ZTApplyToDeviceModel* model = Model_ServiceLocator::getApplyToDeviceModel();
    ApplyWorld()
    {
        // Ids out of name order: the rows follow the registry's id order.
        struct D {
            qint64 id;
            const char* name;
            bool face, online, hub;
        } const list[] = {{30, "Lobby", true, true, true},
                          {10, "Gate", true, true, true},
                          {20, "Yard cam", false, true, false},
                          {40, "Dock", true, false, true},
                          {50, "Annex", true, true, false}};
        // By id the devices come out as Gate 10, Yard cam 20, Lobby 30, Dock 40, Annex 50. Yard
        // cam has no face part and gets no row, so the rows are 0 Gate, 1 Lobby, 2 Dock, 3 Annex;
        // the row numbers in the tests below rest on this.
        for (const D& d : list) {
            zt_fake::DeviceSpec s;
            s.id = d.id;
            s.name = QString::fromLatin1(d.name);
            s.face = d.face;
            DeviceIteminfo* dev = devices.addDevice(s);
            dev->m_LoginStatus = d.online ? 1 : 0;
            // Taking the hub away leaves a face device that is logged in but cannot do face
            // requests, as Annex is. The pointer is cleared with the delete, since the device
            // stays in the registry and would otherwise keep a dangling pointer.
            if (d.face && !d.hub) {
                delete dev->m_pFaceObj;
                dev->m_pFaceObj = nullptr;
            }
        }
    }
    QStringList names() const
    {
        QStringList out;
        for (const ApplyToDevice* row : model->m_listDev)
            out << row->name;
        return out;
    }
};

// One entry per emission, in order, so a comparison with {1} checks both the value and that the
// signal came exactly once.
QList<int> spyStates(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

TEST(ApplyToDevices, ReloadListsFaceDevicesAndChecksTheCurrentOne)
{
    ApplyWorld w;
    ASSERT_TRUE(w.model);
    EXPECT_EQ(w.model, Model_ServiceLocator::getApplyToDeviceModel()) << "one shared model";
    // The spy has to be connected before init(), which emits the header state while it checks the
    // current device.
    QSignalSpy header(w.model, &ZTApplyToDeviceModel::checkStateToHeaderView);
    w.model->m_strCurDevName = QStringLiteral("Lobby");
    w.model->init();
    EXPECT_EQ(w.names(), (QStringList{"Gate", "Lobby", "Dock", "Annex"}));
    ASSERT_EQ(w.model->rowCount(), 4);
    ASSERT_EQ(w.model->columnCount(), 4);
    // Online needs the device online and its face request hub.
    const int online[] = {1, 1, 0, 0};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(w.model->index(row, 2).data().toInt(), online[row]) << row;
        EXPECT_EQ(w.model->index(row, 1).data().toString(), w.names().at(row));
        EXPECT_TRUE(w.model->index(row, 3).data().toString().isEmpty());
        // The model has no display text for the first column. The row number seen in the view is
        // painted by the delegate, which the pixel test at the end looks for.
        EXPECT_FALSE(w.model->index(row, 0).data().isValid());
        // 132 is Qt::AlignCenter: 128 for the vertical centre plus 4 for the horizontal one.
        EXPECT_EQ(w.model->index(row, 1).data(Qt::TextAlignmentRole).toInt(), 132);
        EXPECT_EQ(w.model->m_listDev.at(row)->device, nullptr);
    }
    // The current device is found by name: Lobby is row 1. One of four rows checked gives header
    // state 1, partly checked.
    EXPECT_EQ(w.model->getChkLs(), QList<int>{1});
    // 0x500 is the model's own role for the check, read here through data() and written through
    // setData() in the next test. It lies above Qt::UserRole, so it does not clash with Qt's
    // roles.
    EXPECT_TRUE(w.model->index(1, 0).data(0x500).toBool());
    EXPECT_FALSE(w.model->index(0, 0).data(0x500).toBool());
    EXPECT_EQ(spyStates(header), QList<int>{1});

    // The header's texts, flags and the positions that do not exist.
    const char* titles[] = {"No.", "Device name", "Status", "Result"};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(w.model->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(titles[c]));
    EXPECT_FALSE(w.model->headerData(4, Qt::Horizontal).isValid());
    EXPECT_FALSE(w.model->headerData(0, Qt::Vertical).isValid());
    // 49 is enabled 32, user checkable 16 and selectable 1. The result column has 33, the same
    // without the checkable flag, and an invalid index has no flags.
    EXPECT_EQ(int(w.model->flags(w.model->index(0, 0))), 49);
    EXPECT_EQ(int(w.model->flags(w.model->index(0, 3))), 33);
    EXPECT_EQ(int(w.model->flags(QModelIndex())), 0);
    EXPECT_FALSE(w.model->index(4, 0).isValid());
    EXPECT_FALSE(w.model->index(0, 4).isValid());
    EXPECT_FALSE(w.model->index(0, 0, w.model->index(0, 0)).isValid());
    // setData() answers true for a role it does not handle, so a true result does not prove that
    // something changed; the list of checks has to be read too.
    EXPECT_TRUE(w.model->setData(w.model->index(0, 1), 2, Qt::EditRole));
    EXPECT_EQ(w.model->getChkLs(), QList<int>{1}) << "other roles change nothing";

    // A reload for a device that does no face operations checks nothing and says nothing.
    header.clear();
    // The text is put on the row by hand so that the reload has something to lose.
    w.model->m_listDev.at(0)->state = QStringLiteral("Adding face");
    w.model->m_strCurDevName = QStringLiteral("Yard cam");
    w.model->init();
    EXPECT_TRUE(w.model->getChkLs().isEmpty());
    EXPECT_TRUE(header.isEmpty());
    EXPECT_TRUE(w.model->m_listDev.at(0)->state.isEmpty()) << "states go with the reload";
}

TEST(ApplyToDevices, HeaderStateFollowsEveryCheckAndTheSelectAllSlot)
{
    ApplyWorld w;
    // With no current name init() checks no row, so the steps start from an empty list.
    w.model->m_strCurDevName.clear();
    w.model->init();
    QSignalSpy header(w.model, &ZTApplyToDeviceModel::checkStateToHeaderView);
    QSignalSpy changed(w.model, &QAbstractItemModel::dataChanged);
    // The steps build on each other, so their order matters. Value 2 checks a row; 0 and 1 both
    // uncheck it, as {2, 1} shows. The checked list keeps the order of checking, not of rows: 2,
    // 0, 3, 1 after the fifth step, when all four are checked and the state becomes 2. Unchecking
    // row 0 leaves 2, 3, 1 and state 1.
    struct Step {
        int row, value;
        QList<int> checked;
        int state;
    } const steps[] = {
        {2, 2, {2}, 1},          {0, 2, {2, 0}, 1},     {3, 2, {2, 0, 3}, 1}, {3, 2, {2, 0, 3}, 1}, // twice: once
        {1, 2, {2, 0, 3, 1}, 2}, {0, 0, {2, 3, 1}, 1},  {2, 1, {3, 1}, 1},    {3, 0, {1}, 1},
        {1, 0, {}, 0},           {1, 0, {}, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(QStringLiteral("row %1 value %2").arg(s.row).arg(s.value).toStdString());
        header.clear();
        changed.clear();
        EXPECT_TRUE(w.model->setData(w.model->index(s.row, 0), s.value, 0x500));
        EXPECT_EQ(w.model->getChkLs(), s.checked);
        // One header signal and one dataChanged come for a call even when it changes nothing, as
        // when row 3 is checked again or row 1 unchecked again.
        EXPECT_EQ(spyStates(header), QList<int>{s.state});
        ASSERT_EQ(changed.size(), 1);
        EXPECT_EQ(changed.at(0).at(0).toModelIndex(), w.model->index(s.row, 0));
    }
    header.clear();
    // The slot takes the header's state: 2 checks all rows and lists them in row order, whatever
    // order they were checked in before.
    w.model->headerViewStateToTable(2);
    EXPECT_EQ(w.model->getChkLs(), (QList<int>{0, 1, 2, 3}));
    w.model->headerViewStateToTable(1);
    EXPECT_TRUE(w.model->getChkLs().isEmpty()) << "partly checked clears";
    // All rows are checked again first, so that the clearing by 0 has something to clear.
    w.model->headerViewStateToTable(2);
    w.model->headerViewStateToTable(0);
    EXPECT_TRUE(w.model->getChkLs().isEmpty());
    EXPECT_TRUE(header.isEmpty()) << "the slot does not answer the header";
    w.model->headerViewStateToTable(2);
    // updateHeaderView() is the way to have the state sent after changes made through the slot:
    // four of four rows give one signal with 2.
    w.model->updateHeaderView();
    EXPECT_EQ(spyStates(header), QList<int>{2});
    header.clear();
    // clearChk() empties the list without telling the header, so a caller who needs the header to
    // follow must have the state sent.
    w.model->clearChk();
    EXPECT_TRUE(w.model->getChkLs().isEmpty());
    EXPECT_TRUE(header.isEmpty());
}

// The clicks go through a shown view so that the delegate gets real mouse events, and the painting
// is then checked on a grab of the viewport. Row 0 starts checked as the current device; the
// clicks leave just row 2 checked, and the pixel comparisons rely on that.
TEST(ApplyToDevices, OnlyThePressOnTheCheckImageTogglesAndTheIconsShow)
{
    ApplyWorld w;
    w.model->m_strCurDevName = QStringLiteral("Gate");
    w.model->init();
    QTableView view;
    view.setModel(w.model);
    // A view does not take ownership of its delegate, so the view is given as its parent.
    view.setItemDelegate(new ZTApplyToDeviceDelegate(&view));
    view.verticalHeader()->hide();
    view.horizontalHeader()->setFixedHeight(30);
    // The columns take 800 of the 820 pixels, so all four lie in the viewport and can be found in
    // the grab without scrolling.
    for (int c = 0; c < 4; ++c)
        view.setColumnWidth(c, c < 2 ? 100 : 300);
    view.resize(820, 220);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // getCheckBoxRect() is static and is given an option with just the cell's rectangle set.
    // visualRect() is in viewport coordinates, so the image's rectangle can be used both for the
    // clicks and for cutting up the grab.
    auto cellOption = [&](int row) {
        QStyleOptionViewItem o;
        o.rect = view.visualRect(w.model->index(row, 0));
        return o;
    };
    auto press = [&](int, QPoint at) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    const QRect image = ZTApplyToDeviceDelegate::getCheckBoxRect(cellOption(2));
    ASSERT_TRUE(view.visualRect(w.model->index(2, 0)).contains(image));
    press(2, image.center());
    // Row 0 was checked by init(), row 2 by the press.
    EXPECT_EQ(w.model->getChkLs(), (QList<int>{0, 2}));
    // The row number right of the image, the far left of the cell, the name.
    press(2, QPoint(image.right() + 12, image.center().y()));
    press(2, QPoint(view.visualRect(w.model->index(2, 0)).left() + 1, image.center().y()));
    press(2, view.visualRect(w.model->index(2, 1)).center());
    EXPECT_EQ(w.model->getChkLs(), (QList<int>{0, 2}));
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, image.center());
    EXPECT_EQ(w.model->getChkLs(), (QList<int>{0, 2})) << "only the left button";
    // A press on an image already checked takes the check off: 0 leaves the list and 2 stays.
    press(0, ZTApplyToDeviceDelegate::getCheckBoxRect(cellOption(0)).center());
    EXPECT_EQ(w.model->getChkLs(), QList<int>{2});

    // Checked and unchecked images differ; so do the online and offline icons.
    view.viewport()->update();
    QTest::qWait(50);
    const QImage shot = view.viewport()->grab().toImage();
    QDir().mkpath(QDir::current().filePath(QStringLiteral("faceID-screens")));
    // The saved picture is for looking at; the checks below read the grab in memory.
    shot.save(QDir::current().filePath(QStringLiteral("faceID-screens/apply-to-devices.png")));
    auto region = [&](const QRect& r) { return shot.copy(r); };
    EXPECT_NE(region(ZTApplyToDeviceDelegate::getCheckBoxRect(cellOption(0))),
              region(ZTApplyToDeviceDelegate::getCheckBoxRect(cellOption(2))));
    // Rows 0 and 1 are both unchecked. Their equal pixels show that the difference just found
    // comes from the check and not from the row.
    EXPECT_EQ(region(ZTApplyToDeviceDelegate::getCheckBoxRect(cellOption(0))),
              region(ZTApplyToDeviceDelegate::getCheckBoxRect(cellOption(1))));
    // 12 pixels to either side of the centre pixel make a box of 25, the same size in each row, so
    // the images can be compared whole.
    auto iconAt = [&](int row) {
        const QRect c = view.visualRect(w.model->index(row, 2));
        return region(QRect(c.center().x() - 12, c.center().y() - 12, 25, 25));
    };
    EXPECT_EQ(iconAt(0), iconAt(1)) << "both online";
    EXPECT_NE(iconAt(0), iconAt(2));
    EXPECT_EQ(iconAt(2), iconAt(3)) << "both not usable";
    // The dot lies on the cell's own background: no button's square
    // (a bevel, or black under the program's style sheet) around it, and
    // no state number under it.
    for (int row = 0; row < 4; ++row) {
        const QRect c = view.visualRect(w.model->index(row, 2));
        // The colour is taken near the left edge of the same cell, far from the centred dot, so
        // the corners are compared with what that row is really painted with.
        const QColor background = shot.pixelColor(c.left() + 4, c.center().y());
        // A round dot leaves the corners of its square free, while a square button would cover
        // them, so four pixels are enough to tell the two apart.
        const QRect square(c.center().x() - 11, c.center().y() - 11, 23, 23);
        for (const QPoint& p : {square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight()})
            EXPECT_EQ(shot.pixelColor(p), background) << "row " << row << " at " << p.x() << "," << p.y();
        // A pixel with a grey value below 80 counts as text. The dot's own colours have to stay
        // brighter than that, or they would be counted as well.
        int dark = 0;
        for (int y = square.top(); y <= square.bottom(); ++y)
            for (int x = square.left(); x <= square.right(); ++x)
                dark += qGray(shot.pixel(x, y)) < 80;
        EXPECT_EQ(dark, 0) << "no text under the dot";
    }
    // The row numbers are drawn: the box right of the image is not plain.
    const QRect number(image.right() + 7, view.visualRect(w.model->index(0, 0)).top(), 20,
                       view.visualRect(w.model->index(0, 0)).height());
    bool dark = false;
    const QImage n = region(number);
    for (int y = 0; y < n.height() && !dark; ++y)
        for (int x = 0; x < n.width() && !dark; ++x)
            dark = qGray(n.pixel(x, y)) < 80;
    EXPECT_TRUE(dark) << "the row number in black";
}
