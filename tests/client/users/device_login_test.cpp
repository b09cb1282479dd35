// The login dialog's device page against the simulator, the P2P server
// stand-in of the application folder (with its request log) and the P2P id
// exchange stand-in over HTTPS: a refused login ending at its time-out, the
// login by address that ends the dialog and the remembered row (read back
// with the sqlcipher tool) without the password unless asked; a locked
// device's countdown, a silent stand-in, cancel and the stop at the end, an
// id exchanged for its real one and the exchange's refusals.
#include "inprocess_test.h"

#include "deviceiteminfo.h"
#include "fake_devices.h"
#include "model_servicelocator.h"
#include "widget_changepwd.h"
#include "widget_userlogin.h"
#include "ztappsettings.h"
#include "ztcombobox.h"
#include "ztdevforcmslogin.h"
#include "ztdevforcmslogins.h"
#include "ztlineedit.h"
#include "ztsdkguard.h"
#include "zttimescale.h"
#include "ztuser.h"

#include "exchange_server.h"
#include "app_folder.h"

#include "zt_devsim/devlogin_profiles.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QProcess>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using zt_fake::ClientDatabases;

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace {

// The stand-in's port, this process's own: the dialog, the network SDK and
// the stand-in all take it from ZT_P2P_SERVER_PORT, so runs side by side on
// one machine never meet on the program's fixed port.
quint16 standInPort()
{
    static const quint16 port = [] {
        const quint16 p = zt_fake::freeLoopbackPort();
        qputenv("ZT_P2P_SERVER_PORT", QByteArray::number(p));
        return p;
    }();
    return port;
}

bool standInListening()
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), standInPort());
    return s.waitForConnected(200);
}

class DeviceLoginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        standInPort();
        static const bool sdk = [] {
            ZtSdkGuard::initAll();
            return true;
        }();
        (void)sdk;
        ZTAppSettingItemBase::settings()->setValue("function-customize/complete_version", true);
        if (!DeviceIteminfo::s_host)
            DeviceIteminfo::s_host = registryDeviceHost();
        fakes = std::make_unique<zt_fake::FakeDevices>(); // the registry and its services
        sim = zt_devsim::start_profile_device(zt_devsim::make_devlogin_profile("login-ipc"));
        ASSERT_TRUE(logDir.isValid());
        startStandIn(false, QString());
        dialog = std::make_unique<Widget_UserLogin>(nullptr, false);
        dialog->show();
        dialog->lastLoginByDevice(true);
    }
    void TearDown() override
    {
        dialog.reset();
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
        stopStandIn();
        for (const char* v : {"ZT_P2P_REQUEST_LOG", "ZT_P2P_SILENT", "ZT_P2P_MAP"})
            qunsetenv(v);
        ZTAppSettingItemBase::settings()->remove(ZTAppSettings::instance()->p2pExchangeOrigin.key());
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    // The stand-in of the application folder (the dialog's own start looks
    // beside the test program), logging every request; silent: it never
    // answers a check; map: its ids ("ID=HOST:PORT,...").
    void startStandIn(bool silent, const QString& map)
    {
        stopStandIn();
        // One that a dialog stopped may still be going.
        ASSERT_TRUE(clienttest::waitFor([] { return !standInListening(); }, 10000));
        qputenv("ZT_P2P_REQUEST_LOG", logFile().toUtf8());
        qputenv("ZT_P2P_SILENT", silent ? "1" : "0");
        qputenv("ZT_P2P_MAP", map.toUtf8());
        p2p.start(clienttest::appDir() + "/ZTP2PServer", QStringList());
        ASSERT_TRUE(clienttest::waitFor(standInListening, 20000));
    }
    void stopStandIn()
    {
        if (p2p.state() != QProcess::NotRunning) {
            p2p.kill();
            p2p.waitForFinished(5000);
        }
    }
    QString logFile() const { return logDir.filePath("p2p-requests.log"); }
    // The stand-in's requests: target and body, the body as JSON.
    QList<QPair<QString, QJsonObject>> requests() const
    {
        QList<QPair<QString, QJsonObject>> out;
        QFile f(logFile());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const int sp = line.indexOf(' ');
            if (sp > 0)
                out.append({QString::fromUtf8(line.left(sp)), QJsonDocument::fromJson(line.mid(sp + 1)).object()});
        }
        return out;
    }
    int count(const QString& target) const
    {
        int n = 0;
        for (const auto& r : requests())
            n += r.first == target;
        return n;
    }
    // The texts the tip label showed while pred was false, each once.
    QStringList tipsUntil(const std::function<bool()>& pred, int ms)
    {
        QStringList seen;
        clienttest::waitFor([&] {
            if (seen.isEmpty() || seen.last() != tips()->text())
                seen << tips()->text();
            return pred();
        }, ms);
        return seen;
    }
    template <class T>
    T* find(const char* name) const
    {
        return dialog->GetStackWidget()->widget(1)->findChild<T*>(QLatin1String(name));
    }
    void fill(const QString& password)
    {
        find<ZTComboBox>("m_EdtDeviceIP")->setEditText("127.0.0.1");
        find<QLineEdit>("m_EdtDevicePort")->setText(QString::number(sim->port()));
        find<QLineEdit>("m_EdtDeviceName")->setText("admin");
        find<ztLineEdit>("m_EdtDevicePwd")->setText(password);
    }
    QLabel* tips() const { return find<QLabel>("LabelRedTip"); }
    QPushButton* button() const { return find<QPushButton>("LoginBtn"); }

    QTemporaryDir logDir;
    ClientDatabases db{clienttest::appDir()};
    std::unique_ptr<zt_fake::FakeDevices> fakes;
    QProcess p2p;
    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<Widget_UserLogin> dialog;
};

} // namespace

