// The device table page: deleting devices (with a live view open, in a
// batch, at once while a request runs), sorting, status tool tips, and the
// logins of devices added at once.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "fake_live_windows.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "model_servicelocator.h"
#include "qt_sdk_wrapper.h"
#include "recording_backend.h"
#include "waitingdialog.h"
#include "widget_device_table.h"
#include "ztchanneldata.h"
#include "ztcheckboxheaderview.h"
#include "ztdevbase.h"
#include "ztdevwrap.h"
#include "ztequipment.h"
#include "ztequipmentdelegate.h"
#include "ztequipmentmanagement.h"
#include "ztequipmentmodel.h"
#include "zttreemodel.h"
#include "ztgroupdata.h"
#include "ztremoteparametersetting.h"
#include "ztwebpage.h"

#include <QDir>
#include <QImage>
#include <QPointer>

#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QTableView>
#include <QTimer>
#include <QWaitCondition>
#include <QPushButton>
#include <QEvent>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>

namespace rb = recording_backend;
using modeltest::Registry;

namespace {

// Fixture with a registry of the given number of devices, loaded and logged in before the page is
// shown. The page is declared last and so destroyed first, while the registry is still there.
struct Page {
    MainWindow* window = modeltest::mainWindow();
    Registry registry;
    ZTEquipmentModel* model = nullptr;
    std::unique_ptr<ZTEquipmentmanagement> page;

    explicit Page(int devices)
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = devices;
        spec.channelsPerDevice = 2;
        // With no devices nothing is written, but the registry is still loaded, which gives the
        // adding test an empty table to begin with.
        if (devices > 0) {
            EXPECT_TRUE(registry.write(spec));
        }
        EXPECT_TRUE(registry.load());
        model = Model_ServiceLocator::getDevicesModel();
        model->LoginAllDevice();
        page.reset(new ZTEquipmentmanagement(nullptr));
        page->show();
    }
    widget_device_table* table() const { return page->deviceTable(); }
    // Looks the row up anew on each call, because sorting and deleting move rows. A device that is
    // gone gives -1.
    int row(qint64 id) const { return model->m_listParam.indexOf(model->getDevItemByID(quint64(id))); }
    // Pending writes are flushed first, so the query sees what the client has stored so far.
    // Several statements in one text return their results on separate lines.
    QString rows(const QString& sql)
    {
        zt_fake::ClientDatabases::flush();
        return registry.dbs().sqlcipher(sql).trimmed();
    }
};

// Answers every confirmation with yes and keeps the questions.
struct Confirmations {
    // Declared before the answerer, whose callback writes into it, so it is built earlier and
    // destroyed later.
    QStringList questions;
    clienttest::ModalAnswerer answerer{[this](Dialog_Base*, QWidget* content) {
        // Takes the text of every label that has one, so tests ask whether the list contains a
        // question instead of comparing the whole list.
        for (QLabel* l : content->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                questions << l->text();
        clienttest::answerConfirm(content, true);
    }};
};

// Holds the request worker inside a parameter query until released.
struct HeldRequest {
    QMutex lock;
    QWaitCondition released;
    // Guarded by the lock, unlike running, which the test thread polls without it and which is
    // therefore atomic.
    bool open = false;
    std::atomic<bool> running{false};

    HeldRequest()
    {
        rb::onCall("zt_query_param", [this](const rb::Call&, void*) {
            // Set before the wait, so a test that sees it knows that the worker has entered the
            // query.
            running = true;
            QMutexLocker l(&lock);
            // A loop, because a wait condition may wake without cause. If release() came first,
            // the flag is already set and the worker does not wait at all.
            while (!open)
                released.wait(&lock);
        });
    }
    // A test that stops at a failed assertion must still let the worker go, or it would stay
    // blocked in the query.
    ~HeldRequest() { release(); }
    void release()
    {
        QMutexLocker l(&lock);
        open = true;
        released.wakeAll();
    }
};

// Posts a parameter query for the device, with the receiver named for the answer. The device must
// have its facade, since the handle is taken from it.
void postQuery(DeviceIteminfo* d, QObject* receiver)
{
    ztDevWrap::getDevWrap()->postQueryMsgToDev(int(d->m_FactoryType), d->facade()->deviceHandle(), 1,
                                               QStringLiteral("{}"), receiver);
}

} // namespace

