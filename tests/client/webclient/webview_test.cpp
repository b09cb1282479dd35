// The built-in web client's page and bridge under Xvfb with the real web
// view and our client from the resources: the message table, requests plain
// and in Base64, the reload that closes the live picture first, the links
// that stay inside and those that leave, and the device text shown as text.
#include "httpobj.h"
#include "webengineviewnosslerror.h"
#include "ztwebconext.h"
#include "ztwebview.h"
#include "ztwebwindow.h"
#include "ztwebpage.h"
#include "deviceiteminfo.h"
#include "ztdevparamwrap.h"
#include "ztdevbase.h"
#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "ztwebserver.h"
#include "ztparamforms.h"
#include "ztdevevents.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "globalarg.h"
#include "ztappsettings.h"
#include "zt_devsim/ai_alarm.h"
#include "zt_devsim/devlogin_profiles.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"
#include "zt_devsim/upgrades.h"
#include "webview_client.h"
#include "x_pointer.h"
#include "zt_leak_check.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebChannel>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QWebEngineView>
#include <QTimer>
#include <algorithm>

#include <atomic>
#include <set>
#include <cmath>
#include <cstring>
#include <chrono>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

bool pump(const std::function<bool()>& ready, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms)
        webclient_test::takeEvents();
    return ready();
}

void settle(int ms) { webclient_test::wait(ms); }

class WebView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs an X server (xvfb-run -a)";
        view = std::make_unique<QWebEngineView>();
        view->resize(800, 600);
        page = new ztWebView(view.get());
        view->setPage(page);
        channel = new QWebChannel(view.get());
        channel->registerObject(QStringLiteral("ztWebConext"), page->bridge());
        page->setWebChannel(channel);
        view->show();
    }
    void TearDown() override { view.reset(); }

    // Opens the client and waits for its first message (msgID 0).
    void open(int uiType)
    {
        QSignalSpy ready(page, &ztWebView::pageLoadFinished);
        view->setUrl(QUrl(QStringLiteral("qrc:/www/res/login.html?UiType=%1").arg(uiType)));
        ASSERT_TRUE(pump([&] { return ready.size() >= 1; })) << view->url().toString().toStdString();
    }
    QVariant js(const QString& script)
    {
        QVariant out;
        bool done = false;
        page->runJavaScript(script, [&](const QVariant& v) {
            out = v;
            done = true;
        });
        pump([&] { return done; }, 10000);
        return out;
    }
    void fromClient(const QString& message) { js(QStringLiteral("ztBridge.recvJsonData(%1)").arg(quoted(message))); }
    static QString quoted(const QString& t)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray{t}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
    }

    std::unique_ptr<QWebEngineView> view;
    ztWebView* page = nullptr;
    QWebChannel* channel = nullptr;
};

TEST_F(WebView, TheLoginPageRoutesToOneClientInTwoLooks)
{
    const struct {
        int ui;
        const char* look;
    } cases[] = {{50, "www5"}, {52, "www5"}, {40, "www4"}, {3, "www4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ui);
        open(c.ui);
        EXPECT_TRUE(view->url().toString().endsWith(QStringLiteral("/%1/index.html").arg(QLatin1String(c.look))))
            << view->url().toString().toStdString();
        EXPECT_EQ(js(QStringLiteral("document.body.className")).toString(), QLatin1String(c.look));
    }
}

TEST_F(WebView, EveryMessageNumberGivesItsSignalOrNothing)
{
    open(40);
    QSignalSpy load(page, &ztWebView::pageLoadFinished), login(page, &ztWebView::sendLoginRsp),
        close(page, &ztWebView::closeVideo), url(page, &ztWebView::openNewUrl),
        remote(page, &ztWebView::remoteTestSig), face(page, &ztWebView::faceWebSig),
        upgrade(page, &ztWebView::upgradeWebReq);
    QList<QSignalSpy*> spies{&load, &login, &close, &url, &remote, &face, &upgrade};
    const struct {
        const char* message;
        QSignalSpy* spy; // null: nothing
    } cases[] = {
        {R"({"msgID":0})", &load},      {"not json", &load},           {R"({"msgID":1})", &login},
        {R"({"msgID":2})", &close},     {R"({"msgID":3,"Url":null})", nullptr},
        {R"({"msgID":3})", &url},       {R"({"msgID":3,"Url":"https://a.test/x"})", &url},
        {R"({"msgID":36})", &remote},   {R"({"msgID":41})", &remote},  {R"({"msgID":54})", &remote},
        {R"({"msgID":105})", &upgrade}, {R"({"msgID":109})", &remote}, {R"({"msgID":125})", &remote},
        {R"({"msgID":136})", &face},    {R"({"msgID":137})", nullptr}, {R"({"msgID":138})", &remote},
        {R"({"msgID":139})", &remote},  {R"({"msgID":140})", nullptr}, {R"({"msgID":4})", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        for (QSignalSpy* s : spies)
            s->clear();
        fromClient(QString::fromUtf8(c.message));
        if (c.spy)
            ASSERT_TRUE(pump([&] { return c.spy->size() == 1; }, 10000));
        else
            settle(150);
        for (QSignalSpy* s : spies)
            EXPECT_EQ(s->size(), s == c.spy ? 1 : 0);
    }
    // What the URL message and the feature messages carry.
    url.clear();
    fromClient(QStringLiteral(R"({"msgID":3,"Url":"https://a.test/x"})"));
    ASSERT_TRUE(pump([&] { return url.size() == 1; }));
    EXPECT_EQ(url.at(0).at(0).toString(), QStringLiteral("https://a.test/x"));
    url.clear();
    fromClient(QStringLiteral(R"({"msgID":3})"));
    ASSERT_TRUE(pump([&] { return url.size() == 1; }));
    EXPECT_EQ(url.at(0).at(0).toString(), QString());
    remote.clear();
    fromClient(QStringLiteral(R"({"msgID":41,"MainType":41,"SubType":2})"));
    ASSERT_TRUE(pump([&] { return remote.size() == 1; }));
    EXPECT_EQ(remote.at(0).at(0).toJsonObject().value(QStringLiteral("SubType")).toInt(), 2);
}

TEST_F(WebView, ARequestPlainAndInBase64ArrivesAsTheSameText)
{
    open(40);
    QSignalSpy got(page, &ztWebView::recvMsg);
    const QString request = QStringLiteral(R"({"message":512,"optType":0,"type":1000,"data":"Ünïcode ✓"})");
    js(QStringLiteral("ztBridge.recvMsgFromWeb(%1)").arg(quoted(request)));
    js(QStringLiteral("ztBridge.recvFromWebEncode(btoa(unescape(encodeURIComponent(%1))))").arg(quoted(request)));
    ASSERT_TRUE(pump([&] { return got.size() == 2; }));
    EXPECT_EQ(got.at(0).at(0).toString(), request);
    EXPECT_EQ(got.at(1).at(0).toString(), request);

    // A reply is one compact line; a message the indented document.
    QSignalSpy out(page->bridge(), &ztWebConext::sendToWebData);
    Json::Value v(Json::objectValue);
    v["MainType"] = 57;
    page->sendMsg(v);
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).at(0).toString(), QStringLiteral("{\"MainType\":57}\n"));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("ztMessages.filter(m => m.kind == 'reply 57/undefined').length")).toInt() == 1; }));
}

TEST_F(WebView, TheSessionStartsAndDeviceTextIsShownAsText)
{
    QSignalSpy login(page, &ztWebView::sendLoginRsp);
    open(50);
    // The window's start data (msgID 0): the client asks for the login reply.
    QJsonObject start{{QStringLiteral("msgID"), 0},
                      {QStringLiteral("data"), QStringLiteral(R"({"defaultLg":"ENU","ip":"127.0.0.1","port":0})")}};
    page->sendQtJsonToWeb(start);
    ASSERT_TRUE(pump([&] { return login.size() == 1; }));
    Json::Value reply(Json::objectValue);
    reply["MainType"] = 0;
    reply["SubType"] = 101;
    reply["Data"]["LoginRsp"]["DeviceName"] = "<b id=\"evil\">NVR</b>";
    reply["Data"]["LoginRsp"]["ChannelNum"] = 8;
    page->sendMsg(reply);
    ASSERT_TRUE(pump([&] { return !js(QStringLiteral("document.getElementById('devName').textContent")).toString().isEmpty(); }));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('devName').textContent")).toString(),
              QStringLiteral("<b id=\"evil\">NVR</b>"));
    EXPECT_FALSE(js(QStringLiteral("document.getElementById('evil') !== null")).toBool());
    // A connection state after the login reply shows as a banner.
    Json::Value state(Json::objectValue);
    state["MainType"] = 0;
    state["SubType"] = 104;
    page->sendMsg(state);
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.getElementById('banner').textContent")).toString() == QLatin1String("ZTNetMsgLoginPasswordError"); }));
    const QStringList kinds = js(QStringLiteral("ztMessages.map(m => m.dir + ' ' + m.kind)")).toStringList();
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("out msgID 0"), QStringLiteral("in msgID 0"),
                                  QStringLiteral("out msgID 1"), QStringLiteral("in reply 0/101"),
                                  QStringLiteral("in reply 0/104")}));
}

TEST_F(WebView, AReloadClosesTheLivePictureFirst)
{
    open(40);
    QStringList order;
    QObject::connect(page, &ztWebView::closeVideo, [&] { order << QStringLiteral("close"); });
    QObject::connect(page, &QWebEnginePage::loadStarted, [&] { order << QStringLiteral("load"); });
    page->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(pump([&] { return order.size() >= 2; }));
    EXPECT_EQ(order.mid(0, 2), (QStringList{QStringLiteral("close"), QStringLiteral("load")}));
    order.clear();
    page->triggerAction(QWebEnginePage::SelectAll);
    settle(200);
    EXPECT_TRUE(order.isEmpty());
}

// Links inside the resources are followed; http and https go to the system's
// opener (a stub xdg-open on PATH); other schemes are refused.
TEST_F(WebView, LinksStayInsideOrGoToTheOpenerOnlyForWebPages)
{
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened.txt"));
    QFile stub(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(log).toUtf8());
    stub.close();
    stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    open(40);
    auto follow = [&](const QString& target) {
        js(QStringLiteral("var a = document.createElement('a'); a.href = %1; document.body.appendChild(a); a.click();")
               .arg(quoted(target)));
    };
    follow(QStringLiteral("https://vendor.test/help"));
    follow(QStringLiteral("file:///etc/passwd"));
    follow(QStringLiteral("mailto:someone@vendor.test"));
    ASSERT_TRUE(pump([&] { return QFile::exists(log); }, 15000));
    settle(500);
    follow(QStringLiteral("qrc:/www/res/www5/index.html"));
    EXPECT_TRUE(pump([&] { return view->url().toString().endsWith(QStringLiteral("www5/index.html")); }));
    qputenv("PATH", path);
    QFile opened(log);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("https://vendor.test/help\n"));
}

// The device's own page over HTTPS: the first certificate is pinned and
// loads; a changed certificate at the same address and port is refused and
// nothing loads.
TEST(DevicePage, OnlyThePinnedCertificateLoads)
{
    if (qEnvironmentVariable("DISPLAY").isEmpty())
        GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    QTemporaryDir dir;
    QFile::remove(httpObj::pinFilePath());
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    auto makeCert = [&](const QString& name) {
        QProcess p;
        p.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-keyout"), dir.filePath(name + QStringLiteral(".key")),
                 QStringLiteral("-out"), dir.filePath(name + QStringLiteral(".pem"))});
        return p.waitForFinished(30000) && p.exitCode() == 0;
    };
    ASSERT_TRUE(makeCert(QStringLiteral("first")));
    ASSERT_TRUE(makeCert(QStringLiteral("changed")));
    QFile index(dir.filePath(QStringLiteral("index.html")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("<html><body id='device'>device page</body></html>");
    index.close();
    auto serve = [&](QProcess& server, const QString& name) {
        server.setWorkingDirectory(dir.path());
        server.start(QStringLiteral("openssl"),
                     {QStringLiteral("s_server"), QStringLiteral("-quiet"), QStringLiteral("-accept"),
                      QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-cert"),
                      dir.filePath(name + QStringLiteral(".pem")), QStringLiteral("-key"),
                      dir.filePath(name + QStringLiteral(".key")), QStringLiteral("-WWW")});
        return pump([&] {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, port);
            return s.waitForConnected(200);
        }, 15000);
    };
    const QUrl url(QStringLiteral("https://127.0.0.1:%1/index.html").arg(port));
    auto load = [&](bool& ok, int& refusals) {
        QWebEngineView view;
        auto* page = new WebEngineViewNoSslError(&view);
        view.setPage(page);
        QObject::connect(page, &WebEngineViewNoSslError::certificateRefused, [&] { ++refusals; });
        QSignalSpy done(page, &QWebEnginePage::loadFinished);
        view.show();
        view.load(url);
        if (!pump([&] { return done.size() >= 1; }))
            return false;
        ok = done.at(0).at(0).toBool();
        return true;
    };
    {
        QProcess server;
        ASSERT_TRUE(serve(server, QStringLiteral("first")));
        bool ok = false;
        int refusals = 0;
        ASSERT_TRUE(load(ok, refusals));
        EXPECT_TRUE(ok);
        EXPECT_EQ(refusals, 0);
        server.kill();
        server.waitForFinished();
    }
    QFile pins(httpObj::pinFilePath());
    ASSERT_TRUE(pins.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pins.readAll().startsWith(QStringLiteral("127.0.0.1 %1 ").arg(port).toLatin1()));
    {
        QProcess server;
        ASSERT_TRUE(serve(server, QStringLiteral("changed")));
        bool ok = true;
        int refusals = 0;
        ASSERT_TRUE(load(ok, refusals));
        EXPECT_FALSE(ok);
        EXPECT_EQ(refusals, 1);
        server.kill();
        server.waitForFinished();
    }
}

// --- the window --------------------------------------------------------------

TEST(WebWindow, UiTypeFlagsAndCookieTexts)
{
    const struct { int ui; const char* url; } urls[] = {
        {0, "qrc:/www/res/login.html?UiType=40"}, {3, "qrc:/www/res/login.html?UiType=40"},
        {4, "qrc:/www/res/login.html?UiType=4"}, {50, "qrc:/www/res/login.html?UiType=50"},
        {52, "qrc:/www/res/login.html?UiType=52"}};
    for (const auto& c : urls)
        EXPECT_EQ(ztWebWindow::clientUrl(c.ui), QLatin1String(c.url)) << c.ui;

    const QByteArray saved = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const struct { const char* before; const char* after; } flags[] = {
        {"", " --disable-gpu"}, {"--foo", "--foo --disable-gpu"}, {"--disable-gpu --foo", "--disable-gpu --foo"}};
    for (const auto& c : flags) {
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", c.before);
        ztWebWindow::fixChromiumFlags();
        EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), QByteArray(c.after)) << c.before;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", saved);

    // The session cookie is the text between the first and the second "=".
    const struct { const char* text; int parts; const char* session; } cookies[] = {
        {"session=abc", 2, "abc"}, {"a=b=c", 3, "b"}, {"a=", 2, ""}, {"=x", 2, "x"}, {"abc", 1, ""}, {"", 1, ""}};
    for (const auto& c : cookies) {
        const QStringList parts = ztWebWindow::splitCookie(QString::fromLatin1(c.text));
        EXPECT_EQ(parts.size(), c.parts) << c.text;
        if (parts.size() >= 2) {
            EXPECT_EQ(parts.at(1), QLatin1String(c.session)) << c.text;
        }
    }
}

// Logs the device in to the simulator over the private protocol (the
// built-in client's road); true once it is online.
bool loginOverThePrivateProtocol(DeviceIteminfo& d, zt_devsim::Device& sim)
{
    static const bool sdk = [] { return ZTNetInit(), true; }();
    (void)sdk;
    zt_devsim::HttpFaults noApi;
    noApi.range_not_found = true;
    sim.set_http_faults(noApi);
    d.m_Address = QStringLiteral("127.0.0.1");
    d.m_Port = sim.port();
    d.m_WebPort = sim.port();
    d.m_User = QStringLiteral("admin");
    d.m_Password = QStringLiteral("123456");
    d.m_ChannelNum = sim.config().channels;
    d.m_EnableHttpCheck = false;
    d.login(false, true, QString());
    return pump([&] { return d.m_LoginStatus == 1 && d.m_IsHttps == 2; }, 60000);
}

QVariant runJs(ztWebWindow* body, const QString& script);

// The messages of one main and sub type that went to the client.
QList<QJsonObject> messages(const QSignalSpy& out, int mainType, int subType)
{
    QList<QJsonObject> found;
    for (const auto& s : out) {
        const QJsonObject o = QJsonDocument::fromJson(s.at(0).toString().toUtf8()).object();
        if (o.value(QStringLiteral("MainType")).toInt() == mainType && o.value(QStringLiteral("SubType")).toInt() == subType)
            found << o;
    }
    return found;
}

class WebWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs an X server (xvfb-run -a)";
        ztRegisterWebWindow();
        a = std::make_unique<DeviceIteminfo>(false, nullptr);
        a->m_Name = QStringLiteral("NVR-A");
        a->m_Address = QStringLiteral("10.0.0.5");
        a->m_User = QStringLiteral("admin");
        a->m_Password = QStringLiteral("pw-a");
        b = std::make_unique<DeviceIteminfo>(false, nullptr);
        b->m_Name = QStringLiteral("NVR-B");
        b->m_Address = QStringLiteral("10.0.0.6");
    }
    std::unique_ptr<DeviceIteminfo> a, b;
};

// The program opens the built-in client with the company name of its
// edition as the settings file spells it (lower case); the client type
// table lists the editions in upper case. Each edition's name opens its
// own client type (the repeated row's first), and the start data carry it.
TEST_F(WebWindowTest, EachEditionNameOpensItsOwnClientType)
{
    QFile f(qEnvironmentVariable("ZT_TEST_SOURCE_DIR") + QStringLiteral("/res/webclient/editions.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 287);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(ztWebWindow::getClientType(rows.at(i).toLower()), rows.indexOf(rows.at(i))) << rows.at(i).toStdString();
    EXPECT_EQ(ztWebWindow::getClientType(QStringLiteral("zentor")), 23) << "the standard edition: the neutral client";

    const int vantic = rows.indexOf(QStringLiteral("VANTIC"));
    ASSERT_GE(vantic, 0);
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    ztWebWindow* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(a.get());
    w->show();
    std::unique_ptr<QSignalSpy> out;
    QTimer::singleShot(0, [&] { out = std::make_unique<QSignalSpy>(body->page()->bridge(), &ztWebConext::sendJsonToWeb); });
    Msg().Popup(QString(), 0, false, false, 1, false);
    // As the device table opens it: the program's company name, no type of its own.
    w->startPage(0, QString::fromLatin1(ZTAppSettings::kVanticCompany), QStringLiteral("ENU"), -1);
    EXPECT_EQ(body->clientType(), vantic);
    ASSERT_TRUE(out);
    ASSERT_TRUE(pump([&] { return out->size() >= 1; }));
    const QJsonObject msg = QJsonDocument::fromJson(out->at(0).at(0).toString().toUtf8()).object();
    const QJsonObject data = QJsonDocument::fromJson(msg.value(QStringLiteral("data")).toString().toUtf8()).object();
    EXPECT_EQ(data.value(QStringLiteral("version")).toInt(), vantic);
    EXPECT_EQ(data.value(QStringLiteral("logo")).toInt(), vantic);
}

TEST_F(WebWindowTest, TheStartTimesOutWithItsPopupAndStartsAfreshWithItsStartData)
{
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    ztWebWindow* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(a.get());
    EXPECT_EQ(w->windowTitle(), LoadStringFromID(581) + QStringLiteral(" NVR-A  ") + LoadStringFromID(582) + QStringLiteral(" 10.0.0.5"));
    w->show();
    std::unique_ptr<QSignalSpy> out;
    // Inside the waiting box's own loop the page exists: watch what it sends.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(body->page(), nullptr);
        EXPECT_TRUE(body->waiting());
        out = std::make_unique<QSignalSpy>(body->page()->bridge(), &ztWebConext::sendJsonToWeb);
    });
    Msg().Popup(QString(), 0, false, false, 1, false);
    QElapsedTimer t;
    t.start();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23); // returns when the box is gone
    EXPECT_GE(t.elapsed(), 2000);                      // 120 s scaled by 50
    EXPECT_FALSE(body->waiting());
    EXPECT_FALSE(body->started());
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(987));
    ztWebView* first = body->page();
    ASSERT_TRUE(out);
    // The client reports ready; its start data carry the session.
    ASSERT_TRUE(pump([&] { return out->size() >= 1; }));
    const QJsonObject msg = QJsonDocument::fromJson(out->at(0).at(0).toString().toUtf8()).object();
    EXPECT_EQ(msg.value(QStringLiteral("msgID")).toInt(-1), 0);
    const QJsonObject data = QJsonDocument::fromJson(msg.value(QStringLiteral("data")).toString().toUtf8()).object();
    EXPECT_EQ(data.value(QStringLiteral("defaultLg")).toString(), QStringLiteral("ENU"));
    EXPECT_EQ(data.value(QStringLiteral("ip")).toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(data.value(QStringLiteral("port")).toInt(), int(body->pictureServer()->listenPort()));
    EXPECT_GT(data.value(QStringLiteral("port")).toInt(), 0);
    EXPECT_EQ(data.value(QStringLiteral("version")).toInt(), 23);
    EXPECT_EQ(data.value(QStringLiteral("logo")).toInt(), 23);
    EXPECT_EQ(data.value(QStringLiteral("width")).toInt(-1), 0); // free-standing
    EXPECT_EQ(data.value(QStringLiteral("height")).toInt(-1), 0);
    EXPECT_EQ(data.value(QStringLiteral("user")).toString(), QStringLiteral("admin"));
    EXPECT_EQ(data.value(QStringLiteral("password")).toString(), QStringLiteral("pw-a"));
    EXPECT_EQ(data.value(QStringLiteral("logintype")).toInt(-1), 0);
    EXPECT_FALSE(data.contains(QStringLiteral("UiType"))); // no capability wrapper yet
    // The picture address's secret, the server's own.
    EXPECT_EQ(data.value(QStringLiteral("pictureToken")).toString(), body->pictureServer()->token());
    EXPECT_EQ(body->pictureServer()->token().size(), 32);
    // The client keeps neither the device's password nor the start message.
    ASSERT_TRUE(pump([&] { return runJs(body, QStringLiteral("ztStart !== null")).toBool(); }, 10000));
    EXPECT_EQ(runJs(body, QStringLiteral("ztStart.port")).toInt(), int(body->pictureServer()->listenPort()));
    EXPECT_TRUE(runJs(body, QStringLiteral("ztStart.password === undefined")).toBool());
    EXPECT_FALSE(runJs(body, QStringLiteral("JSON.stringify(ztMessages)")).toString().contains(QStringLiteral("pw-a")));
    // However long the window lives, it keeps the last 200 kinds.
    for (int i = 0; i < 300; ++i) {
        Json::Value v(Json::objectValue);
        v["MainType"] = i == 299 ? 98 : 99;
        body->page()->sendMsg(v);
    }
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("ztMessages.length && ztMessages[ztMessages.length - 1].kind")).toString()
               == QLatin1String("reply 98/undefined");
    }, 10000));
    EXPECT_EQ(runJs(body, QStringLiteral("ztMessages.length")).toInt(), 200);
    EXPECT_EQ(runJs(body, QStringLiteral("ztMessages.filter(function(m){return m.text !== undefined;}).length")).toInt(), 0);

    // Size reports: the window's new size as MainType 57.
    QSignalSpy sizes(body->page()->bridge(), &ztWebConext::sendToWebData);
    w->resize(900, 700);
    ASSERT_TRUE(pump([&] {
        for (const auto& s : sizes) {
            const QJsonObject o = QJsonDocument::fromJson(s.at(0).toString().toUtf8()).object();
            const QJsonObject d = o.value(QStringLiteral("Data")).toObject();
            if (o.value(QStringLiteral("MainType")).toInt() == 57 && d.value(QStringLiteral("width")).toInt() == 900
                && d.value(QStringLiteral("height")).toInt() == 700 && d.value(QStringLiteral("Code")).toInt(-1) == 0)
                return true;
        }
        return false;
    }, 5000));

    // After the time-out a new start builds a new page and waits again.
    bool waitedAgain = false;
    QTimer::singleShot(0, [&] { waitedAgain = body->waiting() && body->page() != first; });
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    EXPECT_TRUE(waitedAgain);
    EXPECT_NE(body->page(), first);
}

TEST_F(WebWindowTest, RebindingLeavesTheEarlierDeviceWithoutARoadIntoTheWindow)
{
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(a.get());
    emit a->webConnectstatus(5);
    EXPECT_EQ(body->lastConnectStatus(), 5);
    const QString titleA = w->windowTitle();
    w->setDev(nullptr); // changes nothing
    w->setDev(a.get());
    EXPECT_EQ(w->windowTitle(), titleA);
    emit a->webConnectstatus(6);
    EXPECT_EQ(body->lastConnectStatus(), 6); // still one connection: one report
    w->setDev(b.get());
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("NVR-B")));
    emit a->webConnectstatus(9); // the earlier device no longer reaches the window
    EXPECT_EQ(body->lastConnectStatus(), 6);
    emit b->webConnectstatus(7);
    EXPECT_EQ(body->lastConnectStatus(), 7);
}

TEST_F(WebWindowTest, TheDevicesOwnPageLoadsWithItsSessionCookiesOrNotAtAll)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QByteArray request;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = server.nextPendingConnection()) {
            QObject::connect(s, &QTcpSocket::readyRead, [&request, s] {
                request += s->readAll();
                if (request.contains("\r\n\r\n")) {
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\nConnection: close\r\n\r\n<p>device</p>");
                    s->disconnectFromHost();
                }
            });
        }
    });
    a->m_IsHttps = 0;
    a->m_HttpIp = QStringLiteral("127.0.0.1");
    a->m_HttpPort = server.serverPort();
    a->m_Httptoken = QStringLiteral("tok123");
    {
        a->m_Cookie = QStringLiteral("nocookie"); // no "=": nothing loads
        auto w = std::make_unique<ztWebPage>(nullptr, true);
        auto* body = qobject_cast<ztWebWindow*>(w->webBody());
        w->setDev(a.get());
        w->startPage(0, QString(), QStringLiteral("ENU"), -1);
        EXPECT_EQ(body->devicePage(), nullptr);
        settle(500);
        EXPECT_TRUE(request.isEmpty());
    }
    a->m_Cookie = QStringLiteral("session=s3ss");
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    w->setDev(a.get());
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), -1);
    EXPECT_FALSE(body->started()); // no bridge, no box
    ASSERT_NE(body->devicePage(), nullptr);
    ASSERT_TRUE(pump([&] { return request.contains("\r\n\r\n"); }));
    EXPECT_TRUE(request.startsWith("GET /?vms=1 HTTP/1.1\r\n")) << request.constData();
    const int at = request.indexOf("Cookie: ");
    ASSERT_GE(at, 0) << request.constData();
    const QByteArray line = request.mid(at + 8, request.indexOf("\r\n", at) - at - 8);
    QList<QByteArray> names;
    for (const QByteArray& part : line.split(';'))
        names << part.trimmed();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QList<QByteArray>{"lg=ENU", "session=s3ss", "token=tok123"}));
    // The same cookies again on a new start: each start opens the page afresh.
    request.clear();
    w->startPage(0, QString(), QStringLiteral("ENU"), -1);
    ASSERT_TRUE(pump([&] { return request.contains("\r\n\r\n"); }));
    EXPECT_TRUE(request.contains("session=s3ss"));
}

TEST_F(WebWindowTest, DeviceRepliesBecomeAnswersOrNothing)
{
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(a.get()); // offline: the client gets no login reply and the start times out
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_NE(body->page(), nullptr);
    QSignalSpy out(body->page()->bridge(), &ztWebConext::sendToWebData);
    const auto sent = [&](const std::function<void()>& act) {
        out.clear();
        act();
        QStringList texts;
        for (const auto& s : out) {
            const QString t = s.at(0).toString().trimmed();
            if (!t.contains(QLatin1String("\"MainType\":57"))) // size reports of the shown window
                texts << t;
        }
        return texts;
    };
    const struct {
        int type, first, second;
        const char* payload;
        const char* answer; // null: nothing
    } events[] = {
        {1027, 516, 0, R"({"a":1})", R"({"Data":{"Page":516,"ParamData":{"a":1}},"MainType":5,"SubType":0})"},
        {1027, 516, 0, "not json", R"({"Data":{"Page":516,"ParamData":"not json"},"MainType":5,"SubType":0})"},
        // A failure carries the device's code: the client tells a refusal for rights (-18) from a failure.
        {1027, 517, -3, R"({"a":1})", R"({"Data":{"Page":517,"ParamData":"err","Code":-3},"MainType":5,"SubType":0})"},
        {1027, 517, -18, "", R"({"Data":{"Page":517,"ParamData":"err","Code":-18},"MainType":5,"SubType":0})"},
        {1028, 516, 0, "", R"({"Data":{"Page":516,"ParamData":{"result":1}},"MainType":5,"SubType":1})"},
        {1028, 516, -1, "", R"({"Data":{"Page":516,"ParamData":{"result":0,"code":-1}},"MainType":5,"SubType":1})"},
        {1028, 516, -18, "", R"({"Data":{"Page":516,"ParamData":{"result":0,"code":-18}},"MainType":5,"SubType":1})"},
        {1029, 824, 0, "", R"({"Data":{"Code":0},"MainType":7,"SubType":122})"},
        {1029, 824, 4, "", R"({"Data":{"Code":3},"MainType":7,"SubType":122})"},
        {1029, 610, 0, "", nullptr},
        {1029, 611, 0, "", nullptr},
        {1008, 0, 0, R"({"UpgradeProcess":40,"Code":9})", R"({"Data":{"Code":0,"UpgradeProcess":40},"MainType":6,"SubType":38})"},
        {1008, 0, 0, "broken", nullptr},
        {1038, 5, 0, R"({"r":2})", R"({"Data":{"r":2},"MainType":7,"SubType":5})"},
        {1038, 5, 0, "{", nullptr},
        {1099, 1, 0, R"({"a":1})", nullptr},
    };
    for (const auto& e : events) {
        const QStringList texts = sent([&] {
            QDevDataEvent ev(e.type, e.first, e.second, e.payload, nullptr);
            QCoreApplication::sendEvent(body, &ev);
        });
        if (!e.answer) {
            EXPECT_TRUE(texts.isEmpty()) << e.type << " " << e.first << ": " << texts.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(texts.size(), 1) << e.type << " " << e.first;
        EXPECT_EQ(QJsonDocument::fromJson(texts.at(0).toUtf8()), QJsonDocument::fromJson(QByteArray(e.answer)))
            << e.type << " " << e.first << ": " << texts.at(0).toStdString();
    }
    // Before the first login reply the client hears nothing of the connection;
    // an offline device drops every request unanswered, a certificate save too.
    EXPECT_FALSE(body->loginRspSent());
    for (int status : {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 0, 4, 13, 14, 18})
        EXPECT_TRUE(sent([&] { body->connectStatus(status); }).isEmpty()) << status;
    for (const char* req : {R"({"message":516,"optType":0,"type":1,"data":"{}"})",
                            R"({"message":827,"optType":1,"type":1,"data":"{}"})", "not json"}) {
        EXPECT_TRUE(sent([&] {
            body->recvFromWeb(QString::fromLatin1(req));
            settle(100);
        }).isEmpty()) << req;
    }
    // The face link status, as its own message.
    const QStringList face = sent([&] { body->faceLinkStatusRsp(QJsonObject{{QStringLiteral("status"), QStringLiteral("success")}}); });
    ASSERT_EQ(face.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(face.at(0).toUtf8()),
              QJsonDocument::fromJson(R"({"Data":{"ConStatus":true},"MainType":17,"SubType":0})"));
}

// The device's status reports reach the client once its login reply went:
// a recorder over the private protocol answers the window's 610 and 611
// requests, and its channel going offline (190) and recording (610) are
// passed on as they come, as parsed JSON of the status event (MainType 3).
TEST_F(WebWindowTest, StatusReportsOfTheSimulatorReachTheClientAfterTheLoginReply)
{
    zt_devsim::DeviceConfig c;
    c.channels = 4;
    c.device_kind = 3; // an NVR: the short channel state reaches the client
    zt_devsim::Device sim(c);
    ASSERT_TRUE(loginOverThePrivateProtocol(*a, sim)) << a->m_LoginStatus;

    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(a.get());
    // A report before the client asked for the login reply is not kept.
    QList<QJsonObject> events;
    std::unique_ptr<QSignalSpy> out;
    QTimer::singleShot(0, [&] {
        out = std::make_unique<QSignalSpy>(body->page()->bridge(), &ztWebConext::sendToWebData);
        QByteArray early(616, 0);
        emit a->AlarmRptSgl(610, early.data(), uint(early.size()));
    });
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23); // returns once the login reply went (or on the scaled time-out)
    ASSERT_TRUE(out);
    ASSERT_TRUE(pump([&] { return body->loginRspSent(); }, 30000));
    const auto status = [&](int sub) { return messages(*out, 3, sub); };
    ASSERT_TRUE(pump([&] { return !status(611).isEmpty() && !status(610).isEmpty(); }, 30000));
    EXPECT_EQ(status(610).size(), 1) << "the early report was dropped";
    const QJsonArray channels = status(611).at(0).value(QStringLiteral("Data")).toArray();
    ASSERT_EQ(channels.size(), 4);
    for (const QJsonValue& ch : channels) {
        const QJsonObject o = ch.toObject();
        for (const char* key : {"DevTypeH", "DevTypeL", "CurChnName", "CurChnState", "ChannelNum", "Abilities", "AbilitiesArr"})
            EXPECT_TRUE(o.contains(QLatin1String(key))) << key;
        EXPECT_EQ(o.value(QStringLiteral("AbilitiesArr")).toArray().size(), 8);
    }
    const QJsonObject all = status(610).at(0).value(QStringLiteral("Data")).toObject();
    EXPECT_EQ(all.value(QStringLiteral("InputNum")).toArray().size(), 256);
    EXPECT_EQ(all.value(QStringLiteral("RecordAllStatusExt")).toArray().size(), 8);
    EXPECT_FALSE(all.contains(QStringLiteral("VersFlag"))); // not a hybrid recorder
    EXPECT_EQ(all.value(QStringLiteral("RecordAllStatus")).toArray().at(2).toInt(-1), 0);

    // The device records channel 2 (manually): a new 610 with its record type.
    out->clear();
    ASSERT_GT(sim.set_record_state(2, 2), 0);
    ASSERT_TRUE(pump([&] { return !status(610).isEmpty(); }, 30000));
    const QJsonObject rec = status(610).last().value(QStringLiteral("Data")).toObject();
    EXPECT_EQ(rec.value(QStringLiteral("RecordAllStatus")).toArray().at(2).toInt(), 2)
        << QJsonDocument(rec).toJson().constData();
    // Channel 1 goes offline: its state as the NVR's short form (Data.Data).
    ASSERT_GT(sim.set_channel_online(1, false), 0);
    ASSERT_TRUE(pump([&] { return !status(190).isEmpty(); }, 30000));
    const QJsonObject state = status(190).last().value(QStringLiteral("Data")).toObject().value(QStringLiteral("Data")).toObject();
    EXPECT_EQ(state.value(QStringLiteral("Channel")).toInt(-1), 1) << QJsonDocument(state).toJson().constData();
    EXPECT_EQ(state.value(QStringLiteral("Status")).toInt(-1), 0);
    EXPECT_TRUE(state.contains(QStringLiteral("AlarmTime")));
    w.reset();
    a->logout();
}