TEST_F(DeviceLoginTest, AWrongPasswordTimesOutAndTheRightOneEndsTheDialog)
{
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    // A wrong password: this device answers offline (984) and the login goes
    // on until its (scaled) time-out ends it with 129.
    fill("wrong-one");
    button()->click();
    EXPECT_EQ(button()->text(), LoadStringFromID(28));
    EXPECT_FALSE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
    ASSERT_TRUE(clienttest::waitFor([&] { return tips()->text() == LoadStringFromID(129); }, 60000))
        << tips()->text().toStdString();
    EXPECT_EQ(button()->text(), LoadStringFromID(973));
    EXPECT_TRUE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
    EXPECT_TRUE(done.isEmpty());

    fill("123456");
    button()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return !done.isEmpty(); }, 30000)) << tips()->text().toStdString();
    EXPECT_EQ(done.last().at(0).toInt(), 1);
    EXPECT_EQ(Model_ServiceLocator::zt_nLoginType, 1);
    ClientDatabases::flush();
    const QString row =
        db.sqlcipher("SELECT IP || '|' || Port || '|' || realport || '|' || User || '|' || Password || '|' || "
                     "RemeberPwd || '|' || LastLogin FROM TDevForCMSLogin;")
            .trimmed();
    EXPECT_EQ(row, QString("127.0.0.1|%1|%1|admin||0|1").arg(sim->port()));
}

TEST_F(DeviceLoginTest, ALockedDeviceCountsDownEachSecondAndLeavesThePageIdle)
{
    zt_devsim::Faults f = sim->faults();
    f.login_result = 18;
    f.lock_seconds = 3;
    f.lock_limit = 5;
    sim->set_faults(f);
    // A device without the HTTP API: the login goes by the private protocol,
    // whose refusal carries the lock.
    zt_devsim::HttpFaults h;
    h.range_not_found = true;
    sim->set_http_faults(h);
    fill("123456");
    button()->click();
    const QString last = LoadStringFromID(1302).arg(QStringLiteral("5"), QStringLiteral("0"));
    const QStringList seen = tipsUntil([&] { return tips()->text() == last; }, 30000);
    ASSERT_EQ(seen.last(), last) << seen.join(" | ").toStdString();
    // Each second one less, from what the device reported, down to 0.
    QStringList countdown;
    for (const QString& t : seen)
        if (t.startsWith(LoadStringFromID(1302).section(QLatin1Char('%'), 0, 0)))
            countdown << t;
    QStringList expected;
    for (const char* left : {"3", "2", "1", "0"})
        expected << LoadStringFromID(1302).arg(QStringLiteral("5"), QLatin1String(left));
    EXPECT_EQ(countdown, expected);
    EXPECT_EQ(button()->text(), LoadStringFromID(973));
    EXPECT_TRUE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
    // The countdown stopped at 0: the text stays.
    QTest::qWait(1000);
    EXPECT_EQ(tips()->text(), last);
    // The remembered row of a device known without a real port (the check
    // came first) is not made by a refusal.
    ClientDatabases::flush();
    EXPECT_EQ(db.sqlcipher("SELECT COUNT(*) FROM TDevForCMSLogin;").trimmed(), QString("0"));
}