TEST(DeviceTable, DeletingADeviceWithALiveViewClosesTheViewFirst)
{
    Page p(2);
    DeviceIteminfo* one = p.model->getDevItemByID(1);
    ASSERT_TRUE(one && one->facade());
    ztChannelData* channel = nullptr;
    // Any channel of device 1 will do for the live view; the loop ends up with the last one.
    for (ztChannelData* c : Model_ServiceLocator::getGroupModel()->channels())
        if (c->m_deviceId == 1)
            channel = c;
    ASSERT_TRUE(channel);
    zt_fake::FakeLiveWindows live;
    live.openStreaming(channel, one);
    ASSERT_EQ(live.sessions(), 1);

    Confirmations confirm;
    p.table()->deleteInfo(p.row(1));
    // The question must mention the open view, so its text differs from the plain one asked
    // further down.
    EXPECT_TRUE(confirm.questions.contains(LoadStringFromID(614)));
    EXPECT_EQ(confirm.answerer.titles(), QStringList{LoadStringFromID(610)});
    EXPECT_EQ(live.sessions(), 0);
    EXPECT_EQ(live.running(), 0);
    // Exactly one: closing the view and removing the device must not both stop the same preview.
    EXPECT_EQ(rb::count("zt_stop_preview"), 1u);
    EXPECT_FALSE(p.page->busyIndicator());
    EXPECT_FALSE(p.model->getDevItemByID(1));
    EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM TDevice WHERE ID=1; SELECT count(*) FROM TGroupChannel WHERE DeviceID=1;")),
              QStringLiteral("0\n0"));

    // Without a view the plain question is asked.
    p.table()->deleteInfo(p.row(2));
    // Device 2 has no view, so the same call now asks the plain question.
    EXPECT_TRUE(confirm.questions.contains(LoadStringFromID(616)));
    EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM TDevice;")), QStringLiteral("0"));
}

TEST(DeviceTable, NoQuestionWithoutRowsOrChecks)
{
    Page p(2);
    Confirmations confirm;
    p.table()->deleteSelectedInfo(); // rows, none checked
    // No dialog may have been opened at all, not even one with an empty selection.
    EXPECT_EQ(confirm.answerer.seen(), 0);
    EXPECT_EQ(p.model->m_listParam.size(), 2);
}

// A request that runs holds its device's facade: a deletion, of one device
// or of a batch, goes at once; the facade is logged out and freed once the
// request returned.
TEST(DeviceTable, DeletionsGoAtOnceWhileARequestRuns)
{
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "batch" : "single");
        Page p(3);
        for (DeviceIteminfo* d : p.model->m_listParam)
            ASSERT_TRUE(d->facade());
        DeviceIteminfo* busy = p.model->getDevItemByID(2);
        // The hook must be in place before the query is posted, or the worker could run through it
        // without stopping.
        HeldRequest held;
        devmgmt::DbAnswers requester;
        postQuery(busy, &requester);
        // The deletion may begin only once the worker is inside the query; started earlier, it
        // would meet an idle device and test nothing.
        ASSERT_TRUE(clienttest::waitFor([&] { return held.running.load(); }));
        const size_t logoutsBefore = rb::count("zt_device_logout");
        Confirmations confirm;
        if (batch) {
            for (DeviceIteminfo* d : p.model->m_listParam)
                d->m_CheckState = Qt::Checked;
            p.model->SetDeviceInfo(0);
            p.table()->deleteSelectedInfo();
        } else {
            p.table()->deleteInfo(p.row(2));
        }
        EXPECT_TRUE(confirm.questions.contains(LoadStringFromID(616)));
        // The query is still held here, so this wait can succeed only if the deletion does not
        // depend on it.
        ASSERT_TRUE(clienttest::waitFor([&] { return !p.model->getDevItemByID(2) && !p.page->busyIndicator(); }))
            << "the deletion waited for the request";
        EXPECT_TRUE(p.model->isNoExistExecuTaskDev());
        EXPECT_EQ(p.model->pendingDevice(), nullptr);
        // One in the batch as well: of the three facades only the one in use outlives its
        // deletion.
        EXPECT_EQ(devBase::heldAfterDestroy(), 1) << "the running request's facade stays";
        EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM TDevice WHERE ID=2;")), QStringLiteral("0"));
        // The batch removes all three devices, the single deletion leaves two.
        EXPECT_EQ(p.model->m_listParam.size(), batch ? 0 : 2);
        held.release();
        ASSERT_TRUE(clienttest::waitFor([] { return devBase::heldAfterDestroy() == 0; }));
        // The logout was put off, not left out, so the count must have grown by the end.
        EXPECT_GT(rb::count("zt_device_logout"), logoutsBefore);
    }
}

