// Devices added through the page log in to the simulator over the real
// network SDK and are stored: by the add dialog, found by a range search of
// the LAN tab and added with an account, and imported from a device list;
// a channel renamed in the channel table reaches the device.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "checkboxtableview.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "modeltablepushbuttondelegate.h"
#include "widget_device_group.h"
#include "widget_device_online.h"
#include "widget_device_table.h"
#include "ztcellbuttons.h"
#include "ztchanneldata.h"
#include "ztequipmentdelegate.h"
#include "ztcipher.h"
#include "ztlineedit.h"
#include "ztdevtreeview.h"
#include "ztgroupdata.h"
#include "ztequipment.h"
#include "ztequipmentmanagement.h"
#include "ztequipmentmodel.h"
#include "ztonlinedevicesmodel.h"
#include "ztsdkguard.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/lan.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using modeltest::Registry;

namespace clienttest {
// Holds the text of a network setup error. The range search test stops at once and prints it when
// it isn't empty.
extern std::string g_netnsError;
}

namespace {

// One running client for a test or for one pass of its loop. Members are destroyed in reverse
// order, so the page goes before the registry whose databases it is checked against. The window
// and the model are plain pointers that this struct uses but does not delete.
struct Client {
    MainWindow* window = modeltest::mainWindow();
    Registry registry;
    std::unique_ptr<ZTEquipmentmanagement> page;
    ZTEquipmentModel* devices = nullptr;

    // The SDKs are started and the registry loaded before the page is built, which is why the page
    // is made in the body and not as a member initialiser. A failed load is only recorded, because
    // gtest's ASSERT macros return from the function and can't be used in a constructor; the tests
    // then go on.
    Client()
    {
        devmgmt::startSdksOnce();
        EXPECT_TRUE(registry.load());
        page.reset(new ZTEquipmentmanagement(nullptr));
        page->show();
        devices = Model_ServiceLocator::getDevicesModel();
    }
    // Waits up to 60000 for the named device to report itself logged in. The name is looked up
    // again on each try, so a row that appears late or moves is still found. Column 6 is the
    // status column; its role 257 is Qt::UserRole + 1. With two rows of one name, the first
    // decides.
    bool online(const QString& name)
    {
        return clienttest::waitFor([&] {
            for (int r = 0; r < devices->rowCount(); ++r)
                if (devices->data(devices->index(r, 2)).toString() == name)
                    return devices->data(devices->index(r, 6), 257).toBool();
            return false;
        }, 60000);
    }
    // Gives the first row with this name, or -1 when there is none. Callers look the row up at
    // each use instead of keeping it, since rows can shift as the model changes.
    int row(const QString& name) const
    {
        for (int r = 0; r < devices->rowCount(); ++r)
            if (devices->data(devices->index(r, 2)).toString() == name)
                return r;
        return -1;
    }
    // Runs the statements on the client's database and returns the output as text, with columns
    // split by '|' and rows by line breaks. The flush has to come first, so that the query is run
    // after it. Trimming drops the last line break, so expected strings end without one.
    QString sql(const QString& statements)
    {
        zt_fake::ClientDatabases::flush();
        return registry.dbs().sqlcipher(statements).trimmed();
    }
};

// A device list file naming the recorders "Imported 1", "Imported 2"...
// with the account admin / 123456.
QString deviceListXml(const std::vector<const zt_devsim::Device*>& recorders)
{
    QString body;
    int n = 0;
    for (const zt_devsim::Device* d : recorders) {
        ++n;
        // Each arg() call fills the lowest marker left, so the order of the calls matters: %1 the
        // number, %2 the port, %3 the group, %4 and %5 together the account, %6 the channel. The
        // first recorder gets device 1, group 101 and channel 1001, the second 2, 102 and 1002.
        // ChannelNum says 2, but only one channel is listed for each device.
        body += QStringLiteral("<Devices DeviceName=\"Imported %1\" IP=\"127.0.0.1\" MediaPort=\"%2\" ChannelNum=\"2\""
                               " Protocol=\"0\" m_nLoginType=\"0\" nID=\"%1\" GroupID=\"%3\" encode=\"1\" UserName=\"%4\""
                               " Password=\"%5\"/>\n<Groups GroupName=\"Imported %1\" ID=\"%3\" ParentID=\"1\"/>\n"
                               "<Channels ID=\"%6\" GroupID=\"%3\" DeviceID=\"%1\" ChannelName=\"Door %1\" number=\"0\" StreamType=\"1\"/>\n")
                    .arg(n)
                    .arg(d->port())
                    .arg(100 + n)
                    .arg(ZTCipher::MEncrypt(QStringLiteral("admin")), ZTCipher::MEncrypt(QStringLiteral("123456")))
                    .arg(1000 + n);
    }
    return QStringLiteral("<tree>\n%1</tree>\n").arg(body);
}

} // namespace