TEST_F(DeviceLoginTest, ASilentStandInFailsTheCheckAfterThreeRepeatsAtTheScaledTime)
{
    startStandIn(true, QString());
    fill("123456");
    QElapsedTimer clock;
    clock.start();
    button()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return tips()->text() == LoadStringFromID(129); }, 60000))
        << tips()->text().toStdString();
    // Four check periods of 20 s, scaled by the suite's time scale.
    EXPECT_GE(clock.elapsed(), 4 * ZtTimeScale::ms(20000) - 500);
    EXPECT_EQ(button()->text(), LoadStringFromID(973));
    EXPECT_TRUE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
    ASSERT_GE(count("/Check"), 1);
    const QJsonObject check = requests().first().second;
    EXPECT_EQ(check.value("ip or id").toString(), QString("127.0.0.1"));
    EXPECT_EQ(check.value("web port").toInt(), sim->port());
    EXPECT_EQ(check.value("p2p type").toString(), QString("ip"));
    EXPECT_TRUE(sim->logins().empty()) << "no login without an answered check";
}

TEST_F(DeviceLoginTest, ASecondClickCancelsTheCheckAndClosingStopsTheServer)
{
    startStandIn(true, QString());
    fill("123456");
    button()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return count("/Check") >= 1; }, 10000));
    button()->click();
    EXPECT_EQ(tips()->text(), LoadStringFromID(985));
    EXPECT_EQ(button()->text(), LoadStringFromID(973));
    EXPECT_TRUE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
    // A cancelled check leaves the next one its three repeats: the next
    // login still ends at the full four periods (checked above), and a
    // closed dialog tells the server to stop, which ends it.
    dialog.reset();
    ASSERT_TRUE(clienttest::waitFor([&] { return count("/Stop") == 1; }, 10000));
    EXPECT_TRUE(clienttest::waitFor([] { return !standInListening(); }, 10000));
}

namespace {

// The exchange's certificate is trusted as a system root would be: through
// OpenSSL's own variable, before the first checked connection of the process.
void trustExchange()
{
    static const bool once = [] {
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(zt_fake::ExchangeServer::caFile()));
        return true;
    }();
    (void)once;
}

} // namespace

TEST_F(DeviceLoginTest, ATwelveCharacterIdIsExchangedForItsRealIdCheckedAndLoggedIn)
{
    trustExchange();
    zt_fake::ExchangeServer exchange;
    // A typed id with a character that must be encoded in the query.
    const QString typed = QStringLiteral("VN+123456789");
    const QString real = QStringLiteral("ZTV5700000042");
    exchange.map(typed.toStdString(), real.toStdString());
    ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->p2pExchangeOrigin.key(),
                                               QString::fromStdString(exchange.origin()));
    const QString at = QStringLiteral("127.0.0.1:%1").arg(sim->port());
    startStandIn(false, typed + "=" + at + "," + real + "=" + at);
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    find<ZTComboBox>("m_EdtDeviceIP")->setEditText(typed);
    find<QLineEdit>("m_EdtDevicePort")->setText(QString::number(sim->port()));
    find<QLineEdit>("m_EdtDeviceName")->setText("admin");
    find<ztLineEdit>("m_EdtDevicePwd")->setText("123456");
    button()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return count("/Check") >= 1; }, 30000)) << tips()->text().toStdString();
    ASSERT_EQ(exchange.targets().size(), 1u);
    EXPECT_EQ(exchange.targets().front(), "/v1/exchange?uid=VN%2B123456789");
    const QJsonObject check = requests().first().second;
    EXPECT_EQ(check.value("ip or id").toString(), real);
    EXPECT_EQ(check.value("p2p type").toString(), QString("tutk"));
    EXPECT_EQ(check.value("web port").toInt(), sim->port());
    ASSERT_TRUE(clienttest::waitFor([&] { return !done.isEmpty(); }, 60000)) << tips()->text().toStdString();
    EXPECT_EQ(done.last().at(0).toInt(), 1);
    ClientDatabases::flush();
    EXPECT_EQ(db.sqlcipher("SELECT IP || '|' || realport || '|' || newP2PID FROM TDevForCMSLogin;").trimmed(),
              QString("%1|%2|%3").arg(typed).arg(sim->port()).arg(real));
}