TEST(DeviceTable, SortingByHeader)
{
    Page p(3);
    DeviceIteminfo* a = p.model->getDevItemByID(1);
    DeviceIteminfo* b = p.model->getDevItemByID(2);
    DeviceIteminfo* c = p.model->getDevItemByID(3);
    // Names and addresses are written straight into the devices, chosen so that address order
    // differs from text order.
    a->m_Name = QStringLiteral("Bravo");
    a->m_Address = QStringLiteral("10.0.0.10");
    b->m_Name = QStringLiteral("Alpha");
    b->m_Address = QStringLiteral("10.0.0.9");
    c->m_Name = QStringLiteral("Charlie");
    c->m_Address = QStringLiteral("10.0.1.1");
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < p.model->rowCount(); ++r)
            out << p.model->data(p.model->index(r, 2)).toString();
        return out.join(QLatin1Char(','));
    };
    ZtCheckBoxHeaderView* header = p.table()->header();
    // The steps build on one another: a step that must change nothing expects the order its
    // predecessor left. Column 2 is the name and column 3 the address.
    struct Step {
        int column;
        Qt::SortOrder order;
        QString rows;
    } steps[] = {
        {2, Qt::AscendingOrder, "Alpha,Bravo,Charlie"},
        {2, Qt::DescendingOrder, "Charlie,Bravo,Alpha"},
        {1, Qt::AscendingOrder, "Charlie,Bravo,Alpha"},  // not sortable: order kept
        {7, Qt::AscendingOrder, "Charlie,Bravo,Alpha"},
        {3, Qt::AscendingOrder, "Alpha,Bravo,Charlie"},  // 10.0.0.9 before 10.0.0.10
        {3, Qt::DescendingOrder, "Charlie,Bravo,Alpha"},
    };
    for (const Step& s : steps) {
        // A click on a header moves the arrow before the sort runs, and the sort takes its
        // direction from there.
        header->setSortIndicator(s.column, s.order);
        p.table()->sortByColumnRes(s.column);
        EXPECT_EQ(names(), s.rows) << s.column;
        // The arrow has already moved to the column that cannot be sorted, so it must go back to
        // the one the rows are really sorted by.
        if (s.column == 1 || s.column == 7) {
            EXPECT_EQ(header->sortIndicatorSection(), p.model->getCurrentSortColumn());
        }
    }
}

// The protocol column names how a maker's device is reached (its HTTP API
// over HTTP or HTTPS, else its private protocol), and a device with a P2P
// ID gets a button that shows the QR code picture, never a blank box.
TEST(DeviceTable, TheProtocolColumnAndTheQrCodeButtonShowWhatTheDeviceIs)
{
    Page p(3);
    const struct {
        qint64 id;
        int https; // as the login found the HTTP API: 0 HTTP, 1 HTTPS, 2 none
        int text;
    } rows[] = {{1, 1, 10425}, {2, 0, 10424}, {3, 2, 584}};
    for (const auto& r : rows)
        p.model->getDevItemByID(quint64(r.id))->m_IsHttps = r.https;
    DeviceIteminfo* withP2P = p.model->getDevItemByID(1);
    withP2P->m_P2PID = QStringLiteral("ZTP2P0123456789");
    withP2P->m_HasP2PID = true;
    p.model->SetDeviceInfo(0);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(p.model->data(p.model->index(p.row(r.id), 5)).toString(), LoadStringFromID(r.text));
        // If the text were missing, both sides of the comparison above would be empty and agree,
        // so an empty text is ruled out on its own.
        EXPECT_FALSE(LoadStringFromID(r.text).isEmpty());
    }
    QTableView* view = p.table()->tableView();
    // Wide enough to bring the button and status columns into the viewport; a cell outside it
    // would not be in the grabbed picture.
    p.page->resize(1400, 600);
    QCoreApplication::processEvents();
    const QRect cell = view->visualRect(p.model->index(p.row(1), 9));
    ASSERT_TRUE(cell.isValid());
    // All pixel checks below read this one picture, so they see the same state of the table.
    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_TRUE(shot.save(QDir(clienttest::outputDir()).filePath(QStringLiteral("device_table_p2p.png"))));
    // The QR code's dark modules (a bare push button is light grey on every pixel).
    const auto glyphPixels = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Adds 1 for each dark pixel, as the comparison yields true or false.
                n += c.lightness() < 150;
            }
        return n;
    };
    EXPECT_GT(glyphPixels(cell), 20) << "the QR code's picture, not a blank box";
    // A device without a P2P ID has no button.
    EXPECT_EQ(glyphPixels(view->visualRect(p.model->index(p.row(2), 9))), 0);
    // The status dot lies on the row's own background, not on a black square:
    // the cell's corners around the dot are as light as the row.
    for (const auto& r : rows) {
        const QRect status = view->visualRect(p.model->index(p.row(r.id), 6));
        ASSERT_TRUE(status.isValid());
        // A square of 23 pixels reaching 11 to each side of the centre. Its corners lie outside a
        // round dot, so they show the background behind it.
        const QRect around(status.center() - QPoint(11, 11), QSize(23, 23));
        for (const QPoint& c : {around.topLeft(), around.topRight(), around.bottomLeft(), around.bottomRight()})
            EXPECT_GT(shot.pixelColor(c).lightness(), 200) << r.id << " at " << c.x() << "," << c.y();
    }
}