TEST(AddDevice, ByTheDialogItLogsInAndIsStored)
{
    zt_devsim::DeviceConfig c;
    c.channels = 4;
    zt_devsim::Device recorder(c);
    Client client;
    // Made before addDevice() is called, because the dialog is filled in and confirmed from this
    // callback while that call is running.
    clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
        content->findChild<QLineEdit*>(QStringLiteral("m_pDeviceName"))->setText(QStringLiteral("Front door"));
        content->findChild<QLineEdit*>(QStringLiteral("m_pIpAddress"))->setText(QStringLiteral("127.0.0.1"));
        content->findChild<QLineEdit*>(QStringLiteral("m_pPort"))->setText(QString::number(recorder.port()));
        content->findChild<QLineEdit*>(QStringLiteral("m_pUserName"))->setText(QStringLiteral("admin"));
        content->findChild<QLineEdit*>(QStringLiteral("m_plinepassword"))->setText(QStringLiteral("123456"));
        devmgmt::buttonWithText(content, 767)->click();
    });
    client.page->deviceTable()->addDevice();
    // Comparing the whole list also proves that no second dialog, such as an error message, came
    // up.
    EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(511)});
    ASSERT_TRUE(client.online(QStringLiteral("Front door")));
    // Shows that the login went over the network to the simulator, not only that the model says
    // so.
    EXPECT_GT(recorder.connections_accepted(), 0);
    // SQLite gives 0 or 1 for a comparison, so the two zeros expected after the port mean that
    // neither user nor password is stored in clear, and the 1 after them that the password isn't
    // empty. The second query counts the group of the device's own name under parent 1 and must
    // find exactly one.
    const QString row = client.sql(QStringLiteral(
        "SELECT Name, Address, Port, User = 'admin', Password = '123456', length(Password) > 0, FactoryType FROM TDevice;"
        " SELECT count(*) FROM TGroup g JOIN TDevice d ON d.GroupID = g.ID WHERE g.parentID = 1 AND g.Name = 'Front door';"));
    EXPECT_EQ(row, QStringLiteral("Front door|127.0.0.1|%1|0|0|1|0\n1").arg(recorder.port()));
}