// Script in the window's client page; its result (the page's own loop runs meanwhile).
QVariant runJs(ztWebWindow* body, const QString& script)
{
    QVariant out;
    bool done = false;
    body->page()->runJavaScript(script, [&](const QVariant& v) {
        out = v;
        done = true;
    });
    pump([&] { return done; }, 10000);
    return out;
}

// A drag of the X server's pointer over the page, ended once the page has
// taken its release: the renderer takes input in its own time, and on a
// loaded machine a script right after the drag can run before it.
bool pageDrag(ztWebWindow* body, const QPoint& from, const QPoint& to)
{
    const int before =
        runJs(body, QStringLiteral("(function(){if(window.ztTestUps===undefined){window.ztTestUps=0;"
                                   "document.addEventListener('pointerup',function(){++window.ztTestUps;},true);}"
                                   "return window.ztTestUps;})()"))
            .toInt();
    return zt_fake::xdrag(from, to) &&
           pump([&] { return runJs(body, QStringLiteral("window.ztTestUps")).toInt() > before; }, 20000);
}

// The settings page shows its page's records and waits for nothing.
bool settingsShow(ztWebWindow* body, int page, int records)
{
    return pump([&] {
        return runJs(body, QStringLiteral("(function(){var s=ztSettings.state();return s.page===%1&&s.records.length===%2"
                                          "&&!s.busy&&document.getElementById('busy').hidden;})()")
                               .arg(page)
                               .arg(records))
            .toBool();
    }, 60000);
}

// The client's request queue is empty (its first page read, its check of the pages done).
bool clientIdle(ztWebWindow* body)
{
    return pump([&] {
        return runJs(body, QStringLiteral("typeof ztSettings!=='undefined'&&ztSettings.state().page>0&&!ztSettings.state().busy"
                                          "&&ztRequests.current===null&&ztRequests.queue.length===0"))
            .toBool();
    }, 60000);
}

QString settingsMessage(ztWebWindow* body)
{
    return runJs(body, QStringLiteral("document.getElementById('paramMessage').textContent")).toString();
}

bool settingsSays(ztWebWindow* body, int text)
{
    return pump([&] { return settingsMessage(body) == LoadStringFromID(text); }, 30000);
}

// A picture of the window as the operator sees it.
void screenshot(QWidget* w, const QString& name) { webclient_test::savePicture(w, name); }

// Chooses another choice of a list in the client; its value.
int chooseAnother(ztWebWindow* body, const QString& id)
{
    return runJs(body, QStringLiteral("(function(){var s=document.getElementById('%1');"
                                      "var o=Array.prototype.find.call(s.options,function(o){return o.value!==s.value;});"
                                      "s.value=o.value;s.dispatchEvent(new Event('change'));return parseInt(o.value,10);})()")
                           .arg(id))
        .toInt();
}

int setsOf(const zt_devsim::Device& dev, int page)
{
    int n = 0;
    for (const zt_devsim::Message& m : dev.messages())
        n += m.type == 216 && m.sub == page;
    return n;
}

// A recorder of the simulator with its record store, logged in through the
// device object over the private protocol (which carries the records).
struct SimRecorder {
    std::unique_ptr<zt_devsim::Device> dev;
    std::unique_ptr<DeviceIteminfo> d;
    // overlay: changes the device information block of its logins.
    explicit SimRecorder(std::function<void(zt_devsim::Bytes&)> overlay = {},
                         zt_devsim::MediaKind media = zt_devsim::MediaKind::Synthetic)
    {
        static const bool started = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)started;
        zt_devsim::DeviceConfig cfg;
        cfg.name = "relay";
        cfg.channels = 4;
        cfg.info_overlay = overlay;
        cfg.media = media;
        if (media != zt_devsim::MediaKind::Synthetic)
            cfg.media_kbps = 300;
        dev = std::make_unique<zt_devsim::Device>(cfg);
        dev->features().records().enable(true);
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = 1;
        d->m_Name = QStringLiteral("relay");
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = dev->port();
        d->m_WebPort = dev->port();
        d->m_User = QString::fromStdString(cfg.user);
        d->m_Password = QString::fromStdString(cfg.password);
        d->m_EnableHttpCheck = false;
        d->login(false, false, QString());
    }
    ~SimRecorder()
    {
        if (d)
            d->logout();
        d.reset();
    }
    bool online() { return pump([&] { return d->m_LoginStatus == DevLogin_Online; }, 60000); }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
    // Messages of one page (queries 211, sets 216) the device received.
    int pageMessages(int type, int page) const
    {
        int n = 0;
        for (const zt_devsim::Message& m : dev->messages())
            if (m.type == type && m.sub == page)
                ++n;
        return n;
    }
    int statusRequests(uint16_t sub) const
    {
        const std::vector<uint16_t> all = zt_devsim::status_requests(*dev);
        return int(std::count(all.begin(), all.end(), sub));
    }
};