// Goes through the status numbers one by one. Status 12 fills the limit and the seconds into its
// text, here 3 and 40. The numbers outside the range, 19 and -1, must fall back to the text of
// status 0.
TEST(DeviceTable, StatusToolTips)
{
    struct Case {
        int status, limit, seconds;
        QString text;
    } cases[] = {
        {0, 0, 0, LoadStringFromID(66)},   {1, 0, 0, LoadStringFromID(68)},  {2, 0, 0, LoadStringFromID(600)},
        {3, 0, 0, LoadStringFromID(63)},   {4, 0, 0, LoadStringFromID(301)}, {5, 0, 0, LoadStringFromID(305)},
        {6, 0, 0, LoadStringFromID(316)},  {7, 0, 0, LoadStringFromID(64)},  {8, 0, 0, LoadStringFromID(290)},
        {9, 0, 0, LoadStringFromID(304)},  {10, 0, 0, LoadStringFromID(95)}, {11, 0, 0, LoadStringFromID(126)},
        {12, 3, 40, LoadStringFromID(1302).arg(3).arg(40)},
        {13, 0, 0, LoadStringFromID(172)}, {14, 0, 0, LoadStringFromID(174)}, {15, 0, 0, LoadStringFromID(1845)},
        {16, 0, 0, LoadStringFromID(1900)}, {17, 0, 0, LoadStringFromID(1905)}, {18, 0, 0, LoadStringFromID(1906)},
        {19, 0, 0, LoadStringFromID(66)},  {-1, 0, 0, LoadStringFromID(66)},
    };
    for (const Case& c : cases) {
        const QString got = ZTEquipmentDelegate::statusText(c.status, c.limit, c.seconds);
        EXPECT_EQ(got, c.text) << c.status;
        EXPECT_FALSE(got.contains(QLatin1String("[T"))) << c.status;
    }
}