TEST_F(DeviceLoginTest, TheExchangeRefusesOriginsAndAnswersThatAreNotUsable)
{
    trustExchange();
    zt_fake::ExchangeServer exchange;
    exchange.map("VN0123456789", "ZTV5700000042");
    const QString https = QString::fromStdString(exchange.origin());
    struct Case {
        QString origin;
        bool atOnce;          // refused before anything is sent
        bool reachesExchange; // the request is read by the stand-in
        const char* why;
    };
    const QList<Case> cases = {
        {QString(), true, false, "no origin set"},
        {QStringLiteral("http://127.0.0.1:%1").arg(exchange.port()), true, false, "not HTTPS"},
        {https + QStringLiteral("/other"), true, false, "an origin with a path"},
        {QStringLiteral("https://user:pw@127.0.0.1:%1").arg(exchange.port()), true, false, "credentials in the origin"},
        // Its certificate names 127.0.0.1 only: the handshake fails.
        {QStringLiteral("https://localhost:%1").arg(exchange.port()), false, false, "a name the certificate lacks"},
        // An id the service does not know: an answer without an id.
        {https, false, true, "an unknown id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->p2pExchangeOrigin.key(), c.origin);
        const size_t before = exchange.targets().size();
        find<ZTComboBox>("m_EdtDeviceIP")->setEditText(c.reachesExchange ? "VN0000000000" : "VN0123456789");
        find<QLineEdit>("m_EdtDevicePort")->setText(QString::number(sim->port()));
        tips()->clear();
        button()->click();
        const bool refusedAtOnce = button()->text() == LoadStringFromID(973);
        EXPECT_EQ(refusedAtOnce, c.atOnce);
        if (refusedAtOnce) {
            EXPECT_EQ(tips()->text(), LoadStringFromID(7701));
            EXPECT_TRUE(find<QLineEdit>("m_EdtDevicePort")->isEnabled());
        } else {
            // Sent: a failed or unusable answer sends no check; cancel it.
            if (c.reachesExchange) {
                EXPECT_TRUE(clienttest::waitFor([&] { return exchange.targets().size() > before; }, 20000));
            }
            QTest::qWait(1500);
            button()->click();
            EXPECT_EQ(tips()->text(), LoadStringFromID(985));
        }
        if (!c.reachesExchange) {
            EXPECT_EQ(exchange.targets().size(), before) << "the id left for a refused origin";
        }
        EXPECT_EQ(count("/Check"), 0);
    }
    EXPECT_TRUE(sim->logins().empty());
}

// A device that waits for its first password: page 2 opens, the typed
// password reaches the device in the form its range asks (encrypted with its
// transfer key and opened there, or in clear), and the dialog logs in again
// with it by itself. A set that fails on its way (the device closes the
// connection) leaves the device object with the password it logged in
// with, and the new one is kept nowhere waiting.
TEST_F(DeviceLoginTest, AFirstLoginSetsThePasswordInTheFormTheDeviceAsksAndLogsInAgain)
{
    const struct {
        const char* what;
        bool clear, lost;
    } cases[] = {{"encrypted", false, false}, {"in clear", true, false}, {"encrypted, the set lost", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool clear = c.clear;
        zt_devsim::DeviceConfig cfg;
        cfg.name = "fresh";
        cfg.password = "Old-pass-7";
        cfg.channels = 2;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        zt_devsim::HttpFaults faults;
        faults.tls_not_found = true;
        faults.first_login = true;
        faults.first_login_clear = clear;
        if (c.lost)
            faults.reply_faults["/API/FirstLogin/Password/Set"] = zt_devsim::HttpReplyFault::Close;
        sim->set_http_faults(faults);
        // A closed dialog stops the server: a fresh one for each device.
        dialog.reset();
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
        startStandIn(false, QString());
        dialog = std::make_unique<Widget_UserLogin>(nullptr, false);
        dialog->show();
        dialog->lastLoginByDevice(true);
        QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
        fill("Old-pass-7");
        button()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialog->GetStackWidget()->currentIndex() == 2; }, 60000))
            << tips()->text().toStdString();
        QWidget* page = dialog->GetStackWidget()->widget(2);
        auto* newPwd = page->findChild<ztLineEdit*>("m_pEdtNewPwd");
        auto* conPwd = page->findChild<ztLineEdit*>("m_pEdtConPwd");
        ASSERT_TRUE(newPwd && conPwd);
        if (!clear) { // the rules came first: they show as tips
            EXPECT_FALSE(newPwd->toolTip().isEmpty());
        }
        QTest::keyClicks(newPwd, "Newpass42x");
        QTest::keyClicks(conPwd, "Newpass42x");
        QPushButton* ok = nullptr;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == LoadStringFromID(754))
                ok = b;
        ASSERT_TRUE(ok);
        ok->click();
        if (c.lost) {
            ASSERT_TRUE(clienttest::waitFor([&] {
                for (const auto& r : sim->http_requests())
                    if (r.target.find("/API/FirstLogin/Password/Set") != std::string::npos)
                        return true;
                return false;
            }, 60000));
            ASSERT_TRUE(clienttest::waitFor([&] { return !dialog->passwordPending(); }, 60000));
            EXPECT_FALSE(sim->first_login_password().has_value());
            ASSERT_TRUE(dialog->ResetLoginDev());
            EXPECT_EQ(dialog->ResetLoginDev()->m_Password, QStringLiteral("Old-pass-7"));
            continue;
        }
        ASSERT_TRUE(clienttest::waitFor([&] { return !done.isEmpty(); }, 60000)) << tips()->text().toStdString();
        EXPECT_EQ(done.last().at(0).toInt(), 1);
        EXPECT_EQ(dialog->GetStackWidget()->currentIndex(), 1);
        ASSERT_TRUE(sim->first_login_password().has_value());
        EXPECT_EQ(*sim->first_login_password(), "Newpass42x");
        // Nothing of the new password is left on its way, nor on the page.
        EXPECT_FALSE(dialog->passwordPending());
        EXPECT_TRUE(newPwd->text().isEmpty());
        EXPECT_TRUE(conPwd->text().isEmpty());
        auto* content = qobject_cast<widget_ChangePwd*>(page);
        if (!content)
            content = page->findChild<widget_ChangePwd*>();
        ASSERT_TRUE(content);
        EXPECT_TRUE(content->policy().password.isEmpty());
        // What went over the wire: the form of this device only.
        bool sealed = false, plain = false;
        std::string sets;
        for (const auto& r : sim->http_requests())
            if (r.target.find("/API/FirstLogin/Password/Set") != std::string::npos) {
                sealed = sealed || r.body.find("base_enc_password") != std::string::npos;
                plain = plain || r.body.find("confirm_password") != std::string::npos;
                sets += r.target + " " + std::to_string(r.body.size()) + "; ";
            }
        EXPECT_EQ(sealed, !clear) << sets;
        EXPECT_EQ(plain, clear) << sets;
    }
}