// The built-in client against the simulator's recorder: each request of the
// client, in each device state and with each device result, gets its answer
// or none, and reaches the device or not.
TEST_F(WebWindowTest, TheRelayCarriesTheClientsRequestsToTheDeviceAndItsAnswersBack)
{
    SimRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->show();
    QStringList replies;
    QTimer::singleShot(0, [&] {
        QObject::connect(body->page()->bridge(), &ztWebConext::sendToWebData,
                         [&](const QString& t) { replies << t.trimmed(); });
    });
    // Returns when the box is gone (here the time-out, scaled to 2.4 s,
    // may come first); the client asks for the login reply once it is ready.
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(pump([&] { return body->loginRspSent(); }, 30000));
    EXPECT_FALSE(body->waiting());
    const auto loginReplies = [&] {
        int n = 0;
        for (const QString& r : replies) {
            const QJsonObject o = QJsonDocument::fromJson(r.toUtf8()).object();
            if (o.value(QStringLiteral("MainType")).toInt(-1) == 0 && o.value(QStringLiteral("SubType")).toInt() == 101
                && o.value(QStringLiteral("Data")).toObject().contains(QStringLiteral("LoginRsp")))
                ++n;
        }
        return n;
    };
    EXPECT_EQ(loginReplies(), 1);
    // The client's own settings page reads its first page and checks the
    // others; the requests below go once it is done.
    ASSERT_TRUE(clientIdle(body));
    const int queried = sim.pageMessages(211, 516), set = sim.pageMessages(216, 516);
    // The channel information, then the status of all channels.
    ASSERT_TRUE(pump([&] { return sim.statusRequests(611) == 1 && sim.statusRequests(610) == 1; }));
    const std::vector<uint16_t> order = zt_devsim::status_requests(*sim.dev);
    const auto at611 = std::find(order.begin(), order.end(), uint16_t(611));
    EXPECT_NE(std::find(at611, order.end(), uint16_t(610)), order.end()) << "611 first";

    // A request as the client sends it, through the bridge: the parameter
    // answers (MainType 5) of the next few seconds; status reports and size
    // reports go on beside them.
    const auto ask = [&](const QString& text, int expect) {
        replies.clear();
        const auto answers = [&] {
            QList<QJsonObject> out;
            for (const QString& r : replies) {
                const QJsonObject o = QJsonDocument::fromJson(r.toUtf8()).object();
                if (o.value(QStringLiteral("MainType")).toInt() == 5)
                    out << o;
            }
            return out;
        };
        body->page()->bridge()->recvMsgFromWeb(text);
        if (expect > 0)
            pump([&] { return answers().size() >= expect; }, 30000);
        else
            settle(1500);
        return answers();
    };
    const auto request = [](int page, int opt, int type, const QString& data) {
        return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("message"), page},
                                                            {QStringLiteral("optType"), opt},
                                                            {QStringLiteral("type"), type},
                                                            {QStringLiteral("data"), data}})
                                     .toJson(QJsonDocument::Compact));
    };
    const QString query516 = request(516, 0, 1000, QString());

    // Online, the device answers: the page's values.
    QList<QJsonObject> got = ask(query516, 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got.at(0).value(QStringLiteral("MainType")).toInt(), 5);
    EXPECT_EQ(got.at(0).value(QStringLiteral("SubType")).toInt(-1), 0);
    const QJsonObject data = got.at(0).value(QStringLiteral("Data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("Page")).toInt(), 516);
    // One object per channel, with the device's values.
    const QJsonArray values = data.value(QStringLiteral("ParamData")).toArray();
    ASSERT_EQ(values.size(), 4) << QJsonDocument(got.at(0)).toJson().left(400).toStdString();
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ(values.at(ch).toObject().value(QStringLiteral("Sensitivity")).toInt(-1),
                  int(sim.store().record(516, ch).at(8)))
            << ch;
    EXPECT_EQ(sim.pageMessages(211, 516), queried + 1);

    // The first channel's sensitivity one up, saved: the set reaches the
    // device, which takes it; only that byte of its record changes.
    QJsonArray edited = values;
    QJsonObject first = edited.at(0).toObject();
    const int sensitivity = (first.value(QStringLiteral("Sensitivity")).toInt() + 1) % 6;
    first[QStringLiteral("Sensitivity")] = sensitivity;
    edited[0] = first;
    const zt_devsim::RecordBytes before = sim.store().record(516, 0);
    const QString values516 = QString::fromUtf8(QJsonDocument(edited).toJson(QJsonDocument::Compact));
    got = ask(request(516, 1, 2000, values516), 1);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(QJsonDocument(got.at(0)),
              QJsonDocument::fromJson(R"({"Data":{"Page":516,"ParamData":{"result":1}},"MainType":5,"SubType":1})"));
    EXPECT_EQ(sim.pageMessages(216, 516), set + 1);
    const zt_devsim::RecordBytes after = sim.store().record(516, 0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(int(after[i]), i == 8 ? sensitivity : int(before[i])) << "byte " << i;

    // The device refuses (no right): "err" for a query, result 0 for a set.
    sim.store().refuse(516, false, 50);
    sim.store().refuse(516, true, 50);
    const struct {
        QString text;
        const char* answer;
    } refused[] = {
        {request(516, 1, 2000, values516), R"({"Data":{"Page":516,"ParamData":{"result":0,"code":-18}},"MainType":5,"SubType":1})"},
        {query516, R"({"Data":{"Page":516,"ParamData":"err","Code":-18},"MainType":5,"SubType":0})"},
        // A page no page holds: the parameter layer's own refusal.
        {request(9999, 0, 1000, QString()), R"({"Data":{"Page":9999,"ParamData":"err","Code":-11},"MainType":5,"SubType":0})"},
        // A certificate save naming files the operator did not choose here: refused unsent.
        {request(827, 1, 2000, QStringLiteral(R"({"CerFile":"/etc/hostname","KeyFile":"/etc/hostname"})")),
         R"({"Data":{"Page":827,"ParamData":{"result":0}},"MainType":5,"SubType":1})"},
    };
    for (const auto& r : refused) {
        got = ask(r.text, 1);
        ASSERT_EQ(got.size(), 1) << r.text.toStdString();
        EXPECT_EQ(QJsonDocument(got.at(0)), QJsonDocument::fromJson(r.answer)) << r.text.toStdString();
    }
    EXPECT_EQ(sim.pageMessages(211, 516), queried + 2);
    EXPECT_EQ(sim.pageMessages(216, 516), set + 2);
    EXPECT_EQ(sim.pageMessages(216, 827), 0);
    sim.store().refuse(516, false, 0);
    sim.store().refuse(516, true, 0);

    // Neither an unknown operation nor a text that is not JSON is answered or sent.
    for (const QString& text : {request(516, 2, 1000, QString()), QStringLiteral("{not json")})
        EXPECT_TRUE(ask(text, 0).isEmpty()) << text.toStdString();
    EXPECT_EQ(sim.pageMessages(211, 516), queried + 2);

    // msgID 1 again: the login reply again, the two status requests again.
    body->page()->bridge()->recvJsonData(QStringLiteral(R"({"msgID":1})"));
    ASSERT_TRUE(pump([&] { return loginReplies() == 1; }, 30000));
    ASSERT_TRUE(pump([&] { return sim.statusRequests(611) == 2 && sim.statusRequests(610) == 2; }));

    // Logged out (offline, as the device list marks it): dropped unanswered,
    // nothing reaches the device.
    sim.d->logout();
    sim.d->m_LoginStatus = DevLogin_Offline;
    EXPECT_TRUE(ask(query516, 0).isEmpty());
    EXPECT_EQ(sim.pageMessages(211, 516), queried + 2);
}

// The built-in client against the simulator's recorder on its own protocol:
// the settings pages drawn from the parameter forms, an edit saved changes
// only its byte at the device, the device's refusals shown with the
// program's texts, the question before unsaved edits go, passwords masked.
TEST_F(WebWindowTest, TheBuiltInClientDrawsTheRecordersSettingsAndSavesOnlyTheEdit)
{
    SimRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    ASSERT_EQ(sim.d->m_IsHttps, 2);
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(pump([&] { return body->loginRspSent(); }, 30000));
    // The first page: motion detection of the four channels with the device's values.
    ASSERT_TRUE(settingsShow(body, 516, 4)) << settingsMessage(body).toStdString();
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('devName').textContent")).toString(), QStringLiteral("relay"));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('paramTitle').textContent")).toString(), LoadStringFromID(6001));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('paramChannel').options.length")).toInt(), 4);
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('paramSave').textContent")).toString(), LoadStringFromID(6007));
    const zt_devsim::RecordBytes before = sim.store().record(516, 0);
    const std::vector<zt_devsim::RecordBytes> others{sim.store().record(516, 1), sim.store().record(516, 2),
                                                     sim.store().record(516, 3)};
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('param_Sensitivity').value")).toString(),
              QString::number(before.at(8)));
    // The navigation: the page shown at once, the others once the device
    // answered them (the background check).
    EXPECT_TRUE(runJs(body, QStringLiteral("document.getElementById('page_516') !== null")).toBool());
    ASSERT_TRUE(pump([&] { return runJs(body, QStringLiteral("document.getElementById('page_511') !== null")).toBool(); }, 60000));
    // Every text from the language table (the test program loads it).
    const QString motionText = runJs(body, QStringLiteral("document.body.innerText")).toString();
    EXPECT_TRUE(motionText.contains(LoadStringFromID(6011))) << motionText.left(300).toStdString();
    EXPECT_FALSE(motionText.contains(QStringLiteral("[T")));
    screenshot(w.get(), QStringLiteral("webclient_motion.png"));

    // One choice edited and saved: only its byte changes at the device, and the client says so.
    const int sensitivity = chooseAnother(body, QStringLiteral("param_Sensitivity"));
    ASSERT_NE(sensitivity, int(before.at(8)));
    EXPECT_TRUE(runJs(body, QStringLiteral("ztSettings.state().dirty")).toBool());
    runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 516, 4));
    EXPECT_EQ(setsOf(*sim.dev, 516), 1);
    const zt_devsim::RecordBytes after = sim.store().record(516, 0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(int(after[i]), i == 8 ? sensitivity : int(before[i])) << "byte " << i;
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ(sim.store().record(516, ch), others.at(size_t(ch - 1))) << "channel " << ch;
    // Read again after the save: the device's new value.
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('param_Sensitivity').value")).toString(),
              QString::number(sensitivity));

    // The device refuses the save for want of a right, or fails it: each its
    // own text, nothing changed there.
    for (const auto& refusal : {std::make_pair(50, 6081), std::make_pair(1, 6082)}) {
        SCOPED_TRACE(refusal.first);
        sim.store().refuse(516, true, uint16_t(refusal.first));
        chooseAnother(body, QStringLiteral("param_Sensitivity"));
        runJs(body, QStringLiteral("document.getElementById('paramMessage').textContent='';"
                                   "document.getElementById('paramSave').click()"));
        ASSERT_TRUE(settingsSays(body, refusal.second)) << settingsMessage(body).toStdString();
        EXPECT_EQ(sim.store().record(516, 0), after);
    }
    sim.store().refuse(516, true, 0);
    // Unsaved edits: Refresh asks first; "No" keeps them, "Yes" reads again,
    // and a refused read says so and leaves nothing of the read before to
    // edit or save.
    runJs(body, QStringLiteral("document.getElementById('paramRefresh').click()"));
    EXPECT_FALSE(runJs(body, QStringLiteral("document.getElementById('question').hidden")).toBool());
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('questionText').textContent")).toString(), LoadStringFromID(6091));
    runJs(body, QStringLiteral("document.getElementById('questionNo').click()"));
    EXPECT_TRUE(runJs(body, QStringLiteral("ztSettings.state().dirty")).toBool());
    sim.store().refuse(516, false, 50);
    const int queries = sim.pageMessages(211, 516);
    runJs(body, QStringLiteral("document.getElementById('paramRefresh').click()"));
    runJs(body, QStringLiteral("document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsSays(body, 6080)) << settingsMessage(body).toStdString();
    EXPECT_EQ(sim.pageMessages(211, 516), queries + 1);
    EXPECT_FALSE(runJs(body, QStringLiteral("document.getElementById('param_Sensitivity') !== null")).toBool());
    EXPECT_TRUE(runJs(body, QStringLiteral("document.getElementById('paramSave').disabled")).toBool());
    EXPECT_FALSE(runJs(body, QStringLiteral("ztSettings.state().dirty")).toBool());
    // A read that fails (not for rights) has the general text.
    sim.store().refuse(516, false, 1);
    runJs(body, QStringLiteral("document.getElementById('paramRefresh').click();"
                               "if(!document.getElementById('question').hidden)document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsSays(body, 6083)) << settingsMessage(body).toStdString();
    EXPECT_EQ(sim.pageMessages(211, 516), queries + 2);
    sim.store().refuse(516, false, 0);
    runJs(body, QStringLiteral("document.getElementById('paramRefresh').click()"));
    ASSERT_TRUE(settingsShow(body, 516, 4));

    // The network page: its secrets in password fields, never as text.
    runJs(body, QStringLiteral("document.getElementById('page_511').click()"));
    ASSERT_TRUE(settingsShow(body, 511, 1)) << settingsMessage(body).toStdString();
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('param_Password').type")).toString(), QStringLiteral("password"));
    EXPECT_FALSE(runJs(body, QStringLiteral("document.getElementById('param_Password').value")).toString().isEmpty());
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('param_IPAddr').value")).toString(), QStringLiteral("192.168.1.64"));
    const QString shown = runJs(body, QStringLiteral("document.body.innerText")).toString();
    for (const std::string& secret : zt_devsim::network_secrets())
        EXPECT_FALSE(shown.contains(QString::fromStdString(secret))) << secret;
    screenshot(w.get(), QStringLiteral("webclient_network.png"));

    // The record schedule: one half hour of the first kind set on Monday
    // changes one cell of the device's week, and reads back set.
    runJs(body, QStringLiteral("document.getElementById('page_520').click()"));
    ASSERT_TRUE(settingsShow(body, 520, 4)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes week = sim.store().record(520, 0);
    const QString cell = QStringLiteral("document.getElementById('week_Normal_1_17')");
    const bool wasOn = runJs(body, cell + QStringLiteral(".className === 'on'")).toBool();
    runJs(body, QStringLiteral("document.getElementById('weekKind_Normal').click();") + cell + QStringLiteral(".click()"));
    EXPECT_NE(runJs(body, cell + QStringLiteral(".className === 'on'")).toBool(), wasOn);
    screenshot(w.get(), QStringLiteral("webclient_schedule.png"));
    runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 520, 4));
    const zt_devsim::RecordBytes weekAfter = sim.store().record(520, 0);
    ASSERT_EQ(weekAfter.size(), week.size());
    int changed = 0;
    for (size_t i = 0; i < week.size(); ++i)
        changed += week[i] != weekAfter[i];
    EXPECT_EQ(changed, 1);
    EXPECT_NE(runJs(body, cell + QStringLiteral(".className === 'on'")).toBool(), wasOn);

    // PTZ linkage: the first row turned saves that one byte of the channel's record.
    runJs(body, QStringLiteral("document.getElementById('page_814').click()"));
    ASSERT_TRUE(settingsShow(body, 814, 4)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes ptz = sim.store().record(814, 0);
    runJs(body, QStringLiteral("document.getElementById('ptzEnable0').click()"));
    runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes ptzAfter = sim.store().record(814, 0);
    ASSERT_EQ(ptzAfter.size(), ptz.size());
    changed = 0;
    for (size_t k = 0; k < ptz.size(); ++k)
        changed += ptz[k] != ptzAfter[k];
    EXPECT_EQ(changed, 1);
    // No log line of the client carries a value: its console names kinds only.
    const QStringList kinds = runJs(body, QStringLiteral("ztMessages.map(function(m){return m.kind;})")).toStringList();
    for (const QString& k : kinds)
        for (const std::string& secret : zt_devsim::network_secrets())
            EXPECT_FALSE(k.contains(QString::fromStdString(secret))) << k.toStdString();
}

// The navigation lists only what the device answers: a page it fails to
// read is left out (the first page too, which gives way to one it answers),
// a page it refuses for want of a right stays and says so. The date page
// shows its time zone and NTP server choice in words, and a zone chosen
// there is the one byte that changes at the device.
TEST_F(WebWindowTest, TheBuiltInClientListsOnlyAnsweredPagesAndNamesTheTimeZones)
{
    SimRecorder sim;
    sim.store().remove_type(818);       // no sensor names
    sim.store().refuse(516, false, 1);  // motion fails
    sim.store().refuse(517, false, 50); // abnormity: no right
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    const auto listed = [&](int page) {
        return runJs(body, QStringLiteral("document.getElementById('page_%1') !== null").arg(page)).toBool();
    };
    ASSERT_TRUE(pump([&] { return listed(524) && listed(570); }, 60000));
    ASSERT_TRUE(clientIdle(body));
    EXPECT_NE(runJs(body, QStringLiteral("ztSettings.state().page")).toInt(), 516);
    EXPECT_FALSE(listed(516));
    EXPECT_FALSE(listed(818));
    EXPECT_TRUE(listed(517));
    EXPECT_TRUE(listed(814));
    runJs(body, QStringLiteral("document.getElementById('page_517').click()"));
    ASSERT_TRUE(settingsSays(body, 6080)) << settingsMessage(body).toStdString();

    runJs(body, QStringLiteral("document.getElementById('page_524').click()"));
    ASSERT_TRUE(settingsShow(body, 524, 1)) << settingsMessage(body).toStdString();
    const auto shownText = [&](const QString& id) {
        return runJs(body, QStringLiteral("(function(){var s=document.getElementById('%1');"
                                          "return s.tagName+':'+s.options[s.selectedIndex].textContent;})()")
                               .arg(id))
            .toString();
    };
    EXPECT_EQ(shownText(QStringLiteral("param_NtpSet.TimeZone")), QStringLiteral("SELECT:GMT+08:00"));
    EXPECT_EQ(shownText(QStringLiteral("param_NtpSet.NtpIPAddr")), QStringLiteral("SELECT:") + LoadStringFromID(9954));
    const QStringList zones = runJs(body, QStringLiteral("Array.prototype.map.call(document.getElementById('param_NtpSet.TimeZone')"
                                                         ".options,function(o){return o.textContent;})"))
                                  .toStringList();
    ASSERT_EQ(zones.size(), 34);
    EXPECT_EQ(zones.at(0), QStringLiteral("GMT-12:00"));
    EXPECT_EQ(zones.at(8), QStringLiteral("GMT-04:30"));
    EXPECT_EQ(zones.at(14), QStringLiteral("GMT"));
    EXPECT_EQ(zones.at(23), QStringLiteral("GMT+05:45"));
    EXPECT_EQ(zones.at(33), QStringLiteral("GMT+13:00"));
    const QStringList servers = runJs(body, QStringLiteral("Array.prototype.map.call(document.getElementById('param_NtpSet.NtpIPAddr')"
                                                           ".options,function(o){return o.textContent;})"))
                                    .toStringList();
    ASSERT_GE(servers.size(), 2);
    EXPECT_EQ(servers.at(1), LoadStringFromID(9955).arg(1));
    const QString shown = runJs(body, QStringLiteral("document.body.innerText")).toString();
    EXPECT_FALSE(shown.contains(QStringLiteral("[T")));
    screenshot(w.get(), QStringLiteral("webclient_date_time.png"));
    const zt_devsim::RecordBytes before = sim.store().record(524, 0);
    runJs(body, QStringLiteral("var s=document.getElementById('param_NtpSet.TimeZone');s.value='22';s.dispatchEvent(new Event('change'));"
                               "document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 524, 1));
    const zt_devsim::RecordBytes after = sim.store().record(524, 0);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        if (i != 57 && (i < 8 || i > 14)) { // the clock is the device's own
            EXPECT_EQ(int(after[i]), int(before[i])) << "byte " << i;
        }
    EXPECT_EQ(int(after[57]), 22);
    EXPECT_EQ(shownText(QStringLiteral("param_NtpSet.TimeZone")), QStringLiteral("SELECT:GMT+05:30"));
}

uint32_t le(const zt_devsim::RecordBytes& r, size_t at, int n);

// Values are checked where they are typed, with real key strokes: each bad
// value of a field's kind is refused beside the field, and while one stands
// Save sends nothing; a good value clears the mark and is the one field that
// changes at the device. Closing the window with unsaved edits asks first.
TEST_F(WebWindowTest, TheBuiltInClientRefusesBadValuesBesideTheFieldAndAsksBeforeClosingWithEdits)
{
    SimRecorder sim;
    zt_devsim::add_smart_records(sim.store(), -1);
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    // Typed into the field as the operator would: the old text removed, the keys, then Tab.
    const auto typeInto = [&](const QString& id, const QString& keys) {
        runJs(body, QStringLiteral("(function(){var e=document.getElementById('%1');e.scrollIntoView();e.focus();})()").arg(id));
        QWidget* input = body->webView()->focusProxy();
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, keys);
        QTest::keyClick(body->webView()->focusProxy(), Qt::Key_Tab);
        settle(150);
    };
    const auto errorOf = [&](const QString& key) {
        return runJs(body, QStringLiteral("(function(){var e=document.getElementById('paramError_%1');"
                                          "return e?e.textContent:'';})()").arg(key))
            .toString();
    };
    const struct {
        int page, records;
        const char* key;
        long long min, max; // of a whole number; max < min: a decimal number
        QStringList bad;
        const char* good;
        const char* id;   // the field's element, nullptr: "param_<key>"
        int at;           // the good value's four bytes in record 0, -1 unchecked
        uint32_t stored;
    } fields[] = {
        // A whole number of a small range: fractions, signs, exponents, width and range refused.
        {524, 1, "DSTSet.StartMonth", 0, 11, {"2.7", "-5", "12", "1e3", "3000000000", "1e12", ""}, "7", nullptr, -1, 0},
        // A four-byte number: beyond its range and its width.
        {524, 1, "NtpSet.SyncPeriod", 0, 65535, {"65536", "-1", "4294967291", "0.5"}, "600", nullptr, -1, 0},
        // A decimal number: empty or not a number.
        {725, 4, "imgResizeFactor", 1, 0, {"", "-", "1e", "e"}, "0.75", nullptr, -1, 0},
        // Tuning integers as their records hold them: a signed and an unsigned 32-bit field take
        // their whole range and nothing past it, never a fraction or an exponent.
        {725, 4, "skipFrameNum", -2147483648LL, 2147483647LL, {"2.7", "1e12", "2147483648", "-2147483649", "1e3", ""},
         "-5", nullptr, 148, 0xFFFFFFFBu},
        {725, 4, "bgsUpdataFactor", 0, 4294967295LL, {"-5", "2.7", "1e12", "4294967296"}, "4294967295", nullptr, 152,
         0xFFFFFFFFu},
        {817, 4, "minFaceWidth", 0, 4294967295LL, {"-5", "2.7", "1e12", "-0.5"}, "4000000000", nullptr, 44, 4000000000u},
        {817, 4, "ploy", 1, 3, {"0", "4", "2.5", "-1"}, "3", nullptr, 20, 3},
        {724, 4, "begangle", -2147483648LL, 2147483647LL, {"0.5", "2147483648", "1e2"}, "-45", nullptr, 24, 0xFFFFFFD3u},
        // A number box over the live picture: the region's level, refused beside it rather than clamped.
        {591, 3, "roi.0.ROILevel", 1, 6, {"0", "7", "2.5", "300"}, "5", "pictureLevel_0", -1, 0},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.key);
        runJs(body, QStringLiteral("ztSettings.open(%1)").arg(f.page));
        ASSERT_TRUE(settingsShow(body, f.page, f.records)) << settingsMessage(body).toStdString();
        const QString id = f.id ? QLatin1String(f.id) : QStringLiteral("param_") + QLatin1String(f.key);
        const int sets = setsOf(*sim.dev, f.page);
        const QString wanted = f.max < f.min ? LoadStringFromID(9958)
                                             : LoadStringFromID(9957).arg(QString::number(f.min), QString::number(f.max));
        for (const QString& bad : f.bad) {
            SCOPED_TRACE(bad.toStdString());
            typeInto(id, bad);
            ASSERT_TRUE(pump([&] { return errorOf(QLatin1String(f.key)) == wanted; }, 5000)) << errorOf(QLatin1String(f.key)).toStdString();
            EXPECT_TRUE(runJs(body, QStringLiteral("document.getElementById('%1').hasAttribute('data-invalid')").arg(id)).toBool());
            runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
            EXPECT_TRUE(settingsSays(body, 9960)) << settingsMessage(body).toStdString();
        }
        screenshot(w.get(), QStringLiteral("webclient_bad_value_%1_%2.png").arg(f.page).arg(QLatin1String(f.key)));
        settle(300);
        EXPECT_EQ(setsOf(*sim.dev, f.page), sets) << "nothing sent";
        const zt_devsim::RecordBytes before = sim.store().record(uint32_t(f.page), 0);
        typeInto(id, QLatin1String(f.good));
        ASSERT_TRUE(pump([&] { return errorOf(QLatin1String(f.key)).isEmpty(); }, 5000));
        runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
        ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
        ASSERT_TRUE(settingsShow(body, f.page, f.records));
        EXPECT_EQ(setsOf(*sim.dev, f.page), sets + 1);
        // Read back as typed.
        EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('%1').value").arg(id)).toString(), QLatin1String(f.good));
        if (f.at >= 0) {
            EXPECT_EQ(le(sim.store().record(uint32_t(f.page), 0), size_t(f.at), 4), f.stored);
        }
        if (f.page != 524)
            continue;
        const zt_devsim::RecordBytes after = sim.store().record(uint32_t(f.page), 0);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 16; i < after.size(); ++i) // past the device's clock
            if (i != 21 && (i < 64 || i > 67)) {
                EXPECT_EQ(int(after[i]), int(before[i])) << "byte " << i;
            }
    }
    EXPECT_EQ(sim.store().record(524, 0).at(21), 7);
    EXPECT_EQ(le(sim.store().record(524, 0), 64, 4), 600u);

    // An address that does not parse is refused beside the field too.
    runJs(body, QStringLiteral("ztSettings.open(511)"));
    ASSERT_TRUE(settingsShow(body, 511, 1)) << settingsMessage(body).toStdString();
    const int netSets = setsOf(*sim.dev, 511);
    for (const char* bad : {"192.168.1.300", "10.0.0", "abc"}) {
        SCOPED_TRACE(bad);
        typeInto(QStringLiteral("param_IPAddr"), QLatin1String(bad));
        ASSERT_TRUE(pump([&] { return errorOf(QStringLiteral("IPAddr")) == LoadStringFromID(9959); }, 5000))
            << errorOf(QStringLiteral("IPAddr")).toStdString() << " / "
            << runJs(body, QStringLiteral("document.getElementById('param_IPAddr').value")).toString().toStdString();
        runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
        EXPECT_TRUE(settingsSays(body, 9960)) << settingsMessage(body).toStdString();
    }
    settle(300);
    EXPECT_EQ(setsOf(*sim.dev, 511), netSets);

    // Closing with the edit unsaved asks: No keeps the window, Yes closes it.
    // The question runs its own loop: a timer answers it from there.
    const auto closeAnswering = [&](QMessageBox::StandardButton answer) {
        bool asked = false;
        QTimer answerer;
        answerer.setInterval(50);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box->objectName() != QLatin1String("leaveQuestion"))
                return;
            answerer.stop();
            asked = box->text() == LoadStringFromID(6091);
            QTest::mouseClick(box->button(answer), Qt::LeftButton);
        });
        answerer.start();
        w->close();
        // The page answers scripts in order: once a later one is back, the
        // close's own question about edits has been answered and acted on.
        runJs(body, QStringLiteral("0"));
        answerer.stop();
        return asked;
    };
    EXPECT_TRUE(closeAnswering(QMessageBox::No));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(runJs(body, QStringLiteral("ztSettings.state().dirty")).toBool());
    QSignalSpy closed(w.get(), &ztWebPage::webPageClose);
    EXPECT_TRUE(closeAnswering(QMessageBox::Yes));
    EXPECT_EQ(closed.size(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(setsOf(*sim.dev, 511), netSets);
    // Without edits the window closes at once, unasked (the edits left behind inside first).
    w->show();
    runJs(body, QStringLiteral("ztSettings.open(524);if(!document.getElementById('question').hidden)"
                               "document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsShow(body, 524, 1));
    EXPECT_FALSE(runJs(body, QStringLiteral("ztSettings.state().dirty")).toBool());
    EXPECT_FALSE(closeAnswering(QMessageBox::No));
    EXPECT_EQ(closed.size(), 2);
    EXPECT_FALSE(w->isVisible());
}

// Choices that depend on another field follow it at once, as the forms
// compute them: the snapshot resolutions the chosen stream's, the bit-rate
// steps the chosen resolution's, the zero channel's positions those its
// layout fills with the device's channels; a switch shows what it governs.
TEST_F(WebWindowTest, TheBuiltInClientsDependentChoicesFollowAtOnce)
{
    SimRecorder sim;
    zt_devsim::add_recorder_records(sim.store());
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    const auto options = [&](const QString& id) {
        QStringList out;
        for (const QVariant& v : runJs(body, QStringLiteral("Array.prototype.map.call(document.getElementById('%1').options,"
                                                            "function(o){return o.value+'='+o.textContent;})").arg(id)).toList())
            out << v.toString();
        return out;
    };
    const auto expected = [](paramform::Dynamic d, const QJsonObject& rec) {
        QStringList out;
        for (const auto& c : paramform::dynamicChoices(d, rec))
            out << QStringLiteral("%1=%2").arg(c.first).arg(c.second);
        return out;
    };
    const auto shownRecord = [&] {
        return QJsonDocument::fromJson(runJs(body, QStringLiteral("JSON.stringify(ztSettings.state().records[ztSettings.state().channel])"))
                                           .toString().toUtf8()).object();
    };
    const auto choose = [&](const QString& id, int value) {
        runJs(body, QStringLiteral("var s=document.getElementById('%1');s.value='%2';s.dispatchEvent(new Event('change'))").arg(id).arg(value));
    };

    // Snapshots: the resolutions of the stream chosen.
    runJs(body, QStringLiteral("ztSettings.open(598)"));
    ASSERT_TRUE(settingsShow(body, 598, 4)) << settingsMessage(body).toStdString();
    QJsonObject rec = shownRecord();
    const int stream = rec.value(QStringLiteral("StreamType")).toInt();
    EXPECT_EQ(options(QStringLiteral("param_AlarmCapEncIndex")), expected(paramform::Dynamic::SnapshotResolution, rec));
    choose(QStringLiteral("param_StreamType"), 1 - stream);
    rec = shownRecord();
    EXPECT_EQ(rec.value(QStringLiteral("StreamType")).toInt(), 1 - stream);
    const QStringList other = expected(paramform::Dynamic::SnapshotResolution, rec);
    EXPECT_EQ(options(QStringLiteral("param_AlarmCapEncIndex")), other);
    QJsonObject was = rec;
    was[QStringLiteral("StreamType")] = stream;
    EXPECT_NE(other, expected(paramform::Dynamic::SnapshotResolution, was)) << "the two streams offer other sizes";

    // The main stream: the bit-rate steps of the resolution chosen.
    runJs(body, QStringLiteral("ztSettings.open(570);if(!document.getElementById('question').hidden)"
                               "document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsShow(body, 570, 4)) << settingsMessage(body).toStdString();
    rec = shownRecord();
    EXPECT_EQ(options(QStringLiteral("param_Bitrate")), expected(paramform::Dynamic::BitrateStep, rec));
    const int res = rec.value(QStringLiteral("ResolutionsetIndex")).toInt();
    const int n = options(QStringLiteral("param_ResolutionsetIndex")).size();
    ASSERT_GE(n, 2);
    const int step = rec.value(QStringLiteral("Bitrate")).toInt();
    choose(QStringLiteral("param_ResolutionsetIndex"), res == 0 ? 1 : 0);
    ASSERT_TRUE(pump([&] { return options(QStringLiteral("param_Bitrate")) == expected(paramform::Dynamic::BitrateStep, shownRecord()); }, 5000))
        << options(QStringLiteral("param_Bitrate")).join(' ').toStdString();
    // A step the new resolution does not offer gives way to its first, in the record too.
    rec = shownRecord();
    const QStringList steps = expected(paramform::Dynamic::BitrateStep, rec);
    ASSERT_FALSE(steps.isEmpty());
    const bool kept = std::any_of(steps.begin(), steps.end(), [&](const QString& s) { return s.section(QLatin1Char('='), 0, 0).toInt() == step; });
    EXPECT_EQ(rec.value(QStringLiteral("Bitrate")).toInt(), kept ? step : steps.first().section(QLatin1Char('='), 0, 0).toInt());
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('param_Bitrate').value")).toString(),
              QString::number(rec.value(QStringLiteral("Bitrate")).toInt()));

    // The zero channel: as many positions as the layout's pages the device's four channels fill.
    runJs(body, QStringLiteral("ztSettings.open(601);if(!document.getElementById('question').hidden)"
                               "document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsShow(body, 601, 1)) << settingsMessage(body).toStdString();
    const auto positions = [&] {
        return runJs(body, QStringLiteral("document.querySelectorAll('[id^=\"param_ChnList.\"]').length")).toInt();
    };
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        choose(QStringLiteral("param_SplitMode"), mode);
        EXPECT_EQ(positions(), paramform::zeroChannelPositions(4, mode));
    }
    screenshot(w.get(), QStringLiteral("webclient_zero_channel.png"));

    // Date and time: daylight saving off hides its shift at once, on shows it again.
    runJs(body, QStringLiteral("ztSettings.open(524);if(!document.getElementById('question').hidden)"
                               "document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsShow(body, 524, 1)) << settingsMessage(body).toStdString();
    const QString shift = QStringLiteral("document.getElementById('param_DSTSet.Offset') !== null");
    ASSERT_TRUE(runJs(body, shift).toBool());
    runJs(body, QStringLiteral("document.getElementById('param_DSTSet.Dst').click()"));
    EXPECT_FALSE(runJs(body, shift).toBool());
    runJs(body, QStringLiteral("document.getElementById('param_DSTSet.Dst').click()"));
    EXPECT_TRUE(runJs(body, shift).toBool());
}

bool pageDrag(ztWebWindow* body, const QPoint& from, const QPoint& to);
std::string recordDiff(const zt_devsim::RecordBytes& got, const zt_devsim::RecordBytes& want);

// The week schedule editor with the X server's pointer: a drag paints the
// chosen kind over the half hours it crosses, a second kind dragged over
// part of them leaves cells showing both kinds, a day's and an hour's
// heading set them whole, a day is copied to another; the save writes
// those bits and no other channel's record.
TEST_F(WebWindowTest, TheBuiltInClientsWeekSchedulePaintsByDragAndShowsEveryKindOfACell)
{
    SimRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1300, 860);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    runJs(body, QStringLiteral("ztSettings.open(520)"));
    ASSERT_TRUE(settingsShow(body, 520, 4)) << settingsMessage(body).toStdString();
    std::vector<zt_devsim::RecordBytes> others;
    for (int ch = 1; ch < 4; ++ch)
        others.push_back(sim.store().record(520, ch));
    // Clear channel 0's week of both kinds first (a day heading clears a day all set).
    const auto bits = [&](const char* kind, int day) {
        const QVariantList v = runJs(body, QStringLiteral("(function(){var d=ztSettings.state().records[0]['%1'][%2];"
                                                          "return [d['%1Lo']>>>0,d['%1Hi']>>>0];})()")
                                               .arg(QLatin1String(kind)).arg(day))
                                   .toList();
        return v.size() == 2 ? (quint64(v.at(1).toDouble()) << 32) | quint64(v.at(0).toDouble()) : ~0ull;
    };
    const auto clearWeek = [&](const char* kind) {
        runJs(body, QStringLiteral("document.getElementById('weekKind_%1').click()").arg(QLatin1String(kind)));
        for (int d = 0; d < 7; ++d)
            for (int twice = 0; twice < 2 && bits(kind, d) != 0; ++twice)
                runJs(body, QStringLiteral("document.getElementById('weekDay_Normal_%1').click()").arg(d));
    };
    for (const char* kind : {"Normal", "Motion", "Alarm", "Pir", "Intelligent"})
        clearWeek(kind);
    for (int d = 0; d < 7; ++d) {
        ASSERT_EQ(bits("Normal", d), 0u) << d;
        ASSERT_EQ(bits("Motion", d), 0u) << d;
    }
    // The headings: day names and hours.
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('weekDay_Normal_1').textContent")).toString(), LoadStringFromID(1326));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('weekHour_Normal_9').textContent")).toString(), QStringLiteral("09"));
    const auto cellAt = [&](int d, int c) {
        const QVariantList r = runJs(body, QStringLiteral("(function(){var e=document.getElementById('week_Normal_%1_%2');"
                                                          "e.scrollIntoView({block:'center'});var b=e.getBoundingClientRect();"
                                                          "return [b.left+b.width/2,b.top+b.height/2];})()").arg(d).arg(c))
                                   .toList();
        return body->webView()->mapToGlobal(QPoint(qRound(r.value(0).toDouble()), qRound(r.value(1).toDouble())));
    };
    // Monday 08:00 to 11:00 painted as normal recording by one drag.
    runJs(body, QStringLiteral("document.getElementById('weekKind_Normal').click()"));
    cellAt(1, 16);
    ASSERT_TRUE(pageDrag(body, cellAt(1, 16), cellAt(1, 21)));
    ASSERT_TRUE(pump([&] { return bits("Normal", 1) == 0x3Full << 16; }, 5000)) << std::hex << bits("Normal", 1);
    // Motion dragged over 09:00 to 10:00: those cells show both kinds.
    runJs(body, QStringLiteral("document.getElementById('weekKind_Motion').click()"));
    ASSERT_TRUE(pageDrag(body, cellAt(1, 18), cellAt(1, 19)));
    ASSERT_TRUE(pump([&] { return bits("Motion", 1) == 0x3ull << 18; }, 5000)) << std::hex << bits("Motion", 1);
    EXPECT_EQ(bits("Normal", 1), 0x3Full << 16) << "the other kind kept";
    const auto kindsShown = [&](int d, int c) {
        return runJs(body, QStringLiteral("document.getElementById('week_Normal_%1_%2').getAttribute('data-kinds')").arg(d).arg(c)).toInt();
    };
    EXPECT_EQ(kindsShown(1, 18), 2);
    EXPECT_EQ(kindsShown(1, 17), 1);
    EXPECT_EQ(kindsShown(1, 22), 0);
    EXPECT_TRUE(runJs(body, QStringLiteral("document.getElementById('week_Normal_1_18').style.background")).toString()
                    .contains(QStringLiteral("gradient")));
    screenshot(w.get(), QStringLiteral("webclient_week_two_kinds.png"));
    {
        // Pixels of both kinds' colours inside one cell.
        const QPoint c = cellAt(1, 18) - body->webView()->mapToGlobal(QPoint(0, 0));
        const QImage shot = body->webView()->grab().toImage();
        const QRgb top = shot.pixel(c.x(), c.y() - 4), bottom = shot.pixel(c.x(), c.y() + 4);
        EXPECT_NE(top & 0xF0F0F0, bottom & 0xF0F0F0) << "two colours in one cell";
    }
    // Saturday's heading sets the whole day of the chosen kind; the hour 03 heading that hour of every day.
    runJs(body, QStringLiteral("document.getElementById('weekDay_Normal_6').click()"));
    EXPECT_EQ(bits("Motion", 6), (1ull << 48) - 1);
    runJs(body, QStringLiteral("document.getElementById('weekHour_Normal_3').click()"));
    for (int d = 0; d < 6; ++d)
        EXPECT_EQ(bits("Motion", d) & (0x3ull << 6), 0x3ull << 6) << d;
    // Monday copied to Wednesday, both kinds.
    runJs(body, QStringLiteral("document.getElementById('weekCopyFrom_Normal').value='1';"
                               "document.getElementById('weekCopyTo_Normal').value='3';"
                               "document.getElementById('weekCopy_Normal').click()"));
    EXPECT_EQ(bits("Normal", 3), bits("Normal", 1));
    EXPECT_EQ(bits("Motion", 3), bits("Motion", 1));
    QMap<int, quint64> normal, motion;
    for (int d = 0; d < 7; ++d) {
        normal[d] = bits("Normal", d);
        motion[d] = bits("Motion", d);
    }
    runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 520, 4));
    // Read back from the device: its bytes hold what was painted.
    for (int d = 0; d < 7; ++d) {
        EXPECT_EQ(bits("Normal", d), normal[d]) << d;
        EXPECT_EQ(bits("Motion", d), motion[d]) << d;
    }
    // The other channels as they were, but for the smart flag the page writes into every record it sends.
    for (int ch = 1; ch < 4; ++ch) {
        zt_devsim::RecordBytes now = sim.store().record(520, ch);
        ASSERT_GT(now.size(), 136u);
        now[136] = others.at(size_t(ch - 1)).at(136);
        EXPECT_EQ(recordDiff(now, others.at(size_t(ch - 1))), std::string()) << "channel " << ch;
    }
}

// The address filter's rows grow from an empty list up to the record's
// sixteen and shrink again: each entry added is an IPv4 address unless its
// kind is changed to MAC, and the save writes the row count and the rows.
TEST_F(WebWindowTest, TheBuiltInClientsAddressFilterGrowsFromEmpty)
{
    SimRecorder sim;
    zt_devsim::RecordBytes empty = sim.store().record(809, 0);
    ASSERT_EQ(empty.size(), 304u);
    empty[4] = empty[5] = empty[6] = empty[7] = 0; // no rows in use
    sim.store().set_record(809, 0, empty);
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 860);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    runJs(body, QStringLiteral("ztSettings.open(809)"));
    ASSERT_TRUE(settingsShow(body, 809, 1)) << settingsMessage(body).toStdString();
    const auto rows = [&] { return runJs(body, QStringLiteral("ztSettings.state().records[0].RowsData.length")).toInt(); };
    const auto enabled = [&](const char* id) {
        return !runJs(body, QStringLiteral("document.getElementById('%1').disabled").arg(QLatin1String(id))).toBool();
    };
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(enabled("paramGrowAdd"));
    EXPECT_FALSE(enabled("paramGrowRemove"));
    // Two entries: an IPv4 address and a MAC address.
    runJs(body, QStringLiteral("document.getElementById('paramGrowAdd').click()"));
    runJs(body, QStringLiteral("document.getElementById('paramGrowAdd').click()"));
    ASSERT_EQ(rows(), 2);
    runJs(body, QStringLiteral("var e=document.getElementById('param_RowsData.0.AddressArr');e.value='10.1.2.3';"
                               "e.dispatchEvent(new Event('change'))"));
    runJs(body, QStringLiteral("var s=document.getElementById('param_RowsData.1.Type');s.value='1';s.dispatchEvent(new Event('change'))"));
    ASSERT_TRUE(pump([&] { return runJs(body, QStringLiteral("document.getElementById('param_RowsData.1.AddressArr') !== null")).toBool(); }, 5000));
    runJs(body, QStringLiteral("var e=document.getElementById('param_RowsData.1.AddressArr');e.value='00:11:22:AA:BB:CC';"
                               "e.dispatchEvent(new Event('change'))"));
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("ztSettings.state().records[0].RowsData[1].AddressArr[5]")).toInt() == 0xCC &&
               runJs(body, QStringLiteral("ztSettings.state().records[0].RowsData[0].AddressArr[3]")).toInt() == 3;
    }, 5000));
    screenshot(w.get(), QStringLiteral("webclient_address_filter.png"));
    runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 809, 1));
    zt_devsim::RecordBytes saved = sim.store().record(809, 0);
    EXPECT_EQ(le(saved, 4, 4), 2u);
    EXPECT_EQ(std::vector<int>(saved.begin() + 8, saved.begin() + 12), (std::vector<int>{10, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(saved.begin() + 24, saved.begin() + 30), (std::vector<int>{0x00, 0x11, 0x22, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(saved[264], 0);
    EXPECT_NE(saved[265], 0);
    EXPECT_EQ(rows(), 2);
    // Up to the record's sixteen rows, no more; then shortened to one.
    for (int i = 0; i < 20; ++i)
        runJs(body, QStringLiteral("document.getElementById('paramGrowAdd').click()"));
    EXPECT_EQ(rows(), 16);
    EXPECT_FALSE(enabled("paramGrowAdd"));
    for (int i = 0; i < 15; ++i)
        runJs(body, QStringLiteral("document.getElementById('paramGrowRemove').click()"));
    EXPECT_EQ(rows(), 1);
    runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 809, 1));
    saved = sim.store().record(809, 0);
    EXPECT_EQ(le(saved, 4, 4), 1u);
    EXPECT_EQ(std::vector<int>(saved.begin() + 8, saved.begin() + 12), (std::vector<int>{10, 1, 2, 3}));
}

// The smart analysis pages in the built-in client: the channel holding
// the analysis engine locks the others' forms; a save that switches on more
// cloud uploads than the login allows is asked first, and "No" sends nothing.
TEST_F(WebWindowTest, TheBuiltInClientsSmartPagesKeepTheDevicesLimits)
{
    // Two cloud video uploads allowed ("MaxCloudVideoUploadNum"), four alarm outputs.
    SimRecorder sim([](zt_devsim::Bytes& b) {
        if (b.size() > 720) {
            b[169] = 4;
            b[512] = 2;
            b[720] = 4;
        }
    });
    zt_devsim::add_smart_records(sim.store(), -1);
    // Channels 1 and 2 upload video already, nothing else is on; channel 0 uploads none.
    for (int ch = 0; ch < 4; ++ch) {
        zt_devsim::RecordBytes r = sim.store().record(708, ch);
        r[37] = ch == 1 || ch == 2;
        r[8] = 0;
        sim.store().set_record(708, ch, r);
    }
    zt_devsim::RecordBytes zone = sim.store().record(703, 0);
    zone[327] = 0;
    sim.store().set_record(703, 0, zone);
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    // Cloud upload switched on for channel 0: three uploads where two are allowed.
    runJs(body, QStringLiteral("ztSettings.open(703)"));
    ASSERT_TRUE(settingsShow(body, 703, 4)) << settingsMessage(body).toStdString();
    runJs(body, QStringLiteral("var c=document.getElementById('paramChannel');c.value='0';c.dispatchEvent(new Event('change'))"));
    EXPECT_FALSE(runJs(body, QStringLiteral("document.getElementById('param_CloudVideoUpload').checked")).toBool());
    const zt_devsim::RecordBytes before = sim.store().record(703, 0);
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        runJs(body, QStringLiteral("var b=document.getElementById('param_CloudVideoUpload');if(!b.checked)b.click();"
                                   "document.getElementById('paramSave').click()"));
        ASSERT_TRUE(pump([&] { return !runJs(body, QStringLiteral("document.getElementById('question').hidden")).toBool(); }, 30000));
        EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('questionText').textContent")).toString(), LoadStringFromID(6495));
        runJs(body, yes ? QStringLiteral("document.getElementById('questionYes').click()")
                        : QStringLiteral("document.getElementById('questionNo').click()"));
        if (yes) {
            ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
            EXPECT_EQ(sim.store().record(703, 0)[327], 1);
        } else {
            settle(1000);
            EXPECT_EQ(sim.store().record(703, 0), before);
            EXPECT_EQ(setsOf(*sim.dev, 703), 0);
        }
    }
    // The engine on channel 1 (the device counts from 0): the others read only.
    zt_devsim::add_smart_records(sim.store(), 1);
    runJs(body, QStringLiteral("ztSettings.open(566)"));
    ASSERT_TRUE(settingsShow(body, 566, 4)) << settingsMessage(body).toStdString();
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        runJs(body, QStringLiteral("var c=document.getElementById('paramChannel');c.value='%1';c.dispatchEvent(new Event('change'))").arg(ch));
        const bool locked = ch != 1;
        EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('paramEngineLock') !== null")).toBool(), locked);
        EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('paramSave').disabled")).toBool(), locked);
        EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('param_ChnSwitch').disabled")).toBool(), locked);
    }
}

// "On with PIR" in the built-in client: offered only on channels whose PIR
// records say they have a sensor, and only where the login announces PIR;
// the sensors are read once; looking marks nothing edited.
TEST_F(WebWindowTest, TheBuiltInClientOffersOnWithPirOnlyOnChannelsWithASensor)
{
    const struct {
        const char* what;
        bool announced;
        bool offered[4];
    } cases[] = {
        {"sensors on 0 and 2", true, {true, false, true, false}},
        {"sensors, but no PIR in the login reply", false, {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool announced = c.announced;
        SimRecorder sim([announced](zt_devsim::Bytes& b) {
            if (b.size() > 720) {
                b[169] = 4;
                b[512] = 2;
                b[720] = 4;
            }
            if (announced)
                zt_devsim::announce_pir(b);
        });
        zt_devsim::add_smart_records(sim.store(), -1);
        zt_devsim::set_pir_channels(sim.store(), {0, 2});
        ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
        auto w = std::make_unique<ztWebPage>(nullptr, true);
        auto* body = qobject_cast<ztWebWindow*>(w->webBody());
        w->setDev(sim.d.get());
        w->show();
        w->startPage(0, QString(), QStringLiteral("ENU"), 23);
        ASSERT_TRUE(clientIdle(body));
        const int pirAsked = sim.pageMessages(211, 723);
        for (int page : {706, 566}) {
            SCOPED_TRACE(page);
            runJs(body, QStringLiteral("ztSettings.open(%1)").arg(page));
            ASSERT_TRUE(settingsShow(body, page, 4)) << settingsMessage(body).toStdString();
            ASSERT_TRUE(clientIdle(body));
            for (int ch = 0; ch < 4; ++ch) {
                SCOPED_TRACE(ch);
                runJs(body, QStringLiteral("var c=document.getElementById('paramChannel');c.value='%1';c.dispatchEvent(new Event('change'))").arg(ch));
                const QStringList values = runJs(body, QStringLiteral("Array.prototype.map.call(document.getElementById('param_ChnSwitch').options,"
                                                                      "function(o){return o.value;})")).toStringList();
                EXPECT_EQ(values, c.offered[ch] ? (QStringList{"0", "1", "2"}) : (QStringList{"0", "1"}));
                EXPECT_FALSE(runJs(body, QStringLiteral("ztSettings.state().dirty")).toBool()) << "looked at only";
            }
        }
        // Read once for the window where the login announces PIR, never elsewhere.
        EXPECT_EQ(sim.pageMessages(211, 723) - pirAsked, c.announced ? 1 : 0);
    }
}

// The built-in client's device log and record status against the
// simulator's recorder: offered once the device answers them, the rows as
// the program's own pages show them, the search condition the device read,
// a refusal said with the table kept; looking sends no set.
TEST_F(WebWindowTest, TheBuiltInClientSearchesTheDeviceLogAndShowsTheRecordStatus)
{
    SimRecorder sim;
    zt_devsim::add_recorder_records(sim.store());
    std::vector<zt_devsim::DeviceLogEntry> entries;
    for (int type = 0; type <= 6; ++type) {
        zt_devsim::DeviceLogEntry e;
        e.year = 2026;
        e.month = 3;
        e.day = 5;
        e.hour = 8 + type;
        e.minute = 5;
        e.second = 9;
        e.main_type = type;
        e.operation = 10 + type;
        e.channel = 1;
        e.user = "operator1";
        e.ip = "192.168.1." + std::to_string(70 + type);
        entries.push_back(e);
    }
    sim.dev->features().set_device_log(entries);
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("ztDevLog.state().offered&&ztRecStatus.state().offered")).toBool();
    }, 60000));
    ASSERT_TRUE(clientIdle(body));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('nav_devlog').textContent")).toString(), LoadStringFromID(915));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('nav_recstatus').textContent")).toString(), LoadStringFromID(6703));
    const int setsBefore = [&] {
        int n = 0;
        for (const zt_devsim::Message& m : sim.dev->messages())
            n += m.type == 216;
        return n;
    }();

    // The device log: a day of entries, every row as the device holds it.
    runJs(body, QStringLiteral("document.getElementById('nav_devlog').click()"));
    ASSERT_TRUE(pump([&] { return runJs(body, QStringLiteral("document.getElementById('devLogSearch')!==null")).toBool(); }));
    const auto search = [&](const QString& from, const QString& to, int type) {
        runJs(body, QStringLiteral("document.getElementById('devLogFrom').value='%1';document.getElementById('devLogTo').value='%2';"
                                   "document.getElementById('devLogType').value='%3';document.getElementById('devLogSearch').click()")
                        .arg(from, to)
                        .arg(type));
        EXPECT_TRUE(pump([&] { return !runJs(body, QStringLiteral("ztDevLog.state().searching")).toBool(); }, 40000));
        return runJs(body, QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#devLogTable tbody tr'),"
                                          "function(r){return Array.prototype.map.call(r.cells,function(c){return c.textContent;});})"))
            .toList();
    };
    const int typeNames[] = {7000, 818, 1, 718, 207, 478, 8700};
    QVariantList rows = search(QStringLiteral("2026-03-05T00:00:00"), QStringLiteral("2026-03-05T23:59:59"), 255);
    ASSERT_EQ(rows.size(), 7) << runJs(body, QStringLiteral("document.getElementById('devLogMessage').textContent")).toString().toStdString();
    for (int r = 0; r < 7; ++r) {
        SCOPED_TRACE(r);
        const QStringList cells = rows.at(r).toStringList();
        ASSERT_EQ(cells.size(), 6);
        EXPECT_EQ(cells.at(0), QStringLiteral("2026-03-05 %1:05:09").arg(8 + r, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(cells.at(1), LoadStringFromID(typeNames[r]));
        EXPECT_EQ(cells.at(2), QString::number(10 + r));
        // An alarm names its channel, not an operator.
        EXPECT_EQ(cells.at(3), r == 2 ? QString() : QStringLiteral("operator1"));
        EXPECT_EQ(cells.at(4), r == 2 ? QString() : QStringLiteral("192.168.1.%1").arg(70 + r));
        if (r == 2) {
            EXPECT_TRUE(cells.at(5).contains(LoadStringFromID(490) + QStringLiteral(" 1"))) << cells.at(5).toStdString();
        }
    }
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('devLogMessage').textContent")).toString(),
              LoadStringFromID(483).arg(7));
    const QString shown = runJs(body, QStringLiteral("document.body.innerText")).toString();
    EXPECT_TRUE(shown.contains(LoadStringFromID(494))) << shown.left(300).toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("[T")));
    screenshot(w.get(), QStringLiteral("webclient_devlog.png"));
    // The condition the device read: the span and the type chosen.
    rows = search(QStringLiteral("2026-03-05T09:00:00"), QStringLiteral("2026-03-05T20:00:00"), 2);
    auto searches = sim.dev->features().device_log_searches();
    ASSERT_FALSE(searches.empty());
    EXPECT_EQ(searches.back().start, "2026-03-05 09:00:00");
    EXPECT_EQ(searches.back().end, "2026-03-05 20:00:00");
    EXPECT_EQ(searches.back().main_type, 2);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toStringList().at(1), LoadStringFromID(1));
    // Nothing found: no rows, and the page says so.
    rows = search(QStringLiteral("2025-01-01T00:00:00"), QStringLiteral("2025-01-02T00:00:00"), 255);
    EXPECT_EQ(rows.size(), 0);
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('devLogMessage').textContent")).toString(), LoadStringFromID(816));

    // The record status: a row per channel from the device's records, the channel without status said.
    runJs(body, QStringLiteral("document.getElementById('nav_recstatus').click()"));
    const QString tableRows = QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#recStatusTable tbody tr'),"
                                             "function(r){return Array.prototype.map.call(r.cells,function(c){return c.textContent;});})");
    ASSERT_TRUE(pump([&] { return runJs(body, tableRows).toList().size() == 4 && !runJs(body, QStringLiteral("ztRecStatus.state().reading")).toBool(); }, 40000));
    const QVariantList status = runJs(body, tableRows).toList();
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        const zt_devsim::RecordBytes rec = sim.store().record(702, ch);
        const QStringList cells = status.at(ch).toStringList();
        ASSERT_EQ(cells.size(), 7);
        EXPECT_FALSE(cells.at(0).isEmpty());
        if (ch == 2) {
            EXPECT_EQ(cells.at(1), LoadStringFromID(6806));
            continue;
        }
        EXPECT_EQ(cells.at(1), LoadStringFromID(rec.at(8) == 1 ? 6807 : 6808));
        EXPECT_EQ(cells.at(2), LoadStringFromID(rec.at(9) == 1 ? 6809 : 6810));
        EXPECT_EQ(cells.at(3), QString::number(rec.at(10)));
        EXPECT_EQ(cells.at(4), LoadStringFromID(6811).arg(rec.at(12) | rec.at(13) << 8));
        EXPECT_EQ(cells.at(5), QStringLiteral("%1 x %2").arg(rec.at(16) | rec.at(17) << 8).arg(rec.at(18) | rec.at(19) << 8));
        EXPECT_EQ(cells.at(6), LoadStringFromID(rec.at(20) == 1 ? 6783 : rec.at(20) == 2 ? 6784 : 6782));
    }
    screenshot(w.get(), QStringLiteral("webclient_recstatus.png"));
    // Refused for want of a right: the rights text, and no rows of the answer before.
    sim.store().refuse(702, false, 50);
    runJs(body, QStringLiteral("document.getElementById('recStatusRefresh').click()"));
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("document.getElementById('recStatusMessage').textContent")).toString() == LoadStringFromID(6080);
    }, 40000));
    EXPECT_TRUE(runJs(body, tableRows).toList().isEmpty());
    // Answered again, then failed: the failure's own text.
    sim.store().refuse(702, false, 0);
    runJs(body, QStringLiteral("document.getElementById('recStatusRefresh').click()"));
    ASSERT_TRUE(pump([&] { return runJs(body, tableRows).toList() == status; }, 40000));
    sim.store().refuse(702, false, 1);
    runJs(body, QStringLiteral("document.getElementById('recStatusRefresh').click()"));
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("document.getElementById('recStatusMessage').textContent")).toString() == LoadStringFromID(6805);
    }, 40000));
    EXPECT_TRUE(runJs(body, tableRows).toList().isEmpty());
    sim.store().refuse(702, false, 0);
    // Looking sends nothing to the device.
    int sets = 0;
    for (const zt_devsim::Message& m : sim.dev->messages())
        sets += m.type == 216;
    EXPECT_EQ(sets, setsBefore);
}

