// A device object logging in to the simulator over the device HTTP API,
// through the real facade, backend and network SDK: the login whose channel
// information is missing changes nothing and the next one logs in with the
// channel states of "connect_status" (an unstated channel is not
// connected); the base-information request after the login (its time
// query, the session only over plain HTTP); a device whose
// password was never changed is a first login without any announcement; the
// status requests of a fresh login; and no token, cookie or password in any
// log while all of it runs with every log switched on.
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "inprocess_test.h"
#include "onvif_sim.h"
#include "qt_sdk_wrapper.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/profiles.h"
#include "zt_net_log.h"
#include "ztdevbase.h"
#include "ztdevparamwrap.h"
#include "ZTNet.h"
#include "ZTPlay.h"

#include <QDateTime>
#include <QJsonArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

const char kPassword[] = "Pw-Zq81-devhttp";

QMutex g_backendLogLock;
QString g_backendLog;
QtMessageHandler g_previousHandler = nullptr;

// Debug lines of the client, kept beside the backend's log lines.
void collectDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker l(&g_backendLogLock);
        g_backendLog += text + QLatin1Char('\n');
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

void collectBackendLog(const char* text, int)
{
    QMutexLocker l(&g_backendLogLock);
    g_backendLog += QString::fromUtf8(text ? text : "");
}

zt_devsim::DeviceConfig recorder(bool firstModifyPwd, bool devTypeText)
{
    zt_devsim::DeviceConfig c;
    c.name = "devhttp";
    c.password = kPassword;
    c.channels = 4;
    c.device_kind = 3;
    c.http_first_modify_pwd = firstModifyPwd;
    c.http_dev_type_text = devTypeText;
    c.http_connect_states = {"Online", "Sleep", "Offline", "Connect"};
    c.http_abilities = {{"Mainstream", "Substream", "TalkFull"}, {"Mainstream"}, {}, {"Floodlight"}};
    return c;
}

struct Logins {
    std::unique_ptr<DeviceIteminfo> d;
    QList<int> announced; // sendConnectStatus
    explicit Logins(quint16 port)
        : d(std::make_unique<DeviceIteminfo>(true, nullptr))
    {
        d->m_ID = 1;
        d->m_Name = QStringLiteral("devhttp");
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = port;
        d->m_WebPort = port;
        d->m_User = QStringLiteral("admin");
        d->m_Password = QString::fromLatin1(kPassword);
        QObject::connect(d.get(), &DeviceIteminfo::sendConnectStatus, d.get(),
                         [this](int status, bool, int) { announced << status; });
    }
    ~Logins()
    {
        d->logout();
    }
};

size_t count(const zt_devsim::Device& dev, const std::string& path)
{
    size_t n = 0;
    for (const auto& r : dev.http_requests())
        if (r.target.compare(0, path.size(), path) == 0)
            ++n;
    return n;
}

std::vector<zt_devsim::HttpRequestRecord> requests(const zt_devsim::Device& dev, const std::string& path)
{
    std::vector<zt_devsim::HttpRequestRecord> out;
    for (const auto& r : dev.http_requests())
        if (r.target.compare(0, path.size(), path) == 0)
            out.push_back(r);
    return out;
}

void startSdks()
{
    // Started once and left running, as the program does until its end (a
    // release at exit would come after OpenSSL's own clean-up).
    static const bool started = [] {
        ZTNetInit();
        ZTPlayInitPlayLib(4, 0, nullptr);
        return true;
    }();
    (void)started;
}

struct SdkLogs {
    char dir[64] = "/tmp/zt_devhttp_log_XXXXXX";
    std::string netLog;
    SdkLogs()
    {
        startSdks();
        netLog = zt_test::log_everything_into(dir);
        const std::string settings = std::string(R"({"directory": ")") + dir +
                                     R"(", "enable net log": true, "enable main loop log": true, "enable p2p log": true})";
        init_log_ex_param lp{settings.c_str(), &collectBackendLog};
        qt_init_log_ex(VendorType_ZT, &lp);
        {
            QMutexLocker l(&g_backendLogLock);
            g_backendLog.clear();
        }
        QtMessageHandler previous = qInstallMessageHandler(collectDebug);
        if (previous != collectDebug)
            g_previousHandler = previous;
    }
    ~SdkLogs() { QDir(QString::fromLatin1(dir)).removeRecursively(); }
    // Everything written: debug lines, the backend's and the SDK's logs.
    QString all() const
    {
        QString text;
        {
            QMutexLocker l(&g_backendLogLock);
            text += g_backendLog;
        }
        QFile f(QString::fromStdString(netLog));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
        return text;
    }
};

} // namespace