// A recorder still on its factory password, added by the dialog, shows the
// first-login dot in the device list; a click on the dot runs the password
// dialog, and the password the device takes (sealed under its rules, or in
// clear where it asks so) becomes the device's, in its row too, and it logs
// in with it. Beside it: a password whose answer is lost leaves the old one;
// a recorder that logs in normally has no dot and a click there opens
// nothing.
TEST(AddDevice, AFactoryPasswordIsChangedFromTheDeviceListsFirstLoginDot)
{
    // Sealed, Clear and AnswerLost set up a recorder that waits for its first password; Normal
    // leaves its HTTP behaviour untouched.
    enum class Kind { Sealed, Clear, AnswerLost, Normal };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"sealed under the device's rules", Kind::Sealed},
        {"in clear, as the device asks", Kind::Clear},
        {"the answer lost", Kind::AnswerLost},
        {"a recorder with its own password", Kind::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        zt_devsim::Device recorder(cfg);
        if (c.kind != Kind::Normal) {
            zt_devsim::HttpFaults faults;
            faults.tls_not_found = true;
            faults.first_login = true;
            faults.first_login_clear = c.kind == Kind::Clear;
            // The recorder closes the connection instead of answering the request that sets the
            // password, so the client can't know whether it was taken.
            if (c.kind == Kind::AnswerLost)
                faults.reply_faults["/API/FirstLogin/Password/Set"] = zt_devsim::HttpReplyFault::Close;
            recorder.set_http_faults(faults);
        }
        Client client;
        {
            // The enclosing braces end this answerer before the one for the password dialog is
            // made, so the two callbacks don't live at the same time.
            clienttest::ModalAnswerer add([&](Dialog_Base*, QWidget* content) {
                content->findChild<QLineEdit*>(QStringLiteral("m_pDeviceName"))->setText(QStringLiteral("Fresh"));
                content->findChild<QLineEdit*>(QStringLiteral("m_pIpAddress"))->setText(QStringLiteral("127.0.0.1"));
                content->findChild<QLineEdit*>(QStringLiteral("m_pPort"))->setText(QString::number(recorder.port()));
                content->findChild<QLineEdit*>(QStringLiteral("m_pUserName"))->setText(QString::fromStdString(cfg.user));
                content->findChild<QLineEdit*>(QStringLiteral("m_plinepassword"))
                    ->setText(QString::fromStdString(cfg.password));
                devmgmt::buttonWithText(content, 767)->click();
                // One that takes its password in clear offers its page at
                // once: put off there, the dot stays.
                if (c.kind == Kind::Clear) {
                    auto* stack = content->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
                    // Page 1 of the stack is the password page. An ASSERT inside a callback leaves
                    // only the callback: the failure is recorded, but the test itself runs on.
                    ASSERT_TRUE(clienttest::waitFor([&] { return stack->currentIndex() == 1; }, 60000));
                    devmgmt::buttonWithText(stack->currentWidget(), 28)->click();
                }
            });
            client.page->deviceTable()->addDevice();
        }
        // Filled in by the wait below and read afterwards for the live status and password, so the
        // wait must succeed before it is used.
        DeviceIteminfo* device = nullptr;
        ASSERT_TRUE(clienttest::waitFor([&] {
            const int r = client.row(QStringLiteral("Fresh"));
            device = r >= 0 ? client.devices->getDeviceByRow(r) : nullptr;
            // A normal recorder is ready once it is online. The others can't log in yet, so for
            // them the sign is role 262 of the status column, the flag for the dot.
            return device && (c.kind == Kind::Normal ? device->m_LoginStatus == DevLogin_Online
                                                     : client.devices->data(client.devices->index(r, 6), 262).toBool());
        }, 60000));
        // Taken before the dialog opens, as both outcomes are judged against it: unchanged when
        // the answer is lost, different when the password was taken. The query names no row and
        // relies on this being the only device.
        const QString storedBefore = client.sql(QStringLiteral("SELECT Password FROM TDevice;"));
        // The operator clicks the dot in the status column.
        QStringList opened;
        clienttest::ModalAnswerer change([&](Dialog_Base*, QWidget* content) {
            // Noted before anything can fail in the callback, so the list tells which dialog
            // opened even if its fields are not found.
            opened << content->metaObject()->className();
            auto* newPwd = content->findChild<ztLineEdit*>(QStringLiteral("m_pEdtNewPwd"));
            auto* conPwd = content->findChild<ztLineEdit*>(QStringLiteral("m_pEdtConPwd"));
            ASSERT_TRUE(newPwd && conPwd);
            if (c.kind != Kind::Clear) { // the rules arrive and show as tips
                ASSERT_TRUE(clienttest::waitFor([&] { return !newPwd->toolTip().isEmpty(); }, 60000));
            }
            // Key events are sent instead of setText(), so the field takes the password as typed
            // input and its handling of edits runs too.
            QTest::keyClicks(newPwd, QStringLiteral("Newpass42x"));
            QTest::keyClicks(conPwd, QStringLiteral("Newpass42x"));
            devmgmt::buttonWithText(content, 754)->click();
        });
        QTableView* view = client.page->deviceTable()->tableView();
        // visualRect() answers in viewport coordinates, which is why the mouse events below go to
        // the viewport and not to the view. An invalid rectangle would put the click in a
        // meaningless place, so it is checked first.
        const QRect cell = view->visualRect(client.devices->index(client.row(QStringLiteral("Fresh")), 6));
        ASSERT_TRUE(cell.isValid());
        // The arguments are the cell, the number of buttons in it and the index of the one wanted:
        // here the only one.
        const QPoint dot = ztcell::buttonRect(cell, 1, 0).center();
        QTest::mouseMove(view->viewport(), dot);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, dot);
        if (c.kind == Kind::Normal) {
            // There is no event to wait for when nothing should happen, so a fixed pause gives a
            // dialog the time to show up before its absence is checked.
            QTest::qWait(300);
            EXPECT_TRUE(opened.isEmpty()) << "no dot, no dialog";
            continue;
        }
        // Checked without a wait, so it relies on the dialog having been opened by the time
        // mouseClick() returns.
        ASSERT_EQ(opened, QStringList{QStringLiteral("widget_ChangePwd")});
        if (c.kind == Kind::AnswerLost) {
            // The request must have reached the recorder first. Without this wait the checks below
            // would also pass when the client had not sent anything yet.
            ASSERT_TRUE(clienttest::waitFor([&] {
                for (const auto& r : recorder.http_requests())
                    if (r.target.find("/API/FirstLogin/Password/Set") != std::string::npos)
                        return true;
                return false;
            }, 60000));
            // Gives the client time to deal with the closed connection, so that a wrong change of
            // the password would show in the checks below.
            QTest::qWait(500);
            EXPECT_FALSE(recorder.first_login_password().has_value());
            EXPECT_EQ(device->m_Password, QString::fromStdString(cfg.password)) << "the one that still logs in";
            EXPECT_EQ(client.sql(QStringLiteral("SELECT Password FROM TDevice;")), storedBefore);
            continue;
        }
        // The steps are awaited in the order they happen: the device takes the password, then the
        // client logs in with it, and last the row is compared.
        ASSERT_TRUE(clienttest::waitFor([&] { return recorder.first_login_password().has_value(); }, 60000));
        EXPECT_EQ(*recorder.first_login_password(), "Newpass42x");
        ASSERT_TRUE(clienttest::waitFor([&] { return device->m_LoginStatus == DevLogin_Online; }, 60000))
            << device->m_LoginStatus;
        EXPECT_EQ(device->m_Password, QStringLiteral("Newpass42x"));
        EXPECT_FALSE(client.devices->data(client.devices->index(client.row(QStringLiteral("Fresh")), 6), 262).toBool())
            << "the dot is gone";
        // Compared with the earlier text and not with the new password, because the column isn't
        // kept in clear. It is polled, since the row may be written after the login is reported.
        ASSERT_TRUE(clienttest::waitFor([&] { return client.sql(QStringLiteral("SELECT Password FROM TDevice;")) != storedBefore; }))
            << "the row holds the new password";
    }
}