// The built-in client's IP channels against the simulator's recorder (two
// PoE ports): the channels as the device holds them, the camera search, a
// checked camera added to the first channel past the PoE ports, a removal
// asked first, a refused removal said with the channel kept.
TEST_F(WebWindowTest, TheBuiltInClientAddsAndRemovesTheRecordersIpCameras)
{
    SimRecorder sim([](zt_devsim::Bytes& b) {
        if (b.size() > 233)
            b[233] = 2; // "MaxPOENum"
    });
    zt_devsim::add_recorder_records(sim.store());
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(pump([&] { return runJs(body, QStringLiteral("ztIpcChannels.state().offered")).toBool(); }, 60000));
    ASSERT_TRUE(clientIdle(body));
    runJs(body, QStringLiteral("document.getElementById('nav_ipcchannels').click()"));
    const auto table = [&](const char* id) {
        return runJs(body, QStringLiteral("Array.prototype.map.call(document.querySelectorAll('#%1 tbody tr'),"
                                          "function(r){return Array.prototype.map.call(r.cells,function(c){return c.textContent.trim();});})")
                               .arg(QLatin1String(id)))
            .toList();
    };
    const auto idle = [&] {
        return pump([&] { return !runJs(body, QStringLiteral("ztIpcChannels.state().pending")).toBool(); }, 40000);
    };
    const auto message = [&] { return runJs(body, QStringLiteral("document.getElementById('ipcMessage').textContent")).toString(); };
    const auto sets = [&] { return sim.pageMessages(216, 530); };
    ASSERT_TRUE(pump([&] { return table("ipcChannelTable").size() == 4; }, 40000));
    ASSERT_TRUE(idle());
    QVariantList rows = table("ipcChannelTable");
    EXPECT_EQ(rows.at(2).toStringList().at(1), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(rows.at(2).toStringList().at(2), QStringLiteral("9000"));
    EXPECT_EQ(rows.at(2).toStringList().at(4), LoadStringFromID(6730));
    EXPECT_EQ(rows.at(2).toStringList().at(6), QStringLiteral("ZT-IPC-D4"));
    EXPECT_EQ(rows.at(1).toStringList().at(4), LoadStringFromID(6732));

    // The search: the cameras the recorder finds, none of the bound ones.
    runJs(body, QStringLiteral("document.getElementById('ipcSearch').click()"));
    ASSERT_TRUE(pump([&] { return table("ipcFoundTable").size() == 3; }, 40000));
    ASSERT_TRUE(idle());
    const auto foundRow = [&](const QString& ip) {
        const QVariantList f = table("ipcFoundTable");
        for (int r = 0; r < f.size(); ++r)
            if (f.at(r).toStringList().value(0) == ip)
                return r;
        return -1;
    };
    // Nothing checked: said, nothing sent.
    const int setsAtStart = sets();
    runJs(body, QStringLiteral("document.getElementById('ipcAdd').click()"));
    EXPECT_EQ(message(), LoadStringFromID(6748));
    EXPECT_EQ(sets(), setsAtStart);
    // The ONVIF camera checked and added: channel 3, the first past the PoE channels; the others as they were.
    const int onvif = foundRow(QStringLiteral("192.168.1.31"));
    ASSERT_GE(onvif, 0);
    std::vector<zt_devsim::RecordBytes> others;
    for (int ch = 0; ch < 3; ++ch)
        others.push_back(sim.store().record(530, ch));
    // The camera's account is asked first (its user as the search found it,
    // no password): Cancel sends nothing, OK sends what was typed.
    const auto addDialog = [&] {
        runJs(body, QStringLiteral("document.querySelectorAll('#ipcFoundTable input.pick')[%1].checked=true;"
                                   "document.getElementById('ipcAdd').click()").arg(onvif));
        return pump([&] { return runJs(body, QStringLiteral("document.getElementById('ipcAddDialog') !== null")).toBool(); });
    };
    ASSERT_TRUE(addDialog());
    EXPECT_TRUE(runJs(body, QStringLiteral("document.querySelector('#ipcAddDialog .formTitle').textContent")).toString()
                    .contains(QStringLiteral("192.168.1.31")));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('ipcAddPassword').type")).toString(), QStringLiteral("password"));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('ipcAddPassword').value")).toString(), QString());
    const QString foundUser = runJs(body, QStringLiteral("document.getElementById('ipcAddUser').value")).toString();
    EXPECT_EQ(foundUser, runJs(body, QStringLiteral("ztIpcChannels.state().found[%1].UserName").arg(onvif)).toString());
    screenshot(w.get(), QStringLiteral("webclient_ipc_add_account.png"));
    runJs(body, QStringLiteral("document.getElementById('ipcAddDialogCancel').click()"));
    settle(300);
    EXPECT_EQ(sets(), setsAtStart);
    ASSERT_TRUE(addDialog());
    runJs(body, QStringLiteral("var u=document.getElementById('ipcAddUser');u.value='operator';"
                               "document.getElementById('ipcAddPassword').focus()"));
    QTest::keyClicks(body->webView()->focusProxy(), QStringLiteral("cam-Secret9"));
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("document.getElementById('ipcAddPassword').value")).toString() == QLatin1String("cam-Secret9");
    }));
    runJs(body, QStringLiteral("document.getElementById('ipcAddDialogOk').click()"));
    ASSERT_TRUE(pump([&] { return message() == LoadStringFromID(6742); }, 40000)) << message().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sets(), setsAtStart + 1);
    const zt_devsim::RecordBytes ch3 = sim.store().record(530, 3);
    EXPECT_EQ(ch3.at(90), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ch3.data()) + 328), "192.168.1.31");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ch3.data()) + 16), "operator");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ch3.data()) + 52), "cam-Secret9");
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(sim.store().record(530, ch), others.at(size_t(ch))) << "channel " << ch;
    rows = table("ipcChannelTable");
    EXPECT_EQ(rows.at(3).toStringList().at(1), QStringLiteral("192.168.1.31"));
    EXPECT_EQ(foundRow(QStringLiteral("192.168.1.31")), -1) << "bound: out of the search answer";
    const QString shown = runJs(body, QStringLiteral("document.body.innerText")).toString();
    EXPECT_FALSE(shown.contains(QStringLiteral("[T")));
    screenshot(w.get(), QStringLiteral("webclient_ipc_channels.png"));

    // Removal asks first; No sends nothing, Yes frees the channel.
    runJs(body, QStringLiteral("document.querySelectorAll('#ipcChannelTable tbody tr')[3].click();"
                               "document.getElementById('ipcRemove').click()"));
    EXPECT_FALSE(runJs(body, QStringLiteral("document.getElementById('question').hidden")).toBool());
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('questionText').textContent")).toString(), LoadStringFromID(6740));
    runJs(body, QStringLiteral("document.getElementById('questionNo').click()"));
    settle(300);
    EXPECT_EQ(sets(), setsAtStart + 1);
    runJs(body, QStringLiteral("document.getElementById('ipcRemove').click();document.getElementById('questionYes').click()"));
    ASSERT_TRUE(pump([&] { return sets() == setsAtStart + 2; }, 40000));
    ASSERT_TRUE(pump([&] { return message() == LoadStringFromID(6742); }, 40000)) << message().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sim.store().record(530, 3).at(90), 0);
    EXPECT_EQ(table("ipcChannelTable").at(3).toStringList().at(4), LoadStringFromID(6732));
    EXPECT_GE(foundRow(QStringLiteral("192.168.1.31")), 0) << "back in the search answer";

    // A free channel cannot be removed; a removal refused for want of a right is said so and the channel kept.
    runJs(body, QStringLiteral("document.getElementById('ipcRemove').click()"));
    EXPECT_EQ(message(), LoadStringFromID(6749));
    sim.store().refuse(530, true, 50);
    const zt_devsim::RecordBytes ch2 = sim.store().record(530, 2);
    runJs(body, QStringLiteral("document.querySelectorAll('#ipcChannelTable tbody tr')[2].click();"
                               "document.getElementById('ipcRemove').click();document.getElementById('questionYes').click()"));
    ASSERT_TRUE(pump([&] { return message() == LoadStringFromID(6743); }, 40000)) << message().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sim.store().record(530, 2), ch2);
    EXPECT_EQ(table("ipcChannelTable").at(2).toStringList().at(1), QStringLiteral("192.168.1.20"));
}

// Where a point of the device's frame is on the screen, over a drawing of
// the client; and the frame point a pointer there gives back.
struct Drawing {
    QRectF box; // the drawing in the view, CSS pixels
    QSize frame;
    QPoint origin; // the view's top left on the screen
    static Drawing of(ztWebWindow* body, const QString& id)
    {
        Drawing d;
        const QVariantList r =
            runJs(body, QStringLiteral("(function(){var c=document.getElementById('%1');if(!c)return [];c.scrollIntoView();"
                                       "var r=c.getBoundingClientRect();var f=c.getAttribute('data-frame').split('x');"
                                       "return [r.left,r.top,r.width,r.height,+f[0],+f[1]];})()")
                            .arg(id))
                .toList();
        if (r.size() == 6) {
            d.box = QRectF(r.at(0).toDouble(), r.at(1).toDouble(), r.at(2).toDouble(), r.at(3).toDouble());
            d.frame = QSize(r.at(4).toInt(), r.at(5).toInt());
        }
        d.origin = body->webView()->mapToGlobal(QPoint(0, 0));
        return d;
    }
    bool valid() const { return box.width() > 0 && frame.width() > 0; }
    QPoint screen(QPointF f) const
    {
        return origin + QPoint(qRound(box.left() + f.x() * box.width() / frame.width()),
                               qRound(box.top() + f.y() * box.height() / frame.height()));
    }
    // The frame point the client reads at that screen point (rounded, within the frame).
    QPoint frameAt(QPoint s) const
    {
        const QPointF v = s - origin;
        const auto round = [](double x) { return int(std::floor(x + 0.5)); };
        return QPoint(qBound(0, round((v.x() - box.left()) * frame.width() / box.width()), frame.width()),
                      qBound(0, round((v.y() - box.top()) * frame.height() / box.height()), frame.height()));
    }
};

uint32_t le(const zt_devsim::RecordBytes& r, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | r.at(at + size_t(i));
    return v;
}

// A record as it should be after the edits: `put` writes little-endian fields.
struct Expected {
    zt_devsim::RecordBytes bytes;
    void put(size_t at, int n, uint32_t v)
    {
        for (int i = 0; i < n; ++i)
            bytes.at(at + size_t(i)) = uint8_t(v >> (8 * i));
    }
};

// Differences of two records as "byte: got (wanted)".
std::string recordDiff(const zt_devsim::RecordBytes& got, const zt_devsim::RecordBytes& want)
{
    if (got.size() != want.size())
        return "size " + std::to_string(got.size()) + " (" + std::to_string(want.size()) + ")";
    std::string out;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            out += std::to_string(i) + ": " + std::to_string(got[i]) + " (" + std::to_string(want[i]) + ") ";
    return out;
}

// Pixels of many colours inside the drawing: the live picture under the shapes.
int coloursIn(const QImage& shot, const QRect& r)
{
    QSet<QRgb> seen;
    for (int y = r.top(); y < r.bottom(); y += 3)
        for (int x = r.left(); x < r.right(); x += 3)
            if (shot.valid(x, y))
                seen.insert(shot.pixel(x, y) & 0xF0F0F0);
    return seen.size();
}

// The editors drawn over the channel's live picture, driven by the X
// server's own pointer: the motion cells a drag spans, privacy rectangles
// drawn, moved, pushed against the frame's edge and cleared, and the
// rectangle form of a motion area; each save changes exactly the drawn
// fields of the simulator's record, and the client says so.
TEST_F(WebWindowTest, TheBuiltInClientsPictureEditorsDrawOverTheLivePicture)
{
    SimRecorder sim({}, zt_devsim::MediaKind::H264);
    zt_devsim::add_smart_records(sim.store(), -1);
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->move(0, 0);
    w->resize(1100, 1000);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(pump([&] { return body->loginRspSent(); }, 30000));
    ASSERT_TRUE(settingsShow(body, 516, 4)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(clientIdle(body));
    const auto pictureShown = [&] {
        return pump([&] {
            return runJs(body, QStringLiteral("(function(){var i=document.getElementById('editorPicture');return !!i&&i.naturalWidth>0;})()"))
                .toBool();
        }, 30000);
    };
    const auto save = [&](int page, int records) {
        runJs(body, QStringLiteral("document.getElementById('paramSave').click()"));
        EXPECT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
        return settingsShow(body, page, records);
    };
    const QString shotDir = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/webview/");

    // Motion cells: 18 rows of 22 over the first channel's picture, its
    // lower half set. A drag over rows 1 to 3, columns 2 to 5 sets those twelve.
    Drawing cells = Drawing::of(body, QStringLiteral("picture_BlockRegion"));
    ASSERT_TRUE(cells.valid());
    ASSERT_TRUE(pictureShown());
    EXPECT_TRUE(pump([&] { return sim.dev->live_streams_running() == 1; }, 20000));
    const auto cellCentre = [&](int r, int c) { return QPointF((c + 0.5) * 704 / 22, (r + 0.5) * 576 / 18); };
    Expected motion{sim.store().record(516, 0)};
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c <= 5; ++c) {
            const int bit = r * 22 + c;
            motion.bytes.at(72 + size_t(bit / 8)) |= uint8_t(1u << (bit % 8));
        }
    ASSERT_TRUE(pageDrag(body, cells.screen(cellCentre(1, 2)), cells.screen(cellCentre(3, 5))));
    EXPECT_TRUE(runJs(body, QStringLiteral("ztSettings.state().dirty")).toBool());
    settle(400);
    const QString motionShot = shotDir + QStringLiteral("webclient_motion_cells.png");
    screenshot(w.get(), QStringLiteral("webclient_motion_cells.png"));
    ASSERT_TRUE(save(516, 4));
    EXPECT_EQ(recordDiff(sim.store().record(516, 0), motion.bytes), "");

    // The rectangle form of the area (the fourth channel): the second
    // rectangle drawn; its switch goes on with it.
    runJs(body, QStringLiteral("var s=document.getElementById('paramChannel');s.value='3';s.dispatchEvent(new Event('change'))"));
    Drawing area = Drawing::of(body, QStringLiteral("picture_RectRegion"));
    ASSERT_TRUE(area.valid());
    EXPECT_EQ(area.frame, QSize(704, 576));
    runJs(body, QStringLiteral("document.getElementById('picturePick_RectRegion_1').click()"));
    const QPoint a0 = area.screen(QPointF(420, 300)), a1 = area.screen(QPointF(600, 500));
    ASSERT_TRUE(pageDrag(body, a0, a1));
    const QPoint f0 = area.frameAt(a0), f1 = area.frameAt(a1);
    Expected rects{sim.store().record(516, 3)};
    rects.put(73, 1, 1);
    rects.put(84, 2, uint32_t(f0.x()));
    rects.put(86, 2, uint32_t(f0.y()));
    rects.put(88, 2, uint32_t(f1.x() - f0.x()));
    rects.put(90, 2, uint32_t(f1.y() - f0.y()));
    ASSERT_TRUE(save(516, 4));
    EXPECT_EQ(recordDiff(sim.store().record(516, 3), rects.bytes), "");

    // Privacy masks of the first channel: rectangles 1 and 2 (100,80) and
    // (300,80), 150 x 120. The third drawn anew; the first moved by
    // (60, 40); the second pushed past the frame's corner stops at its edge.
    runJs(body, QStringLiteral("document.getElementById('page_509').click()"));
    ASSERT_TRUE(settingsShow(body, 509, 4)) << settingsMessage(body).toStdString();
    Drawing mask = Drawing::of(body, QStringLiteral("picture_VideoCoverArea"));
    ASSERT_TRUE(mask.valid());
    ASSERT_TRUE(pictureShown());
    const zt_devsim::RecordBytes maskBefore = sim.store().record(509, 0);
    std::vector<zt_devsim::RecordBytes> maskOthers;
    for (int ch = 1; ch < 4; ++ch)
        maskOthers.push_back(sim.store().record(509, ch));
    const auto field = [](int rect, int member) { return size_t(12 + 24 * rect + 4 + 4 * member); }; // member 1 x ... 4 h
    runJs(body, QStringLiteral("document.getElementById('picturePick_VideoCoverArea_2').click()"));
    const QPoint d0 = mask.screen(QPointF(380, 300)), d1 = mask.screen(QPointF(560, 470));
    ASSERT_TRUE(pageDrag(body, d0, d1));
    const QPoint g0 = mask.frameAt(d0), g1 = mask.frameAt(d1);
    const QPoint m0 = mask.screen(QPointF(170, 140)), m1 = mask.screen(QPointF(230, 180));
    ASSERT_TRUE(pageDrag(body, m0, m1));
    const QPoint moved = mask.frameAt(m1) - mask.frameAt(m0);
    // Past the drawing's corner, still inside the view.
    const QSize viewSize = body->webView()->size();
    const QPoint beyond = mask.origin + QPoint(qMin(viewSize.width() - 5, int(mask.box.right()) + 100),
                                               qMin(viewSize.height() - 5, int(mask.box.bottom()) + 60));
    ASSERT_TRUE(pageDrag(body, mask.screen(QPointF(370, 140)), beyond));
    EXPECT_TRUE(runJs(body, QStringLiteral("document.getElementById('picturePick_VideoCoverArea_1').checked")).toBool())
        << "a rectangle taken is the chosen one";
    settle(400);
    const QString maskShot = shotDir + QStringLiteral("webclient_privacy_masks.png");
    screenshot(w.get(), QStringLiteral("webclient_privacy_masks.png"));
    Expected masks{maskBefore};
    masks.put(field(2, 1), 4, uint32_t(g0.x()));
    masks.put(field(2, 2), 4, uint32_t(g0.y()));
    masks.put(field(2, 3), 4, uint32_t(g1.x() - g0.x()));
    masks.put(field(2, 4), 4, uint32_t(g1.y() - g0.y()));
    masks.put(field(0, 1), 4, uint32_t(100 + moved.x()));
    masks.put(field(0, 2), 4, uint32_t(80 + moved.y()));
    masks.put(field(1, 1), 4, 704 - 150);
    masks.put(field(1, 2), 4, 576 - 120);
    ASSERT_TRUE(save(509, 4));
    EXPECT_EQ(recordDiff(sim.store().record(509, 0), masks.bytes), "");
    EXPECT_EQ(le(sim.store().record(509, 0), field(1, 1), 4), 554u);

    // The first cleared: its four members 0, nothing else.
    runJs(body, QStringLiteral("document.getElementById('picturePick_VideoCoverArea_0').click();"
                               "document.getElementById('pictureClear_VideoCoverArea').click()"));
    for (int m = 1; m <= 4; ++m)
        masks.put(field(0, m), 4, 0);
    ASSERT_TRUE(save(509, 4));
    EXPECT_EQ(recordDiff(sim.store().record(509, 0), masks.bytes), "");
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ(sim.store().record(509, ch), maskOthers.at(size_t(ch - 1))) << "channel " << ch;

    // A perimeter rule: rule 2's first line replaces its segments (the
    // seeded zone's two), nothing else of the record changes.
    runJs(body, QStringLiteral("ztSettings.open(566)"));
    ASSERT_TRUE(settingsShow(body, 566, 4)) << settingsMessage(body).toStdString();
    Drawing rules = Drawing::of(body, QStringLiteral("picture_RuleLine"));
    ASSERT_TRUE(rules.valid());
    runJs(body, QStringLiteral("var r=document.getElementById('pictureRule_RuleLine');r.value='1';r.dispatchEvent(new Event('change'))"));
    const QPoint l0 = rules.screen(QPointF(100, 500)), l1 = rules.screen(QPointF(600, 430));
    ASSERT_TRUE(pageDrag(body, l0, l1));
    const QPoint r0 = rules.frameAt(l0), r1 = rules.frameAt(l1);
    Expected rule{sim.store().record(566, 0)};
    rule.put(64, 2, uint32_t(r0.x()));
    rule.put(66, 2, uint32_t(r0.y()));
    rule.put(68, 2, uint32_t(r1.x()));
    rule.put(70, 2, uint32_t(r1.y()));
    for (size_t b = 72; b < 80; ++b)
        rule.bytes.at(b) = 0;
    // Entry 8, marked unused (x1 -1), reads as zeros and any save of the
    // page writes it so (the record codec's reading, not the drawing's).
    for (size_t b = 96; b < 104; ++b)
        rule.bytes.at(b) = 0;
    settle(300);
    screenshot(w.get(), QStringLiteral("webclient_perimeter_rule.png"));
    ASSERT_TRUE(save(566, 4));
    EXPECT_EQ(recordDiff(sim.store().record(566, 0), rule.bytes), "");

    // The drawings show the live picture under their shapes.
    for (const auto& shot : {std::make_pair(motionShot, cells), std::make_pair(maskShot, mask)}) {
        const QImage image(shot.first);
        ASSERT_FALSE(image.isNull()) << shot.first.toStdString();
        const QPoint view = body->webView()->mapTo(w.get(), QPoint(0, 0));
        const QRect inside = shot.second.box.toRect().translated(view).adjusted(4, 4, -4, -4);
        EXPECT_GT(coloursIn(image, inside), 40) << shot.first.toStdString();
    }
    // Leaving the settings closes the picture.
    runJs(body, QStringLiteral("document.getElementById('nav_status').click()"));
    EXPECT_TRUE(pump([&] { return sim.dev->live_streams_running() == 0; }, 10000));
}

// The built-in client's PTZ tours against the simulator's recorder: a
// channel's tours as the device holds them, a point edited in tour 2 and
// saved changes only its three bytes of that channel's record.
TEST_F(WebWindowTest, TheBuiltInClientEditsAChannelsPtzTour)
{
    SimRecorder sim;
    zt_devsim::add_system_records(sim.store(), true);
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(pump([&] { return runJs(body, QStringLiteral("ztPtzTours.state().offered")).toBool(); }, 60000));
    ASSERT_TRUE(clientIdle(body));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('nav_ptztours').textContent")).toString(), LoadStringFromID(7195));
    runJs(body, QStringLiteral("document.getElementById('nav_ptztours').click()"));
    const auto cell = [&](int p, int c) {
        return runJs(body, QStringLiteral("parseInt(document.getElementById('ptzTour_%1_%2').value,10)").arg(p).arg(c)).toInt();
    };
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("ztPtzTours.state().channel===0&&!ztPtzTours.state().pending")).toBool();
    }, 40000));
    // Channel 0's first tour: presets 1 to 3.
    EXPECT_EQ(cell(2, 0), 3);
    EXPECT_EQ(cell(2, 2), 15);
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('ptzTourNumber').options[1].textContent")).toString(),
              LoadStringFromID(7196).arg(2));
    runJs(body, QStringLiteral("var t=document.getElementById('ptzTourNumber');t.value='1';t.dispatchEvent(new Event('change'))"));
    EXPECT_EQ(cell(0, 0), 11);
    runJs(body, QStringLiteral("document.getElementById('ptzTour_4_0').value='7';document.getElementById('ptzTour_4_1').value='5';"
                               "document.getElementById('ptzTour_4_2').value='30'"));
    const QString shown = runJs(body, QStringLiteral("document.body.innerText")).toString();
    EXPECT_FALSE(shown.contains(QStringLiteral("[T")));
    screenshot(w.get(), QStringLiteral("webclient_ptz_tours.png"));
    const zt_devsim::RecordBytes before = sim.store().record(510, 0), other = sim.store().record(510, 1);
    runJs(body, QStringLiteral("document.getElementById('ptzTourSave').click()"));
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("document.getElementById('ptzTourMessage').textContent")).toString() == LoadStringFromID(6090);
    }, 40000));
    const zt_devsim::RecordBytes after = sim.store().record(510, 0);
    ASSERT_EQ(after.size(), before.size());
    const size_t at = 276 + 128 + 4 * 4;
    for (size_t k = 0; k < after.size(); ++k)
        ASSERT_EQ(after[k], k == at ? 7 : k == at + 1 ? 5 : k == at + 2 ? 30 : before[k]) << k;
    EXPECT_EQ(sim.store().record(510, 1), other);
    // A cell typed past a byte, a fraction or an exponent: refused beside it, Save sends
    // nothing while it stands; a whole number clears it and is saved.
    const auto typeCell = [&](const QString& keys) {
        runJs(body, QStringLiteral("(function(){var e=document.getElementById('ptzTour_4_1');e.focus();e.select();})()"));
        QWidget* input = body->webView()->focusProxy();
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, keys);
    };
    const auto cellError = [&] {
        return runJs(body, QStringLiteral("(function(){var e=document.getElementById('ptzTourError_4_1');return e?e.textContent:'';})()"))
            .toString();
    };
    const int tourSets = sim.pageMessages(216, 510);
    for (const char* bad : {"256", "-1", "2.5", "1e2"}) {
        SCOPED_TRACE(bad);
        typeCell(QLatin1String(bad));
        ASSERT_TRUE(pump([&] { return cellError() == LoadStringFromID(9957).arg(0).arg(255); }, 5000)) << cellError().toStdString();
        runJs(body, QStringLiteral("document.getElementById('ptzTourMessage').textContent='';document.getElementById('ptzTourSave').click()"));
        ASSERT_TRUE(pump([&] {
            return runJs(body, QStringLiteral("document.getElementById('ptzTourMessage').textContent")).toString() == LoadStringFromID(9960);
        }, 5000));
    }
    screenshot(w.get(), QStringLiteral("webclient_ptz_tour_bad_cell.png"));
    settle(300);
    EXPECT_EQ(sim.pageMessages(216, 510), tourSets);
    EXPECT_EQ(sim.store().record(510, 0), after);
    typeCell(QStringLiteral("6"));
    ASSERT_TRUE(pump([&] { return cellError().isEmpty(); }, 5000));
    runJs(body, QStringLiteral("document.getElementById('ptzTourMessage').textContent='';document.getElementById('ptzTourSave').click()"));
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("document.getElementById('ptzTourMessage').textContent")).toString() == LoadStringFromID(6090);
    }, 40000));
    const zt_devsim::RecordBytes saved = sim.store().record(510, 0);
    EXPECT_EQ(saved.at(at + 1), 6);
    // Refused for want of a right, or failed: each its own text, the record as it was.
    for (const auto& refusal : {std::make_pair(50, 6081), std::make_pair(1, 6082)}) {
        SCOPED_TRACE(refusal.first);
        sim.store().refuse(510, true, uint16_t(refusal.first));
        runJs(body, QStringLiteral("document.getElementById('ptzTourMessage').textContent='';"
                                   "document.getElementById('ptzTour_0_0').value='9';document.getElementById('ptzTourSave').click()"));
        ASSERT_TRUE(pump([&] {
            return runJs(body, QStringLiteral("document.getElementById('ptzTourMessage').textContent")).toString() ==
                   LoadStringFromID(refusal.second);
        }, 40000));
        EXPECT_EQ(sim.store().record(510, 0), saved);
    }
}

// Answers the next file chooser: the filters it offered, then the path
// (empty: cancelled). The path is typed into the name field: selectFile()
// leaves that field alone once it has the focus (the shown dialog's window
// became active first), and an accept with an empty name keeps the dialog
// open. Until the dialog is gone the answer is given again.
using webclient_test::ChooserAnswer;

// Bytes of two records that differ.
std::vector<size_t> changedBytes(const zt_devsim::RecordBytes& before, const zt_devsim::RecordBytes& after)
{
    std::vector<size_t> out;
    for (size_t k = 0; k < std::max(before.size(), after.size()); ++k)
        if (k >= before.size() || k >= after.size() || before[k] != after[k])
            out.push_back(k);
    return out;
}