namespace {

// The set of the account list as the device received it: the first
// account's record (u32 total, the 48-byte head, u32 list bytes, u32 item
// length, then the record).
zt_devsim::Bytes firstAccount(const zt_devsim::Bytes& set)
{
    constexpr size_t at = 4 + 48 + 4 + 4, size = 272;
    return set.size() >= at + size ? zt_devsim::Bytes(set.begin() + at, set.begin() + at + size) : zt_devsim::Bytes();
}

std::string textAt(const zt_devsim::Bytes& r, size_t at, size_t width)
{
    if (r.size() < at + width)
        return std::string();
    const auto* p = reinterpret_cast<const char*>(r.data() + at);
    return std::string(p, strnlen(p, width));
}

} // namespace

// An administrator still on the factory password of a device without the
// HTTP API: page 2 opens once the device's account list was read, the new
// password goes back in the first account in the form the device's login
// reply names, the device takes it as its login password, and the next login
// with it ends the dialog.
TEST_F(DeviceLoginTest, TheFactoryPasswordIsChangedThroughTheDevicesAccountList)
{
    const QString factory = ZTAppSettings::instance()->factoryPassword.value();
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = true;
    struct Case {
        int longForm; // "c32PasswordFlag"
        const char* password;
    } cases[] = {{1, "Newpass42x"}, {0, "Short42x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longForm ? "long form" : "short form");
        zt_devsim::Profile p = zt_devsim::make_devlogin_profile("login-ipc");
        p.numbers["c32PasswordFlag"] = uint64_t(c.longForm);
        p.config.password = factory.toStdString();
        sim = zt_devsim::start_profile_device(p);
        zt_devsim::HttpFaults h;
        h.range_not_found = true; // no HTTP API: the private protocol's parameters
        sim->set_http_faults(h);
        dialog.reset();
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
        startStandIn(false, QString());
        dialog = std::make_unique<Widget_UserLogin>(nullptr, false);
        dialog->show();
        dialog->lastLoginByDevice(true);
        QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);

        fill(factory);
        button()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialog->GetStackWidget()->currentIndex() == 2; }, 60000))
            << tips()->text().toStdString();
        EXPECT_EQ(button()->text(), LoadStringFromID(973));
        EXPECT_TRUE(done.isEmpty());
        QWidget* page = dialog->GetStackWidget()->widget(2);
        QTest::keyClicks(page->findChild<ztLineEdit*>("m_pEdtNewPwd"), c.password);
        QTest::keyClicks(page->findChild<ztLineEdit*>("m_pEdtConPwd"), c.password);
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == LoadStringFromID(754))
                b->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialog->GetStackWidget()->currentIndex() == 1; }, 30000));
        ASSERT_EQ(sim->features().user_list_sets().size(), 1u);
        const zt_devsim::Bytes admin = firstAccount(sim->features().user_list_sets().front());
        ASSERT_EQ(admin.size(), 272u);
        EXPECT_EQ(textAt(admin, 24, 10), "admin");
        if (c.longForm) {
            EXPECT_EQ(textAt(admin, 80, 32), c.password);
            EXPECT_EQ(textAt(admin, 8, 8), factory.toStdString()) << "the short form stays";
        } else {
            EXPECT_EQ(textAt(admin, 8, 8), c.password);
            EXPECT_EQ(textAt(admin, 16, 8), c.password);
            EXPECT_EQ(textAt(admin, 80, 32), factory.toStdString()) << "the long form stays";
        }
        EXPECT_TRUE(done.isEmpty()) << "the operator logs in again";
        EXPECT_EQ(find<ztLineEdit>("m_EdtDevicePwd")->text(), QString::fromLatin1(c.password));

        // The device has one password: its HTTP API, switched on now, takes
        // the new one, so the next login (one click) goes over it.
        zt_devsim::HttpFaults on;
        on.tls_not_found = true;
        sim->set_http_faults(on);
        button()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return !done.isEmpty(); }, 60000)) << tips()->text().toStdString();
        EXPECT_EQ(done.last().at(0).toInt(), 1);
        EXPECT_EQ(sim->features().user_list_sets().size(), 1u);
        EXPECT_EQ(Model_ServiceLocator::getDevForDevLogin()->m_IsHttps, 0);
        bool loggedIn = false;
        for (const auto& r : sim->http_requests())
            loggedIn = loggedIn || (r.target == "/API/Web/Login" && r.authorized);
        EXPECT_TRUE(loggedIn);
    }
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = false;
}