// The add dialog asks the device whether it still waits for its first
// password; one that does shows the password page in the dialog, and what
// the device takes there is the password stored. Beside it: Cancel on the
// page adds the device as typed, and it waits on in the list; a recorder
// with its own password is added without the page.
TEST(AddDevice, AFactoryPasswordIsChangedInTheAddDialogsOwnPage)
{
    enum class Kind { Changed, Cancelled, Normal };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"a new password set on the page", Kind::Changed},
        {"the page cancelled", Kind::Cancelled},
        {"a recorder with its own password", Kind::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::DeviceConfig cfg;
        cfg.channels = 2;
        zt_devsim::Device recorder(cfg);
        if (c.kind != Kind::Normal) {
            zt_devsim::HttpFaults faults;
            faults.tls_not_found = true;
            faults.first_login = true;
            // In all cases with a factory password the device takes the new one in clear, since
            // that is the kind whose page opens inside the add dialog.
            faults.first_login_clear = true;
            recorder.set_http_faults(faults);
        }
        Client client;
        bool pageShown = false;
        clienttest::ModalAnswerer add([&](Dialog_Base*, QWidget* content) {
            auto* stack = content->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
            ASSERT_TRUE(stack);
            // Once set, the flag stays set, so it still tells that the page was shown after the
            // dialog has moved on or closed. It is declared outside the callback because it is
            // read after addDevice() returns.
            QObject::connect(stack, &QStackedWidget::currentChanged, [&](int i) { pageShown = pageShown || i == 1; });
            QTest::keyClicks(content->findChild<QLineEdit*>(QStringLiteral("m_pDeviceName")), QStringLiteral("Fresh"));
            QTest::keyClicks(content->findChild<QLineEdit*>(QStringLiteral("m_pIpAddress")), QStringLiteral("127.0.0.1"));
            QTest::keyClicks(content->findChild<QLineEdit*>(QStringLiteral("m_pPort")), QString::number(recorder.port()));
            QTest::keyClicks(content->findChild<QLineEdit*>(QStringLiteral("m_pUserName")),
                             QString::fromStdString(cfg.user));
            QTest::keyClicks(content->findChild<QLineEdit*>(QStringLiteral("m_plinepassword")),
                             QString::fromStdString(cfg.password));
            QTest::mouseClick(devmgmt::buttonWithText(content, 767), Qt::LeftButton);
            // No page comes for this one, and waiting for it would use up the whole time limit and
            // fail.
            if (c.kind == Kind::Normal)
                return;
            ASSERT_TRUE(clienttest::waitFor([&] { return stack->currentIndex() == 1; }, 60000));
            // The buttons and fields below are searched from the page and not from the whole
            // dialog, so one with the same text or name on the first page can't be taken by
            // mistake.
            QWidget* page = stack->currentWidget();
            if (c.kind == Kind::Cancelled) {
                QTest::mouseClick(devmgmt::buttonWithText(page, 28), Qt::LeftButton);
                return;
            }
            auto* newPwd = page->findChild<ztLineEdit*>(QStringLiteral("m_pEdtNewPwd"));
            auto* conPwd = page->findChild<ztLineEdit*>(QStringLiteral("m_pEdtConPwd"));
            ASSERT_TRUE(newPwd && conPwd);
            QTest::keyClicks(newPwd, QStringLiteral("Newpass42x"));
            QTest::keyClicks(conPwd, QStringLiteral("Newpass42x"));
            QTest::mouseClick(devmgmt::buttonWithText(page, 754), Qt::LeftButton);
        });
        client.page->deviceTable()->addDevice();
        EXPECT_EQ(pageShown, c.kind != Kind::Normal);
        DeviceIteminfo* device = nullptr;
        // Waits for the row only and not for the login, because the cancelled device is in the
        // list without being able to log in.
        ASSERT_TRUE(clienttest::waitFor([&] {
            const int r = client.row(QStringLiteral("Fresh"));
            device = r >= 0 ? client.devices->getDeviceByRow(r) : nullptr;
            return device != nullptr;
        }, 60000));
        if (c.kind == Kind::Cancelled) {
            // Cancel on the page drops the new password, not the device: it keeps what was typed
            // on the first page.
            EXPECT_EQ(device->m_Password, QString::fromStdString(cfg.password));
            EXPECT_FALSE(recorder.first_login_password().has_value());
            EXPECT_TRUE(clienttest::waitFor([&] {
                return client.devices->data(client.devices->index(client.row(QStringLiteral("Fresh")), 6), 262).toBool();
            }, 60000)) << "it waits for its password in the list";
            continue;
        }
        ASSERT_TRUE(client.online(QStringLiteral("Fresh")));
        if (c.kind == Kind::Changed) {
            // Comparing the optional itself makes a missing password a plain failure, where
            // dereferencing an empty one would be undefined.
            EXPECT_EQ(recorder.first_login_password(), std::optional<std::string>("Newpass42x"));
            EXPECT_EQ(device->m_Password, QStringLiteral("Newpass42x"));
        } else {
            EXPECT_EQ(device->m_Password, QString::fromStdString(cfg.password));
        }
        EXPECT_FALSE(client.devices->data(client.devices->index(client.row(QStringLiteral("Fresh")), 6), 262).toBool());
    }
}