// The PIR page's area in the built-in client with the real pointer: the
// grid channel, a channel without a sensor (said, no editors), rectangles
// with their sensitivities ("MbRow" 200) of which one is drawn anew, and
// the polygon of an analog channel on a device that announces it; the
// motion page's rectangles without sensitivities ("MbRow" 201) moved
// against the frame's edge; the third stream's area in the frame of the
// picture it names. Each save changes only the bytes drawn.
TEST_F(WebWindowTest, TheBuiltInClientsPirAreaPolygonAndTheThirdStreamsArea)
{
    // Four alarm outputs, channels 0 and 1 analog, the PIR polygon announced
    // ("PirAreaMode"), the third stream on the area records ("PageControl" bit 4).
    SimRecorder sim([](zt_devsim::Bytes& b) {
        if (b.size() > 461) {
            b[169] = 4;
            b[245] = 2;
            b[461] = 1;
            b[416] = 0x10;
        }
    });
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->move(0, 0);
    w->resize(1100, 1000);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    const auto js = [&](const QString& s) { return runJs(body, s); };
    const auto exists = [&](const QString& id) {
        return js(QStringLiteral("document.getElementById('%1')!==null").arg(id)).toBool();
    };
    const auto showChannel = [&](int c) {
        js(QStringLiteral("var s=document.getElementById('paramChannel');s.value='%1';s.dispatchEvent(new Event('change'))").arg(c));
    };
    const auto save = [&](int page) {
        js(QStringLiteral("document.getElementById('paramSave').click()"));
        EXPECT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
        return settingsShow(body, page, 4) && clientIdle(body);
    };
    const auto allowedOnly = [](const zt_devsim::RecordBytes& a, const zt_devsim::RecordBytes& b, const std::set<size_t>& allowed) {
        std::string out;
        for (size_t k : changedBytes(a, b))
            if (!allowed.count(k))
                out += std::to_string(k) + " ";
        return out;
    };
    const auto range = [](size_t from, size_t n) {
        std::set<size_t> s;
        for (size_t k = 0; k < n; ++k)
            s.insert(from + k);
        return s;
    };

    js(QStringLiteral("ztSettings.open(723)"));
    ASSERT_TRUE(settingsShow(body, 723, 4)) << settingsMessage(body).toStdString();
    // Channel 0: the grid, the sensitivity as levels 8 down to 1, and the polygon beside them.
    const QStringList levels = js(QStringLiteral("Array.prototype.map.call(document.getElementById('param_Sensitivity').options,"
                                                 "function(o){return o.textContent;})"))
                                   .toStringList();
    ASSERT_EQ(levels.size(), 8);
    EXPECT_EQ(levels.at(0), QStringLiteral("8"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('param_Sensitivity').value")).toInt(), sim.store().record(723, 0)[8]);
    EXPECT_TRUE(exists(QStringLiteral("picture_BlockRegion")));
    EXPECT_FALSE(exists(QStringLiteral("picture_RectRegion"))) << "the grid channel has no rectangles";
    Drawing poly = Drawing::of(body, QStringLiteral("picture_DetectArea"));
    ASSERT_TRUE(poly.valid());
    EXPECT_EQ(poly.frame, QSize(704, 576));
    // A drag moves the corner under the press (the hexagon's third, at 640,288).
    const QPoint c0 = poly.screen(QPointF(640, 288)), c1 = poly.screen(QPointF(600, 200));
    const zt_devsim::RecordBytes pir0 = sim.store().record(723, 0);
    ASSERT_TRUE(pageDrag(body, c0, c1));
    const QPoint moved = poly.frameAt(c1);
    screenshot(w.get(), QStringLiteral("webclient_pir_polygon.png"));
    ASSERT_TRUE(save(723));
    const zt_devsim::RecordBytes pir0After = sim.store().record(723, 0);
    EXPECT_EQ(allowedOnly(pir0, pir0After, range(440, 48)), "");
    EXPECT_EQ(le(pir0After, 448, 2), uint32_t(moved.x()));
    EXPECT_EQ(le(pir0After, 450, 2), uint32_t(moved.y()));

    // Channel 1 has no sensor: said, no editors.
    showChannel(1);
    EXPECT_EQ(js(QStringLiteral("(document.getElementById('paramAbsent')||{}).textContent")).toString(), LoadStringFromID(6116));
    EXPECT_FALSE(exists(QStringLiteral("param_Sensitivity")));
    // Channel 2 (a network channel: no polygon) uses rectangles with their sensitivities.
    showChannel(2);
    EXPECT_FALSE(exists(QStringLiteral("picture_BlockRegion")));
    EXPECT_FALSE(exists(QStringLiteral("picture_DetectArea")));
    const QJsonObject region = QJsonDocument::fromJson(js(QStringLiteral("JSON.stringify(ztSettings.state().records[2].RectRegion)"))
                                                           .toString()
                                                           .toUtf8())
                                   .object();
    const QJsonObject r1 = region.value(QStringLiteral("Rect")).toArray().at(1).toObject();
    EXPECT_EQ(QRect(r1.value("x").toInt(), r1.value("y").toInt(), r1.value("w").toInt(), r1.value("h").toInt()), QRect(360, 40, 200, 160));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('pictureSens_1').value")).toInt(), 4);
    Drawing rects = Drawing::of(body, QStringLiteral("picture_RectRegion"));
    ASSERT_TRUE(rects.valid());
    js(QStringLiteral("document.getElementById('picturePick_RectRegion_2').click()"));
    const QPoint d0 = rects.screen(QPointF(20, 40)), d1 = rects.screen(QPointF(120, 200));
    ASSERT_TRUE(pageDrag(body, d0, d1));
    const QPoint f0 = rects.frameAt(d0), f1 = rects.frameAt(d1);
    EXPECT_TRUE(js(QStringLiteral("document.getElementById('pictureOn_RectRegion_2').checked")).toBool());
    js(QStringLiteral("var e=document.getElementById('pictureSens_1');e.value='6';e.dispatchEvent(new Event('change'))"));
    const zt_devsim::RecordBytes pir2 = sim.store().record(723, 2);
    ASSERT_TRUE(save(723));
    const zt_devsim::RecordBytes pir2After = sim.store().record(723, 2);
    std::set<size_t> allowed = range(76 + 16, 8);
    allowed.insert(74);
    allowed.insert(109);
    EXPECT_EQ(allowedOnly(pir2, pir2After, allowed), "");
    EXPECT_EQ(pir2After[74], 1);
    EXPECT_EQ(pir2After[109], 6);
    EXPECT_EQ(le(pir2After, 92, 2), uint32_t(f0.x()));
    EXPECT_EQ(le(pir2After, 96, 2), uint32_t(f1.x() - f0.x()));
    EXPECT_EQ(sim.store().record(723, 0), pir0After);

    // The motion page's rectangles ("MbRow" 201): no sensitivities; one
    // drawn past the frame's right edge stops there.
    js(QStringLiteral("ztSettings.open(516)"));
    ASSERT_TRUE(settingsShow(body, 516, 4)) << settingsMessage(body).toStdString();
    showChannel(3);
    EXPECT_FALSE(exists(QStringLiteral("pictureSens_0")));
    Drawing motion = Drawing::of(body, QStringLiteral("picture_RectRegion"));
    ASSERT_TRUE(motion.valid());
    const zt_devsim::RecordBytes m3 = sim.store().record(516, 3);
    EXPECT_EQ(QRect(int(le(m3, 76, 2)), int(le(m3, 78, 2)), int(le(m3, 80, 2)), int(le(m3, 82, 2))), QRect(100, 80, 300, 200));
    js(QStringLiteral("document.getElementById('picturePick_RectRegion_0').click()"));
    const QPoint m0 = motion.screen(QPointF(40, 20));
    ASSERT_TRUE(pageDrag(body, m0, motion.screen(QPointF(700, 120)) + QPoint(60, 0)));
    ASSERT_TRUE(save(516));
    const zt_devsim::RecordBytes m3After = sim.store().record(516, 3);
    EXPECT_EQ(allowedOnly(m3, m3After, range(76, 8)), "");
    EXPECT_EQ(le(m3After, 76, 2), uint32_t(motion.frameAt(m0).x()));
    EXPECT_EQ(le(m3After, 76, 2) + le(m3After, 80, 2), 704u) << "at the frame's edge";
    EXPECT_EQ(m3After[108], m3[108]) << "an unshown sensitivity is kept";

    // The third stream's area, in the 1920 x 1080 frame the record names: moved by a drag inside it.
    js(QStringLiteral("ztSettings.open(572)"));
    ASSERT_TRUE(settingsShow(body, 572, 4)) << settingsMessage(body).toStdString();
    Drawing area = Drawing::of(body, QStringLiteral("picture_rect"));
    ASSERT_TRUE(area.valid());
    EXPECT_EQ(area.frame, QSize(1920, 1080));
    EXPECT_FALSE(js(QStringLiteral("document.getElementById('param_areaSwitch').checked")).toBool());
    const QPoint a0 = area.screen(QPointF(480, 270)), a1 = area.screen(QPointF(880, 470));
    ASSERT_TRUE(pageDrag(body, a0, a1));
    const QPoint delta = area.frameAt(a1) - area.frameAt(a0);
    js(QStringLiteral("document.getElementById('param_areaSwitch').click()"));
    const zt_devsim::RecordBytes areaBefore = sim.store().record(704, 0), stream = sim.store().record(572, 0);
    ASSERT_TRUE(save(572));
    const zt_devsim::RecordBytes areaAfter = sim.store().record(704, 0);
    std::set<size_t> areaBytes = range(12, 4);
    areaBytes.insert(152);
    EXPECT_EQ(allowedOnly(areaBefore, areaAfter, areaBytes), "");
    EXPECT_EQ(le(areaAfter, 12, 2), uint32_t(delta.x()));
    EXPECT_EQ(le(areaAfter, 14, 2), uint32_t(delta.y()));
    EXPECT_EQ(areaAfter[152], 1);
    EXPECT_EQ(sim.store().record(572, 0), stream) << "the stream records are not this form's";
}

// The built-in client's colour restore and face mode limits against the
// simulator: the restore asked first and sent for the shown channel only, a
// refusal said; a face mode's factory limits fill the form and reach the
// device only with Save, in their four bytes.
TEST_F(WebWindowTest, TheBuiltInClientRestoresAChannelsColoursAndTakesAFaceModesLimits)
{
    SimRecorder sim([](zt_devsim::Bytes& b) {
        if (b.size() > 720) {
            b[169] = 4;
            b[512] = 2;
            b[720] = 4;
        }
    });
    zt_devsim::add_smart_records(sim.store(), -1);
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    const auto js = [&](const QString& s) { return runJs(body, s); };
    const auto showChannel = [&](int c) {
        js(QStringLiteral("var c=document.getElementById('paramChannel');c.value='%1';c.dispatchEvent(new Event('change'))").arg(c));
    };
    const auto questionShown = [&] { return !js(QStringLiteral("document.getElementById('question').hidden")).toBool(); };

    // The restore button only where the channel's record offers it (channel 1).
    js(QStringLiteral("ztSettings.open(508)"));
    ASSERT_TRUE(settingsShow(body, 508, 4)) << settingsMessage(body).toStdString();
    for (int c = 0; c < 3; ++c) {
        showChannel(c);
        EXPECT_EQ(js(QStringLiteral("document.getElementById('param_ShowDefault') !== null")).toBool(), c == 1) << c;
    }
    showChannel(1);
    EXPECT_EQ(js(QStringLiteral("document.getElementById('param_ShowDefault').textContent")).toString(), LoadStringFromID(8059));
    std::vector<zt_devsim::RecordBytes> colours;
    for (int c = 0; c < 4; ++c)
        colours.push_back(sim.store().record(508, c));
    const int colourSets = setsOf(*sim.dev, 508);
    // No: nothing sent.
    js(QStringLiteral("document.getElementById('param_ShowDefault').click()"));
    ASSERT_TRUE(questionShown());
    EXPECT_EQ(js(QStringLiteral("document.getElementById('questionText').textContent")).toString(), LoadStringFromID(8060));
    js(QStringLiteral("document.getElementById('questionNo').click()"));
    settle(500);
    EXPECT_EQ(setsOf(*sim.dev, 508), colourSets);
    // Yes: the channel's record read, then the restore sent for channel 1 alone.
    js(QStringLiteral("document.getElementById('param_ShowDefault').click();document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 508, 4));
    EXPECT_EQ(setsOf(*sim.dev, 508), colourSets + 1);
    const zt_devsim::RecordBytes restored = sim.store().record(508, 1);
    EXPECT_EQ(changedBytes(colours.at(1), restored), std::vector<size_t>{12});
    EXPECT_EQ(restored.at(12), 1) << "the restore flag";
    for (int c : {0, 2, 3})
        EXPECT_EQ(sim.store().record(508, c), colours.at(size_t(c))) << "channel " << c;
    // Refused for want of a right: said so, the record as it was.
    sim.store().refuse(508, true, 50);
    showChannel(1);
    js(QStringLiteral("document.getElementById('param_ShowDefault').click();document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsSays(body, 6081)) << settingsMessage(body).toStdString();
    EXPECT_EQ(sim.store().record(508, 1), restored);
    sim.store().refuse(508, true, 0);

    // The face page: the multi-angle mode's limits fill the form, nothing is sent yet.
    js(QStringLiteral("ztSettings.open(706)"));
    ASSERT_TRUE(settingsShow(body, 706, 4)) << settingsMessage(body).toStdString();
    showChannel(0);
    const zt_devsim::RecordBytes face = sim.store().record(706, 0);
    EXPECT_EQ(js(QStringLiteral("document.getElementById('paramFaceDefaults_873').textContent")).toString(), LoadStringFromID(6491));
    js(QStringLiteral("document.getElementById('paramFaceDefaults_874').click()"));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("ztSettings.state().dirty && !ztSettings.state().busy")).toBool(); }));
    const struct {
        const char* id;
        int value;
    } limits[] = {{"param_RollRange", 60}, {"param_PitchRange", 50}, {"param_YawRange", 90}, {"param_BlurStage", 60}};
    for (const auto& l : limits)
        EXPECT_EQ(js(QStringLiteral("parseInt(document.getElementById('%1').value,10)").arg(QLatin1String(l.id))).toInt(), l.value)
            << l.id;
    bool asked874 = false;
    for (const zt_devsim::Message& m : sim.dev->messages())
        asked874 = asked874 || (m.type == 217 && m.sub == 874);
    EXPECT_TRUE(asked874) << "the mode's defaults asked of the device";
    EXPECT_EQ(setsOf(*sim.dev, 706), 0);
    EXPECT_EQ(sim.store().record(706, 0), face);
    screenshot(w.get(), QStringLiteral("webclient_face_defaults.png"));
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    if (pump([&] { return questionShown(); }, 3000))
        js(QStringLiteral("document.getElementById('questionYes').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes saved = sim.store().record(706, 0);
    // Besides the limits only the rule segments the device marks unused
    // (a negative first coordinate) change: the page reads and writes them as zeros.
    const auto unusedSegmentZeroed = [&](size_t k) {
        if (k < 32 || k >= 160)
            return false;
        const size_t at = 32 + (k - 32) / 8 * 8;
        return int16_t(face.at(at) | (face.at(at + 1) << 8)) < 0 && saved.at(k) == 0;
    };
    for (size_t k : changedBytes(face, saved))
        EXPECT_TRUE((k >= 424 && k <= 427) || unusedSegmentZeroed(k)) << "byte " << k;
    EXPECT_EQ(std::vector<int>(saved.begin() + 424, saved.begin() + 428), std::vector<int>({60, 50, 90, 60}));
    EXPECT_EQ(saved.at(423), face.at(423)) << "the face type stays the record's own";
    EXPECT_FALSE(js(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("[T")));
}

// Certificate files in the built-in client: chosen only in the program's own
// chooser (no field to type a path), sent by the device page as the files'
// bytes; a save naming a file nobody chose here is refused unsent.
TEST_F(WebWindowTest, TheBuiltInClientSendsOnlyCertificateFilesChosenInTheProgramsChooser)
{
    SimRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    const auto js = [&](const QString& s) { return runJs(body, s); };
    QTemporaryDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QString cert = file("device.pem", "CERTIFICATE-BYTES"), key = file("device.key", "KEY-BYTES");
    const QString other = file("other.pem", "NEVER-CHOSEN");

    js(QStringLiteral("ztSettings.open(827)"));
    ASSERT_TRUE(settingsShow(body, 827, 1)) << settingsMessage(body).toStdString();
    // A path is never typed: the file keys have a chooser button and no field.
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#param_CerFile input, #param_KeyFile input').length")).toInt(), 0);
    const auto pick = [&](const char* key, const QString& path) {
        ChooserAnswer answer;
        answer.arm(path);
        js(QStringLiteral("document.getElementById('paramFilePick_%1').click()").arg(QLatin1String(key)));
        EXPECT_TRUE(pump([&] { return answer.seen; }, 20000));
        settle(300);
        return js(QStringLiteral("ztSettings.state().records[0].%1 || ''").arg(QLatin1String(key))).toString();
    };
    // Cancelled: nothing taken.
    EXPECT_EQ(pick("CerFile", QString()), QString());
    EXPECT_FALSE(js(QStringLiteral("ztSettings.state().dirty")).toBool());
    EXPECT_EQ(pick("CerFile", cert), cert);
    // The certificate without its key: said before anything is sent.
    const int certSets = setsOf(*sim.dev, 827);
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 9950)) << settingsMessage(body).toStdString();
    EXPECT_EQ(setsOf(*sim.dev, 827), certSets);
    EXPECT_EQ(pick("KeyFile", key), key);
    EXPECT_EQ(js(QStringLiteral("document.querySelector('#param_CerFile .fileName').textContent")).toString(),
              QStringLiteral("device.pem"));
    screenshot(w.get(), QStringLiteral("webclient_certificate_files.png"));
    const zt_devsim::RecordBytes before = sim.store().record(827, 0);
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes after = sim.store().record(827, 0);
    EXPECT_EQ(after.at(16), 17);
    EXPECT_EQ(after.at(20), 9);
    EXPECT_EQ(std::string(after.begin() + 56, after.begin() + 56 + 26), "CERTIFICATE-BYTESKEY-BYTES");
    for (size_t k : changedBytes(before, after))
        EXPECT_TRUE((k >= 16 && k < 24) || (k >= 56 && k < 56 + 26)) << "byte " << k; // the two length words, the files

    // Files nobody chose here, straight through the bridge: refused unsent, said.
    const int sets827 = setsOf(*sim.dev, 827), sets823 = setsOf(*sim.dev, 823);
    const struct {
        int page;
        QJsonObject save;
    } unchosen[] = {
        {827, {{"HttpsEnable", 1}, {"FileType", 0}, {"CerFile", other}, {"KeyFile", key}}},
        {827, {{"HttpsEnable", 1}, {"FileType", 0}, {"CerFile", cert}, {"KeyFile", QStringLiteral("/etc/hostname")}}},
        {827, {{"HttpsEnable", 1}, {"CerFile", 5}, {"KeyFile", key}}},
        {823, {{"CerType", 1}, {"bInstall", true}, {"filePath", other}}},
    };
    for (const auto& u : unchosen) {
        const QString save = QString::fromUtf8(QJsonDocument(u.save).toJson(QJsonDocument::Compact));
        js(QStringLiteral("window.refusedAnswer=undefined;ztRequest(%1,1,2000,%2,function(r){window.refusedAnswer=JSON.stringify(r);})")
               .arg(u.page)
               .arg(QString::fromUtf8(QJsonDocument(QJsonArray{save}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
        ASSERT_TRUE(pump([&] { return js(QStringLiteral("window.refusedAnswer !== undefined")).toBool(); }, 20000)) << save.toStdString();
        EXPECT_EQ(js(QStringLiteral("window.refusedAnswer")).toString(), QStringLiteral("{\"result\":0}")) << save.toStdString();
    }
    EXPECT_EQ(setsOf(*sim.dev, 827), sets827);
    EXPECT_EQ(setsOf(*sim.dev, 823), sets823);

    // The upload page: the chosen file sent whole, the kind as typed.
    js(QStringLiteral("ztSettings.open(823)"));
    ASSERT_TRUE(settingsShow(body, 823, 1)) << settingsMessage(body).toStdString();
    js(QStringLiteral("var n=document.getElementById('param_CerType');n.value='3';n.dispatchEvent(new Event('change'));"
                      "document.getElementById('param_bInstall').click()"));
    EXPECT_EQ(pick("filePath", cert), cert);
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes up = sim.store().record(823, 0);
    EXPECT_EQ(up.at(4), 3);
    EXPECT_EQ(std::string(up.begin() + 8, up.begin() + 8 + 17), "CERTIFICATE-BYTES");
    EXPECT_EQ(up.at(5128), 17);
    EXPECT_EQ(setsOf(*sim.dev, 823), sets823 + 1);
    EXPECT_FALSE(js(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("[T")));
}

// FTP's encrypted mode in the built-in client: the certificate and private
// key are PEM texts loaded from files of the program's own chooser. A file
// larger than the field, one without PEM text, or a path nobody chose is
// said beside the field and leaves the record; the texts loaded reach the
// device in their fields only, a text of exactly the field's size whole.
TEST_F(WebWindowTest, TheBuiltInClientLoadsFtpsPemTextsFromChosenFilesOnly)
{
    SimRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 860);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    const auto js = [&](const QString& s) { return runJs(body, s); };
    QTemporaryDir dir;
    const auto file = [&](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    const QByteArray certPem = "-----BEGIN CERTIFICATE-----\n" + QByteArray(1200, 'C') + "\n-----END CERTIFICATE-----\n";
    QByteArray keyPem = "-----BEGIN PRIVATE KEY-----\n";
    const QByteArray keyEnd = "\n-----END PRIVATE KEY-----\n";
    keyPem += QByteArray(4096 - keyPem.size() - keyEnd.size(), 'K') + keyEnd;
    ASSERT_EQ(keyPem.size(), 4096);
    const QString cert = file("ftp.crt", certPem), key = file("ftp.key", keyPem);
    const QString large = file("large.pem", keyPem + "\n");
    const QString binary = file("ftp.der", QByteArray("\x30\x82\x04\x00\x00\x01", 6) + QByteArray(300, '\x7f'));
    const QString plain = file("notes.txt", "a text file with no PEM block\n");

    js(QStringLiteral("ztSettings.open(549)"));
    ASSERT_TRUE(settingsShow(body, 549, 1)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes before = sim.store().record(549, 0);
    const auto shown = [&](const char* id) {
        return js(QStringLiteral("document.getElementById('%1') !== null").arg(QLatin1String(id))).toBool();
    };
    const auto state = [&](const char* key) {
        return js(QStringLiteral("document.getElementById('paramPemState_%1').textContent").arg(QLatin1String(key))).toString();
    };
    const auto note = [&](const char* key) {
        return js(QStringLiteral("(document.getElementById('paramError_%1')||{}).textContent||''").arg(QLatin1String(key))).toString();
    };
    // The mode's choice shows the two texts at once, and only in mode 2.
    ASSERT_TRUE(shown("paramPemPick_CertPem"));
    js(QStringLiteral("var s=document.getElementById('param_EncMode');s.value='0';s.dispatchEvent(new Event('change'))"));
    EXPECT_FALSE(shown("paramPemPick_CertPem"));
    EXPECT_FALSE(shown("paramPemPick_PrivateKey"));
    js(QStringLiteral("var s=document.getElementById('param_EncMode');s.value='2';s.dispatchEvent(new Event('change'))"));
    ASSERT_TRUE(shown("paramPemPick_CertPem"));
    ASSERT_TRUE(shown("paramPemPick_PrivateKey"));
    // The length is shown, never the text.
    EXPECT_EQ(state("CertPem"), LoadStringFromID(9966).arg(38));
    EXPECT_FALSE(js(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("MIIFtpKey")));
    const auto load = [&](const char* key, const QString& path) {
        ChooserAnswer answer;
        answer.arm(path);
        js(QStringLiteral("document.getElementById('paramPemPick_%1').click()").arg(QLatin1String(key)));
        EXPECT_TRUE(pump([&] { return answer.seen; }, 20000));
        settle(500);
        return js(QStringLiteral("ztSettings.state().records[0].%1").arg(QLatin1String(key))).toString();
    };
    const QString oldCert = QStringLiteral("-----BEGIN CERTIFICATE-----\nMIIFtpCert");
    // Refused files: said beside the field, the record as it was.
    const struct {
        QString path;
        int text;
    } refused[] = {{large, 9968}, {binary, 9970}, {plain, 9970}};
    for (const auto& r : refused) {
        EXPECT_EQ(load("CertPem", r.path), oldCert) << r.path.toStdString();
        EXPECT_TRUE(pump([&] { return note("CertPem") == LoadStringFromID(r.text).arg(4096); }, 10000))
            << r.path.toStdString() << " " << note("CertPem").toStdString();
    }
    // Cancelled: nothing taken, nothing said.
    EXPECT_EQ(load("PrivateKey", QString()), QStringLiteral("-----BEGIN PRIVATE KEY-----\nMIIFtpKey-Zr40"));
    EXPECT_EQ(note("PrivateKey"), QString());
    // A path nobody chose here, straight through the bridge: refused unread.
    js(QStringLiteral("window.pemOut=undefined;ztForms.pemText(%1,4096,function(o){window.pemOut=JSON.stringify(o);})")
           .arg(QString::fromUtf8(QJsonDocument(QJsonArray{cert}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("window.pemOut !== undefined")).toBool(); }, 10000));
    EXPECT_EQ(js(QStringLiteral("window.pemOut")).toString(), QStringLiteral("{\"error\":9969,\"ok\":false}"));
    // The refusals sent nothing; Save is still free (a note holds nothing back).
    EXPECT_EQ(sim.store().record(549, 0), before);
    EXPECT_EQ(load("CertPem", cert), QString::fromLatin1(certPem));
    EXPECT_EQ(note("CertPem"), QString());
    EXPECT_EQ(state("CertPem"), LoadStringFromID(9966).arg(certPem.size()));
    EXPECT_EQ(load("PrivateKey", key), QString::fromLatin1(keyPem));
    screenshot(w.get(), QStringLiteral("webclient_ftp_pem.png"));
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    const zt_devsim::RecordBytes after = sim.store().record(549, 0);
    ASSERT_EQ(after.size(), 8800u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after.data()) + 416, certPem.size()), certPem);
    EXPECT_EQ(after.at(416 + size_t(certPem.size())), 0);
    // Exactly the field's 4096 bytes: whole, with no terminating zero.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after.data()) + 4576, 4096), keyPem);
    EXPECT_EQ(after.at(8736), 2);
    for (size_t k : changedBytes(before, after))
        EXPECT_TRUE((k >= 416 && k < 416 + 4096) || (k >= 4576 && k < 4576 + 4096)) << "byte " << k;
}

// The IP filter of an older recorder in the built-in client: the device's
// list of eight holds two entries in use, an empty one, two more in use
// behind it and three empty. The list grows into the four empty entries
// only, an entry left without an address is refused unsent, and shortened
// entries go back empty; the two behind the gap are never overwritten.
TEST_F(WebWindowTest, TheBuiltInClientsIpFilterGrowsIntoTheDevicesEmptyEntries)
{
    SimRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 860);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(clientIdle(body));
    const auto js = [&](const QString& s) { return runJs(body, s); };
    const std::vector<zt_devsim::RecordBytes> before = sim.store().entries(547);
    ASSERT_EQ(before.size(), 8u);
    js(QStringLiteral("ztSettings.open(547)"));
    ASSERT_TRUE(settingsShow(body, 547, 1)) << settingsMessage(body).toStdString();
    const auto entries = [&] { return js(QStringLiteral("ztSettings.state().records[0].IpInfo.length")).toInt(); };
    const auto enabled = [&](const char* id) {
        return !js(QStringLiteral("document.getElementById('%1').disabled").arg(QLatin1String(id))).toBool();
    };
    const auto type = [&](int i, const QString& address) {
        js(QStringLiteral("var e=document.getElementById('param_IpInfo.%1');e.value='%2';e.dispatchEvent(new Event('change'))")
               .arg(i)
               .arg(address));
        return pump([&] {
            return js(QStringLiteral("ztSettings.state().records[0].IpInfo[%1].IPAddr_3").arg(i)).toString() ==
                   address.section(QLatin1Char('.'), 3);
        }, 5000);
    };
    const auto add = [&] { js(QStringLiteral("document.getElementById('paramGrowAdd').click()")); };
    EXPECT_EQ(entries(), 2);
    // A new entry left at 0.0.0.0 would end the device's list there: refused, nothing sent.
    add();
    ASSERT_EQ(entries(), 3);
    const int sets = setsOf(*sim.dev, 547);
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(pump([&] { return settingsMessage(body) == LoadStringFromID(9971).arg(3); }, 10000))
        << settingsMessage(body).toStdString();
    settle(300);
    EXPECT_EQ(setsOf(*sim.dev, 547), sets);
    // Up to the empty entries' room (six), no more.
    for (int i = 0; i < 6; ++i)
        add();
    EXPECT_EQ(entries(), 6);
    EXPECT_FALSE(enabled("paramGrowAdd"));
    for (int i = 2; i < 6; ++i)
        ASSERT_TRUE(type(i, QStringLiteral("192.168.1.%1").arg(100 + i))) << i;
    screenshot(w.get(), QStringLiteral("webclient_ip_filter.png"));
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 547, 1));
    std::vector<zt_devsim::RecordBytes> saved = sim.store().entries(547);
    ASSERT_EQ(saved.size(), 8u);
    for (size_t k : {0u, 1u, 3u, 4u})
        EXPECT_EQ(saved[k], before[k]) << k;
    const size_t filled[] = {2, 5, 6, 7};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::vector<int>(saved[filled[i]].begin() + 8, saved[filled[i]].begin() + 12),
                  (std::vector<int>{192, 168, 1, int(102 + i)})) << filled[i];
        EXPECT_EQ(saved[filled[i]][12], 1) << filled[i];
        EXPECT_EQ(le(saved[filled[i]], 0, 4), 16u);
    }
    // Read back, all eight are in use and shown in the device's order; the list is full.
    EXPECT_EQ(entries(), 8);
    EXPECT_EQ(js(QStringLiteral("ztSettings.state().records[0].IpInfo[3].IPAddr_3")).toInt(), 14);
    EXPECT_FALSE(enabled("paramGrowAdd"));
    // Two removed go back empty; the others stay.
    js(QStringLiteral("document.getElementById('paramGrowRemove').click()"));
    js(QStringLiteral("document.getElementById('paramGrowRemove').click()"));
    EXPECT_EQ(entries(), 6);
    js(QStringLiteral("document.getElementById('paramSave').click()"));
    ASSERT_TRUE(settingsSays(body, 6090)) << settingsMessage(body).toStdString();
    ASSERT_TRUE(settingsShow(body, 547, 1));
    const std::vector<zt_devsim::RecordBytes> shortened = sim.store().entries(547);
    ASSERT_EQ(shortened.size(), 8u);
    EXPECT_EQ(shortened[6][8], 0);
    EXPECT_EQ(shortened[7][8], 0);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(shortened[k], saved[k]) << k;
    EXPECT_EQ(entries(), 6);
    EXPECT_TRUE(enabled("paramGrowAdd"));
}