// The device leaves (logged out, its object deleted) while its factory-
// password page waits for the operator: the page's set finds it gone, the
// device page comes back with the reason, and nothing reaches any device.
TEST_F(DeviceLoginTest, TheFactoryPasswordPageFindsItsDeviceGone)
{
    const QString factory = ZTAppSettings::instance()->factoryPassword.value();
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = true;
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "logged out");
        zt_devsim::Profile p = zt_devsim::make_devlogin_profile("login-ipc");
        p.config.password = factory.toStdString();
        sim = zt_devsim::start_profile_device(p);
        zt_devsim::HttpFaults h;
        h.range_not_found = true;
        sim->set_http_faults(h);
        dialog.reset();
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
        startStandIn(false, QString());
        dialog = std::make_unique<Widget_UserLogin>(nullptr, false);
        dialog->show();
        dialog->lastLoginByDevice(true);
        fill(factory);
        button()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialog->GetStackWidget()->currentIndex() == 2; }, 60000))
            << tips()->text().toStdString();
        if (deleted) {
            Model_ServiceLocator::delDevLogin(false);
            Model_ServiceLocator::delDevLogin(true);
        } else {
            Model_ServiceLocator::getDevForDevLogin()->logout();
        }
        QWidget* page = dialog->GetStackWidget()->widget(2);
        QTest::keyClicks(page->findChild<ztLineEdit*>("m_pEdtNewPwd"), "Newpass42x");
        QTest::keyClicks(page->findChild<ztLineEdit*>("m_pEdtConPwd"), "Newpass42x");
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == LoadStringFromID(754))
                b->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialog->GetStackWidget()->currentIndex() == 1; }, 10000));
        EXPECT_EQ(tips()->text(), LoadStringFromID(9915));
        EXPECT_FALSE(tips()->text().startsWith(QLatin1String("[T")));
        EXPECT_TRUE(button()->isEnabled());
        clienttest::waitFor([] { return false; }, 300);
        EXPECT_TRUE(sim->features().user_list_sets().empty()) << "a set reached the device";
        Model_ServiceLocator::reSetDevLogin();
    }
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = false;
}