// Up to 30 added devices log in at once; from 31 on the logins are spread out. The two cases sit
// on either side of that limit and record the time of each login call.
TEST(DeviceTable, ManyDevicesAddedAtOnceLogInStaggered)
{
    struct Case {
        int devices;
        bool atOnce;
    } cases[] = {{30, true}, {31, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices);
        std::vector<std::chrono::steady_clock::time_point> times;
        // The login hook may run on other threads while the test reads the times, so both sides
        // take this lock.
        QMutex lock;
        Page p(0);
        rb::onCall("zt_device_login_ex", [&](const rb::Call& call, void*) {
            QMutexLocker l(&lock);
            times.push_back(call.time);
        });
        QList<ZTEquipment*> found;
        for (int i = 0; i < c.devices; ++i) {
            auto* e = new ZTEquipment;
            // Addresses differ but all names are the same, which makes the store give them unique
            // names.
            e->m_Address = QStringLiteral("127.0.0.%1").arg(i + 1);
            e->m_DevName = QStringLiteral("Recorder");
            e->m_MediaPort = 9000;
            e->m_WebPort = 80;
            e->m_ChannelNum = 2;
            e->m_User = QStringLiteral("admin");
            e->m_Password = QStringLiteral("123456");
            found << e;
        }
        // Returns once the store has ended and the busy indicator closed.
        p.table()->addOnlineDevice(found, QPoint(100, 100));
        // The found devices still belong to the caller after the call, and the model keeps entries
        // of its own.
        qDeleteAll(found);
        ASSERT_EQ(p.model->m_listParam.size(), c.devices);
        size_t atEnd = 0;
        {
            QMutexLocker l(&lock);
            atEnd = times.size();
        }
        // For 30 devices all logins were made before the call returned; for 31 not one had started
        // yet.
        EXPECT_EQ(atEnd, c.atOnce ? size_t(c.devices) : 0u);
        ASSERT_TRUE(clienttest::waitFor([&] {
            QMutexLocker l(&lock);
            return times.size() == size_t(c.devices);
        }, 30000));
        if (!c.atOnce) {
            // Five every 500 ms: the last of 31 starts six steps after the first.
            QMutexLocker l(&lock);
            const auto spread = times.back() - times.front();
            // Six steps of 500 ms make 3000 ms. Asking for 2500 leaves one step of room for timers
            // that do not fire evenly.
            EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(spread).count(), 2500);
        }
        // Names were made unique, channels named after the device.
        EXPECT_TRUE(p.model->names().contains(QStringLiteral("Recorder(1)")));
        // Gives four lines: the number of devices, the number of groups, which must be the same,
        // and the two channel names of the first device. Each name is the channel text and number
        // followed by the device's name.
        EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM TDevice; SELECT count(*) FROM TGroup WHERE parentID=1;"
                                        " SELECT Name FROM TGroupChannel WHERE DeviceID=(SELECT ID FROM TDevice WHERE Name='Recorder') ORDER BY NO;")),
                  QStringLiteral("%1\n%1\n%2Recorder\n%3Recorder")
                      .arg(c.devices)
                      .arg(LoadStringFromID(1162) + QStringLiteral("1_"))
                      .arg(LoadStringFromID(1162) + QStringLiteral("2_")));
    }
}

TEST(DeviceTable, ModifyRenamesTheDeviceItsGroupAndItsRow)
{
    Page p(2);
    DeviceIteminfo* one = p.model->getDevItemByID(1);
    // Noted before the edit, so the group is found by its ID and not by the name that is about to
    // change.
    const quint64 group = one->m_GroupID;
    // The cancelled case comes first, because the saved one changes the name for good.
    struct Case {
        const char* what;
        bool save;
        QString name;
    } cases[] = {
        {"cancelled", false, QStringLiteral("Device 1")},
        {"saved", true, QStringLiteral("Lobby East")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases type the same new values, and only the button pressed differs: 140 saves, 28
        // cancels. A cancelled dialog must therefore throw away real input.
        clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
            content->findChild<QLineEdit*>(QStringLiteral("m_pDeviceName"))->setText(QStringLiteral("Lobby East"));
            content->findChild<QLineEdit*>(QStringLiteral("m_pUserName"))->setText(QStringLiteral("operator"));
            devmgmt::buttonWithText(content, c.save ? 140 : 28)->click();
        });
        p.table()->ModifyInfo(p.row(1));
        EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(613)});
        const QString want = c.save ? QStringLiteral("Lobby East") : QStringLiteral("Device 1");
        EXPECT_EQ(one->m_Name, want);
        EXPECT_EQ(one->m_User, c.save ? QStringLiteral("operator") : QString());
        ztGroupData* g = Model_ServiceLocator::getGroupModel()->getGroupByGrpID(group);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->m_name, c.save ? want : QStringLiteral("Device 1"));
        EXPECT_EQ(p.rows(QStringLiteral("SELECT Name FROM TDevice WHERE ID=1;")), want);
    }
}