TEST(AddDevice, FoundByARangeSearchAndAddedWithItsChannels)
{
    ASSERT_TRUE(clienttest::g_netnsError.empty()) << clienttest::g_netnsError;
    zt_devsim::DeviceConfig c;
    // An address of its own on the loopback network lets a range that starts and ends there find
    // this recorder alone.
    c.bind_address = "127.0.0.40";
    c.channels = 4;
    c.serial = "ZTSIMSPARE40";
    zt_devsim::Device recorder(c);
    zt_devsim::LanSide side;
    zt_devsim::LanIdentity id = zt_devsim::lan_identity_of(recorder);
    // The quotes check that a name with special characters comes through the search, the model and
    // the database unchanged.
    id.name = "Spare \"40\"";
    side.add(id);
    Client client;
    Widget_Device_Online* online = client.page->onlineDevice();
    ZTOnlineDevicesModel* rows = ZTOnlineDevicesModel::getOnlineDeviceModel();
    {
        // Lives only for the search, so the dialog that asks for the account later is answered by
        // the other callback.
        clienttest::ModalAnswerer range([](Dialog_Base*, QWidget* content) {
            content->findChild<QLineEdit*>(QStringLiteral("lineEdit_start"))->setText(QStringLiteral("127.0.0.40"));
            content->findChild<QLineEdit*>(QStringLiteral("lineEdit_end"))->setText(QStringLiteral("127.0.0.40"));
            devmgmt::buttonWithText(content, 764)->click();
        });
        devmgmt::buttonWithText(online, 782)->click();
        EXPECT_EQ(range.titles(), QStringList{LoadStringFromID(607)});
    }
    // The count is tested first, so at(0) isn't reached on an empty list. The second flag matters
    // because a row can be there before its HTTP answer has come.
    ASSERT_TRUE(clienttest::waitFor([&] { return rows->getDevCount() == 1 && rows->toList().at(0)->m_bHttpAnswered; },
                                    60000));
    ZTEquipment* found = rows->toList().at(0);
    EXPECT_EQ(found->m_Address, QStringLiteral("127.0.0.40"));
    EXPECT_EQ(found->m_DevName, QStringLiteral("Spare \"40\""));
    clienttest::ModalAnswerer account([](Dialog_Base*, QWidget* content) {
        content->findChild<QLineEdit*>(QStringLiteral("lineEdit_user"))->setText(QStringLiteral("admin"));
        content->findChild<QLineEdit*>(QStringLiteral("lineEdit_passwd"))->setText(QStringLiteral("123456"));
        devmgmt::buttonWithText(content, 767)->click();
    });
    online->AddDeviceRespone(0);
    ASSERT_TRUE(client.online(QStringLiteral("Spare \"40\"")));
    EXPECT_TRUE(rows->toList().at(0)->m_bAdded);
    const QString name = QStringLiteral("Spare \"40\"");
    // The inner query sorts by NO before the names are joined, so the channels come out in number
    // order.
    const QString stored = client.sql(QStringLiteral(
        "SELECT Name, Address, Port FROM TDevice; SELECT group_concat(c.Name, ',') FROM (SELECT Name FROM TGroupChannel ORDER BY NO) c;"));
    QStringList channels;
    // The expected names are built from the client's own text: for channel 1 that text, then "1_",
    // then the device name with its quotes.
    for (int i = 1; i <= 4; ++i)
        channels << LoadStringFromID(1162) + QString::number(i) + QStringLiteral("_") + name;
    // The port expected here is the web_port of the LAN identity, as the device was found by the
    // search and no port was typed.
    EXPECT_EQ(stored, QStringLiteral("%1|127.0.0.40|%2\n%3").arg(name).arg(id.web_port).arg(channels.join(QLatin1Char(','))));
}