TEST(HttpIdentity, LoginWithChannelStatesAndTheBaseInformation)
{
    struct Case {
        const char* name;
        bool https;
        bool devTypeText;
    } cases[] = {{"HTTP, dev_type a number", false, false}, {"HTTPS, dev_type a decimal text", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SdkLogs logs;
        QFile::remove(httpObj::pinFilePath());
        zt_devsim::Device dev(recorder(false, c.devTypeText));
        // The channel information comes back empty at first.
        zt_devsim::HttpFaults faults;
        faults.tls_not_found = !c.https;
        faults.bodies["/API/Login/ChannelInfo/Get"] = "{}";
        dev.set_http_faults(faults);

        Logins l(dev.port());
        l.d->login(true, true, QString());
        ASSERT_NE(l.d->facade(), nullptr);
        // Logged in at the device, polling its events: the device object
        // has had its "success" without channel information.
        ASSERT_TRUE(clienttest::waitFor([&] { return count(dev, "/API/Event/Check") > 0; }, 60000));
        clienttest::waitFor([] { return false; }, 800);
        EXPECT_FALSE(l.d->m_LoginDone);
        EXPECT_NE(l.d->m_LoginStatus, 1);
        EXPECT_FALSE(l.announced.contains(1));
        EXPECT_EQ(l.d->m_pParamWrap->channelRecords(), 0);
        EXPECT_EQ(count(dev, "/API/SystemInfo/Base/Get"), 0u);

        // The device drops the event poll; the network SDK logs in again and
        // now gets the channel information.
        const size_t logins = count(dev, "/API/Web/Login");
        faults.bodies.clear();
        faults.reply_faults["/API/Event/Check"] = zt_devsim::HttpReplyFault::Close;
        dev.set_http_faults(faults);
        ASSERT_TRUE(clienttest::waitFor([&] { return count(dev, "/API/Web/Login") > logins; }, 60000));
        faults.reply_faults.clear();
        dev.set_http_faults(faults);
        ASSERT_TRUE(clienttest::waitFor([&] { return l.d->m_LoginStatus == 1; }, 60000));
        EXPECT_TRUE(l.d->m_LoginDone);
        EXPECT_TRUE(l.announced.contains(1));
        EXPECT_EQ(l.d->m_IsHttps, c.https ? 1 : 0);
        EXPECT_EQ(l.d->m_DevType, 3);
        EXPECT_EQ(l.d->m_ChannelNum, 4);
        // "Online", "Sleep", "Offline", "Connect".
        ZTDevParamWrap* w = l.d->m_pParamWrap;
        ASSERT_EQ(w->channelRecords(), 4);
        EXPECT_EQ((QList<int>{w->getChState(0), w->getChState(1), w->getChState(2), w->getChState(3)}),
                  (QList<int>{2, 6, -1, 3}));
        EXPECT_TRUE(w->isSupportChannelTalk(0));
        EXPECT_TRUE(w->isSupportLightSetting(3));
        ASSERT_NE(l.d->m_pHttp, nullptr);

        // The base information is asked over the session of the login (over
        // HTTPS, where the session is not sent, the device's challenge is
        // answered with the account).
        zt_devsim::HttpRequestRecord r;
        ASSERT_TRUE(clienttest::waitFor([&] {
            for (const auto& rec : requests(dev, "/API/SystemInfo/Base/Get"))
                if (rec.status == 200) {
                    r = rec;
                    return true;
                }
            return false;
        }, 30000));
        EXPECT_EQ(requests(dev, "/API/SystemInfo/Base/Get").size(), c.https ? 2u : 1u);
        EXPECT_EQ(r.tls, c.https);
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.body, "{}");
        const QString query = QUrl(QString::fromStdString("http://h" + r.target)).query(QUrl::FullyDecoded);
        EXPECT_TRUE(QDateTime::fromString(query, QStringLiteral("yyyy-MM-dd hh:mm:ss")).isValid()) << r.target;
        if (c.https) {
            EXPECT_TRUE(r.cookie.empty());
            EXPECT_TRUE(r.csrf_token.empty());
            EXPECT_TRUE(r.authorized); // the account, by Digest
        } else {
            EXPECT_FALSE(r.cookie.empty());
            EXPECT_FALSE(r.csrf_token.empty());
            EXPECT_TRUE(r.session);
        }
        // A device with an HTTP session has no media-port page to read.
        EXPECT_EQ(count(dev, "/new-cgi-bin/mediaport.cgi"), 0u);

        // No token, cookie or password in any log.
        const QString written = logs.all();
        EXPECT_FALSE(written.isEmpty());
        for (const QString& secret : {l.d->m_Httptoken, l.d->m_Cookie, QString::fromLatin1(kPassword)}) {
            if (secret.isEmpty())
                continue;
            EXPECT_FALSE(written.contains(secret)) << "a secret of " << secret.size() << " characters was logged";
        }
        if (!c.https) {
            EXPECT_FALSE(l.d->m_Httptoken.isEmpty());
            EXPECT_FALSE(l.d->m_Cookie.isEmpty());
        }
    }
    QFile::remove(httpObj::pinFilePath());
}

