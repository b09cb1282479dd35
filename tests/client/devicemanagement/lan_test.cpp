// The LAN search tab against the recording backend's search and a loopback
// HTTP peer answering the address-range probe: duplicates and P2P IDs,
// generated names, the numeric address order, the probe's choice of port,
// adding checked rows, and the end of a search with and without its end
// marker.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "recording_backend.h"
#include "widget_device_modify_new.h"
#include "widget_device_online.h"
#include "widget_device_table.h"
#include "ztcheckboxheaderview.h"
#include "ztequipment.h"
#include "ztequipmentmanagement.h"
#include "ztequipmentmodel.h"
#include "ztonlinedevicesmodel.h"
#include "ztxpcombobox.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace rb = recording_backend;
using modeltest::Registry;

namespace {

// Answers every HTTP request with one JSON body, after delayMs, and closes.
class RangePeer : public QTcpServer
{
public:
    // Listens on a port the system picks, since port 0 is asked for; tests read it back with
    // serverPort() and put it into a search answer as the web port, so the probe comes here. The
    // default delay of 0 still answers through the event loop, not from inside the read handler.
    explicit RangePeer(const QByteArray& body, int delayMs = 0) : m_body(body)
    {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this, delayMs] {
            // Drains the whole queue, so connections that arrived together are each given their
            // handlers.
            while (QTcpSocket* s = nextPendingConnection()) {
                // The socket is also the context object, so the handler ends with its connection
                // and is not called for a deleted socket.
                connect(s, &QTcpSocket::readyRead, s, [this, s, delayMs] {
                    m_requests += s->readAll();
                    // A request can arrive in pieces. The blank line closes the HTTP header, so
                    // nothing is answered before it has been seen.
                    if (!m_requests.contains("\r\n\r\n"))
                        return;
                    // The timer is bound to the socket: when the client hangs up during the delay
                    // and the socket is deleted, the reply is dropped with it.
                    QTimer::singleShot(delayMs, s, [this, s] { reply(s); });
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    // Gathers the bytes of all connections in order of arrival, so startsWith() on it looks at the
    // first request the peer got.
    QByteArray m_requests;

private:
    void reply(QTcpSocket* s)
    {
        // Content-Length is the body's size in bytes, and with it the client can tell a complete
        // body from a connection cut early.
        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        // Closes only after the pending bytes are written, so the answer is not cut off.
        s->disconnectFromHost();
    }
    QByteArray m_body;
};

// Builds the JSON text of one found device, as the backend would hand it to the search callback.
// Only the fields that the duplicate, naming and port rules depend on are parameters; channel
// counts, network mode and device type are the same for all rows.
QByteArray answer(const QString& ip, int media, int web, const QString& mac, const QString& p2p, const QString& name)
{
    QJsonObject o{{"ip", ip},           {"media port", media},  {"web port", web},     {"mac addr", mac},
                  {"p2p id", p2p},      {"device name", name},  {"channel number", 4}, {"analogy channel number", 0},
                  {"network mode", "dhcp"}, {"device type ull", 0}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Fixture for the tests of the search tab. Members are destroyed in reverse order, so the page
// goes before the registry it was loaded from. The raw pointers are looked up once the page exists
// and must not be used after it.
struct Lan {
    MainWindow* window = modeltest::mainWindow();
    Registry registry;
    std::unique_ptr<ZTEquipmentmanagement> page;
    Widget_Device_Online* online = nullptr;
    ZTOnlineDevicesModel* rows = nullptr;
    size_t searches = 0;

    Lan()
    {
        // An EXPECT, because the ASSERT macros return from the function and a constructor does not
        // allow that.
        EXPECT_TRUE(registry.load());
        page.reset(new ZTEquipmentmanagement(nullptr));
        page->show();
        online = page->onlineDevice();
        rows = ZTOnlineDevicesModel::getOnlineDeviceModel();
    }
    // Selects a protocol by the vendor number stored with the entry, not by its position in the
    // list. The tests use 3 for ONVIF, whose answers need no probe, and 0 where the HTTP probe has
    // to run.
    void protocol(int vendor)
    {
        auto* list = online->findChild<ZTXPComboBox*>(QStringLiteral("m_pComDevType"));
        list->setCurrentIndex(list->findData(vendor));
    }
    // Starts a search; answers is the index of its results at the backend.
    size_t search()
    {
        // Both kinds of search share one numbering at the backend, so the index is the sum of the
        // two counts. It has to be read before refresh() starts the new one: after two native
        // searches and one ONVIF search the next has index 3.
        const size_t n = rb::count("zt_search_device") + rb::count("onvif_search_device_start");
        online->refresh();
        return n;
    }
    void fire(size_t n, const QByteArray& text) { rb::fireSearch(n, text.constData()); }
    // A null text in place of an answer is the end marker of the search.
    void end(size_t n) { rb::fireSearch(n, nullptr); }
    // The tab may be closed only when no search is running, so this flag tells that the results
    // are final. Rows and counts are read after it has turned true.
    bool completed() { return clienttest::waitFor([&] { return online->canBeCloseOrNot(); }, 20000); }
    // Reads one column in the order the rows are shown, so a comparison checks sorting as well as
    // content. Column 1 holds the name and column 2 the address.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < rows->rowCount(); ++r)
            out << rows->data(rows->index(r, c)).toString();
        return out;
    }
    QString total() const { return online->findChild<QLabel*>(QStringLiteral("m_pTotalNumLab"))->text(); }
};

} // namespace

// Each case fires its answers into one search and compares the rows left. At one address a second
// answer is dropped when it shares the web port, the media port or the MAC. A shared P2P ID drops
// it only when the address differs; at the same address both rows stay. An ID that breaks the
// format rule is emptied, but its row is kept.
TEST(LanSearch, DuplicatesAndP2PIds)
{
    Lan lan;
    lan.protocol(3); // ONVIF answers are listed without a probe
    struct Case {
        const char* what;
        QList<QByteArray> answers;
        QStringList addresses; // rows, by name order
        QStringList p2p;
    } cases[] = {
        {"same address and web port, other MAC",
         {answer("10.0.0.1", 9000, 80, "aa", "", "A"), answer("10.0.0.1", 9001, 80, "bb", "", "B")},
         {"10.0.0.1"}, {""}},
        {"same address, media port", {answer("10.0.0.1", 9000, 80, "aa", "", "A"), answer("10.0.0.1", 9000, 81, "bb", "", "B")},
         {"10.0.0.1"}, {""}},
        {"same address, MAC", {answer("10.0.0.1", 9000, 80, "aa", "", "A"), answer("10.0.0.1", 9001, 81, "aa", "", "B")},
         {"10.0.0.1"}, {""}},
        {"same address, nothing else shared",
         {answer("10.0.0.1", 9000, 80, "aa", "", "A"), answer("10.0.0.1", 9001, 81, "bb", "", "B")},
         {"10.0.0.1", "10.0.0.1"}, {"", ""}},
        {"same address, same P2P ID", {answer("10.0.0.1", 9000, 80, "aa", "ABCDEFGH12", "A"),
                                       answer("10.0.0.1", 9001, 81, "bb", "ABCDEFGH12", "B")},
         {"10.0.0.1", "10.0.0.1"}, {"ABCDEFGH12", "ABCDEFGH12"}},
        {"other address, same P2P ID", {answer("10.0.0.1", 9000, 80, "aa", "ABCDEFGH12", "A"),
                                        answer("10.0.0.2", 9000, 80, "bb", "ABCDEFGH12", "B")},
         {"10.0.0.1"}, {"ABCDEFGH12"}},
        {"P2P IDs: 8 kept, 7 and a dash dropped",
         {answer("10.0.0.1", 9000, 80, "aa", "ABCD1234", "A"), answer("10.0.0.2", 9000, 80, "bb", "ABC1234", "B"),
          answer("10.0.0.3", 9000, 80, "cc", "ABCD-1234", "C")},
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, {"ABCD1234", "", ""}},
    };
    // One page serves all cases. The expected rows are those of a single case, so this also checks
    // that a new search starts from an empty list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The conflict case counts log lines, so lines from earlier cases must be gone.
        modeltest::clearLog();
        const size_t n = lan.search();
        for (const QByteArray& a : c.answers)
            lan.fire(n, a);
        lan.end(n);
        ASSERT_TRUE(lan.completed());
        EXPECT_EQ(lan.column(2), c.addresses);
        QStringList p2p;
        for (ZTEquipment* e : lan.rows->toList())
            p2p << e->m_P2PID;
        EXPECT_EQ(p2p, c.p2p);
        // The label counts listed rows, not answers: the first case fires two answers and must
        // show 1.
        EXPECT_EQ(lan.total(), QString::number(c.addresses.size()));
        // The QByteArray makes this a comparison of the characters; two plain char pointers would
        // be compared by address.
        if (QByteArray(c.what) == "other address, same P2P ID") {
            EXPECT_TRUE(modeltest::logLines().filter(QStringLiteral("device p2p conflict")).size() == 1);
        }
    }
}

TEST(LanSearch, UnnamedDevicesAndAddressOrder)
{
    Lan lan;
    lan.protocol(3);
    // The counter is static and other searches in this process may have moved it, so expected
    // names are computed from its present value rather than from a fixed number.
    const quint32 first = Widget_Device_Online::s_nNullDeviceID;
    size_t n = lan.search();
    // Numbers are given in order of arrival: this device gets the value of first and the next one
    // first + 1. The named device below uses up no number.
    lan.fire(n, answer("192.168.1.10", 9000, 80, "a", "", ""));
    lan.fire(n, answer("192.168.1.9", 9000, 80, "b", "", ""));
    lan.fire(n, answer("10.0.0.1", 9000, 80, "c", "", "Zulu"));
    lan.end(n);
    ASSERT_TRUE(lan.completed());
    QStringList names;
    for (ZTEquipment* e : lan.rows->toList())
        names << e->m_DevName;
    const QString d1 = LoadStringFromID(606).arg(first), d2 = LoadStringFromID(606).arg(first + 1);
    // The rows come in name order after a search, which puts both generated names before Zulu.
    EXPECT_EQ(names, (QStringList{d1, d2, QStringLiteral("Zulu")}));
    // sortByColumnRes() is given the column only, so the direction is set on the header
    // beforehand, as a click on the header would do.
    lan.online->findChild<ZtCheckBoxHeaderView*>()->setSortIndicator(2, Qt::AscendingOrder);
    lan.online->sortByColumnRes(2);
    EXPECT_EQ(lan.column(2), (QStringList{"10.0.0.1", "192.168.1.9", "192.168.1.10"}));
    // The counter goes on in the next search.
    n = lan.search();
    lan.fire(n, answer("10.0.0.7", 9000, 80, "a", "", ""));
    lan.end(n);
    ASSERT_TRUE(lan.completed());
    ASSERT_EQ(lan.rows->getDevCount(), 1);
    // The first search used up two numbers for its two unnamed devices, so this one gets first +
    // 2.
    EXPECT_EQ(lan.rows->toList().at(0)->m_DevName, LoadStringFromID(606).arg(first + 2));
}

// A camera of no known kind is listed by the name it gave, not "Unknown";
// the header box, pressed for real, is ticked only while there are rows to
// tick and all of them are.
TEST(LanSearch, ACameraGoesByItsNameAndTheHeaderBoxFollowsTheRows)
{
    Lan lan;
    lan.protocol(3);
    auto* header = lan.online->findChild<ZtCheckBoxHeaderView*>();
    ASSERT_NE(header, nullptr);
    auto* selected = lan.online->findChild<QLabel*>(QStringLiteral("m_pSelectNumLab"));
    // Clicks the middle of the drawn box on the viewport, which is where a header view receives
    // its mouse events, and then lets queued updates reach the rows and the label.
    auto pressBox = [&] {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, header->checkBoxRect().center());
        QCoreApplication::processEvents();
    };
    size_t n = lan.search();
    lan.fire(n, answer("10.0.0.5", 80, 80, "m", "", "Porch Cam"));
    lan.end(n);
    ASSERT_TRUE(lan.completed());
    EXPECT_EQ(lan.column(1), QStringList{QStringLiteral("Porch Cam")});
    // A newly found row starts unticked, and so must the box above it.
    EXPECT_EQ(header->checkState(), Qt::Unchecked);
    pressBox();
    EXPECT_EQ(header->checkState(), Qt::Checked);
    EXPECT_EQ(selected->text(), QStringLiteral("1"));

    // Nothing found: the box is clear and stays clear when pressed.
    n = lan.search();
    lan.end(n);
    ASSERT_TRUE(lan.completed());
    ASSERT_EQ(lan.rows->rowCount(), 0);
    // The box was ticked for the row of the previous search, and that tick must not outlive the
    // row.
    EXPECT_EQ(header->checkState(), Qt::Unchecked);
    // With no rows, "all rows are ticked" would be true in the literal sense (0 of 0), so the
    // empty list needs a rule of its own to keep the box clear.
    pressBox();
    EXPECT_EQ(header->checkState(), Qt::Unchecked);
    EXPECT_EQ(selected->text(), QStringLiteral("0"));
}

// Two devices answer the search with a media port and a web port each. The one whose web port
// answers the probe with success is stored with that web port and HTTP checking on; the one that
// answers failed is stored with its media port, 9102, and checking off.
TEST(LanSearch, ProbeChoosesThePortAndCheckedRowsAreAdded)
{
    Lan lan;
    lan.protocol(0);
    RangePeer yes("{\"result\":\"success\"}");
    RangePeer no("{\"result\":\"failed\"}");
    const size_t n = lan.search();
    // The apostrophe is there for the database check at the end: it would break an SQL statement
    // put together without quoting.
    lan.fire(n, answer("127.0.0.1", 9101, yes.serverPort(), "a", "", "O'Hare's NVR"));
    lan.fire(n, answer("127.0.0.1", 9102, no.serverPort(), "b", "", "Dock"));
    lan.end(n);
    ASSERT_TRUE(lan.completed());
    ASSERT_EQ(lan.rows->getDevCount(), 2);
    EXPECT_TRUE(yes.m_requests.startsWith("POST /API/Login/Range"));
    EXPECT_EQ(lan.total(), QStringLiteral("2"));

    // 2 is the value of Qt::Checked. Both rows are ticked by it, and both are expected among the
    // devices below.
    lan.rows->onCheckStateChange(2);
    // Has to exist before the click further down: the account dialog is modal, so the click does
    // not return until something has answered it.
    clienttest::ModalAnswerer account([](Dialog_Base*, QWidget* content) {
        content->findChild<QLineEdit*>(QStringLiteral("lineEdit_user"))->setText(QStringLiteral("admin"));
        content->findChild<QLineEdit*>(QStringLiteral("lineEdit_passwd"))->setText(QStringLiteral("123456"));
        devmgmt::buttonWithText(content, 767)->click();
    });
    devmgmt::buttonWithText(lan.online, 767)->click();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    // A full device list alone is not enough, because the storing is finished only when the busy
    // indicator has closed too.
    ASSERT_TRUE(clienttest::waitFor([&] { return devices->m_listParam.size() == 2 && !lan.page->busyIndicator(); }));
    for (ZTEquipment* e : lan.rows->toList())
        EXPECT_TRUE(e->m_bAdded) << e->m_DevName.toStdString();
    // An added row has no check state at all, so it shows no box and cannot be picked a second
    // time.
    EXPECT_EQ(lan.rows->data(lan.rows->index(0, 10), Qt::CheckStateRole), QVariant());
    DeviceIteminfo* probed = nullptr;
    DeviceIteminfo* silent = nullptr;
    // The conditional selects which of the two pointers is assigned. If either device is missing
    // or misnamed, one pointer stays null and the assertion below stops the test before it is
    // used.
    for (DeviceIteminfo* d : devices->m_listParam)
        (d->m_Name == QStringLiteral("Dock") ? silent : probed) = d;
    ASSERT_TRUE(probed && silent);
    EXPECT_EQ(int(probed->m_Port), int(yes.serverPort()));
    EXPECT_TRUE(probed->m_EnableHttpCheck);
    EXPECT_EQ(int(silent->m_Port), 9102);
    EXPECT_FALSE(silent->m_EnableHttpCheck);
    EXPECT_EQ(probed->m_User, QStringLiteral("admin"));
    // The quote in the found name is stored exactly.
    zt_fake::ClientDatabases::flush();
    // Reads the database file itself instead of the model, so the name is checked as it was really
    // stored.
    EXPECT_EQ(lan.registry.dbs().sqlcipher(QStringLiteral("SELECT Name FROM TDevice ORDER BY Name;")).trimmed(),
              QStringLiteral("Dock\nO'Hare's NVR"));
}

TEST(LanSearch, EndsWithItsCountAlsoWithoutEndMarker)
{
    Lan lan;
    lan.protocol(0);
    RangePeer yes("{\"result\":\"success\"}");
    struct Case {
        const char* what;
        bool endMarker;
    } cases[] = {{"end marker", true}, {"end marker withheld", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t n = lan.search();
        // The running state must show as soon as the search is started, before any answer has come
        // in.
        EXPECT_FALSE(lan.online->canBeCloseOrNot());
        lan.fire(n, answer("127.0.0.1", 9101, yes.serverPort(), "a", "", "One"));
        lan.fire(n, answer("127.0.0.2", 9101, yes.serverPort(), "b", "", "Two"));
        if (c.endMarker)
            lan.end(n);
        // Without the marker the silence rule (20 scaled seconds) ends it.
        ASSERT_TRUE(lan.completed());
        EXPECT_EQ(lan.total(), QStringLiteral("2"));
        // A search that has ended, by either way, must give the refresh button back, or no further
        // search could be started.
        EXPECT_TRUE(devmgmt::buttonWithText(lan.online, 781)->isEnabled());
        EXPECT_EQ(lan.online->findChild<QLabel*>(QStringLiteral("SearchingLabel"))->text(), LoadStringFromID(1867));
    }
}

// The tidy-up that follows a finished search must not take the probe of a
// search begun at once after it.
TEST(LanSearch, ASearchBegunRightAfterTheLastKeepsItsProbe)
{
    Lan lan;
    lan.protocol(0);
    RangePeer quick("{\"result\":\"success\"}");
    // The 500 ms delay keeps the second probe open long enough for the first search's tidy-up to
    // run while it is still waiting for its answer.
    RangePeer slow("{\"result\":\"success\"}", 500);
    size_t n = lan.search();
    lan.fire(n, answer("127.0.0.1", 9101, quick.serverPort(), "a", "", "One"));
    lan.end(n);
    ASSERT_TRUE(lan.completed());
    // Started with nothing in between, so that the tidy-up of the first search is still to come.
    n = lan.search();
    lan.fire(n, answer("127.0.0.1", 9101, slow.serverPort(), "a", "", "One"));
    lan.end(n);
    ASSERT_TRUE(lan.completed());
    // The same device was found by both searches, and one row shows that the second list replaced
    // the first.
    EXPECT_EQ(lan.rows->getDevCount(), 1);
    EXPECT_TRUE(slow.m_requests.startsWith("POST /API/Login/Range"));
}

// What the access layer would refuse is said at its field, and nothing goes
// out; a change with no search left to carry it asks for a new search.
TEST(LanSearch, NetworkChangeRefusals)
{
    Lan lan;
    struct Case {
        const char* what;
        QString address, mask, gateway, dns1;
        int tip; // 0: sent
    } cases[] = {
        {"valid", "192.168.1.20", "255.255.255.0", "192.168.1.1", "8.8.8.8", 0},
        {"gateway empty", "192.168.1.20", "255.255.255.0", "", "", 0},
        {"not an address", "192.168.1.300", "255.255.255.0", "", "", 5402},
        {"leading zero", "192.168.01.20", "255.255.255.0", "", "", 7901},
        {"mask empty", "192.168.1.20", "", "", "", 7902},
        {"mask leading zero", "192.168.1.20", "255.255.255.000", "", "", 7902},
        {"gateway malformed", "192.168.1.20", "255.255.255.0", "192.168.1", "", 7903},
        {"DNS from the device malformed", "192.168.1.20", "255.255.255.0", "", "8.8.8", 7904},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new record for each case, because an accepted change is written into it.
        DevinceInfo record;
        record.m_Address = QStringLiteral("192.168.1.10");
        record.m_NetMode = QStringLiteral("static");
        // The test types no DNS address into the dialog; it comes with the record. A malformed one
        // reported by the device must therefore be refused as well.
        record.m_Dns1 = c.dns1;
        widget_device_modify_new dialog(nullptr, &record);
        int sent = 0;
        QObject::connect(&dialog, &widget_device_modify_new::ModifyOnlineDevRequest, [&](DEV_INFO_S*) { ++sent; });
        dialog.findChild<QLineEdit*>(QStringLiteral("IPAddressEdit"))->setText(c.address);
        dialog.findChild<QLineEdit*>(QStringLiteral("SubnetMaskEdit"))->setText(c.mask);
        dialog.findChild<QLineEdit*>(QStringLiteral("GateWayEdit"))->setText(c.gateway);
        dialog.findChild<QLineEdit*>(QStringLiteral("ClientPortEdit"))->setText(QStringLiteral("9000"));
        dialog.findChild<QLineEdit*>(QStringLiteral("HTTPPortEdit"))->setText(QStringLiteral("80"));
        devmgmt::buttonWithText(&dialog, 768)->click();
        EXPECT_EQ(sent, c.tip == 0 ? 1 : 0);
        EXPECT_EQ(dialog.lastInputError(), c.tip == 0 ? QString() : LoadStringFromID(c.tip));
        // A refused change leaves the page's record as it was.
        EXPECT_EQ(record.m_Address, c.tip == 0 ? c.address : QStringLiteral("192.168.1.10"));
    }

    // No search is running: nothing is sent, and the operator is asked to search again.
    zt_fake::PopupSpy popups;
    DevinceInfo record;
    record.m_Address = QStringLiteral("192.168.1.10");
    const size_t before = rb::count("zt_modify_device");
    // States the condition for the rest of the test: a change travels over a search handle, and
    // here there is none.
    ASSERT_FALSE(lan.online->searchHandle());
    lan.online->ModifyOnlineDevRespone(&record);
    EXPECT_TRUE(popups.showedText(7905));
    // Asking for a new search must not be accompanied by this other message.
    EXPECT_FALSE(popups.showedText(5401));
    // Compared with the count taken before the call, so earlier calls do not matter.
    EXPECT_EQ(rb::count("zt_modify_device"), before);
}

// The page's buttons take the table button style.
TEST(LanSearch, ButtonsTakeTheTableButtonStyle)
{
    Lan lan;
    // Style sheets pick widgets by object name, so a button with any other name would lose the
    // table look.
    for (int text : {781, 782, 767, 755})
        EXPECT_EQ(devmgmt::buttonWithText(lan.online, text)->objectName(), QStringLiteral("tablebtn")) << text;
}

// The range dialog refuses a range longer than the limit (or reversed) and
// stays open; an accepted range search shows as running until it ends.
TEST(LanSearch, RangeLimitAndRunningState)
{
    Lan lan;
    zt_fake::PopupSpy popups;
    struct Case {
        const char* what;
        const char *start, *end;
        bool accepted;
    } cases[] = {
        {"4097 addresses", "10.0.0.0", "10.0.16.0", false},
        {"reversed", "10.0.0.9", "10.0.0.5", false},
        {"4096 addresses", "10.0.0.0", "10.0.15.255", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        popups.clear();
        const size_t before = rb::count("zt_search_device");
        // The same index that Lan::search() works out, but here the range button starts the search
        // instead of refresh().
        const size_t n = before + rb::count("onvif_search_device_start");
        bool stayedOpen = false;
        clienttest::ModalAnswerer range([&](Dialog_Base* frame, QWidget* content) {
            content->findChild<QLineEdit*>(QStringLiteral("lineEdit_start"))->setText(QLatin1String(c.start));
            content->findChild<QLineEdit*>(QStringLiteral("lineEdit_end"))->setText(QLatin1String(c.end));
            devmgmt::buttonWithText(content, 764)->click();
            // Must be read inside the answerer: an accepted range closes the dialog during the
            // click, a refused one leaves it visible.
            stayedOpen = frame->isVisible();
            // A refused dialog has to be closed by hand, otherwise its modal loop would go on and
            // the click that opened it would not return.
            if (stayedOpen)
                frame->reject();
        });
        devmgmt::buttonWithText(lan.online, 782)->click();
        EXPECT_EQ(stayedOpen, !c.accepted);
        const QString refusal = LoadStringFromID(7906).arg(4096);
        // Checks both directions: a refusal shows this text, and an accepted range must not.
        EXPECT_EQ(popups.lastText() == refusal, !c.accepted);
        EXPECT_EQ(rb::count("zt_search_device"), before + (c.accepted ? 1 : 0));
        if (!c.accepted)
            continue;
        EXPECT_FALSE(lan.online->canBeCloseOrNot());
        EXPECT_FALSE(devmgmt::buttonWithText(lan.online, 781)->isEnabled());
        lan.end(n);
        EXPECT_TRUE(lan.completed());
        EXPECT_TRUE(devmgmt::buttonWithText(lan.online, 781)->isEnabled());
    }
}