// An IP channel's camera changed and a found camera's network changed in
// the built-in client against the simulator's recorder: the password field
// masked and empty (an empty one sends the stored password back), only the
// edited bytes of the channel change, Cancel and No send nothing, bad
// addresses and refusals are said.
TEST_F(WebWindowTest, TheBuiltInClientChangesAnIpChannelsCameraAndAFoundCamerasNetwork)
{
    SimRecorder sim([](zt_devsim::Bytes& b) {
        if (b.size() > 233)
            b[233] = 2; // "MaxPOENum"
    });
    zt_devsim::add_recorder_records(sim.store());
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    ASSERT_NE(body, nullptr);
    w->setDev(sim.d.get());
    w->resize(1100, 760);
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(pump([&] { return runJs(body, QStringLiteral("ztIpcChannels.state().offered")).toBool(); }, 60000));
    ASSERT_TRUE(clientIdle(body));
    const auto js = [&](const QString& s) { return runJs(body, s); };
    js(QStringLiteral("document.getElementById('nav_ipcchannels').click()"));
    const auto idle = [&] { return pump([&] { return !js(QStringLiteral("ztIpcChannels.state().pending")).toBool(); }, 40000); };
    const auto message = [&] { return js(QStringLiteral("document.getElementById('ipcMessage').textContent")).toString(); };
    const auto sets = [&] { return sim.pageMessages(216, 530); };
    const auto cellText = [&](const char* table, int row, int col) {
        return js(QStringLiteral("document.querySelectorAll('#%1 tbody tr')[%2].cells[%3].textContent.trim()")
                      .arg(QLatin1String(table)).arg(row).arg(col)).toString();
    };
    const auto text = [](const zt_devsim::RecordBytes& r, size_t at, size_t n) {
        const std::string s(r.begin() + long(at), r.begin() + long(at + n));
        return s.substr(0, s.find('\0'));
    };
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("ztIpcChannels.state().channels.length")).toInt() == 4; }, 40000));
    ASSERT_TRUE(idle());
    const QStringList secrets = [] {
        QStringList s;
        for (const std::string& t : zt_devsim::recorder_secrets())
            s << QString::fromStdString(t);
        return s;
    }();
    const auto noSecretShown = [&](const char* where) {
        const QString shown = js(QStringLiteral("document.body.innerText")).toString();
        for (const QString& s : secrets)
            EXPECT_FALSE(shown.contains(s)) << where << ": " << s.toStdString();
        for (const QString& k : js(QStringLiteral("ztMessages.map(function(m){return m.kind;})")).toStringList())
            for (const QString& s : secrets)
                EXPECT_FALSE(k.contains(s)) << where << ": " << k.toStdString();
    };

    // No channel selected: said, no dialog.
    js(QStringLiteral("document.getElementById('ipcChange').click()"));
    EXPECT_EQ(message(), LoadStringFromID(6749));
    EXPECT_FALSE(js(QStringLiteral("document.getElementById('ipcChangeDialog') !== null")).toBool());
    // Channel 2's camera: the dialog shows it, the password masked and empty.
    js(QStringLiteral("document.querySelectorAll('#ipcChannelTable tbody tr')[2].click();document.getElementById('ipcChange').click()"));
    ASSERT_TRUE(js(QStringLiteral("document.getElementById('ipcChangeDialog') !== null")).toBool());
    EXPECT_EQ(js(QStringLiteral("document.getElementById('ipcAddress').value")).toString(), QStringLiteral("192.168.1.20"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('ipcPort').value")).toString(), QStringLiteral("9000"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('ipcPassword').type")).toString(), QStringLiteral("password"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('ipcPassword').value")).toString(), QString());
    noSecretShown("change dialog");
    screenshot(w.get(), QStringLiteral("webclient_ipc_change.png"));
    // Cancel: nothing sent.
    const int atStart = sets();
    js(QStringLiteral("document.getElementById('ipcChangeDialogCancel').click()"));
    EXPECT_FALSE(js(QStringLiteral("document.getElementById('ipcChangeDialog') !== null")).toBool());
    settle(300);
    EXPECT_EQ(sets(), atStart);
    // The alias edited, the password left empty: only the alias bytes change,
    // the stored password goes back as it was.
    std::vector<zt_devsim::RecordBytes> before;
    for (int ch = 0; ch < 4; ++ch)
        before.push_back(sim.store().record(530, ch));
    js(QStringLiteral("document.getElementById('ipcChange').click();document.getElementById('ipcAlias').value='Hall';"
                      "document.getElementById('ipcChangeDialogOk').click()"));
    ASSERT_TRUE(pump([&] { return sets() == atStart + 1; }, 40000));
    ASSERT_TRUE(pump([&] { return message() == LoadStringFromID(6742); }, 40000)) << message().toStdString();
    ASSERT_TRUE(idle());
    zt_devsim::RecordBytes ch2 = sim.store().record(530, 2);
    EXPECT_EQ(text(ch2, 288, 36), "Hall");
    EXPECT_EQ(text(ch2, 52, 36), "HallCam-Wq83");
    for (size_t k : changedBytes(before.at(2), ch2))
        EXPECT_TRUE(k >= 288 && k < 288 + 36) << "byte " << k;
    for (int ch : {0, 1, 3})
        EXPECT_EQ(sim.store().record(530, ch), before.at(size_t(ch))) << "channel " << ch;
    EXPECT_EQ(cellText("ipcChannelTable", 2, 5), QStringLiteral("Hall"));
    // A new port and password typed: they reach their bytes.
    const zt_devsim::RecordBytes hall = ch2;
    js(QStringLiteral("document.querySelectorAll('#ipcChannelTable tbody tr')[2].click();document.getElementById('ipcChange').click();"
                      "document.getElementById('ipcPort').value='9100';document.getElementById('ipcPassword').value='NewPass-7';"
                      "document.getElementById('ipcChangeDialogOk').click()"));
    ASSERT_TRUE(pump([&] { return sets() == atStart + 2; }, 40000));
    ASSERT_TRUE(idle());
    ch2 = sim.store().record(530, 2);
    EXPECT_EQ(text(ch2, 52, 36), "NewPass-7");
    EXPECT_EQ(ch2.at(12) | (ch2.at(13) << 8), 9100);
    for (size_t k : changedBytes(hall, ch2))
        EXPECT_TRUE((k >= 12 && k < 16) || (k >= 52 && k < 52 + 36)) << "byte " << k;
    EXPECT_EQ(cellText("ipcChannelTable", 2, 2), QStringLiteral("9100"));
    // A port typed past its range, a fraction or an exponent: refused beside the field, the
    // dialog kept, nothing sent (never clamped or rounded into another port).
    js(QStringLiteral("document.querySelectorAll('#ipcChannelTable tbody tr')[2].click();document.getElementById('ipcChange').click()"));
    ASSERT_TRUE(js(QStringLiteral("document.getElementById('ipcChangeDialog') !== null")).toBool());
    const int beforeBadPorts = sets();
    for (const char* bad : {"65536", "-1", "80.5", "1e3", ""}) {
        SCOPED_TRACE(bad);
        js(QStringLiteral("(function(){var e=document.getElementById('ipcPort');e.focus();e.select();})()"));
        QWidget* input = body->webView()->focusProxy();
        QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input, Qt::Key_Backspace);
        QTest::keyClicks(input, QLatin1String(bad));
        ASSERT_TRUE(pump([&] {
            return js(QStringLiteral("(function(){var e=document.getElementById('ipcError_ipcPort');return e?e.textContent:'';})()"))
                       .toString() == LoadStringFromID(9957).arg(0).arg(65535);
        }, 5000));
        js(QStringLiteral("document.getElementById('ipcChangeDialogOk').click()"));
        EXPECT_TRUE(js(QStringLiteral("document.getElementById('ipcChangeDialog') !== null")).toBool()) << "kept open";
    }
    screenshot(w.get(), QStringLiteral("webclient_ipc_bad_port.png"));
    js(QStringLiteral("document.getElementById('ipcChangeDialogCancel').click()"));
    settle(300);
    EXPECT_EQ(sets(), beforeBadPorts);
    EXPECT_EQ(sim.store().record(530, 2), ch2);
    // Refused for want of a right: said so, the channel as it was.
    sim.store().refuse(530, true, 50);
    js(QStringLiteral("document.querySelectorAll('#ipcChannelTable tbody tr')[2].click();document.getElementById('ipcChange').click();"
                      "document.getElementById('ipcAlias').value='Gate';document.getElementById('ipcChangeDialogOk').click()"));
    ASSERT_TRUE(pump([&] { return message() == LoadStringFromID(6743); }, 40000)) << message().toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sim.store().record(530, 2), ch2);
    sim.store().refuse(530, true, 0);

    // A found camera's network: none selected is said; the dialog, then the question.
    js(QStringLiteral("document.getElementById('ipcSearch').click()"));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("ztIpcChannels.state().found.length")).toInt() > 0; }, 40000));
    ASSERT_TRUE(idle());
    js(QStringLiteral("document.getElementById('ipcNetwork').click()"));
    EXPECT_EQ(message(), LoadStringFromID(6750));
    const int side =
        js(QStringLiteral("ztIpcChannels.state().found.findIndex(function(c){return c.IPAddr==='192.168.1.20'&&c.port===9001;})")).toInt();
    ASSERT_GE(side, 0);
    const auto openNetwork = [&](const QString& address) {
        js(QStringLiteral("document.querySelectorAll('#ipcFoundTable tbody tr')[%1].cells[1].click();"
                          "document.getElementById('ipcNetwork').click();document.getElementById('ipcNewAddress').value='%2';")
               .arg(side).arg(address));
    };
    openNetwork(QStringLiteral("192.168.1.40"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('ipcNetPassword').type")).toString(), QStringLiteral("password"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('ipcNetPassword').value")).toString(), QString());
    noSecretShown("network dialog");
    screenshot(w.get(), QStringLiteral("webclient_ipc_network.png"));
    // No: nothing goes.
    js(QStringLiteral("document.getElementById('ipcNetworkDialogOk').click()"));
    EXPECT_EQ(js(QStringLiteral("document.getElementById('questionText').textContent")).toString(), LoadStringFromID(6741));
    js(QStringLiteral("document.getElementById('questionNo').click()"));
    settle(500);
    EXPECT_TRUE(sim.store().network_changes().empty());
    // Not an address: said, nothing asked or sent.
    for (const char* bad : {"300.1.1.1", "192.168.1", "camera"}) {
        openNetwork(QLatin1String(bad));
        js(QStringLiteral("document.getElementById('ipcNetworkDialogOk').click()"));
        EXPECT_EQ(message(), LoadStringFromID(6751)) << bad;
        EXPECT_TRUE(js(QStringLiteral("document.getElementById('question').hidden")).toBool()) << bad;
    }
    EXPECT_TRUE(sim.store().network_changes().empty());
    // Yes: the new address goes with the camera's stored password.
    openNetwork(QStringLiteral("192.168.1.40"));
    js(QStringLiteral("document.getElementById('ipcNetworkDialogOk').click();document.getElementById('questionYes').click()"));
    ASSERT_TRUE(pump([&] { return !sim.store().network_changes().empty(); }, 40000));
    ASSERT_TRUE(pump([&] { return message() == LoadStringFromID(6742); }, 40000)) << message().toStdString();
    ASSERT_TRUE(idle());
    ASSERT_EQ(sim.store().network_changes().size(), 1u);
    const zt_devsim::RecordBytes net = sim.store().network_changes().front();
    EXPECT_EQ(std::vector<int>(net.begin() + 316, net.begin() + 320), std::vector<int>({192, 168, 1, 40}));
    EXPECT_EQ(net.at(4), 0xE7) << "999: a found camera has no channel";
    EXPECT_EQ(text(net, 732, 32), "SideCam-Ub26");
    EXPECT_GE(js(QStringLiteral("ztIpcChannels.state().found.findIndex(function(c){return c.IPAddr==='192.168.1.40';})")).toInt(), 0);
    noSecretShown("after the changes");
    EXPECT_FALSE(js(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("[T")));
}

// A recorder that takes the connection and never answers the login: the
// client gets its start data but no login reply; after the (scaled) start
// time-out the program's pop-up and the client's banner say so.
TEST_F(WebWindowTest, ADeviceThatNeverLogsInEndsTheStartWithTheTimeOutText)
{
    static const bool sdk = [] { return ZTNetInit(), true; }();
    (void)sdk;
    const zt_devsim::Profile p = zt_devsim::make_profile("nvr-silent");
    auto dev = zt_devsim::start_profile_device(p);
    auto d = std::make_unique<DeviceIteminfo>(true, nullptr);
    d->m_ID = 7;
    d->m_Name = QStringLiteral("silent");
    d->m_Address = QStringLiteral("127.0.0.1");
    d->m_Port = dev->port();
    d->m_WebPort = dev->port();
    d->m_User = QStringLiteral("admin");
    d->m_Password = QStringLiteral("123456");
    d->m_EnableHttpCheck = false;
    d->login(false, false, QString());
    ASSERT_TRUE(dev->wait_for_logins(1, std::chrono::seconds(30)));
    EXPECT_EQ(dev->logins().back().result, 0xFFFF);
    EXPECT_NE(d->m_LoginStatus, int(DevLogin_Online));
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    w->setDev(d.get());
    w->resize(900, 600);
    w->show();
    Msg().Popup(QString(), 0, false, false, 1, false);
    w->startPage(0, QString(), QStringLiteral("ENU"), 23); // returns at the time-out
    EXPECT_FALSE(body->started());
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(987));
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("document.getElementById('banner').getAttribute('data-state')")).toString()
               == QLatin1String("timeout");
    }, 30000));
    EXPECT_EQ(runJs(body, QStringLiteral("document.getElementById('banner').textContent")).toString(), LoadStringFromID(987));
    EXPECT_FALSE(runJs(body, QStringLiteral("document.getElementById('banner').hidden")).toBool());
    EXPECT_FALSE(body->loginRspSent());
    // The client asked for the login reply once and sent no parameter request.
    const QStringList kinds = runJs(body, QStringLiteral("ztMessages.map(function(m){return m.dir+' '+m.kind;})")).toStringList();
    EXPECT_EQ(kinds.filter(QStringLiteral("out request")).size(), 0);
    EXPECT_EQ(kinds.filter(QStringLiteral("out msgID 1")).size(), 1);
    screenshot(w.get(), QStringLiteral("webclient_timeout.png"));
    w.reset();
    d->logout();
}

// A window closed with a reply still on its way gets none (the worker drops
// it; ASan would see a reply reaching the freed window).
TEST_F(WebWindowTest, AWindowClosedWithARequestOnItsWayGetsNoReply)
{
    SimRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    zt_devsim::Script late;
    late.delay_ms = 1500;
    sim.dev->features().script(211, late);
    for (int i = 0; i < 3; ++i) {
        auto w = std::make_unique<ztWebPage>(nullptr, true);
        auto* body = qobject_cast<ztWebWindow*>(w->webBody());
        w->setDev(sim.d.get());
        w->startPage(0, QString(), QStringLiteral("ENU"), 23);
        const int before = sim.pageMessages(211, 516);
        body->page()->bridge()->recvMsgFromWeb(QStringLiteral(R"({"message":516,"optType":0,"type":1000,"data":""})"));
        ASSERT_TRUE(pump([&] { return sim.pageMessages(211, 516) > before; }, 30000));
        w.reset(); // the query's answer is still to come
        settle(2500);
    }
}

// Remote tests through the bridge as the simulator got them: the relay
// account for "Auto" (the password only as its SHA-256 in the device's
// log), the client's own account kept; two tests in a row; the online
// upgrade's request; an offline device starts none.
TEST_F(WebWindowTest, RemoteTestsReachTheSimulatorWithTheRelayAccountAndOneAtATime)
{
    const QString relayPassword = QStringLiteral("p4ssw0rdOfTheRelayAccountFortyFourCharsLong1");
    ZtSettingsStore* ini = ZTAppSettingItemBase::settings();
    ini->setValue(QStringLiteral("MailRelay/MailRelayHost"), QStringLiteral("smtp.relay.example"));
    ini->setValue(QStringLiteral("MailRelay/MailRelayUser"), QStringLiteral("RELAYUSER0123456789A"));
    ini->setValue(QStringLiteral("MailRelay/MailRelayPassword"), relayPassword);
    ini->setValue(QStringLiteral("MailRelay/MailRelaySender"), QStringLiteral("relay@relay.example"));
    zt_devsim::DeviceConfig c;
    c.channels = 2;
    zt_devsim::Device sim(c);
    ASSERT_TRUE(loginOverThePrivateProtocol(*a, sim));
    auto w = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w->webBody());
    w->setDev(a.get());
    std::unique_ptr<QSignalSpy> out;
    QTimer::singleShot(0, [&] { out = std::make_unique<QSignalSpy>(body->page()->bridge(), &ztWebConext::sendToWebData); });
    w->show();
    w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    ASSERT_TRUE(out);
    ASSERT_TRUE(pump([&] { return body->loginRspSent(); }, 30000));
    const auto message = [](int sub, const QJsonObject& data) {
        return QJsonObject{{"msgID", 41}, {"MainType", 41}, {"SubType", sub},
                           {"Data", QJsonObject{{"ID", 1}, {"RemoteTestData", data}}}};
    };
    // A message of the client through the bridge.
    const auto send = [&](int sub, const QJsonObject& data) {
        const QString text = QString::fromUtf8(QJsonDocument(message(sub, data)).toJson(QJsonDocument::Compact));
        bool done = false;
        body->page()->runJavaScript(
            QStringLiteral("ztBridge.recvJsonData(%1)")
                .arg(QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact)).mid(1).chopped(1)),
            [&](const QVariant&) { done = true; });
        pump([&] { return done; }, 10000);
    };
    const auto logged = [&](size_t n) { return pump([&] { return sim.features().test_log().size() >= n; }, 15000); };
    const auto sha = [](const QString& t) {
        return QString::fromLatin1(QCryptographicHash::hash(t.toUtf8(), QCryptographicHash::Sha256).toHex());
    };
    const QJsonObject autoAccount{{"SMTP", "Auto"}, {"username", "Auto"}, {"SendEmailPW", "Auto"},
                                  {"SendEmail", "Front door"}, {"RecvEmail", "ops@site.example"}, {"Port", 465}};
    send(427, autoAccount);
    ASSERT_TRUE(logged(1));
    EXPECT_EQ(sim.features().test_log().at(0),
              ("test type=427 length=1044 SMTP=smtp.relay.example SendEmail=Front door<relay@relay.example>"
               " username=RELAYUSER0123456789A SendEmailPW.sha256=" + sha(relayPassword)).toStdString());
    QJsonObject own = autoAccount;
    own.insert("SMTP", "auto"); // not the relay's word
    own.insert("SendEmailPW", "mine");
    send(413, own);
    ASSERT_TRUE(logged(2));
    EXPECT_EQ(sim.features().test_log().at(1),
              ("test type=413 length=308 SMTP=auto SendEmail=Front door username=Auto SendEmailPW.sha256="
               + sha(QStringLiteral("mine"))).toStdString());

    // Two tests in a row: both reach the device and the second's answer
    // the client. (The simulator answers a test before its start returns,
    // so a stopped test's late answer cannot be staged here.)
    zt_devsim::Bytes first(504, 0), second(504, 0);
    std::memcpy(first.data() + 4, "first", 5);
    std::memcpy(second.data() + 4, "second", 6);
    sim.features().set_test_answer(302, first);
    sim.features().set_test_answer(323, second);
    out->clear();
    body->remoteTest(message(302, QJsonObject{{"HostName", "cam.ddns.example"}}));
    body->remoteTest(message(323, QJsonObject{{"FtpIpAddr", "10.0.0.9"}}));
    ASSERT_TRUE(pump([&] { return !messages(*out, 7, 323).isEmpty(); }, 15000));
    EXPECT_EQ(messages(*out, 7, 323).at(0).value("Data").toObject().value("RetMsg").toString(), QStringLiteral("second"));
    ASSERT_TRUE(logged(4));
    EXPECT_EQ(sim.features().test_log().at(2).rfind("test type=302 ", 0), 0u);
    EXPECT_EQ(sim.features().test_log().at(3).rfind("test type=323 ", 0), 0u);

    // The online upgrade (msgID 105): the device object asks the device
    // for its firmware; the client is answered nothing.
    const auto versionChecks = [&] {
        const std::vector<uint16_t> all = zt_devsim::status_requests(sim);
        return std::count(all.begin(), all.end(), uint16_t(615));
    };
    // The client's own page reads are answered first (they are not what is looked at here).
    ASSERT_TRUE(pump([&] {
        return runJs(body, QStringLiteral("ztRequests.current===null&&ztRequests.queue.length===0")).toBool();
    }, 60000));
    const auto checksBefore = versionChecks();
    const int sentBefore = out->size();
    bool done = false;
    body->page()->runJavaScript(QStringLiteral("ztBridge.recvJsonData('{\"msgID\":105,\"MainType\":105,\"SubType\":0}')"),
                                [&](const QVariant&) { done = true; });
    ASSERT_TRUE(pump([&] { return done && versionChecks() == checksBefore + 1; }, 15000)) << versionChecks();
    settle(300);
    for (int i = sentBefore; i < out->size(); ++i) {
        const int main = QJsonDocument::fromJson(out->at(i).at(0).toString().toUtf8()).object().value("MainType").toInt();
        EXPECT_TRUE(main == 3 || main == 57) << out->at(i).at(0).toString().toStdString(); // status and size reports only
    }

    // Offline: nothing starts, nothing is answered.
    a->logout();
    a->m_LoginStatus = 0; // as the registry marks it
    out->clear();
    send(323, QJsonObject{{"FtpIpAddr", "10.0.0.9"}});
    settle(500);
    EXPECT_EQ(sim.features().test_log().size(), 4u);
    EXPECT_TRUE(messages(*out, 7, 323).isEmpty());
    w.reset();
}

// --- live pictures -------------------------------------------------------------

// The picture server's peer as the client's image element is: one request
// line, then the response heads and the JPEG parts as they come.
struct PictureClient {
    QTcpSocket socket;
    QByteArray bytes;
    QString token;
    explicit PictureClient(ztWebServer* server) : token(server->token())
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { bytes += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, server->listenPort());
        socket.waitForConnected(5000);
    }
    void ask(int channel, int kind)
    {
        socket.write(QStringLiteral("GET /%1/action?ch=%2,streamType=%3,w=300,h=250,t=%4,end HTTP/1.1\r\n\r\n")
                         .arg(token)
                         .arg(channel)
                         .arg(kind)
                         .arg(QDateTime::currentMSecsSinceEpoch())
                         .toLatin1());
        socket.flush();
    }
    int heads() const { return bytes.count("HTTP/1.1 200 OK\r\n"); }
    QList<QImage> pictures() const
    {
        QList<QImage> out;
        for (int at = 0; (at = bytes.indexOf("Content-Length: ", at)) >= 0;) {
            const int end = bytes.indexOf("\r\n\r\n", at);
            if (end < 0)
                break;
            const int n = bytes.mid(at + 16, end - at - 16).toInt();
            if (end + 4 + n > bytes.size())
                break;
            out << QImage::fromData(bytes.mid(end + 4, n), "JPEG");
            at = end + 4 + n;
        }
        return out;
    }
};

// Mean brightness of a picture, 0 to 255.
double brightness(const QImage& image)
{
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            sum += g.constScanLine(y)[x];
    return g.isNull() ? 0 : sum / (double(g.width()) * g.height());
}

// The clock of the picture rate and the silence, driven by the test.
std::atomic<qint64> g_now{1000000};
qint64 drivenNow() { return g_now.load(); }
struct DrivenClock {
    DrivenClock() { ztWebWindow::setClock(&drivenNow); }
    ~DrivenClock() { ztWebWindow::setClock(nullptr); }
};

// A recorder of two channels whose first has a mobile stream, with
// camera-like H.264 pictures, logged in over the private protocol.
struct LiveRecorder {
    std::unique_ptr<zt_devsim::Device> dev;
    std::unique_ptr<DeviceIteminfo> d;
    LiveRecorder()
    {
        static const bool started = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)started;
        zt_devsim::Profile p = zt_devsim::make_devlogin_profile("login-mobile");
        p.config.media = zt_devsim::MediaKind::H264;
        p.config.media_kbps = 300;
        dev = zt_devsim::start_profile_device(p);
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = 7;
        d->m_Name = QStringLiteral("live");
    }
    ~LiveRecorder()
    {
        if (d)
            d->logout();
        d.reset();
    }
    bool online() { return loginOverThePrivateProtocol(*d, *dev); }
    size_t opens() const { return dev->live_opens().size(); }
    // Waits for the n-th open (from 1) and gives it.
    bool opened(size_t n, zt_devsim::LiveOpen& out)
    {
        if (!pump([&] { return opens() >= n; }, 20000))
            return false;
        out = dev->live_opens().at(n - 1);
        return true;
    }
};

// A window of the built-in client on the device, its client started and
// the login reply sent; what the bridge sends is watched.
struct LiveWindow {
    std::unique_ptr<ztWebPage> w;
    ztWebWindow* body = nullptr;
    std::unique_ptr<QSignalSpy> replies, messages;
    explicit LiveWindow(DeviceIteminfo* d)
    {
        w = std::make_unique<ztWebPage>(nullptr, true);
        body = qobject_cast<ztWebWindow*>(w->webBody());
        w->setDev(d);
        QTimer::singleShot(0, [this] {
            replies = std::make_unique<QSignalSpy>(body->page()->bridge(), &ztWebConext::sendToWebData);
            messages = std::make_unique<QSignalSpy>(body->page()->bridge(), &ztWebConext::sendJsonToWeb);
        });
        w->show();
        w->startPage(0, QString(), QStringLiteral("ENU"), 23);
    }
    bool ready() { return body && pump([&] { return body->loginRspSent(); }, 30000); }
    // The time stamps of msgID 2 sent so far.
    QList<quint64> timestamps() const
    {
        QList<quint64> out;
        for (const auto& m : *messages) {
            const QJsonObject o = QJsonDocument::fromJson(m.at(0).toString().toUtf8()).object();
            if (o.value(QStringLiteral("msgID")).toInt(-1) != 2)
                continue;
            const QJsonObject d = QJsonDocument::fromJson(o.value(QStringLiteral("data")).toString().toUtf8()).object();
            out << d.value(QStringLiteral("timestamp")).toString().toULongLong();
        }
        return out;
    }
};

// Which stream a request opens: the channel's mobile stream only where it
// has one, else the sub stream; the streaming channel again changes
// nothing; another channel closes the one before and starts a new response
// on the picture connection; out of range and before the login reply
// nothing at all.
TEST_F(WebWindowTest, ALiveRequestOpensTheChannelsStreamOfTheKindItHas)
{
    LiveRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    {
        // Before the login reply the window knows no channels.
        auto early = std::make_unique<ztWebPage>(nullptr, true);
        auto* body = qobject_cast<ztWebWindow*>(early->webBody());
        early->setDev(sim.d.get());
        body->startStream(0, 1);
        EXPECT_FALSE(body->streaming());
    }
    LiveWindow lw(sim.d.get());
    ASSERT_TRUE(lw.ready());
    EXPECT_FALSE(lw.body->blackPicture().isNull());
    PictureClient client(lw.body->pictureServer());
    const int mobile = zt_devsim::kDevLoginMobileChannel, plain = 1 - mobile;
    const struct {
        int channel, kind;
        int deviceType; // -1: nothing opens
        int streaming;  // the channel streaming after it
    } cases[] = {
        {mobile, 2, 2, mobile}, {mobile, 0, -1, mobile}, // the same channel
        {plain, 2, 1, plain},   {plain, 0, -1, plain},
        {2, 1, -1, plain},      {-1, 0, -1, plain},      // out of range
        {mobile, 0, 0, mobile}, {plain, 0, 1, plain},    {mobile, 1, 1, mobile}, {plain, 1, 1, plain},
    };
    size_t opens = sim.opens();
    int heads = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("channel %1 kind %2").arg(c.channel).arg(c.kind).toStdString());
        client.ask(c.channel, c.kind);
        if (c.deviceType < 0) {
            settle(700);
            EXPECT_EQ(sim.opens(), opens);
        } else {
            zt_devsim::LiveOpen o;
            ASSERT_TRUE(sim.opened(++opens, o));
            EXPECT_EQ(o.channel, c.channel);
            EXPECT_EQ(o.stream_type, c.deviceType);
            EXPECT_EQ(lw.body->streamKind(), c.deviceType);
            ASSERT_TRUE(pump([&] { return client.heads() == heads + 1; }, 10000));
            ++heads;
            // The stream before is closed at the device.
            EXPECT_TRUE(pump([&] { return sim.dev->live_streams_running() == 1; }, 10000));
        }
        EXPECT_EQ(client.heads(), heads);
        EXPECT_TRUE(lw.body->streaming());
        EXPECT_EQ(lw.body->streamChannel(), c.streaming);
    }
    // The pictures reach the connection: a live picture, not the black one.
    ASSERT_TRUE(pump([&] { return !client.pictures().isEmpty() && !client.pictures().last().isNull(); }, 30000));
    const QImage picture = client.pictures().last();
    EXPECT_LE(picture.width(), 300);
    EXPECT_LE(picture.height(), 250);
    EXPECT_GT(brightness(picture), 20.0);
    ASSERT_FALSE(lw.timestamps().isEmpty());
    EXPECT_GT(lw.timestamps().last(), 0u);
    // The client closes its picture (msgID 2): the device's stream ends.
    lw.body->page()->bridge()->recvJsonData(QStringLiteral(R"({"msgID":2})"));
    EXPECT_FALSE(lw.body->streaming());
    EXPECT_TRUE(pump([&] { return sim.dev->live_streams_running() == 0; }, 10000));
}

// The picture rate is the process's: two windows streaming at once
// together get at most one picture every 200 ms.
TEST_F(WebWindowTest, TwoLiveWindowsTogetherStayWithinThePictureRate)
{
    LiveRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    LiveWindow one(sim.d.get()), two(sim.d.get());
    ASSERT_TRUE(one.ready());
    ASSERT_TRUE(two.ready());
    PictureClient c1(one.body->pictureServer()), c2(two.body->pictureServer());
    c1.ask(0, 1);
    c2.ask(1, 1);
    ASSERT_TRUE(pump([&] { return c1.pictures().size() >= 2 || c2.pictures().size() >= 2; }, 30000));
    const int before = ztWebWindow::postedPictures();
    const int parts = c1.pictures().size() + c2.pictures().size();
    QElapsedTimer t;
    t.start();
    settle(4000);
    const int posted = ztWebWindow::postedPictures() - before;
    const qint64 elapsed = t.elapsed();
    // Both streams run at 25 pictures a second: 200 in that time.
    EXPECT_GE(posted, 5);
    EXPECT_LE(posted, elapsed / 200 + 1) << elapsed << " ms";
    (void)parts;
}