// The address and port in the fields at the moment the device came online
// name a login remembered meanwhile (the fields were edited while the login
// ran): that login is updated and the dialog ends, no second row is made.
TEST_F(DeviceLoginTest, ALoginRememberedWhileTheFieldsWereEditedIsUpdatedAndEndsTheDialog)
{
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    ZTDevForCMSLogins* logins = Model_ServiceLocator::getDevForCMSLogins();
    ASSERT_TRUE(logins);
    // Connected before the dialog's own slot: runs first, as the device
    // reports itself online, after the login step found nothing remembered.
    Model_ServiceLocator::reSetDevLogin();
    DeviceIteminfo* device = Model_ServiceLocator::getDevForDevLogin();
    ASSERT_TRUE(device);
    bool added = false;
    QObject::connect(device, &DeviceIteminfo::sendConnectStatus, dialog.get(), [&](int status, bool, int) {
        if (status != 1 || added)
            return;
        added = true;
        auto* other = new ZTDevForCMSLogin;
        other->IP = QStringLiteral("127.0.0.1");
        other->Port = sim->port();
        other->realport = sim->port();
        other->User = QStringLiteral("someone");
        EXPECT_TRUE(logins->addDev(other));
    });
    fill("123456");
    button()->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return !done.isEmpty(); }, 60000)) << tips()->text().toStdString();
    EXPECT_TRUE(added);
    EXPECT_EQ(done.last().at(0).toInt(), 1);
    ClientDatabases::flush();
    EXPECT_EQ(db.sqlcipher("SELECT IP || '|' || Port || '|' || User || '|' || LastLogin FROM TDevForCMSLogin;").trimmed(),
              QString("127.0.0.1|%1|admin|1").arg(sim->port()));
}