// The channel states a login over the HTTP API takes from the channel
// information: a recorder states each channel, and a channel it leaves
// unstated counts as not connected.
TEST(HttpIdentity, ChannelStatesOfTheChannelInformation)
{
    startSdks();
    struct Case {
        const char* name;
        std::vector<std::string> states; // configured; "" leaves the channel unstated
        QList<int> chState;
    } cases[] = {
        {"a plain recorder states every channel", {}, {2, 2, 2, 2}},
        {"stated ones as stated, the rest online", {"Sleep", "Offline"}, {6, -1, 2, 2}},
        {"an unstated channel is not connected", {"", "Connect"}, {-1, 3, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_devsim::DeviceConfig cfg;
        cfg.name = "states";
        cfg.password = kPassword;
        cfg.channels = 4;
        cfg.http_connect_states = c.states;
        zt_devsim::Device dev(cfg);
        zt_devsim::HttpFaults faults;
        faults.tls_not_found = true;
        dev.set_http_faults(faults);
        Logins l(dev.port());
        l.d->login(true, true, QString());
        ASSERT_TRUE(clienttest::waitFor([&] { return l.d->m_LoginStatus == 1; }, 60000));
        ZTDevParamWrap* w = l.d->m_pParamWrap;
        ASSERT_EQ(w->channelRecords(), 4);
        EXPECT_EQ((QList<int>{l.d->getChState(0), l.d->getChState(1), l.d->getChState(2), l.d->getChState(3)}),
                  c.chState);
    }
}

TEST(HttpIdentity, FirstModifyPasswordIsAFirstLogin)
{
    startSdks();
    zt_devsim::Device dev(recorder(true, false));
    zt_devsim::HttpFaults faults;
    faults.tls_not_found = true;
    dev.set_http_faults(faults);
    Logins l(dev.port());
    l.d->login(true, true, QString());
    ASSERT_TRUE(clienttest::waitFor([&] { return l.d->m_LoginStatus == 15; }, 60000));
    const QList<int> before = l.announced;
    EXPECT_TRUE(l.d->m_FirstLogin);
    EXPECT_FALSE(l.d->m_OnlineReported);
    EXPECT_FALSE(l.d->m_LoginDone);
    EXPECT_NE(l.d->m_pHttp, nullptr); // for the first password
    clienttest::waitFor([] { return false; }, 800);
    // Only the connecting status was announced; the first login is not.
    EXPECT_EQ(l.announced, before);
    EXPECT_FALSE(l.announced.contains(1));
    EXPECT_FALSE(l.announced.contains(15));
    EXPECT_EQ(count(dev, "/API/SystemInfo/Base/Get"), 0u);
}

// A recorder over the private protocol: the status requests of a fresh login
// (channel status, then full status), its media-port page read for want of
// an HTTP session, and the delayed status query asked three times in a row.
TEST(HttpIdentity, PrivateProtocolLoginAsksStatusAndMediaPort)
{
    startSdks();
    zt_devsim::Profile p = zt_devsim::make_profile("nvr");
    p.config.password = kPassword;
    p.config.http_custom = 7;
    auto dev = zt_devsim::start_profile_device(p);
    Logins l(dev->port());
    // Counts as stored before: the login changes nothing, so the follow-up
    // queries run at once.
    l.d->m_ChannelNum = p.channels();
    l.d->m_AnalogNum = int(p.numbers.at("AnalogChNum"));
    l.d->m_EnableHttpCheck = false;
    l.d->login(false, true, QString());
    ASSERT_TRUE(clienttest::waitFor([&] { return l.d->m_LoginStatus == 1; }, 60000));
    EXPECT_EQ(l.d->m_IsHttps, 2);
    // The network SDK asks for each status once by itself at login (611,
    // 610, 612, 613); the device object's requests follow.
    auto of = [&](uint16_t sub) {
        const std::vector<uint16_t> all = zt_devsim::status_requests(*dev);
        return std::count(all.begin(), all.end(), sub);
    };
    ASSERT_TRUE(clienttest::waitFor([&] { return of(611) >= 2 && of(610) >= 2; }, 30000));
    clienttest::waitFor([] { return false; }, 500);
    const std::vector<uint16_t> atLogin = zt_devsim::status_requests(*dev);
    // A device with online upgrades is also asked for its version report
    // (the background upgrade check), after the status requests.
    const bool upgrades = l.d->m_pParamWrap->isSupportHttpUpgrade();
    std::vector<uint16_t> statuses = atLogin;
    if (upgrades) {
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), 615);
        statuses.pop_back();
    }
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), uint16_t(615)), 0);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(std::vector<uint16_t>(statuses.end() - 2, statuses.end()), (std::vector<uint16_t>{611, 610}));
    EXPECT_EQ(of(611), 2);
    EXPECT_EQ(of(610), 2);
    ASSERT_TRUE(clienttest::waitFor([&] { return l.d->m_CustomerNo == 7; }, 30000));
    EXPECT_EQ(count(*dev, "/API/SystemInfo/Base/Get"), 0u); // no HTTP session, nothing posted

    // Channels coming online within the 3 s make one query 3 s after the first.
    l.d->queryDevStatusReq();
    l.d->queryDevStatusReq();
    l.d->queryDevStatusReq();
    ASSERT_TRUE(clienttest::waitFor([&] { return of(610) >= 3; }, 30000));
    clienttest::waitFor([] { return false; }, 3500);
    std::vector<uint16_t> expect = atLogin;
    expect.push_back(610);
    EXPECT_EQ(zt_devsim::status_requests(*dev), expect);
}

