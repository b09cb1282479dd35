// The device log search against the simulator's own log, in the three forms
// a device may ask for: the HTTP API, the JSON log query answered in chunks,
// and the device-log parameter page over the log query. What the device read
// of each search is checked in its search log; the rows come newest first.
#include "logs_test_util.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "ztdatetimeedit.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztlocallogsmodel.h"
#include "ztlogpage.h"
#include "ztxpcombobox.h"
#include "ztremotelogobj.h"
#include "ztsdkguard.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <memory>

using zt_fake::ClientDatabases;

namespace {

using Form = zt_devsim::DeviceLogSearch::Form;

zt_devsim::DeviceLogEntry entry(int day, int hour, int mainType, int operation, int channel = 0)
{
    zt_devsim::DeviceLogEntry e;
    e.year = 2024;
    e.month = 3;
    e.day = day;
    e.hour = hour;
    e.minute = 15;
    e.second = 30;
    e.main_type = mainType;
    e.operation = operation;
    e.channel = channel;
    e.http_sub_type = "Sub " + std::to_string(operation);
    return e;
}

// The device's log: four days around the searched span, alarms on two channels.
std::vector<zt_devsim::DeviceLogEntry> deviceLog()
{
    return {entry(4, 23, 2, 1, 0), entry(5, 7, 2, 2, 0),  entry(5, 9, 2, 3, 1), entry(5, 10, 1, 4),
            entry(6, 12, 0, 5),    entry(6, 17, 2, 6, 2), entry(6, 18, 2, 7, 0), entry(7, 1, 3, 8)};
}

// One device of the simulator logged in by the form under test: the HTTP API,
// or the private protocol with or without the JSON log query (bit 23 of the
// login reply's control bit words).
class SimLogDevice
{
public:
    explicit SimLogDevice(Form form, const char* name = "Yard NVR", qint64 id = 7)
    {
        static const bool sdk = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)sdk;
        zt_devsim::DeviceConfig cfg;
        cfg.name = name;
        cfg.channels = 4;
        if (form == Form::Json)
            cfg.info_overlay = [](zt_devsim::Bytes& block) {
                if (block.size() > 556)
                    block[554] |= 0x80;
            };
        sim = std::make_unique<zt_devsim::Device>(cfg);
        sim->features().set_device_log(deviceLog());
        if (form == Form::Http) {
            zt_devsim::HttpFaults h;
            h.tls_not_found = true;
            sim->set_http_faults(h);
        }
        device = std::make_unique<DeviceIteminfo>(true, nullptr);
        device->m_ID = id;
        device->m_Name = QString::fromLatin1(name);
        device->m_Address = QStringLiteral("127.0.0.1");
        device->m_Port = device->m_WebPort = sim->port();
        device->m_User = QString::fromStdString(cfg.user);
        device->m_Password = QString::fromStdString(cfg.password);
        device->m_EnableHttpCheck = form == Form::Http;
        device->login(false, false, QString());
    }
    ~SimLogDevice()
    {
        device->logout();
        device.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool online()
    {
        return clienttest::waitFor([this] { return device->m_LoginStatus == DevLogin_Online && device->m_pParamWrap; },
                                   60000);
    }
    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<DeviceIteminfo> device;
};

QStringList column(const QList<ZTLogBaseClass*>& rows, QString ZTLogBaseClass::*field)
{
    QStringList out;
    for (const ZTLogBaseClass* r : rows)
        out << r->*field;
    return out;
}

const QDateTime kFrom(QDate(2024, 3, 5), QTime(8, 0, 0));
const QDateTime kTo(QDate(2024, 3, 6), QTime(17, 30, 0));

} // namespace