// The rows change under an open modify dialog: the edit still goes to the
// device it was opened for, and a device deleted meanwhile is not edited.
TEST(DeviceTable, ModifyFindsItsDeviceAfterTheDialog)
{
    Page p(3);
    struct Case {
        const char* what;
        bool deleteMeanwhile;
    } cases[] = {{"re-sorted meanwhile", false}, {"deleted meanwhile", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt_fake::PopupSpy popups;
        DeviceIteminfo* target = p.model->getDevItemByID(1);
        ASSERT_TRUE(target);
        // Puts the rows in a known order, so that sorting the other way from inside the dialog is
        // sure to move them.
        p.model->sort(2, Qt::AscendingOrder);
        const int before = p.row(1);
        // Neither a row nor the -1 of a missing device, so a dialog that never ran cannot pass for
        // one that did.
        int rowMeanwhile = -2;
        clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
            // Reverses the rows (or deletes the device) before saving.
            if (c.deleteMeanwhile)
                p.model->deleteDeviceInfo(p.row(1), nullptr, nullptr);
            else
                p.model->sort(2, Qt::DescendingOrder);
            rowMeanwhile = p.row(1);
            content->findChild<QLineEdit*>(QStringLiteral("m_pDeviceName"))->setText(QStringLiteral("Edited"));
            content->findChild<QLineEdit*>(QStringLiteral("m_pUserName"))->setText(QStringLiteral("operator"));
            devmgmt::buttonWithText(content, 140)->click();
        });
        // The row given here is out of date by the time the dialog closes. ModifyInfo() has to
        // remember the device itself, or the edit would land on whichever device has moved into
        // that row.
        p.table()->ModifyInfo(before);
        ASSERT_EQ(answer.seen(), 1);
        if (c.deleteMeanwhile) {
            // The operator is told that the device is gone, and the checks below make sure the
            // input went to no other device.
            EXPECT_TRUE(popups.showedText(7900));
            for (DeviceIteminfo* d : p.model->m_listParam)
                EXPECT_NE(d->m_Name, QStringLiteral("Edited"));
            EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM TDevice WHERE Name='Edited';")), QStringLiteral("0"));
        } else {
            // Confirms that the row really moved, without which the case would prove nothing.
            EXPECT_NE(rowMeanwhile, before);
            EXPECT_EQ(target->m_Name, QStringLiteral("Edited"));
            EXPECT_EQ(p.rows(QStringLiteral("SELECT ID FROM TDevice WHERE Name='Edited';")), QStringLiteral("1"));
            for (DeviceIteminfo* d : p.model->m_listParam)
                if (d != target) {
                    EXPECT_NE(d->m_Name, QStringLiteral("Edited"));
                }
        }
    }
}

// The remote settings button of an online device opens one window, which
// a second device's button raises; closing the page's tab closes it.
TEST(DeviceTable, RemoteSettingsOpenOneWindowAtATime)
{
    Page p(2);
    DeviceIteminfo* one = p.model->getDevItemByID(1);
    // Set by hand, since the settings button is offered for online devices.
    one->m_LoginStatus = DevLogin_Online;
    p.model->getDevItemByID(2)->m_LoginStatus = DevLogin_Online;
    ASSERT_TRUE(one->isOnlineDev());
    const QModelIndex ops = p.model->index(p.row(1), 10);
    EXPECT_TRUE(p.table()->delegate()->operationButtons(ops).contains(1)) << "the remote settings button shows";
    p.table()->RemoteSetting(p.row(1));
    ztWebPage* w = p.table()->remoteWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->m_pDevice, one);
    // One press starts the page once.
    EXPECT_EQ(w->m_nStarts, 1);
    EXPECT_EQ(w->m_startMode, 0);
    EXPECT_EQ(w->m_clientType, -1);
    // Without the web view's body the window says it cannot show the settings.
    auto* none = w->findChild<QLabel*>(QStringLiteral("webPageNoClient"));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->text(), LoadStringFromID(9975));
    // Turns null when the window is destroyed, so the deletion can be seen without touching a dead
    // object.
    QPointer<ztWebPage> guard(w);
    p.table()->RemoteSetting(p.row(2));
    EXPECT_EQ(p.table()->remoteWindow(), w) << "one window at a time";
    // The second press only brings the window forward; it must not switch to device 2 while
    // settings of device 1 may be open in it.
    EXPECT_EQ(w->m_pDevice, one);
    p.page->closeRemoteWindow();
    // The table lets go of the window at once, while the object itself is deleted later.
    EXPECT_EQ(p.table()->remoteWindow(), nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] {
        // Delivers the pending deleteLater() calls directly, as they would otherwise wait for
        // control to return to the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }, 5000)) << "deleted on close";
    // Closed by the operator, the next press opens a new one.
    p.table()->RemoteSetting(p.row(2));
    ASSERT_NE(p.table()->remoteWindow(), nullptr);
    EXPECT_EQ(p.table()->remoteWindow()->m_pDevice, p.model->getDevItemByID(2));
    p.table()->remoteWindow()->close();
    EXPECT_EQ(p.table()->remoteWindow(), nullptr);
}