// The abilities and deterrence lights of a camera of the maker added as an
// ONVIF device, over the network SDK's HTTP client against the camera
// simulator's HTTP API.
namespace {

struct LightAnswers {
    QMutex lock;
    QList<QJsonObject> texts;
    static void on(const char* text, void* user)
    {
        auto* a = static_cast<LightAnswers*>(user);
        QMutexLocker l(&a->lock);
        a->texts.append(QJsonDocument::fromJson(QByteArray(text)).object());
    }
    int count()
    {
        QMutexLocker l(&lock);
        return texts.size();
    }
    QJsonObject body(int n)
    {
        QMutexLocker l(&lock);
        return QJsonDocument::fromJson(texts.value(n).value("http_body").toString().toUtf8()).object();
    }
};

} // namespace

TEST(OnvifCameraHttpApi, AbilitiesThenLightsReadAndWritten)
{
    startSdks();
    OnvifSim sim(R"({"http_api": {"ability": [["FloodLight", "Speaker"], ["RedBlueLight"]],
                     "light": {"channel": "CH1", "white_light": {"mode": "Auto"}}}})");
    ASSERT_GT(sim.port(), 0);
    DeviceIteminfo d(true, nullptr);
    d.m_FactoryType = VendorType_ONVIF;
    d.m_DevType = 4;
    d.m_Address = QStringLiteral("127.0.0.1");
    d.m_Port = quint16(sim.port());
    d.getOnvifLoginparam();
    ASSERT_TRUE(clienttest::waitFor([&] { return !d.m_OnvifAbility.isEmpty(); }, 30000));
    EXPECT_EQ(d.m_OnvifAbility, (QJsonArray{"FloodLight", "Speaker"}));
    EXPECT_TRUE(d.m_pParamWrap->m_onvifAbility.contains(QJsonValue(QStringLiteral("Speaker"))));
    EXPECT_EQ(d.m_pHttpClient, nullptr);

    LightAnswers answers;
    d.queryOnvifLightConfig(&LightAnswers::on, &answers);
    ASSERT_TRUE(clienttest::waitFor([&] { return answers.count() >= 1; }, 30000));
    EXPECT_EQ(answers.texts.value(0).value("status").toString(), QStringLiteral("success"));
    EXPECT_EQ(answers.body(0).value("channel_info").toArray().first().toObject().value("channel").toString(),
              QStringLiteral("CH1"));
    d.releaseHttpClient();

    const QJsonObject manual{{"channel", "CH1"}, {"white_light", QJsonObject{{"mode", "Manual"}, {"brightness", 80}}}};
    d.setOnvifLightParam(manual, &LightAnswers::on, &answers);
    ASSERT_TRUE(clienttest::waitFor([&] { return answers.count() >= 2; }, 30000));
    EXPECT_EQ(answers.body(1).value("result").toString(), QStringLiteral("success"));
    d.releaseHttpClient();

    // The camera received a GET for the abilities, and the set's body as the
    // channel's settings in a version 1.0 envelope.
    std::vector<std::string> seen;
    std::string setFile;
    for (const Json::Value& r : sim.requests())
        if (r["op"].asString() == "api") {
            seen.push_back(r["method"].asString() + " " + r["path"].asString());
            if (r["path"].asString() == "/API/ChannelConfig/Deterrence/Control/Set")
                setFile = r["file"].asString();
        }
    EXPECT_EQ(seen, (std::vector<std::string>{"GET /API/ChannelConfig/AbilitySetting/Get",
                                              "POST /API/ChannelConfig/Deterrence/Control/Get",
                                              "POST /API/ChannelConfig/Deterrence/Control/Set"}));
    const QJsonObject sent = QJsonDocument::fromJson(QByteArray::fromStdString(sim.file(setFile))).object();
    EXPECT_EQ(sent, (QJsonObject{{"version", "1.0"}, {"channel_info", QJsonArray{manual}}}));
}