TEST(DeviceLogSim, EachFormAsksTheSpanAndTypeAndShowsTheDevicesRowsNewestFirst)
{
    ClientDatabases db{clienttest::appDir()};
    ASSERT_TRUE(db.ok());
    struct Case {
        Form form;
        const char* name;
        QStringList times; // of the alarm rows, newest first
    };
    const QList<Case> cases = {
        {Form::Http, "HTTP API", {"03/06/2024 17:15:30", "03/05/2024 09:15:30"}},
        {Form::Json, "JSON log query", {"2024-03-06 17:15:30", "2024-03-05 09:15:30"}},
        {Form::Query, "device-log page", {"2024-03-06 17:15:30", "2024-03-05 09:15:30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimLogDevice d(c.form);
        ASSERT_TRUE(d.online()) << d.device->m_LoginStatus;
        EXPECT_EQ(d.device->m_IsHttps == 2, c.form != Form::Http);
        logtest::LogReceiver receiver;
        ZTRemoteLogObj search(&receiver);
        // Alarms: code 2, the fourth entry of the page's choice.
        ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 2, d.device.get(), 3));
        ASSERT_TRUE(receiver.wait(30000));
        const std::vector<zt_devsim::DeviceLogSearch> seen = d.sim->features().device_log_searches();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(int(seen[0].form), int(c.form));
        EXPECT_EQ(seen[0].start, "2024-03-05 08:00:00");
        EXPECT_EQ(seen[0].end, "2024-03-06 17:30:00");
        if (c.form == Form::Http) {
            EXPECT_EQ(seen[0].main_type_name, "Alarm");
        } else {
            EXPECT_EQ(seen[0].main_type, 2);
            EXPECT_EQ(seen[0].sub_type, 0);
        }
        EXPECT_EQ(seen[0].sent, 2);
        EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::happenTime), c.times);
        EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::channelName), QStringList({"CH3", "CH2"}));
        EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::typeText),
                  QStringList({LoadStringFromID(472), LoadStringFromID(472)}));
        EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::deviceName), QStringList({"Yard NVR", "Yard NVR"}));
        // The content: the device's own words over HTTP, else the operation's text.
        const QStringList content = c.form == Form::Http
                                        ? QStringList({"Sub 6", "Sub 3"})
                                        : QStringList({LoadStringFromID(357 + 6), LoadStringFromID(357 + 3)});
        EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::contentText), content);

        // Every type of the span; an index beyond the names asks for all.
        receiver.clear();
        ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 255, d.device.get(), 9));
        ASSERT_TRUE(receiver.wait(30000));
        EXPECT_EQ(receiver.logs.size(), 4);
        const std::vector<zt_devsim::DeviceLogSearch> all = d.sim->features().device_log_searches();
        ASSERT_EQ(all.size(), 2u);
        if (c.form == Form::Http)
            EXPECT_EQ(all[1].main_type_name, "All");
        else
            EXPECT_EQ(all[1].main_type, 255);
    }
}

TEST(DeviceLogSim, ChunksKeepTheirOrderAndAnOverlappingSearchGetsOnlyItsOwnRows)
{
    ClientDatabases db{clienttest::appDir()};
    ASSERT_TRUE(db.ok());
    SimLogDevice d(Form::Json);
    ASSERT_TRUE(d.online()) << d.device->m_LoginStatus;
    zt_devsim::DeviceLogChunks chunks;
    chunks.per_chunk = 1;
    chunks.delay_ms = 100;
    d.sim->features().set_device_log_chunks(chunks);
    logtest::LogReceiver receiver;
    ZTRemoteLogObj search(&receiver);
    // All of the span (four entries), one a chunk: the rows newest first.
    ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 255, d.device.get(), 0));
    ASSERT_TRUE(receiver.wait(30000));
    EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::contentText),
              QStringList({LoadStringFromID(357 + 6), LoadStringFromID(357 + 5), LoadStringFromID(357 + 4),
                           LoadStringFromID(357 + 3)}));

    // A search of everything, overtaken after its first chunk by a search of
    // the operations: only the second one's row arrives, once.
    receiver.clear();
    ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 255, d.device.get(), 0));
    QTest::qWait(150);
    ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 1, d.device.get(), 2));
    ASSERT_TRUE(receiver.wait(30000));
    QTest::qWait(600); // the first search's late chunks
    EXPECT_EQ(receiver.events, 1);
    EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::contentText), QStringList({LoadStringFromID(357 + 4)}));

    // A device that never says it is done: no result; the page's own limit ends its wait.
    chunks.never_end = true;
    chunks.delay_ms = 0;
    d.sim->features().set_device_log_chunks(chunks);
    receiver.clear();
    ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 255, d.device.get(), 0));
    ASSERT_TRUE(clienttest::waitFor([&] { return d.sim->features().device_log_searches().size() == 4u; }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(receiver.events, 0);
    EXPECT_TRUE(search.queryOpen());
}

// Two searches overlapping on the device-log page: the first device is slow
// to answer, the second search (another device) goes meanwhile. Each result
// is shown under its own device: the second device's rows under its name,
// and the first device's late answer not under the second's.
TEST(DeviceLogSim, OverlappingSearchesOfTwoDevicesShowEachResultUnderItsOwnDevice)
{
    ClientDatabases db{clienttest::appDir()};
    ASSERT_TRUE(db.ok());
    SimLogDevice slow(Form::Query, "Yard NVR", 7);
    SimLogDevice quick(Form::Query, "Gate NVR", 8);
    ASSERT_TRUE(slow.online()) << slow.device->m_LoginStatus;
    ASSERT_TRUE(quick.online()) << quick.device->m_LoginStatus;
    // The gate's log: one operation in the span.
    quick.sim->features().set_device_log({entry(5, 11, 1, 9)});
    zt_devsim::Script late;
    late.delay_ms = 1500;
    slow.sim->features().script(328, late);
    logtest::LogReceiver receiver;
    ZTRemoteLogObj search(&receiver);
    ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 255, slow.device.get(), 0));
    ASSERT_TRUE(clienttest::waitFor([&] { return slow.sim->features().device_log_searches().size() == 1u; }, 10000));
    ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 255, quick.device.get(), 0));
    ASSERT_TRUE(receiver.wait(30000));
    EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::deviceName), QStringList({QStringLiteral("Gate NVR")}));
    EXPECT_EQ(column(receiver.logs, &ZTLogBaseClass::contentText), QStringList({LoadStringFromID(357 + 9)}));
    // The yard's answer arrives after: it is not shown as the gate's.
    QTest::qWait(2500);
    EXPECT_EQ(receiver.events, 1);
    for (const ZTLogBaseClass* r : receiver.logs)
        EXPECT_EQ(r->deviceName, QStringLiteral("Gate NVR"));
    // A search of the yard alone still shows the yard's rows under its name.
    slow.sim->features().clear_scripts();
    receiver.clear();
    ASSERT_TRUE(search.OnSearchLog(kFrom, kTo, 255, slow.device.get(), 0));
    ASSERT_TRUE(receiver.wait(30000));
    ASSERT_EQ(receiver.logs.size(), 4);
    for (const ZTLogBaseClass* r : receiver.logs)
        EXPECT_EQ(r->deviceName, QStringLiteral("Yard NVR"));
}