namespace {
// The web client's body as the view library would make it, counting its binds.
class StubWebBody : public ztWebBody
{
public:
    using ztWebBody::ztWebBody;
    void setDev(DeviceIteminfo* device) override { bound = device; }
    void startPage(int, const QString&, const QString&, int) override { ++starts; }
    void SendChangeSize(int, int) override {}
    // The device last handed over, with which the test checks that the window passed on the right
    // one.
    DeviceIteminfo* bound = nullptr;
    int starts = 0;
};
ztWebBody* makeStubBody(QWidget* window, QWidget*) { return new StubWebBody(window); }
} // namespace

// With the web client in the program, every maker device gets the web
// window, whatever its web connection kind and state: the window chooses
// the device's own page or the built-in client; the native pages never come.
TEST(DeviceTable, TheWebWindowIsForEveryMakerDevice)
{
    // The maker is global to the program, so it is set for this test and taken back at its end;
    // the test of the window without a body depends on there being none.
    ztSetWebBodyMaker(&makeStubBody);
    // The kinds are the values of m_IsHttps: 0 HTTP, 1 HTTPS, 2 no HTTP API. Kinds 1 and 2 also
    // appear offline, where the window must open just the same.
    const struct { int kind; bool online; } cases[] = {{0, true}, {1, true}, {2, true}, {2, false}, {1, false}};
    for (const auto& c : cases) {
        Page p(1);
        DeviceIteminfo* d = p.model->getDevItemByID(1);
        d->m_IsHttps = c.kind;
        if (c.online)
            d->m_LoginStatus = DevLogin_Online;
        p.table()->RemoteSetting(p.row(1));
        ztWebPage* w = p.table()->remoteWindow();
        ASSERT_NE(w, nullptr) << c.kind;
        // The cast succeeds only for the body made by the stub, which proves that the window asked
        // the maker for it.
        auto* body = dynamic_cast<StubWebBody*>(w->webBody());
        ASSERT_NE(body, nullptr) << c.kind << " online " << c.online;
        EXPECT_EQ(body->bound, d);
        EXPECT_EQ(body->starts, 1);
        // Closed before the page and its device go at the end of each round, as the body still
        // points to that device.
        w->forceClose();
    }
    ztSetWebBodyMaker(nullptr);
}

// An online ONVIF row's settings button opens the ONVIF settings window,
// which shares the one-window rule with the web client window; another
// maker's device gets neither.
TEST(DeviceTable, AnOnvifRowOpensItsSettingsWindowOneAtATime)
{
    Page p(3);
    DeviceIteminfo* onvif = p.model->getDevItemByID(1);
    onvif->m_FactoryType = VendorType_ONVIF;
    p.model->getDevItemByID(3)->m_FactoryType = VendorType_HIK;
    for (qint64 id : {1, 2, 3}) {
        p.model->getDevItemByID(id)->m_LoginStatus = DevLogin_Online;
        p.model->getDevItemByID(id)->m_OnlineReported = true;
    }
    const struct {
        qint64 id;
        bool usable;
    } rows[] = {{1, true}, {2, true}, {3, false}};
    for (const auto& r : rows)
        EXPECT_EQ(ZTEquipmentDelegate::remoteUsable(p.model->index(p.row(r.id), 10)), r.usable) << r.id;
    // Calls the action directly, past the unusable button, so the refusal must also hold in the
    // page itself.
    p.table()->RemoteSetting(p.row(3));
    EXPECT_EQ(p.table()->onvifWindow(), nullptr);
    EXPECT_EQ(p.table()->remoteWindow(), nullptr);

    p.table()->RemoteSetting(p.row(1));
    ztRemoteParameterSetting* w = p.table()->onvifWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->device(), onvif);
    EXPECT_TRUE(w->windowTitle().contains(onvif->m_Name));
    // Device 2 would get the web window, but the open ONVIF window blocks it: the two kinds count
    // as one.
    p.table()->RemoteSetting(p.row(2));
    EXPECT_EQ(p.table()->remoteWindow(), nullptr) << "one window at a time";
    EXPECT_EQ(p.table()->onvifWindow(), w);
    QPointer<ztRemoteParameterSetting> guard(w);
    w->close();
    EXPECT_EQ(p.table()->onvifWindow(), nullptr);
    ASSERT_TRUE(clienttest::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return guard.isNull();
    }, 5000)) << "deleted on close";
    p.table()->RemoteSetting(p.row(2));
    ASSERT_NE(p.table()->remoteWindow(), nullptr);
    // The same rule the other way round: now the web window is open and the ONVIF one must not
    // appear.
    p.table()->RemoteSetting(p.row(1));
    EXPECT_EQ(p.table()->onvifWindow(), nullptr);
    p.page->closeRemoteWindow();
    EXPECT_EQ(p.table()->remoteWindow(), nullptr);
}