TEST(AddDevice, ImportedRecordersLogInWithTheAccountsTheFileCarries)
{
    zt_devsim::DeviceConfig c;
    c.channels = 2;
    zt_devsim::Device first(c), second(c);
    Client client;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    {
        // The braces close the file, which writes out what is still buffered, before importFile()
        // opens it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deviceListXml({&first, &second}).toUtf8());
    }
    ASSERT_TRUE(client.page->deviceTable()->importFile(path));
    // EXPECT and not ASSERT, so a failure of the first recorder still leaves a result for the
    // second.
    EXPECT_TRUE(client.online(QStringLiteral("Imported 1")));
    EXPECT_TRUE(client.online(QStringLiteral("Imported 2")));
    EXPECT_GT(first.connections_accepted(), 0);
    EXPECT_GT(second.connections_accepted(), 0);
    // The channel count is 2 although each recorder has two channels: the list names one for each
    // device, and only those are stored.
    EXPECT_EQ(client.sql(QStringLiteral("SELECT Name, Port FROM TDevice ORDER BY Name; SELECT count(*) FROM TGroupChannel;")),
              QStringLiteral("Imported 1|%1\nImported 2|%2\n2").arg(first.port()).arg(second.port()));
}

// A connected channel renamed through its row's edit button in the groups
// tab: the name is stored and the device's own record of its channel names
// holds it, over the HTTP API (the on-screen names) and over the private
// protocol (the channel name page); no other channel gets it there.
TEST(AddDevice, AChannelRenamedInTheTableReachesTheDevice)
{
    // The same steps run twice. The second pass turns the HTTP API off through range_not_found, so
    // the name has to travel over the private protocol.
    for (const bool http : {true, false}) {
        SCOPED_TRACE(http ? "HTTP API" : "private protocol");
        zt_devsim::DeviceConfig c;
        c.channels = 2;
        zt_devsim::Device recorder(c);
        zt_devsim::HttpFaults f;
        f.tls_not_found = true;
        f.range_not_found = !http;
        recorder.set_http_faults(f);
        recorder.features().records().enable(true);
        // Reads the name from the simulator's side. Channels count from 0 here, while the HTTP
        // names carry numbers from 1. The private record is returned with all its bytes, padding
        // included, so callers search in the text instead of comparing it whole.
        auto nameOnDevice = [&](int channel) {
            if (http) {
                std::string name;
                // For channel 0 a key matches when the first "1" in it is its last character. This
                // works for numbers of one digit, which is enough for two channels.
                for (const auto& n : recorder.http_osd_names())
                    if (n.first.find(std::to_string(channel + 1)) == n.first.size() - 1)
                        name = n.second;
                return name;
            }
            const zt_devsim::RecordBytes r = recorder.features().records().record(573, channel);
            return std::string(r.begin(), r.end());
        };
        Client client;
        {
            clienttest::ModalAnswerer add([&](Dialog_Base*, QWidget* content) {
                content->findChild<QLineEdit*>(QStringLiteral("m_pDeviceName"))->setText(QStringLiteral("Yard"));
                content->findChild<QLineEdit*>(QStringLiteral("m_pIpAddress"))->setText(QStringLiteral("127.0.0.1"));
                content->findChild<QLineEdit*>(QStringLiteral("m_pPort"))->setText(QString::number(recorder.port()));
                content->findChild<QLineEdit*>(QStringLiteral("m_pUserName"))->setText(QStringLiteral("admin"));
                content->findChild<QLineEdit*>(QStringLiteral("m_plinepassword"))->setText(QStringLiteral("123456"));
                devmgmt::buttonWithText(content, 767)->click();
            });
            client.page->deviceTable()->addDevice();
        }
        ASSERT_TRUE(client.online(QStringLiteral("Yard")));
        DeviceIteminfo* device = client.devices->m_listParam.first();
        // Confirms that the client chose the path this pass is meant to test; otherwise both
        // passes could go the same way unnoticed.
        EXPECT_EQ(device->m_IsHttps, http ? 0 : 2);
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        QList<ztChannelData*> channels;
        // The channels are stored after the login reported their count.
        ASSERT_TRUE(clienttest::waitFor([&] {
            channels = tree->getChannelbyDevID(quint64(device->m_ID));
            return channels.size() == 2;
        }, 30000));
        // The order of the list isn't relied on: of the two channels, the one numbered 0 is taken.
        ztChannelData* first = channels.first()->m_chNo == 0 ? channels.first() : channels.last();
        // The channel must count as connected before it is renamed, or the new name might have no
        // way to the device.
        ASSERT_TRUE(clienttest::waitFor([&] { return first->m_nPreviewStatus == 1; }, 30000));

        // The groups tab, the device's group, the first channel's row.
        widget_device_group* groups = client.page->deviceGroup();
        // The index comes from the source model, but the tree view shows the proxy, so it has to
        // be mapped before it can be selected.
        groups->treeView()->setCurrentIndex(
            groups->proxy()->mapFromSource(tree->getModelIndex(tree->getGroupByGrpID(quint64(device->m_GroupID)))));
        groups->treeView()->clickTreeitem();
        CheckBoxTableView* view = groups->channelTable();
        // The point to press is worked out from the cell's place on screen, so the view gets a
        // size with room for the edit column first.
        view->resize(900, 300);
        int row = -1;
        // The row is found by the name the channel has now, so this must come before the rename.
        // It stays -1 if the name isn't listed, and the check below stops the test.
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 3).data().toString() == first->m_name)
                row = r;
        ASSERT_GE(row, 0);
        const QString renamed = QStringLiteral("North gate");
        clienttest::ModalAnswerer edit([&](Dialog_Base*, QWidget* content) {
            content->findChild<QLineEdit*>(QStringLiteral("m_plinedit"))->setText(renamed);
            devmgmt::buttonWithText(content, 224)->click();
        });
        const QPoint at = view->rowDelegate()->buttonRect(view->visualRect(view->model()->index(row, 6))).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(edit.titles(), QStringList{LoadStringFromID(1173)});
        // The database is read once, right after the dialog, while the device is polled below: its
        // copy may arrive later.
        EXPECT_EQ(client.sql(QStringLiteral("SELECT Name FROM TGroupChannel WHERE ID = %1;").arg(first->m_id)), renamed);
        ASSERT_TRUE(clienttest::waitFor([&] { return nameOnDevice(0).find(renamed.toStdString()) != std::string::npos; },
                                        30000))
            << nameOnDevice(0);
        EXPECT_EQ(nameOnDevice(1).find(renamed.toStdString()), std::string::npos);
    }
}