// The log page's device tab: the online device that keeps a log is listed;
// chosen there with a span and the alarm type, the search asks the device
// (its search log) and the page's table shows its rows.
TEST(DeviceLogSim, ThePageSearchesTheDeviceChosenInItsList)
{
    ClientDatabases db{clienttest::appDir()};
    ASSERT_TRUE(db.ok());
    logtest::addAccount("admin", 0);
    logtest::become("admin");
    zt_fake::FakeDevices fakes; // the registry's device list
    SimLogDevice d(Form::Http);
    ASSERT_TRUE(d.online()) << d.device->m_LoginStatus;
    ZTEquipmentModel* list = Model_ServiceLocator::getDevicesModel();
    ASSERT_TRUE(list);
    list->addDevice(d.device.get());
    struct Unlist {
        ZTEquipmentModel* list;
        ~Unlist() { list->removeDevice(7); }
    } unlist{list};

    ZTLogPage page(nullptr);
    page.show();
    auto* tabs = page.findChild<QTabWidget*>(QStringLiteral("m_pTabWidget"));
    tabs->setCurrentIndex(1);
    page.tabClicked(1);
    auto* devices = page.findChild<QListWidget*>(QStringLiteral("m_pListDev"));
    ASSERT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->item(0)->text(), QStringLiteral("Yard NVR"));
    devices->setCurrentRow(0);
    page.findChild<ZtDateTimeEdit*>(QStringLiteral("m_pDateStart"))->setDateTime(kFrom);
    page.findChild<ZtDateTimeEdit*>(QStringLiteral("m_pDateEnd"))->setDateTime(kTo);
    auto* type = page.findChild<ZTXPComboBox*>(QStringLiteral("m_pComMainType"));
    const int alarms = type->findData(2);
    ASSERT_GE(alarms, 0);
    type->setCurrentIndex(alarms);
    emit type->activated(alarms);
    // Returns when the rows ended the page's wait.
    page.findChild<QPushButton*>(QStringLiteral("m_pBtnSearch"))->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return page.logModel()->itemCount() == 2; }, 30000))
        << page.logModel()->itemCount();
    const std::vector<zt_devsim::DeviceLogSearch> seen = d.sim->features().device_log_searches();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].start, "2024-03-05 08:00:00");
    EXPECT_EQ(seen[0].end, "2024-03-06 17:30:00");
    EXPECT_EQ(seen[0].main_type_name, "Alarm");
    // The device's own words, newest first, in the page's table.
    QAbstractItemModel* shown = page.findChild<QTableView*>(QStringLiteral("m_pTableLog"))->model();
    QStringList rows;
    for (int r = 0; r < shown->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < shown->columnCount(); ++c)
            cells << shown->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(rows[0].contains(QStringLiteral("Sub 6")) && rows[0].contains(QStringLiteral("CH3")))
        << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(QStringLiteral("Sub 3")) && rows[1].contains(QStringLiteral("CH2")))
        << rows[1].toStdString();
}