// Deleting a device goes through every step: its channels reach the
// deleted-channel hooks and the list of deleted channels, the device tree
// loses its nodes, the deletion signals go out, and the device object stays
// for those that still hold it.
TEST(DeviceTable, DeletionDoesEveryStepAndKeepsTheObject)
{
    Page p(2);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QList<quint64> hooked;
    // The hook writes into a local list, so it is removed by its number as soon as the deletion is
    // done.
    const int hook = tree->addDeletedChannelHook([&](ztChannelData* c) { hooked << c->m_id; });
    QList<quint64> vmsDeleted, treeDeleted;
    QObject::connect(p.model, &ZTEquipmentModel::delDevForVMSOpReq, [&](quint64 id) { vmsDeleted << id; });
    QObject::connect(tree, &ztTreeModel::delDevByIDSig, [&](quint64 id) { treeDeleted << id; });
    QList<quint64> channelIds;
    QStringList channelNames;
    // Collected before the deletion, because the tree no longer knows these channels afterwards.
    for (ztChannelData* c : tree->getChannelbyDevID(1)) {
        channelIds << c->m_id;
        channelNames << c->m_name;
    }
    ASSERT_EQ(channelIds.size(), 2);
    QPointer<DeviceIteminfo> one = p.model->getDevItemByID(1);
    zt_fake::PopupSpy popups;
    Confirmations confirm;
    p.table()->deleteInfo(p.row(1));
    tree->removeDeletedChannelHook(hook);

    // The order in which the hooks are called is not part of the rule, so the IDs are sorted
    // before they are compared.
    std::sort(hooked.begin(), hooked.end());
    EXPECT_EQ(hooked, channelIds);
    QStringList kept;
    for (ztChannelData* c : tree->deletedChannels()) {
        kept << c->m_name;
        // The list of deleted channels must still tell where each one belonged, so device ID and
        // group name stay filled in after the tree has lost the nodes.
        EXPECT_EQ(c->m_deviceId, 1u);
        EXPECT_FALSE(c->m_groupName.isEmpty());
    }
    kept.sort();
    channelNames.sort();
    EXPECT_EQ(kept, channelNames);
    EXPECT_EQ(vmsDeleted, QList<quint64>{1});
    // The tree sends its signal twice for one deletion, while the model's signal above goes out
    // once.
    EXPECT_EQ(treeDeleted, (QList<quint64>{1, 1}));
    EXPECT_TRUE(tree->getChannelbyDevID(1).isEmpty());
    EXPECT_FALSE(tree->devGroups().contains(1));
    for (ztChannelData* c : tree->devChannels())
        EXPECT_NE(c->m_deviceId, 1u);
    EXPECT_TRUE(popups.showedText(1855));
    // Carries out any deletion that is still pending. Only after this does a pointer that is not
    // null prove that the object was kept, and not just that its deletion had yet to run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(one);
    EXPECT_FALSE(p.model->getDevItemByID(1));
    EXPECT_EQ(p.rows(QStringLiteral("SELECT count(*) FROM TDevice WHERE ID=1; SELECT count(*) FROM TGroupChannel WHERE DeviceID=1;")),
              QStringLiteral("0\n0"));
}
