// The built-in web client's page and bridge under Xvfb with the real web
// view and our client from the resources: the message table, requests plain
// and in Base64, the reload that closes the live picture first, the links
// that stay inside and those that leave, and the device text shown as text.
#include "httpobj.h"
#include "webengineviewnosslerror.h"
#include "ztwebconext.h"
#include "ztwebview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebChannel>
#include <QProcess>
#include <QTcpServer>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

bool pump(const std::function<bool()>& ready, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return ready();
}

void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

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

} // namespace

int main(int argc, char** argv)
{
    // The engine's sandbox cannot start as root (the program never turns it off).
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Pinned certificates and the engine's profile go to a home of its own.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