// A stream that falls silent gets its last picture again with the time of
// now once more than 400 ms passed; while pictures come every 250 ms none
// is resent. The clock is the test's.
TEST_F(WebWindowTest, ASilentStreamGetsItsLastPictureAgainAndAFlowingOneNone)
{
    LiveRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    LiveWindow lw(sim.d.get());
    ASSERT_TRUE(lw.ready());
    DrivenClock clock;
    PictureClient client(lw.body->pictureServer());
    client.ask(0, 1);
    ASSERT_TRUE(pump([&] { return lw.body->streaming() && client.heads() == 1; }, 20000));
    // Its ticks are the test's own here.
    ASSERT_NE(lw.body->pictureTimer(), nullptr);
    EXPECT_TRUE(lw.body->pictureTimer()->isActive());
    EXPECT_EQ(lw.body->pictureTimer()->interval(), 500);
    lw.body->pictureTimer()->stop();
    // Pictures come only as the clock moves past 200 ms.
    settle(500);
    int parts = client.pictures().size();
    int stamps = lw.timestamps().size();
    EXPECT_EQ(parts, 0);
    const auto nextPicture = [&] {
        g_now += 250;
        lw.body->resendPicture(); // 250 ms after the last: nothing
        EXPECT_TRUE(pump([&] { return client.pictures().size() == parts + 1 && lw.timestamps().size() == stamps + 1; }, 20000));
        parts = client.pictures().size();
        stamps = lw.timestamps().size();
        lw.body->resendPicture(); // just now: nothing
    };
    for (int i = 0; i < 4; ++i)
        nextPicture();
    EXPECT_EQ(lw.body->resends(), 0);
    settle(300);
    EXPECT_EQ(client.pictures().size(), parts);
    const QImage last = client.pictures().last();
    EXPECT_GT(brightness(last), 20.0);

    // The device holds its pictures back: 400 ms after the last picture no
    // resend, 401 ms the last picture again with the wall time.
    sim.dev->withhold_live_frames(0, true);
    settle(500);
    g_now += 400;
    lw.body->resendPicture();
    EXPECT_EQ(lw.body->resends(), 0);
    g_now += 1;
    lw.body->resendPicture();
    EXPECT_EQ(lw.body->resends(), 1);
    ASSERT_TRUE(pump([&] { return client.pictures().size() >= parts + 1; }, 10000));
    const QImage again = client.pictures().at(parts);
    EXPECT_EQ(again.size(), last.size());
    EXPECT_GT(brightness(again), 20.0) << "the last picture, not the black one";
    ASSERT_GE(lw.timestamps().size(), stamps + 1);
    const QDateTime local = QDateTime::currentDateTime();
    const qint64 wall = (local.toMSecsSinceEpoch() + qint64(local.offsetFromUtc()) * 1000) * 1000;
    EXPECT_LT(std::llabs(qint64(lw.timestamps().at(stamps)) - wall), 10000000LL);
    parts = client.pictures().size();
    stamps = lw.timestamps().size();
    // The next tick of a still silent stream: again.
    g_now += 500;
    lw.body->resendPicture();
    EXPECT_EQ(lw.body->resends(), 2);
    ASSERT_TRUE(pump([&] { return client.pictures().size() >= parts + 1; }, 10000));
    EXPECT_EQ(client.pictures().at(parts).size(), last.size());

    // A new stream starts without the last one's picture: silent from its
    // start, it gets the black picture. The clock stands, so no picture of
    // the new stream is passed on before the tick.
    client.ask(1, 1);
    ASSERT_TRUE(pump([&] { return lw.body->streamChannel() == 1 && client.heads() == 2; }, 20000));
    lw.body->pictureTimer()->stop();
    parts = client.pictures().size();
    g_now += 401;
    lw.body->resendPicture();
    EXPECT_EQ(lw.body->resends(), 3);
    ASSERT_TRUE(pump([&] { return client.pictures().size() >= parts + 1; }, 10000));
    EXPECT_LT(brightness(client.pictures().at(parts)), 5.0) << "the black picture";
    sim.dev->withhold_live_frames(0, false);
}

// The main window pauses the stream while another tab shows and resumes
// the last channel and kind; requests meanwhile are ignored. A window on
// the device's own page has no stream to pause.
TEST_F(WebWindowTest, PauseClosesTheStreamAndResumeOpensTheLastOne)
{
    LiveRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    LiveWindow lw(sim.d.get());
    ASSERT_TRUE(lw.ready());
    PictureClient client(lw.body->pictureServer());
    client.ask(zt_devsim::kDevLoginMobileChannel, 2);
    zt_devsim::LiveOpen o;
    ASSERT_TRUE(sim.opened(1, o));
    lw.w->startOrstopStream(true);
    EXPECT_TRUE(lw.body->streamPaused());
    EXPECT_FALSE(lw.body->streaming());
    EXPECT_TRUE(pump([&] { return sim.dev->live_streams_running() == 0; }, 10000));
    client.ask(1, 1);
    settle(700);
    EXPECT_EQ(sim.opens(), 1u);
    EXPECT_FALSE(lw.body->streaming());
    lw.w->startOrstopStream(false);
    ASSERT_TRUE(sim.opened(2, o));
    EXPECT_EQ(o.channel, zt_devsim::kDevLoginMobileChannel);
    EXPECT_EQ(o.stream_type, 2);
    EXPECT_FALSE(lw.body->streamPaused());
    EXPECT_TRUE(lw.body->streaming());

    a->m_IsHttps = 0;
    a->m_Cookie = QStringLiteral("session=s");
    auto own = std::make_unique<ztWebPage>(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(own->webBody());
    own->setDev(a.get());
    EXPECT_TRUE(body->isApiDev());
    own->startOrstopStream(true);
    EXPECT_FALSE(body->streamPaused());
}

// A recording of another channel of the same recorder (as the local
// recorder opens it: its own display-less stream) goes on writing while the
// window's live picture opens, pauses, resumes and switches, and after the
// window closes.
TEST_F(WebWindowTest, TheLivePictureReopeningLeavesAnotherChannelsRecordingWriting)
{
    LiveRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    const int mobile = zt_devsim::kDevLoginMobileChannel, plain = 1 - mobile;
    devBase* facade = sim.d->facade();
    ASSERT_NE(facade, nullptr);
    QObject receiver;
    const bool autoConnect = sim.d->m_pParamWrap && sim.d->m_pParamWrap->isSupportAutoConnect(quint64(plain));
    const QByteArray req = QJsonDocument(QJsonObject{{QStringLiteral("channel"), plain},
                                                     {QStringLiteral("stream type"), QStringLiteral("main stream")},
                                                     {QStringLiteral("auto connect"), autoConnect}})
                               .toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = &receiver;
    params.user = &receiver;
    params.json = req.constData();
    void* stream = facade->startPreview(params);
    ASSERT_NE(stream, nullptr);
    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/recording.mp4");
    const QByteArray rec = QJsonDocument(QJsonObject{{QStringLiteral("file name"), file},
                                                     {QStringLiteral("max single file size"), 2048}})
                               .toJson(QJsonDocument::Compact);
    ASSERT_EQ(facade->startRecord(stream, rec.constData()), 0);
    const auto grows = [&] {
        const qint64 before = QFileInfo(file).size();
        return pump([&] { return QFileInfo(file).size() > before + 4096; }, 8000);
    };
    ASSERT_TRUE(pump([&] { return QFileInfo(file).size() > 10000; }, 20000));
    {
        LiveWindow lw(sim.d.get());
        ASSERT_TRUE(lw.ready());
        PictureClient client(lw.body->pictureServer());
        const struct {
            const char* what;
            std::function<void()> act;
        } steps[] = {
            {"opened", [&] { client.ask(mobile, 2); }},
            {"paused", [&] { lw.w->startOrstopStream(true); }},
            {"resumed", [&] { lw.w->startOrstopStream(false); }},
            {"another kind", [&] { client.ask(mobile, 0); }},
            {"the recorded channel", [&] { client.ask(plain, 1); }},
            {"back", [&] { client.ask(mobile, 2); }},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.act();
            settle(1000);
            EXPECT_TRUE(grows()) << "the recording writes on";
        }
    }
    settle(500);
    EXPECT_TRUE(grows()) << "and after the window closed";
    ZTRecordParam span;
    EXPECT_EQ(facade->stopRecordEx(stream, span), 0);
    facade->stopPreview(stream);
    EXPECT_GT(span.endTime, span.beginTime);
}

// --- maintenance steps ------------------------------------------------------------

TEST(WebWindow, UpgradeChannelListsAndFileTypes)
{
    const auto arr = [](std::initializer_list<Json::Int64> v) {
        Json::Value a(Json::arrayValue);
        for (Json::Int64 x : v)
            a.append(x);
        return a;
    };
    QStringList all;
    for (int i = 0; i < 32; ++i)
        all << QString::number(i);
    const struct {
        Json::Value mask, extra;
        QString list;
    } cases[] = {
        {Json::Value(5), arr({1, 0, 0, 0, 0, 0, 0, 0}), QStringLiteral("0 2 32")},
        {Json::Value(0), arr({0, 0, 0, 0, 0, 0, 0, 0}), QStringLiteral("0")},
        {Json::Value(0), arr({0, 0, 0, 0, 0, 0, 0, 1}), QStringLiteral("0")}, // channels from 256: never
        {Json::Value(0), arr({0, 0, 0, 0, 0, 0, Json::Int64(0x80000000u)}), QStringLiteral("255")},
        {Json::Value(-1), Json::Value(), all.join(QLatin1Char(' '))},
        {Json::Value(2), arr({0, 6}), QStringLiteral("1 65 66")},
        {Json::Value("7"), Json::Value(), QStringLiteral("0")}, // not a number
        {Json::Value(), Json::Value(), QStringLiteral("0")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ztWebWindow::upgradeChannels(c.mask, c.extra), c.list) << c.mask.toStyledString();
    const struct {
        long number;
        const char* text;
    } types[] = {{4, "caldor ipc"}, {5, "zentor ipc"}, {6, "98c"}, {7, "srp6"}, {8, "normal"}, {0, "normal"}, {-1, "normal"}};
    for (const auto& t : types)
        EXPECT_EQ(ztWebWindow::getUpgradeFileType(t.number), QLatin1String(t.text)) << t.number;
}

// A device firmware file: the head with its CRC, a section table and the
// sections right after it.
QByteArray firmwareFile(const std::vector<int>& sections, bool brokenCrc = false)
{
    const int n = int(sections.size());
    QByteArray f(276 + n * 92, 0);
    const auto put = [&](int at, quint32 v) { std::memcpy(f.data() + at, &v, 4); };
    put(12, quint32(n));
    std::memcpy(f.data() + 16, "ZT-FIRMWARE-TEST", 16);
    int offset = f.size();
    for (int i = 0; i < n; ++i) {
        put(276 + i * 92 + 8, quint32(offset));
        put(276 + i * 92 + 12, quint32(sections[size_t(i)]));
        put(276 + i * 92 + 16, quint32(i));
        offset += sections[size_t(i)];
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < sections[size_t(i)]; ++k)
            f.append(char((k * 7 + i * 13) & 0xFF));
    quint32 table[256];
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int b = 0; b < 8; ++b)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    quint32 crc = 0;
    for (int i = 0; i < f.size(); ++i)
        if (i < 4 || i >= 8)
            crc = table[(crc ^ quint8(f[i])) & 0xFF] ^ (crc >> 8);
    put(4, brokenCrc ? crc ^ 1u : crc);
    return f;
}

class WebUpgrade : public WebWindowTest
{
protected:
    void SetUp() override
    {
        WebWindowTest::SetUp();
        if (IsSkipped())
            return;
        zt_devsim::DeviceConfig c;
        c.channels = 4;
        c.device_kind = 3;
        sim = std::make_unique<zt_devsim::Device>(c);
        ASSERT_TRUE(loginOverThePrivateProtocol(*a, *sim)) << a->m_LoginStatus;
        lw = std::make_unique<LiveWindow>(a.get());
        ASSERT_TRUE(lw->ready());
        // The client's own first reads and page checks are over before a
        // step waits for its one answer.
        ASSERT_TRUE(clientIdle(lw->body));
        home = std::make_unique<QTemporaryDir>();
    }
    void TearDown() override
    {
        lw.reset();
        if (a)
            a->logout();
    }
    // One maintenance step as the client sends it; its immediate answer.
    QJsonObject step(int sub, const QJsonObject& data)
    {
        const int before = messages(*lw->replies, 6, sub).size();
        lw->body->remoteTest(QJsonObject{{"msgID", 36}, {"MainType", 36}, {"SubType", sub}, {"Data", data}});
        const QList<QJsonObject> got = messages(*lw->replies, 6, sub);
        EXPECT_EQ(got.size(), before + 1) << sub;
        return got.isEmpty() ? QJsonObject() : got.last();
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        QFile f(home->filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }
    // Chooses the file in the window's own chooser (sub type 37 or 120).
    QString choose(const QString& path, int sub = 37, const QJsonObject& data = {})
    {
        answer.arm(path);
        const QJsonObject o = step(sub, data);
        EXPECT_TRUE(answer.seen);
        return o.value("Data").toObject().value("Data").toString();
    }
    // Progress of the upgrade as the client got it (MainType 6, sub type 38).
    QStringList progress() const
    {
        QStringList out;
        for (const QJsonObject& o : messages(*lw->replies, 6, 38)) {
            const QJsonObject d = o.value("Data").toObject();
            if (d.value("Code").toInt(-1) == 0 && d.contains("status"))
                out << d.value("status").toString();
        }
        return out;
    }
    static QString sha(const QByteArray& b)
    {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    }
    bool logged(const QString& part)
    {
        return pump([&] {
            for (const std::string& l : zt_devsim::upgrades_of(*sim).log())
                if (QString::fromStdString(l).contains(part))
                    return true;
            return false;
        }, 20000);
    }
    std::unique_ptr<zt_devsim::Device> sim;
    std::unique_ptr<LiveWindow> lw;
    std::unique_ptr<QTemporaryDir> home;
    ChooserAnswer answer;
};

// Files come only from the window's own chooser: its filter as the client
// asks, the path back, nothing when cancelled; a firmware start without a
// file the operator chose there, with an empty one, or with camera firmware
// and no camera chosen answers "Code" 3 and sends nothing.
TEST_F(WebUpgrade, FilesComeFromTheChooserAndRefusedStartsSendNothing)
{
    const QString good = file(QStringLiteral("fw.sw"), firmwareFile({600, 300}));
    const struct {
        int sub;
        QJsonObject data;
        QStringList filters;
    } choosers[] = {
        {37, {{"FilePath", "*.crt|*.pem"}}, {QStringLiteral("*.crt|*.pem")}},
        {37, {{"FilePath", ""}}, {QStringLiteral("*.sw")}}, // client type 23: no "*.bin"
        {37, {{"FilePath", QJsonValue()}}, {QStringLiteral("*.sw")}},
        {120, {{"Filetype", "csv"}}, {QStringLiteral("*.csv")}},
    };
    for (const auto& c : choosers) {
        answer.arm(QString());
        const QJsonObject cancelled = step(c.sub, c.data);
        EXPECT_TRUE(answer.seen);
        EXPECT_EQ(answer.filters, c.filters) << c.sub;
        EXPECT_EQ(answer.directory, QDir::homePath());
        EXPECT_EQ(cancelled.value("Data").toObject(), (QJsonObject{{"Code", 0}})) << c.sub;
    }
    EXPECT_EQ(choose(good), good);

    const QString unchosen = file(QStringLiteral("other.sw"), firmwareFile({600}));
    const QString empty = file(QStringLiteral("empty.sw"), QByteArray());
    EXPECT_EQ(choose(empty), empty);
    const auto start = [&](const QString& path, int type, int mask) {
        return step(38, {{"FilePath", path}, {"Filetype", type}, {"Channelmask", mask},
                         {"Channelmask_EX", QJsonArray{0, 0, 0, 0, 0, 0, 0, 0}}, {"time_sleep", 0}})
            .value("Data")
            .toObject();
    };
    const struct {
        QString path;
        int type, mask;
    } refused[] = {
        {QString(), 0, 0}, {unchosen, 0, 0}, {empty, 0, 0},
        {good, 4, 0},      {good, 5, 0},     // camera firmware, no camera chosen
        {home->filePath(QStringLiteral("gone.sw")), 0, 0},
    };
    for (const auto& r : refused) {
        const QJsonObject d = start(r.path, r.type, r.mask);
        EXPECT_EQ(d.value("Code").toInt(), 3) << r.path.toStdString() << " " << r.type;
        EXPECT_FALSE(d.contains("status")) << r.path.toStdString() << " " << r.type;
        EXPECT_FALSE(lw->body->upgradePending());
    }
    settle(500);
    EXPECT_TRUE(zt_devsim::upgrades_of(*sim).records().empty());
    EXPECT_TRUE(progress().isEmpty());
    // A stop with nothing pending.
    EXPECT_EQ(step(39, {}).value("Data").toObject().value("Code").toInt(), 3);
}

// A chosen firmware goes to the device with progress to its end: the
// device's image of it has the file's SHA-256. Broken firmware ends as an
// invalid file before a byte is sent. Camera firmware reaches the cameras
// of its channel masks, each with its progress.
TEST_F(WebUpgrade, ChosenFirmwareIsUpgradedWithProgressAndBrokenFirmwareNotSent)
{
    const QByteArray bytes = firmwareFile({70000, 12000, 333});
    const QString fw = file(QStringLiteral("device.sw"), bytes);
    const QString broken = file(QStringLiteral("broken.sw"), firmwareFile({5000}, true));
    ASSERT_EQ(choose(fw), fw);
    ASSERT_EQ(choose(broken), broken);
    const auto start = [&](const QString& path, int type, int mask, const QJsonArray& extra) {
        return step(38, {{"FilePath", path}, {"Filetype", type}, {"Channelmask", mask}, {"Channelmask_EX", extra},
                         {"time_sleep", 0}, {"ID", 1}})
            .value("Data")
            .toObject();
    };
    const QJsonArray none{0, 0, 0, 0, 0, 0, 0, 0};

    // Broken: "invalid file", the device sees nothing.
    EXPECT_EQ(start(broken, 6, 0, none), (QJsonObject{{"Code", 3}, {"status", "do in callback"}}));
    ASSERT_TRUE(pump([&] { return progress().contains(QStringLiteral("invalid file")); }, 20000)) << progress().join(',').toStdString();
    settle(300);
    EXPECT_TRUE(zt_devsim::upgrades_of(*sim).records().empty());

    // The device's firmware ("normal"): progress up to its end.
    EXPECT_EQ(start(fw, 0, 0, none).value("status").toString(), QStringLiteral("do in callback"));
    ASSERT_TRUE(pump([&] { return progress().contains(QStringLiteral("upgrade ok")); }, 30000)) << progress().join(',').toStdString();
    EXPECT_TRUE(progress().contains(QStringLiteral("percent")));
    QList<int> percents;
    for (const QJsonObject& o : messages(*lw->replies, 6, 38))
        if (o.value("Data").toObject().value("status").toString() == QLatin1String("percent"))
            percents << o.value("Data").toObject().value("percent").toInt();
    ASSERT_FALSE(percents.isEmpty());
    EXPECT_EQ(percents.last(), 100);
    ASSERT_EQ(zt_devsim::upgrades_of(*sim).records().size(), 1u);
    EXPECT_EQ(zt_devsim::upgrades_of(*sim).records().at(0).type, 5139);
    EXPECT_EQ(zt_devsim::upgrades_of(*sim).records().at(0).file_name, "device.sw");
    EXPECT_TRUE(logged(QStringLiteral("image.sha256=") + sha(bytes)));
    EXPECT_TRUE(logged(QStringLiteral("crc=match")));

    // Camera firmware for the cameras of channels 0, 2 and 33.
    const QByteArray camera(50000, 'c');
    const QString cam = file(QStringLiteral("camera.sw"), camera);
    ASSERT_EQ(choose(cam), cam);
    EXPECT_EQ(start(cam, 5, 5, QJsonArray{2, 0, 0, 0, 0, 0, 0, 0}).value("status").toString(),
              QStringLiteral("do in callback"));
    ASSERT_TRUE(pump([&] { return progress().count(QStringLiteral("ipc upgrade success")) == 3; }, 30000))
        << progress().join(',').toStdString();
    ASSERT_EQ(zt_devsim::upgrades_of(*sim).records().size(), 2u);
    const zt_devsim::UpgradeRecord rec = zt_devsim::upgrades_of(*sim).records().at(1);
    EXPECT_EQ(rec.type, 5140);
    EXPECT_EQ(rec.mask[0], 5u);
    EXPECT_EQ(rec.mask[1], 2u);
    EXPECT_TRUE(logged(QStringLiteral("kind=camera type=5140 file=camera.sw size=50000 sha256=") + sha(camera)));
    for (int ch : {0, 2, 33})
        EXPECT_TRUE(logged(QStringLiteral("upgrade camera ch=%1 result=1 percent=100 done=1").arg(ch))) << ch;
    QSet<int> channels;
    for (const QJsonObject& o : messages(*lw->replies, 6, 38))
        if (o.value("Data").toObject().value("status").toString() == QLatin1String("ipc upgrade success"))
            channels << o.value("Data").toObject().value("channel").toInt();
    EXPECT_EQ(channels, (QSet<int>{0, 2, 33}));
}

// Camera firmware for the camera of channel 0 alone (mask 1): its channel
// list reads "0" as an empty choice would, yet it is a choice and reaches
// the device, whose log shows the camera upgraded.
TEST_F(WebUpgrade, CameraFirmwareForChannelZeroAloneReachesTheDevice)
{
    const QByteArray camera(40000, 'z');
    const QString cam = file(QStringLiteral("camera0.sw"), camera);
    ASSERT_EQ(choose(cam), cam);
    const QJsonObject d = step(38, {{"FilePath", cam}, {"Filetype", 5}, {"Channelmask", 1},
                                    {"Channelmask_EX", QJsonArray{0, 0, 0, 0, 0, 0, 0, 0}}, {"time_sleep", 0}, {"ID", 1}})
                              .value("Data")
                              .toObject();
    EXPECT_EQ(d.value("status").toString(), QStringLiteral("do in callback"));
    ASSERT_TRUE(pump([&] { return progress().contains(QStringLiteral("ipc upgrade success")); }, 30000))
        << progress().join(',').toStdString();
    ASSERT_EQ(zt_devsim::upgrades_of(*sim).records().size(), 1u);
    EXPECT_EQ(zt_devsim::upgrades_of(*sim).records().at(0).mask[0], 1u);
    EXPECT_TRUE(logged(QStringLiteral("kind=camera type=5140 file=camera0.sw size=40000 sha256=") + sha(camera)));
    EXPECT_TRUE(logged(QStringLiteral("upgrade camera ch=0 result=1 percent=100 done=1")));
}

// One upgrade at a time: a second start stops the first; a stop stops the
// second; a further stop has nothing to stop.
TEST_F(WebUpgrade, StartTwiceStopAndStopAgain)
{
    zt_devsim::UpgradeConfig silent;
    silent.end = zt_devsim::UpgradeEnd::Silent;
    zt_devsim::upgrades_of(*sim).configure(silent);
    const QString fw = file(QStringLiteral("device.sw"), firmwareFile({4000}));
    ASSERT_EQ(choose(fw), fw);
    const QJsonObject start{{"FilePath", fw}, {"Filetype", 0}, {"Channelmask", 0}};
    step(38, start);
    ASSERT_TRUE(pump([&] { return zt_devsim::upgrades_of(*sim).records().size() == 1; }, 20000));
    EXPECT_TRUE(lw->body->upgradePending());
    step(38, start);
    ASSERT_TRUE(pump([&] { return zt_devsim::upgrades_of(*sim).records().size() == 2; }, 20000));
    EXPECT_TRUE(lw->body->upgradePending());
    EXPECT_EQ(step(39, {}).value("Data").toObject(), (QJsonObject{{"Code", 0}}));
    EXPECT_FALSE(lw->body->upgradePending());
    EXPECT_EQ(step(39, {}).value("Data").toObject(), (QJsonObject{{"Code", 3}}));
}

// The cloud access key file: only a chosen file, its two values without
// line ends; the certificate record goes to the device at its size with
// each text cut to its field; neither keys nor the certificate's key reach
// the log.
TEST_F(WebUpgrade, KeyFileLinesAndTheCertificateRecord)
{
    QStringList log;
    static QStringList* sink = nullptr;
    sink = &log;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (sink)
            sink->append(m);
    });
    const struct {
        const char* text;
        const char* id;
        const char* secret;
    } keys[] = {
        {"AWSAccessKeyId=AKIAKEY0001\nAWSSecretKey=s3cr3tValue0001\n", "AKIAKEY0001", "s3cr3tValue0001"},
        {"AWSAccessKeyId=AKIAKEY0002\r\nAWSSecretKey=s3cr3tValue0002\r\n", "AKIAKEY0002", "s3cr3tValue0002"},
        {"AWSAccessKeyId=AKIAKEY0003\nAWSSecretKey=s3cr3t=tail\n", "AKIAKEY0003", "s3cr3t"}, // up to the next "="
        {"AWSAccessKeyId=\nAWSSecretKey\n", "", ""},
    };
    int n = 0;
    for (const auto& k : keys) {
        const QString path = file(QStringLiteral("keys%1.csv").arg(++n), QByteArray(k.text));
        ASSERT_EQ(choose(path, 120, {{"Filetype", "csv"}}), path);
        const QJsonObject d = step(121, {{"FilePath", path}, {"Data", QJsonObject{{"account", "a"}}}}).value("Data").toObject();
        EXPECT_EQ(d.value("Code").toInt(-1), 0) << k.text;
        EXPECT_EQ(d.value("Data").toObject(),
                  (QJsonObject{{"AWSAccessKeyId", QLatin1String(k.id)}, {"AWSSecretKey", QLatin1String(k.secret)}}))
            << k.text;
    }
    const QString unchosen = file(QStringLiteral("unchosen.csv"), "AWSAccessKeyId=X\nAWSSecretKey=Y\n");
    const struct {
        QJsonObject data;
        QJsonObject answer;
    } refused[] = {
        {{{"FilePath", unchosen}, {"Data", QJsonObject{}}}, {{"Code", 3}}},
        {{{"Data", QJsonObject{}}}, {{"Code", 3}}},
        {{{"FilePath", unchosen}}, {{"Code", 3}}},
        {{{"FilePath", ""}, {"Data", QJsonObject{}}}, {{"Code", 0}}},
    };
    for (const auto& r : refused)
        EXPECT_EQ(step(121, r.data).value("Data").toObject(), r.answer);

    // The certificate: the record at its size, texts cut to their fields.
    const QString pem = QString(5000, QLatin1Char('P'));
    const QString privateKey = QStringLiteral("-----BEGIN PRIVATE KEY-----") + QString(900, QLatin1Char('k'));
    const QJsonObject cert{{"EndPoint", "a1b2c3.iot.example"}, {"CertPem", pem}, {"PrivateKey", privateKey},
                           {"ThingName", QString(40, QLatin1Char('T'))}};
    const QJsonObject sent = step(122, {{"ID", 1}, {"Data", cert}});
    EXPECT_TRUE(sent.value("Data").isString());
    EXPECT_EQ(sent.value("Data").toString(), QString());
    ASSERT_TRUE(pump([&] { return !messages(*lw->replies, 7, 122).isEmpty(); }, 20000));
    EXPECT_EQ(messages(*lw->replies, 7, 122).last().value("Data").toObject(), (QJsonObject{{"Code", 0}}));
    ASSERT_EQ(sim->features().certificate_log().size(), 1u);
    EXPECT_EQ(sim->features().certificate_log().at(0),
              "certificate size=8304 first=8304 EndPoint=18 CertPem=4096 PrivateKey=927 ThingName=32");
    EXPECT_EQ(ztWebWindow::pendingCertificates(), 0);
    for (const QJsonObject& d : {QJsonObject{{"Data", cert}}, QJsonObject{{"ID", 1}}, QJsonObject{{"ID", 1}, {"Data", QJsonValue()}}})
        EXPECT_EQ(step(122, d).value("Data").toObject(), (QJsonObject{{"Code", 3}}));
    settle(300);
    EXPECT_EQ(sim->features().certificate_log().size(), 1u);

    qInstallMessageHandler(before);
    sink = nullptr;
    for (const QString& line : log)
        for (const char* secret : {"AKIAKEY", "s3cr3t", "BEGIN PRIVATE KEY"})
            EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
}

// --- the client's live, status and maintenance pages ---------------------------------