// An administrator still on the factory password of a device with the HTTP
// API: no account list is read (it has no parameter channel for it); page 2
// opens, at once for a device taking passwords in clear, after its rules and
// transfer key for one that takes them encrypted; the new password goes by
// the first-password set, the dialog logs in again by itself and ends. The
// device has that password on both protocols, and a remembered login keeps
// the new one.
TEST_F(DeviceLoginTest, TheFactoryPasswordOfAnHttpApiDeviceIsChangedByItsPasswordSet)
{
    const QString factory = ZTAppSettings::instance()->factoryPassword.value();
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = true;
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "in clear" : "encrypted");
        zt_devsim::DeviceConfig cfg;
        cfg.name = "factory";
        cfg.password = factory.toStdString();
        cfg.channels = 2;
        sim = std::make_unique<zt_devsim::Device>(cfg);
        zt_devsim::HttpFaults h;
        h.tls_not_found = true;
        h.factory_password_set = true;
        h.first_login_clear = clear;
        sim->set_http_faults(h);
        dialog.reset();
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
        startStandIn(false, QString());
        dialog = std::make_unique<Widget_UserLogin>(nullptr, false);
        dialog->show();
        dialog->lastLoginByDevice(true);
        QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
        fill(factory);
        find<QCheckBox>("HeadercheckBox")->setChecked(!clear);
        button()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return dialog->GetStackWidget()->currentIndex() == 2; }, 60000))
            << tips()->text().toStdString();
        EXPECT_TRUE(done.isEmpty());
        QWidget* page = dialog->GetStackWidget()->widget(2);
        auto* newPwd = page->findChild<ztLineEdit*>("m_pEdtNewPwd");
        if (!clear) { // the rules came first: they show as tips
            EXPECT_FALSE(newPwd->toolTip().isEmpty());
        }
        QTest::keyClicks(newPwd, "Newpass42x");
        QTest::keyClicks(page->findChild<ztLineEdit*>("m_pEdtConPwd"), "Newpass42x");
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == LoadStringFromID(754))
                b->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return !done.isEmpty(); }, 60000)) << tips()->text().toStdString();
        EXPECT_EQ(done.last().at(0).toInt(), 1);
        EXPECT_TRUE(sim->features().user_list_sets().empty());
        ASSERT_TRUE(sim->first_login_password().has_value());
        EXPECT_EQ(*sim->first_login_password(), "Newpass42x");
        bool sealed = false, plain = false;
        for (const auto& r : sim->http_requests())
            if (r.target.find("/API/FirstLogin/Password/Set") != std::string::npos) {
                sealed = sealed || r.body.find("base_enc_password") != std::string::npos;
                plain = plain || r.body.find("confirm_password") != std::string::npos;
            }
        EXPECT_EQ(sealed, !clear);
        EXPECT_EQ(plain, clear);
        if (!clear) {
            const ZTDevForCMSLogin* kept = nullptr;
            for (const ZTDevForCMSLogin* d : Model_ServiceLocator::getDevForCMSLogins()->devs())
                if (d->IP == QLatin1String("127.0.0.1") && d->Port == sim->port())
                    kept = d;
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->Password, QStringLiteral("Newpass42x"));
        }

        // The private protocol takes the same new password.
        zt_devsim::HttpFaults off;
        off.range_not_found = true;
        sim->set_http_faults(off);
        dialog.reset();
        Model_ServiceLocator::delDevLogin(false);
        Model_ServiceLocator::delDevLogin(true);
        startStandIn(false, QString());
        dialog = std::make_unique<Widget_UserLogin>(nullptr, false);
        dialog->show();
        dialog->lastLoginByDevice(true);
        QSignalSpy again(dialog.get(), &Widget_DialogBase::doneRequest);
        fill(QStringLiteral("Newpass42x"));
        button()->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return !again.isEmpty(); }, 60000)) << tips()->text().toStdString();
        EXPECT_EQ(again.last().at(0).toInt(), 1);
        EXPECT_EQ(Model_ServiceLocator::getDevForDevLogin()->m_IsHttps, 2);
    }
    ZTAppSettings::instance()->m_bFactoryPasswordEdition = false;
}