// The table's fourth button: a recorder whose background check found a
// firmware (online, or a file on its FTP upgrade server) shows it lit and
// centred with the other three; a press offers that firmware at once,
// without asking the device again. A recorder that offers no upgrade keeps
// three buttons.
TEST(AddDevice, TheUpgradeButtonOffersTheFirmwareTheBackgroundCheckFound)
{
    zt_devsim::DeviceConfig plain;
    plain.channels = 2;
    zt_devsim::DeviceConfig online = plain;
    online.firmware_offered = "V2.1.0";
    // Bit 25 is bit 1 of a little-endian field's fourth byte, as 3 * 8 + 1 = 25, hence the mask
    // 0x02. The size check keeps the write inside a shorter block.
    online.info_overlay = [](zt_devsim::Bytes& block) {
        if (block.size() > 467)
            block[467] |= 0x02; // "ControlBit" bit 25: online upgrade
    };
    zt_devsim::DeviceConfig ftp = plain;
    ftp.info_overlay = [](zt_devsim::Bytes& block) {
        // The one check covers all three writes, since 467 is the highest index. The online
        // upgrade bit is cleared here so that only the FTP check can find a firmware for this
        // recorder.
        if (block.size() > 467) {
            block[467] &= uint8_t(~0x02);
            block[231] |= 0x40; // "RemoteFtpUpgradeSupport"
            block[173] = 1;     // "ISAdmin": the FTP upgrade is the administrator's
        }
    };
    zt_devsim::Device first(plain), second(online), third(ftp);
    // This is the answer the third recorder gives to request 626, the same kind that is counted at
    // the end of the test.
    zt_devsim::Bytes files(264, 0);
    files[4] = 1; // a file is ready
    third.features().set_test_answer(626, files);
    // Recorders without the HTTP API: the check goes over the private protocol.
    zt_devsim::HttpFaults noApi;
    noApi.range_not_found = true;
    for (zt_devsim::Device* d : {&first, &second, &third})
        d->set_http_faults(noApi);
    Client client;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xml"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The order fixes the names: "Imported 1" has no upgrade, "Imported 2" the online one and
        // "Imported 3" the file on its FTP server.
        f.write(deviceListXml({&first, &second, &third}).toUtf8());
    }
    ASSERT_TRUE(client.page->deviceTable()->importFile(path));
    for (const char* name : {"Imported 1", "Imported 2", "Imported 3"})
        ASSERT_TRUE(client.online(QString::fromLatin1(name))) << name;
    const auto state = [&](const char* name) {
        return client.devices->data(client.devices->index(client.row(QString::fromLatin1(name)), 10), 260).toInt();
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return state("Imported 2") == 1 && state("Imported 3") == 1; }, 30000))
        << state("Imported 2") << " " << state("Imported 3");
    // Read only after the other two have their result. Straight after the login a 0 could also
    // mean that the check had not finished.
    EXPECT_EQ(state("Imported 1"), 0);

    auto* view = client.page->deviceTable()->findChild<QTableView*>(QStringLiteral("tableView"));
    ASSERT_NE(view, nullptr);
    ZTEquipmentDelegate* delegate = client.page->deviceTable()->delegate();
    const auto cell = [&](const char* name) { return client.devices->index(client.row(QString::fromLatin1(name)), 10); };
    EXPECT_EQ(delegate->operationButtons(cell("Imported 1")), (QList<int>{0, 1, 2}));
    EXPECT_EQ(delegate->operationButtons(cell("Imported 2")), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(delegate->operationButtons(cell("Imported 3")), (QList<int>{0, 1, 2, 3}));
    // The size is set and the events are processed before any cell is measured, because the
    // rectangles below depend on the finished layout.
    client.page->resize(1280, 515);
    view->viewport()->update();
    QCoreApplication::processEvents();
    EXPECT_TRUE(client.page->grab().save(QDir(clienttest::outputDir()).filePath(QStringLiteral("table_upgrade_buttons.png"))));
    // The group stays centred: four buttons start 15 pixels left of three.
    const QRect three = ztcell::buttonRect(view->visualRect(cell("Imported 1")), 3, 0);
    const QRect four = ztcell::buttonRect(view->visualRect(cell("Imported 2")), 4, 0);
    EXPECT_EQ(three.x() - four.x(), 15);

    const auto asked = [](const zt_devsim::Device& d, uint16_t kind) {
        // The list is kept in a variable so that begin() and end() belong to the same vector.
        const std::vector<uint16_t> all = zt_devsim::status_requests(d);
        return std::count(all.begin(), all.end(), kind);
    };
    // Counted after the background checks and before the presses, so any request a press causes
    // makes the comparison at the end fail.
    const auto versionChecks = asked(second, 615);
    const auto ftpChecks = asked(third, 626);
    QStringList offered;
    // The label texts are collected before the dialog is closed. Each dialog adds one entry, so
    // entry 0 belongs to the first button pressed and entry 1 to the second.
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        QStringList texts;
        for (QLabel* l : content->findChildren<QLabel*>())
            if (!l->text().isEmpty())
                texts << l->text();
        offered << texts.join(QLatin1Char('|'));
        clienttest::closeUpgradeDialog(frame, content);
    });
    int pressed = 0;
    for (const char* name : {"Imported 2", "Imported 3"}) {
        const QPoint at = ztcell::buttonRect(view->visualRect(cell(name)), 4, 3).center();
        QTest::mouseMove(view->viewport(), at);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ++pressed;
        // The next button is pressed only when this dialog has been seen, which keeps the entries
        // in the order of the presses.
        ASSERT_TRUE(clienttest::waitFor([&] { return answer.seen() == pressed; }, 10000)) << name;
    }
    // value() gives an empty string when the entry is absent, so a dialog without a record fails
    // the check instead of ending the program.
    EXPECT_TRUE(offered.value(0).contains(QStringLiteral("V2.1.0"))) << offered.value(0).toStdString();
    EXPECT_TRUE(offered.value(1).contains(LoadStringFromID(574))) << offered.value(1).toStdString();
    EXPECT_EQ(asked(second, 615), versionChecks) << "offered without asking again";
    EXPECT_EQ(asked(third, 626), ftpChecks);
}