// The live page shows the channel's picture with its advancing time stamp
// and the channels' states; leaving it closes the picture at the device.
// The status page shows each channel's state. The maintenance page asks
// before it reboots, and upgrades with a file from the program's chooser,
// its progress to the end.
TEST_F(WebWindowTest, TheClientsLiveStatusAndMaintenancePages)
{
    LiveRecorder sim;
    ASSERT_TRUE(sim.online()) << sim.d->m_LoginStatus;
    LiveWindow lw(sim.d.get());
    ASSERT_TRUE(lw.ready());
    lw.w->resize(1000, 760);
    ztWebWindow* body = lw.body;
    const auto js = [&](const QString& script) { return runJs(body, script); };
    const auto text = [&](const QString& id) {
        return js(QStringLiteral("(function(){var e=document.getElementById('%1');return e?e.textContent:null;})()").arg(id))
            .toString();
    };
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.getElementById('nav_live') !== null")).toBool(); }));
    for (const char* id : {"nav_live", "nav_status", "nav_maintenance"})
        EXPECT_FALSE(text(QLatin1String(id)).isEmpty()) << id;
    js(QStringLiteral("document.getElementById('nav_live').click()"));
    ASSERT_TRUE(pump([&] {
        return js(QStringLiteral("(function(){var i=document.getElementById('livePicture');return i&&i.naturalWidth>0;})()")).toBool();
    }, 30000));
    ASSERT_TRUE(pump([&] { return !text(QStringLiteral("liveTime")).isEmpty(); }, 20000));
    const QString first = text(QStringLiteral("liveTime"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("liveTime")) != first; }, 20000)) << first.toStdString();
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("liveState0")).endsWith(LoadStringFromID(68)); }, 20000))
        << text(QStringLiteral("liveState0")).toStdString();
    EXPECT_EQ(sim.dev->live_streams_running(), 1);
    // Each channel by the program's own name, in the states and the selector: the
    // simulator's cameras all call themselves "remote".
    for (int ch = 0; ch < sim.d->m_ChannelNum; ++ch) {
        SCOPED_TRACE(ch);
        QString name = sim.d->channelDisplayName(ch);
        if (name.isEmpty())
            name = LoadStringFromID(490) + QStringLiteral(" %1").arg(ch + 1);
        EXPECT_EQ(text(QStringLiteral("liveState%1").arg(ch)), name + QStringLiteral(": ") + LoadStringFromID(68));
        EXPECT_EQ(js(QStringLiteral("document.getElementById('liveChannel').options[%1].textContent").arg(ch)).toString(), name);
    }
    EXPECT_FALSE(js(QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("remote")));
    screenshot(lw.w.get(), QStringLiteral("webclient_live.png"));

    js(QStringLiteral("document.getElementById('nav_status').click()"));
    EXPECT_TRUE(pump([&] { return sim.dev->live_streams_running() == 0; }, 10000)) << "leaving the live page closes it";
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.querySelectorAll('#statusTable tr[id]').length")).toInt() == 2; }));
    EXPECT_TRUE(text(QStringLiteral("statusRow0")).contains(LoadStringFromID(68))) << text(QStringLiteral("statusRow0")).toStdString();
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(js(QStringLiteral("document.getElementById('statusRow%1').cells[0].textContent").arg(ch)).toString(),
                  sim.d->channelDisplayName(ch).isEmpty() ? LoadStringFromID(490) + QStringLiteral(" %1").arg(ch + 1)
                                                          : sim.d->channelDisplayName(ch));
    screenshot(lw.w.get(), QStringLiteral("webclient_status.png"));

    js(QStringLiteral("document.getElementById('nav_maintenance').click()"));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.getElementById('maintReboot') !== null")).toBool(); }));
    // Reboot: asked first; "No" sends nothing, "Yes" the device's reboot.
    const size_t tests = sim.dev->features().test_log().size();
    js(QStringLiteral("document.getElementById('maintReboot').click()"));
    EXPECT_FALSE(js(QStringLiteral("document.getElementById('question').hidden")).toBool());
    EXPECT_EQ(text(QStringLiteral("questionText")), LoadStringFromID(7227));
    js(QStringLiteral("document.getElementById('questionNo').click()"));
    settle(500);
    EXPECT_EQ(sim.dev->features().test_log().size(), tests);
    js(QStringLiteral("document.getElementById('maintReboot').click()"));
    js(QStringLiteral("document.getElementById('questionYes').click()"));
    ASSERT_TRUE(pump([&] { return sim.dev->features().test_log().size() == tests + 1; }, 15000));
    EXPECT_EQ(sim.dev->features().test_log().back().rfind("test type=303 ", 0), 0u);

    // Firmware: chosen in the program's chooser, started, progress to its end.
    QTemporaryDir dir;
    const QByteArray bytes = firmwareFile({30000, 2000});
    const QString fw = dir.filePath(QStringLiteral("nvr.sw"));
    {
        QFile f(fw);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ChooserAnswer answer;
    answer.arm(fw);
    js(QStringLiteral("document.getElementById('upgradeChoose').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("upgradeFile")) == fw; }, 20000));
    js(QStringLiteral("document.getElementById('upgradeStart').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("upgradeNote")) == LoadStringFromID(520); }, 30000))
        << text(QStringLiteral("upgradeNote")).toStdString();
    EXPECT_EQ(js(QStringLiteral("document.getElementById('upgradeProgress').value")).toInt(), 100);
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    bool same = false;
    for (const std::string& l : zt_devsim::upgrades_of(*sim.dev).log())
        same = same || QString::fromStdString(l).contains(QStringLiteral("image.sha256=") + sha);
    EXPECT_TRUE(same);
    screenshot(lw.w.get(), QStringLiteral("webclient_maintenance.png"));
    // No placeholder text on the pages.
    EXPECT_FALSE(js(QStringLiteral("document.body.innerText")).toString().contains(QLatin1String("[T")));
}

// --- the exports and the other small services -----------------------------------------

// Every cell of the first sheet as openpyxl reads it ("A1" -> text) and
// whether all of them are strings.
QMap<QString, QString> sheetCells(const QString& path, bool* allText)
{
    const QString script = QStringLiteral(R"(
import json, sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
cells, types = {}, set()
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            cells[c.coordinate] = c.value
            types.add(c.data_type)
print(json.dumps({"cells": cells, "types": sorted(types)}))
)");
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    QMap<QString, QString> out;
    *allText = false;
    if (!py.waitForFinished(60000) || py.exitCode() != 0) {
        ADD_FAILURE() << path.toStdString() << ": " << py.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject o = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonObject cells = o.value(QStringLiteral("cells")).toObject();
    for (auto it = cells.begin(); it != cells.end(); ++it)
        out.insert(it.key(), it.value().isString() ? it.value().toString() : QStringLiteral("<not text>"));
    const QVariantList types = o.value(QStringLiteral("types")).toArray().toVariantList();
    *allText = types.isEmpty() || types == QVariantList{QStringLiteral("s")};
    return out;
}

// A recorder with a face library, its own log and a configuration to
// export, and the built-in client's window on it.
struct ExportRecorder {
    std::unique_ptr<SimRecorder> sim;
    std::unique_ptr<ztWebPage> w;
    ztWebWindow* body = nullptr;
    std::unique_ptr<QSignalSpy> replies;
    QTemporaryDir dir;
    QByteArray config;
    std::vector<zt_devsim::DeviceLogEntry> log;
    ExportRecorder()
    {
        // Bit 7 of the first word of ControlBitArray: face parameters.
        sim = std::make_unique<SimRecorder>([](zt_devsim::Bytes& b) {
            if (b.size() > 552)
                b[552] |= 0x80;
        });
        // The device's configuration blob: {total, data length, name} and its data.
        config = QByteArray(40 + 3000, 0);
        const quint32 total = quint32(config.size()), length = 3000;
        std::memcpy(config.data(), &total, 4);
        std::memcpy(config.data() + 4, &length, 4);
        std::memcpy(config.data() + 8, "relay", 5);
        for (int i = 40; i < config.size(); ++i)
            config[i] = char(i * 11);
        QFile f(dir.filePath(QStringLiteral("device-config.bin")));
        f.open(QIODevice::WriteOnly);
        f.write(config);
        f.close();
        sim->dev->features().set_export_file(f.fileName().toStdString());
        const QDateTime now = QDateTime::currentDateTime();
        for (int type = 0; type <= 6; ++type) {
            const QDateTime at = now.addSecs(-3600 + type * 60);
            zt_devsim::DeviceLogEntry e;
            e.year = at.date().year();
            e.month = at.date().month();
            e.day = at.date().day();
            e.hour = at.time().hour();
            e.minute = at.time().minute();
            e.second = at.time().second();
            e.main_type = type;
            e.operation = 20 + type;
            e.channel = 1;
            e.user = type == 2 ? "<b>guard</b>" : "operator";
            e.ip = "10.1.1." + std::to_string(type);
            log.push_back(e);
        }
        sim->dev->features().set_device_log(log);
    }
    bool open()
    {
        if (!sim->online())
            return false;
        // The device opens its face session at a login that finds the
        // channels it knows: the second one.
        sim->d->logout();
        sim->d->m_ChannelNum = sim->dev->config().channels;
        sim->d->login(false, false, QString());
        if (!sim->online())
            return false;
        w = std::make_unique<ztWebPage>(nullptr, true);
        body = qobject_cast<ztWebWindow*>(w->webBody());
        w->setDev(sim->d.get());
        QTimer::singleShot(0, [this] {
            replies = std::make_unique<QSignalSpy>(body->page()->bridge(), &ztWebConext::sendToWebData);
        });
        w->resize(1100, 800);
        w->show();
        w->startPage(0, QString(), QStringLiteral("ENU"), 23);
        return pump([&] { return replies && body->loginRspSent(); }, 30000) && clientIdle(body);
    }
    ~ExportRecorder()
    {
        w.reset();
        sim.reset();
    }
    // A command as the client sends it; the n-th answer of its main and sub
    // type that came since (n from 1), empty when none came in time.
    QJsonObject command(int msgId, int sub, const QJsonObject& data, int mainType, int answerSub = -1)
    {
        const int before = messages(*replies, mainType, answerSub < 0 ? sub : answerSub).size();
        body->remoteTest(QJsonObject{{"msgID", msgId}, {"MainType", msgId}, {"SubType", sub}, {"Data", data}});
        pump([&] { return messages(*replies, mainType, answerSub < 0 ? sub : answerSub).size() > before; }, 20000);
        const QList<QJsonObject> got = messages(*replies, mainType, answerSub < 0 ? sub : answerSub);
        return got.size() > before ? got.last().value("Data").toObject() : QJsonObject();
    }
    QJsonObject choose(int sub, const QString& path, ChooserAnswer& answer)
    {
        answer.arm(path);
        const QJsonObject d = command(54, sub, {}, 54);
        EXPECT_TRUE(answer.seen) << sub;
        return d;
    }
    int received(uint16_t type) const
    {
        int n = 0;
        for (const zt_devsim::Message& m : sim->dev->messages())
            n += m.type == type;
        return n;
    }
};

// The folder and file choices answer as the operator chose; the client's
// tables become spreadsheets of text cells only in a folder chosen here;
// the configuration export lands in the file chosen in the save dialog,
// wherever the client proposed; camera parameter files and a configuration
// import with a path not chosen here are refused before the device hears
// of them; a status command is answered by the device's report.
TEST_F(WebWindowTest, TheExportsAnswerTheirDialogsAndWriteOnlyWhatTheOperatorChose)
{
    ExportRecorder r;
    ASSERT_TRUE(r.open()) << r.sim->d->m_LoginStatus;
    ChooserAnswer answer;
    QTemporaryDir chosen, other;
    const QString folder = QFileInfo(chosen.path()).canonicalFilePath();

    // Dialog answers: cancelled, a folder, a file; another sub type has no dialog.
    EXPECT_EQ(r.choose(55, QString(), answer), (QJsonObject{{"Code", 1}}));
    EXPECT_EQ(answer.directory, QDir::homePath());
    EXPECT_EQ(r.choose(55, folder, answer), (QJsonObject{{"Code", 0}, {"Path", folder}}));
    const QString blockFile = chosen.filePath(QStringLiteral("CH9.bin"));
    {
        QFile f(blockFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, '\x07'));
    }
    EXPECT_EQ(r.choose(56, blockFile, answer), (QJsonObject{{"Code", 0}, {"Path", blockFile}}));
    const auto shown = std::make_shared<bool>(false);
    QTimer::singleShot(1000, [shown] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                *shown = true;
                d->reject();
            }
    });
    EXPECT_EQ(r.command(54, 57, {}, 54), (QJsonObject{{"Code", 1}}));
    settle(1200);
    EXPECT_FALSE(*shown) << "no dialog for another sub type";

    // Spreadsheets: layouts 1 to 3 and one not in the table, read back.
    const struct {
        const char* name;
        QJsonObject request;
        const char* file;
        QMap<QString, QString> cells;
    } sheets[] = {
        {"device log", {{"FileName", "log.2024.txt"}, {"ExcelType", 1}, {"FileRow", 2},
                        {"FileData", QJsonArray{QJsonObject{{"time", "08:00"}, {"oper", "=SUM(A1:A9)"}, {"info", 12}},
                                                QJsonObject{{"time", true}, {"info", "<b>x</b>"}}}}},
         "log.xlsx", {{"A1", "08:00"}, {"B1", "=SUM(A1:A9)"}, {"C1", "12"}, {"A2", "true"}, {"C2", "<b>x</b>"}}},
        {"device log with channels", {{"FileName", "channels"}, {"ExcelType", 2}, {"FileRow", 1},
                                      {"FileData", QJsonArray{QJsonObject{{"ch", 3}, {"type", "Motion"}, {"time", "t"},
                                                                          {"oper", "o"}, {"rec", "-1"}, {"ip", "10.0.0.9"}}}}},
         "channels.xlsx", {{"A1", "3"}, {"B1", "Motion"}, {"C1", "t"}, {"D1", "o"}, {"E1", "-1"}, {"F1", "10.0.0.9"}}},
        {"face statistics", {{"FileName", "faces"}, {"ExcelType", 3}, {"FileRow", 3}, {"FileCol", 5},
                             {"FileData", QJsonArray{QJsonObject{{"starttime", "From"}, {"endtime", "To"}, {"0", "H0"}, {"summary", "Sum"}},
                                                     QJsonObject{{"starttime", "8"}, {"endtime", "9"}, {"0", 4}, {"summary", 4}},
                                                     QJsonObject{{"starttime", "not written"}}}}},
         "faces.xlsx", {{"A1", "From"}, {"B1", "To"}, {"C1", "H0"}, {"D1", "Sum"}, {"A2", "8"}, {"B2", "9"}, {"C2", "4"}, {"D2", "4"}}},
        {"a layout not in the table", {{"FileName", "counts"}, {"ExcelType", 7}, {"FileRow", 1},
                                       {"FileData", QJsonArray{QJsonObject{{"time", "10:00"}, {"num", 5}, {"oper", "no column"}}}}},
         "counts.xlsx", {{"A1", "10:00"}, {"B1", "5"}}},
    };
    for (const auto& s : sheets) {
        QJsonObject request = s.request;
        request.insert("Path", folder);
        EXPECT_EQ(r.command(109, 3, request, 56), (QJsonObject{{"Code", 0}})) << s.name;
        bool allText = false;
        EXPECT_EQ(sheetCells(chosen.filePath(QLatin1String(s.file)), &allText), s.cells) << s.name;
        EXPECT_TRUE(allText) << s.name << ": every cell a string, never a number or formula";
    }
    const QJsonArray rows{QJsonObject{{"time", "t"}}};
    const struct {
        const char* name;
        QJsonObject request;
    } refusedSheets[] = {
        {"a folder not chosen", {{"Path", other.path()}, {"FileName", "a"}, {"ExcelType", 1}, {"FileRow", 1}, {"FileData", rows}}},
        {"a name with a slash", {{"Path", folder}, {"FileName", "../a"}, {"ExcelType", 1}, {"FileRow", 1}, {"FileData", rows}}},
        {"a name with a control character", {{"Path", folder}, {"FileName", "a\tb"}, {"ExcelType", 1}, {"FileRow", 1}, {"FileData", rows}}},
        {"no rows", {{"Path", folder}, {"FileName", "a"}}},
    };
    for (const auto& s : refusedSheets)
        EXPECT_EQ(r.command(109, 3, s.request, 56), (QJsonObject{{"Code", 1}})) << s.name;
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(chosen.filePath(QStringLiteral("a.xlsx"))));

    // The configuration export: the save dialog opens where the client
    // proposed; the file lands where the operator chose it.
    ChooserAnswer save;
    const auto exportQuery = [&](const QString& proposed) {
        const QJsonObject data{{"filePath", proposed}, {"fileName", "proposed.bin"}};
        const QJsonObject q{{"message", 161121}, {"optType", 0}, {"type", 900},
                            {"data", QString::fromUtf8(QJsonDocument(data).toJson(QJsonDocument::Compact))}};
        const int before = messages(*r.replies, 5, 0).size();
        r.body->recvFromWeb(QString::fromUtf8(QJsonDocument(q).toJson(QJsonDocument::Compact)));
        pump([&] { return messages(*r.replies, 5, 0).size() > before; }, 30000);
        const QList<QJsonObject> got = messages(*r.replies, 5, 0);
        return got.size() > before ? got.last().value("Data").toObject() : QJsonObject();
    };
    const QString target = chosen.filePath(QStringLiteral("nvr-settings.cfg"));
    save.arm(target);
    const QJsonObject exportAnswer = exportQuery(other.path());
    EXPECT_EQ(exportAnswer, (QJsonObject{{"ParamData", "suc"}, {"Page", 161121}}))
        << QJsonDocument(exportAnswer).toJson().toStdString();
    EXPECT_TRUE(save.seen);
    EXPECT_EQ(save.directory, QFileInfo(other.path()).absoluteFilePath());
    QFile exported(target);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly)) << "the export is in the chosen folder under the chosen name";
    EXPECT_EQ(exported.readAll(), r.config.mid(40)) << "the device's data after its head";
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::Files).isEmpty()) << "nothing in the folder the client proposed";
    const int exports = r.received(415);
    save.arm(QString());
    EXPECT_EQ(exportQuery(other.path()), (QJsonObject{{"ParamData", "err"}, {"Page", 161121}}));
    settle(300);
    EXPECT_EQ(r.received(415), exports) << "a cancelled export asks the device nothing";

    // Paths not chosen here: nothing read, written or sent.
    const QString unchosenFile = other.filePath(QStringLiteral("CH1.bin"));
    {
        QFile f(unchosenFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, '\x05'));
    }
    EXPECT_EQ(r.command(139, 140, {{"Channel", QJsonArray{0, 1}}, {"filePath", other.path()}, {"fileName", QJsonArray{"CH1.bin", "CH2.bin"}}}, 55),
              (QJsonObject{{"Failed", QJsonArray{0, 1}}, {"Success", QJsonArray{}}}));
    EXPECT_EQ(r.command(139, 140, {{"Channel", QJsonArray{0}}, {"filePath", folder}, {"fileName", QJsonArray{"a\nb"}}}, 55),
              (QJsonObject{{"Failed", QJsonArray{0}}, {"Success", QJsonArray{}}}));
    EXPECT_EQ(r.command(139, 141, {{"filePath", unchosenFile}, {"fileName", "CH1.bin"}, {"ChArr", QJsonArray{0, 1}}}, 55),
              (QJsonObject{{"Status", QJsonArray{-1, -1}}}));
    const QJsonObject importSet{{"message", 161121}, {"optType", 1}, {"type", 900},
                                {"data", QStringLiteral("{\"filePath\":\"%1\",\"fileName\":\"x\"}").arg(unchosenFile)}};
    const int setsBefore = messages(*r.replies, 5, 1).size();
    r.body->recvFromWeb(QString::fromUtf8(QJsonDocument(importSet).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(pump([&] { return messages(*r.replies, 5, 1).size() > setsBefore; }, 10000));
    EXPECT_EQ(messages(*r.replies, 5, 1).last().value("Data").toObject(),
              (QJsonObject{{"ParamData", QJsonObject{{"result", 0}}}, {"Page", 161121}}));
    settle(500);
    EXPECT_TRUE(r.sim->dev->features().ipc_requests().empty());
    EXPECT_EQ(r.received(414), 0);

    // Chosen: the channels' blocks into the chosen folder, the chosen file to a channel.
    const QJsonObject done = r.command(139, 140, {{"Channel", QJsonArray{0, 2}}, {"filePath", folder},
                                                  {"fileName", QJsonArray{"CH1.bin", "CH3.bin"}}}, 55);
    ASSERT_TRUE(pump([&] {
        for (const QJsonObject& o : messages(*r.replies, 55, 140))
            if (o.value("Data").toObject().value("Success").toArray() == QJsonArray{0, 2})
                return true;
        return false;
    }, 20000)) << QJsonDocument(done).toJson().toStdString();
    for (int ch : {0, 2}) {
        QFile f(chosen.filePath(QStringLiteral("CH%1.bin").arg(ch + 1)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << ch;
        const zt_devsim::Bytes block = zt_devsim::Features::default_ipc_block(ch);
        EXPECT_EQ(f.readAll(), QByteArray(reinterpret_cast<const char*>(block.data()), int(block.size()))) << ch;
    }
    EXPECT_EQ(r.command(139, 141, {{"filePath", blockFile}, {"fileName", "CH9.bin"}, {"ChArr", QJsonArray{1}}}, 55)
                  .value("Status").toArray(), (QJsonArray{0}));
    ASSERT_TRUE(r.sim->dev->features().ipc_received(1).has_value());
    EXPECT_EQ(r.sim->dev->features().ipc_received(1)->bytes, zt_devsim::Bytes(64, 7));

    // Simple commands: 890/610 and 0/611 ask as the window's own requests
    // after the login; the device answers with its reports.
    const struct {
        int main, sub;
        uint16_t asked;
    } cmds[] = {{890, 610, 610}, {0, 611, 611}};
    for (const auto& c : cmds) {
        const int before = r.sim->statusRequests(c.asked);
        const int reports = messages(*r.replies, 3, c.asked).size();
        r.body->remoteTest(QJsonObject{{"msgID", 125}, {"MainType", 125}, {"SubType", 0},
                                       {"Data", QJsonObject{{"CmdMainType", c.main}, {"CmdSubType", c.sub}}}});
        EXPECT_TRUE(pump([&] { return r.sim->statusRequests(c.asked) == before + 1; }, 20000)) << c.main << "/" << c.sub;
        EXPECT_TRUE(pump([&] { return messages(*r.replies, 3, c.asked).size() > reports; }, 20000)) << c.main << "/" << c.sub;
    }
}

// A second asynchronous query replaces the first: of the first, whose
// answer comes in slow pieces, nothing reaches the client. Face
// parameters go to the device over its face session as the client wrote
// them and the device's answers come back; a request whose "data" is no
// object goes nowhere. Reply bodies never reach the log.
TEST_F(WebWindowTest, AJsonQueryReplacesTheOneBeforeAndFaceParametersPassThrough)
{
    // Every log line of the case, kept until the case ends however it ends.
    static QStringList lines;
    lines.clear();
    struct LogSink {
        QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            lines.append(m);
        });
        ~LogSink() { qInstallMessageHandler(before); }
    };
    {
        LogSink sink;
        ExportRecorder r;
        zt_devsim::DeviceLogChunks slow;
        slow.per_chunk = 1;
        slow.delay_ms = 250;
        r.sim->dev->features().set_device_log_chunks(slow);
        ASSERT_TRUE(r.open()) << r.sim->d->m_LoginStatus;
        const auto query = [&](int type) {
            const QDateTime now = QDateTime::currentDateTime(), from = now.addDays(-1);
            const auto t = [](const QDateTime& d) {
                return QJsonObject{{"time", QJsonObject{{"year", d.date().year()}, {"month", d.date().month()},
                                                        {"day", d.date().day()}, {"hour", d.time().hour()},
                                                        {"minute", d.time().minute()}, {"second", d.time().second()}}}};
            };
            r.body->remoteTest(QJsonObject{
                {"msgID", 138}, {"MainType", 138}, {"SubType", 0},
                {"Data", QJsonObject{{"param", QJsonObject{{"msgType", "LOG_getlogInfo"},
                                                           {"data", QJsonObject{{"StartTime", t(from)}, {"EndTime", t(now)},
                                                                                {"MainType", type}, {"SubType", 255}}}}}}}});
        };
        query(255); // all seven entries, one every 250 ms
        query(2);   // the one alarm entry
        ASSERT_TRUE(pump([&] { return !messages(*r.replies, 19, 0).isEmpty(); }, 20000));
        settle(2500); // the first query's pieces would have come by now
        int searches = 0;
        for (const zt_devsim::DeviceLogSearch& q : r.sim->dev->features().device_log_searches())
            searches += q.form == zt_devsim::DeviceLogSearch::Form::Json;
        ASSERT_EQ(searches, 2);
        const QList<QJsonObject> got = messages(*r.replies, 19, 0);
        ASSERT_EQ(got.size(), 1);
        const QJsonObject data = got.at(0).value("Data").toObject().value("data").toObject();
        ASSERT_EQ(data.value("logInfo").toArray().size(), 1);
        EXPECT_EQ(data.value("logInfo").toArray().at(0).toObject().value("MainType").toInt(), 2);
        EXPECT_EQ(data.value("SendOver").toInt(), 1);
        EXPECT_TRUE(r.body->jsonPending());
        EXPECT_NE(r.body->closeJsonHandle(), -1);
        EXPECT_FALSE(r.body->jsonPending());

        // Face parameters: sent as written, answered back.
        zt_devsim::AiAlarm& ai = r.sim->dev->ai_alarm();
        ASSERT_TRUE(ai.wait([&] { return ai.param_opens() >= 1; }, std::chrono::seconds(20)));
        r.body->faceWebReq(QJsonObject{{"msgID", 136}, {"Data", QJsonObject{{"msgType", "AI_getAddedFacesId"},
                                                                              {"data", QJsonArray{1, 2}}}}});
        r.body->faceWebReq(QJsonObject{{"msgID", 136}, {"Data", "not an object"}});
        r.body->faceWebReq(QJsonObject{{"msgID", 136}, {"Data", QJsonObject{{"msgType", 7},
                                                                              {"data", QJsonObject{{"GrpId", QJsonArray{1}}}}}}});
        ASSERT_TRUE(ai.wait([&] { return !ai.param_texts().empty(); }, std::chrono::seconds(20)));
        settle(300);
        ASSERT_EQ(ai.param_texts().size(), 1u);
        const zt_devsim::Bytes sent = ai.param_texts().at(0);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(sent.data()), int(sent.size()))).object(),
                  (QJsonObject{{"msgType", ""}, {"data", QJsonObject{{"GrpId", QJsonArray{1}}}}}));
        const QByteArray answerText = R"({"msgType":"AI_getAddedFacesId","data":{"MsgId":"Web","FaceIds":[4,5,6]}})";
        ASSERT_EQ(ai.push_param_text(zt_devsim::Bytes(answerText.begin(), answerText.end())), 1);
        ASSERT_TRUE(pump([&] { return !messages(*r.replies, 18, 0).isEmpty(); }, 20000));
        EXPECT_EQ(messages(*r.replies, 18, 0).last().value("Data").toObject(), QJsonDocument::fromJson(answerText).object());
    }
    for (const QString& l : lines)
        for (const char* body : {"logInfo", "FaceIds", "GrpId", "10.1.1."})
            EXPECT_FALSE(l.contains(QLatin1String(body))) << l.toStdString();
}

// The client's export page: the device log read as it comes, with the
// device's texts as text; saved as a spreadsheet into the folder chosen in
// the program's dialog; the configuration exported; the status command.
TEST_F(WebWindowTest, TheBuiltInClientsExportPage)
{
    ExportRecorder r;
    ASSERT_TRUE(r.open()) << r.sim->d->m_LoginStatus;
    ztWebWindow* body = r.body;
    const auto js = [&](const QString& script) { return runJs(body, script); };
    const auto text = [&](const QString& id) {
        return js(QStringLiteral("(function(){var e=document.getElementById('%1');return e?e.textContent:null;})()").arg(id))
            .toString();
    };
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.getElementById('nav_export') !== null")).toBool(); }));
    EXPECT_EQ(text(QStringLiteral("nav_export")), LoadStringFromID(7201));
    js(QStringLiteral("document.getElementById('nav_export').click()"));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.getElementById('logRead') !== null")).toBool(); }));
    js(QStringLiteral("document.getElementById('logRead').click()"));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.querySelectorAll('#logBody tr').length")).toInt() == 7; }, 20000));
    EXPECT_TRUE(text(QStringLiteral("logRow2")).contains(QLatin1String("<b>guard</b>"))) << text(QStringLiteral("logRow2")).toStdString();
    EXPECT_EQ(js(QStringLiteral("document.querySelectorAll('#logBody b').length")).toInt(), 0);

    ChooserAnswer answer;
    QTemporaryDir chosen;
    const QString folder = QFileInfo(chosen.path()).canonicalFilePath();
    answer.arm(folder);
    js(QStringLiteral("document.getElementById('exportFolder').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("exportFolderPath")) == folder; }, 20000));
    js(QStringLiteral("document.getElementById('exportExcel').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("exportExcelNote")) == LoadStringFromID(7210); }, 20000))
        << text(QStringLiteral("exportExcelNote")).toStdString();
    bool allText = false;
    const QMap<QString, QString> cells = sheetCells(chosen.filePath(QStringLiteral("devicelog.xlsx")), &allText);
    EXPECT_TRUE(allText);
    EXPECT_EQ(cells.size(), 21);
    EXPECT_TRUE(cells.value(QStringLiteral("C3")).contains(QLatin1String("<b>guard</b>"))) << cells.value("C3").toStdString();
    EXPECT_EQ(cells.value(QStringLiteral("A1")), text(QStringLiteral("logRow0")).left(19));

    ChooserAnswer save;
    save.arm(chosen.filePath(QStringLiteral("settings.cfg")));
    js(QStringLiteral("document.getElementById('exportConfig').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("exportConfigNote")) == LoadStringFromID(7214); }, 30000))
        << text(QStringLiteral("exportConfigNote")).toStdString();
    EXPECT_EQ(save.directory, folder) << "the dialog opens in the folder chosen before";
    EXPECT_EQ(QFileInfo(chosen.filePath(QStringLiteral("settings.cfg"))).size(), r.config.size() - 40);

    // The file exported goes back to the device, chosen in the program's own chooser.
    QFile exportedFile(chosen.filePath(QStringLiteral("settings.cfg")));
    ASSERT_TRUE(exportedFile.open(QIODevice::ReadOnly));
    const QByteArray exportedBytes = exportedFile.readAll();
    const int imports = r.received(414);
    ChooserAnswer open;
    open.arm(chosen.filePath(QStringLiteral("settings.cfg")));
    js(QStringLiteral("document.getElementById('importConfig').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("exportConfigNote")) == LoadStringFromID(6125); }, 30000))
        << text(QStringLiteral("exportConfigNote")).toStdString();
    EXPECT_GT(r.received(414), imports);
    QFile imported(QString::fromStdString(r.sim->dev->features().import_file()));
    ASSERT_TRUE(imported.open(QIODevice::ReadOnly));
    EXPECT_TRUE(imported.readAll().contains(exportedBytes)) << "the chosen file's bytes reached the device";
    // A device that fails the import: its text; a cancelled choice sends nothing.
    r.sim->dev->features().set_import_result(1);
    open.arm(chosen.filePath(QStringLiteral("settings.cfg")));
    js(QStringLiteral("document.getElementById('importConfig').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("exportConfigNote")) == LoadStringFromID(6126); }, 30000))
        << text(QStringLiteral("exportConfigNote")).toStdString();
    r.sim->dev->features().set_import_result(0);
    const int before = r.received(414);
    open.arm(QString());
    js(QStringLiteral("document.getElementById('importConfig').click()"));
    ASSERT_TRUE(pump([&] { return open.seen; }, 20000));
    settle(500);
    EXPECT_EQ(r.received(414), before);

    const int asked = r.sim->statusRequests(610);
    js(QStringLiteral("document.getElementById('cmdStatus').click()"));
    EXPECT_TRUE(pump([&] { return r.sim->statusRequests(610) == asked + 1; }, 20000));
    screenshot(r.w.get(), QStringLiteral("webclient_export.png"));
    EXPECT_FALSE(js(QStringLiteral("document.body.innerText")).toString().contains(QLatin1String("[T")));
}

// The export page's camera parameters: one file a chosen channel, each
// named "ipcParamPage_" and the channel's name as the page shows it.
TEST_F(WebWindowTest, TheExportPageNamesCameraParameterFilesAfterTheirChannels)
{
    ExportRecorder r;
    ASSERT_TRUE(r.open()) << r.sim->d->m_LoginStatus;
    ztWebWindow* body = r.body;
    const auto js = [&](const QString& script) { return runJs(body, script); };
    const auto text = [&](const QString& id) {
        return js(QStringLiteral("(function(){var e=document.getElementById('%1');return e?e.textContent:null;})()").arg(id))
            .toString();
    };
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.getElementById('nav_export') !== null")).toBool(); }));
    js(QStringLiteral("document.getElementById('nav_export').click()"));
    ASSERT_TRUE(pump([&] { return js(QStringLiteral("document.getElementById('exportChannel2') !== null")).toBool(); }));
    ChooserAnswer answer;
    QTemporaryDir chosen;
    const QString folder = QFileInfo(chosen.path()).canonicalFilePath();
    answer.arm(folder);
    js(QStringLiteral("document.getElementById('exportFolder').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("exportFolderPath")) == folder; }, 20000));
    QStringList want;
    for (int ch : {0, 2}) {
        js(QStringLiteral("document.getElementById('exportChannel%1').click()").arg(ch));
        const QString shown =
            js(QStringLiteral("document.getElementById('exportChannel%1').parentNode.textContent").arg(ch)).toString().trimmed();
        ASSERT_FALSE(shown.isEmpty());
        want << QStringLiteral("ipcParamPage_") + shown;
    }
    const QString before = text(QStringLiteral("exportParamNote"));
    js(QStringLiteral("document.getElementById('exportParams').click()"));
    ASSERT_TRUE(pump([&] { return text(QStringLiteral("exportParamNote")) != before; }, 30000));
    const QString note = text(QStringLiteral("exportParamNote"));
    EXPECT_EQ(note, LoadStringFromID(7220).arg(QStringLiteral("1, 3"), QString())) << note.toStdString();
    want.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), want);
}

// A link the client asks to open (msgID 3): its text as Latin-1 ("?" for
// what Latin-1 lacks) up to the first zero, handed to the system's opener
// only when it is a web address.
TEST_F(WebWindowTest, ALinkOfTheClientGoesToTheOpenerAsLatin1UpToItsFirstZero)
{
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("opened.txt"));
    QFile stub(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("#!/bin/sh\necho \"$1\" >> '%1'\n").arg(log).toUtf8());
    stub.close();
    stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    ztWebPage w(nullptr, true);
    auto* body = qobject_cast<ztWebWindow*>(w.webBody());
    ASSERT_NE(body, nullptr);
    const struct {
        QString url;
        const char* opened; // null: refused
    } links[] = {
        {QStringLiteral("https://vendor.test/caf\u00e9"), "https://vendor.test/caf%C3%A9"},
        {QStringLiteral("https://vendor.test/a\u4e2db"), "https://vendor.test/a?b"},
        {QStringLiteral("https://vendor.test/cut") + QChar(0) + QStringLiteral("https://other.test/"), "https://vendor.test/cut"},
        {QStringLiteral("file:///etc/passwd"), nullptr},
        {QStringLiteral("javascript:alert(1)"), nullptr},
    };
    QStringList want;
    for (const auto& l : links) {
        body->reqOpenNewUrl(l.url);
        if (l.opened)
            want << QLatin1String(l.opened);
    }
    const auto opened = [&] {
        QFile f(log);
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    };
    want.sort();
    EXPECT_TRUE(pump([&] { return opened().size() >= want.size(); }, 15000));
    settle(500);
    qputenv("PATH", path);
    EXPECT_EQ(opened(), want);
}

} // namespace

int main(int argc, char** argv)
{
    // The engine's sandbox cannot start as root (the program never turns it off).
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Pinned certificates and the engine's profile go to a home of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    GlobalArg::settingConfigPath() = home.filePath(QStringLiteral("zentor.ini"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const auto app = zt_test::make_test_app<QApplication>(argc, argv);
    // The program's texts, as the client's pages show them.
    if (!qEnvironmentVariable("ZT_APP_DIR").isEmpty())
        InitXmlLanguage(qEnvironmentVariable("ZT_APP_DIR") + QStringLiteral("/Language/ENU.xml"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
