// The built-in client's settings pages driven as the operator drives them:
// a recorder of the simulator logged in through the device object, the web
// window on it with the real web view, fields found by their ids
// ("param_<key>") and changed with the events the page listens to.
#pragma once

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "ztwebpage.h"
#include "x_pointer.h"
#include "ztwebview.h"
#include "ztwebwindow.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/param_records.h"
#include "zt_spawn.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWebEngineView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace webclient_test {

// Takes the events that come, asleep in the event loop until one does, for
// at most a few milliseconds (a state another thread sets sends none). A
// loop that only asked again and again would keep a core from the web
// engine's processes and the simulator beside it.
inline void takeEvents(int ms = 5)
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

inline bool pumpUntil(const std::function<bool()>& ready, int ms = 30000)
{
    // Answers with the check that ended the wait: asking the page once more
    // could find a passing message ("Saved.") already cleared.
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (ready())
            return true;
        if (t.elapsed() >= ms)
            return false;
        takeEvents();
    }
}

inline void wait(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        takeEvents(int(qBound<qint64>(1, ms - t.elapsed(), 5)));
}

// A picture of a window as the operator sees it, in the web view tests'
// output folder, once the events of a moment are taken.
inline void savePicture(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/webview");
    QDir().mkpath(dir);
    wait(300);
    zt_test::spawn_run("import", {"-window", std::to_string(window->winId()), (dir + QLatin1Char('/') + name).toStdString()},
                       30000, true);
}

// A text as a script's string literal.
inline QString quoted(const QString& t)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{t}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// The program's file chooser answered as the operator would: `path` typed
// and accepted, or cancelled when empty.
struct ChooserAnswer {
    QStringList filters;
    QString directory;
    bool seen = false;
    QPointer<QTimer> timer; // gone with the answer
    ~ChooserAnswer() { delete timer.data(); }
    void arm(const QString& path)
    {
        seen = false;
        delete timer.data();
        auto* t = new QTimer;
        timer = t;
        t->setInterval(30);
        QObject::connect(t, &QTimer::timeout, [this, t, path] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QFileDialog*>(w);
                if (!d || !d->isVisible())
                    continue;
                if (!seen) {
                    filters = d->nameFilters();
                    directory = d->directory().absolutePath();
                    seen = true;
                }
                if (path.isEmpty()) {
                    d->reject();
                } else {
                    if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                        name->setText(path);
                    else
                        d->selectFile(path);
                    static_cast<QDialog*>(d)->accept();
                }
                if (!d->isVisible()) {
                    t->stop();
                    t->deleteLater();
                }
                return;
            }
        });
        t->start();
    }
};

// A recorder of the simulator with its parameter records, four alarm
// outputs in its login reply; `analog` of its channels analog, `reply`
// further bytes of the reply (offset, byte), then `overlay`.
struct FormsDevice {
    std::unique_ptr<zt_devsim::Device> dev;
    std::unique_ptr<DeviceIteminfo> d;
    explicit FormsDevice(int analog = 0, std::vector<std::pair<size_t, uint8_t>> reply = {}, int channels = 4,
                         std::function<void(zt_devsim::Bytes&)> overlay = {},
                         std::function<void(zt_devsim::ParamRecords&)> records = {})
    {
        static const bool started = [] {
            ZTNetInit();
            ZTPlayInitPlayLib(4, 0, nullptr);
            return true;
        }();
        (void)started;
        zt_devsim::DeviceConfig cfg;
        cfg.name = "params";
        cfg.channels = channels;
        cfg.info_overlay = [analog, reply, overlay](zt_devsim::Bytes& block) {
            if (block.size() > 169)
                block[169] = 4; // "AlarmOutNum"
            if (analog && block.size() > 245)
                block[245] = uint8_t(analog); // "AnalogChNum"
            for (const auto& b : reply)
                if (b.first < block.size())
                    block[b.first] = b.second;
            if (overlay)
                overlay(block);
        };
        dev = std::make_unique<zt_devsim::Device>(cfg);
        dev->features().records().enable(true);
        if (records)
            records(dev->features().records());
        d = std::make_unique<DeviceIteminfo>(true, nullptr);
        d->m_ID = 1;
        d->m_Name = QStringLiteral("params");
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = dev->port();
        d->m_WebPort = dev->port();
        d->m_User = QString::fromStdString(cfg.user);
        d->m_Password = QString::fromStdString(cfg.password);
        d->m_EnableHttpCheck = false; // the private protocol, which carries the parameter records
        d->login(false, false, QString());
        EXPECT_TRUE(pumpUntil([&] { return d->m_LoginStatus == DevLogin_Online; }, 60000)) << d->m_LoginStatus;
    }
    ~FormsDevice()
    {
        d->logout();
        d.reset();
    }
    zt_devsim::ParamRecords& store() { return dev->features().records(); }
    std::vector<uint8_t> record(int type, int set = 0) { return store().record(uint32_t(type), set); }
    // Parameter sets (216) the device received, by page, in order.
    std::vector<int> sets(size_t from = 0) const
    {
        std::vector<int> out;
        const auto msgs = dev->messages();
        for (size_t k = from; k < msgs.size(); ++k)
            if (msgs[k].type == 216)
                out.push_back(msgs[k].sub);
        return out;
    }
    size_t messageCount() const { return dev->messages().size(); }
};

// The web window with the built-in client on the device, its first page
// read and its check of the device's pages done.
struct SettingsClient {
    std::unique_ptr<ztWebPage> w;
    ztWebWindow* body = nullptr;
    explicit SettingsClient(DeviceIteminfo* d, QSize size = QSize(1100, 860))
    {
        ztRegisterWebWindow();
        w = std::make_unique<ztWebPage>(nullptr, true);
        body = qobject_cast<ztWebWindow*>(w->webBody());
        EXPECT_NE(body, nullptr);
        if (!body)
            return;
        w->setDev(d);
        w->resize(size);
        w->show();
        w->startPage(0, QString(), QStringLiteral("ENU"), 23);
        EXPECT_TRUE(idle());
    }
    QVariant js(const QString& script)
    {
        QVariant out;
        bool done = false;
        body->page()->runJavaScript(script, [&](const QVariant& v) {
            out = v;
            done = true;
        });
        pumpUntil([&] { return done; }, 10000);
        return out;
    }
    // No request of the client on its way.
    bool idle()
    {
        return pumpUntil([&] {
            return js(QStringLiteral("typeof ztSettings!=='undefined'&&ztSettings.state().page>0&&!ztSettings.state().busy"
                                     "&&ztRequests.current===null&&ztRequests.queue.length===0"))
                .toBool();
        }, 60000);
    }
    // The page's form on screen with the device's records (or its message).
    bool open(int page)
    {
        js(QStringLiteral("ztSettings.open(%1)").arg(page));
        return pumpUntil([&] {
            return js(QStringLiteral("(function(){var s=ztSettings.state();return s.page===%1&&!s.busy"
                                     "&&document.getElementById('busy').hidden"
                                     "&&(s.records.length>0||document.getElementById('paramMessage').textContent!=='');})()")
                          .arg(page))
                .toBool();
        }, 60000);
    }
    // The page has its entry in the navigation.
    bool listed(int page) { return js(QStringLiteral("document.getElementById('page_%1')!==null").arg(page)).toBool(); }
    QString message() { return js(QStringLiteral("document.getElementById('paramMessage').textContent")).toString(); }
    bool says(int text)
    {
        return pumpUntil([&] { return message() == LoadStringFromID(text); }, 30000);
    }
    static QString id(const QString& key) { return quoted(QStringLiteral("param_") + key); }
    bool exists(const QString& key) { return js(QStringLiteral("document.getElementById(%1)!==null").arg(id(key))).toBool(); }
    // An input's or a choice's value, a shown value's text.
    QString value(const QString& key)
    {
        return js(QStringLiteral("(function(){var e=document.getElementById(%1);if(!e)return '<none>';"
                                 "return e.tagName==='SPAN'?e.textContent:e.value;})()")
                      .arg(id(key)))
            .toString();
    }
    // A choice's shown text.
    QString choiceText(const QString& key)
    {
        return js(QStringLiteral("(function(){var e=document.getElementById(%1);if(!e||e.selectedIndex<0)return '<none>';"
                                 "return e.options[e.selectedIndex].textContent;})()")
                      .arg(id(key)))
            .toString();
    }
    QStringList choiceTexts(const QString& key)
    {
        return js(QStringLiteral("(function(){var e=document.getElementById(%1);if(!e)return [];"
                                 "return Array.prototype.map.call(e.options,function(o){return o.textContent;});})()")
                      .arg(id(key)))
            .toStringList();
    }
    QString inputType(const QString& key)
    {
        return js(QStringLiteral("(document.getElementById(%1)||{}).type||''").arg(id(key))).toString();
    }
    bool checked(const QString& key) { return js(QStringLiteral("!!(document.getElementById(%1)||{}).checked").arg(id(key))).toBool(); }
    bool disabled(const QString& key) { return js(QStringLiteral("!!(document.getElementById(%1)||{}).disabled").arg(id(key))).toBool(); }
    // Typed into a field (a number, a text, an address): the page's input and change events.
    void type(const QString& key, const QString& text)
    {
        js(QStringLiteral("(function(){var e=document.getElementById(%1);e.focus();e.value=%2;"
                          "e.dispatchEvent(new Event('input'));e.dispatchEvent(new Event('change'));})()")
               .arg(id(key), quoted(text)));
    }
    // A choice's value chosen.
    void choose(const QString& key, int value)
    {
        js(QStringLiteral("(function(){var e=document.getElementById(%1);e.value='%2';e.dispatchEvent(new Event('change'));})()")
               .arg(id(key))
               .arg(value));
    }
    // A box turned to `on` by a click where it is not.
    void check(const QString& key, bool on)
    {
        js(QStringLiteral("(function(){var e=document.getElementById(%1);if(e.checked!==%2)e.click();})()")
               .arg(id(key), on ? QStringLiteral("true") : QStringLiteral("false")));
    }
    void click(const QString& elementId)
    {
        js(QStringLiteral("document.getElementById(%1).click()").arg(quoted(elementId)));
    }
    // The centre of an element on the screen, scrolled into view first.
    QPoint centreOf(const QString& elementId)
    {
        const QVariantList r = js(QStringLiteral("(function(){var e=document.getElementById(%1);if(!e)return [];"
                                                 "e.scrollIntoView({block:'center'});var b=e.getBoundingClientRect();"
                                                 "return [b.left+b.width/2,b.top+b.height/2];})()")
                                      .arg(quoted(elementId)))
                                  .toList();
        if (r.size() != 2)
            return QPoint(-1, -1);
        return body->webView()->mapToGlobal(QPoint(qRound(r.at(0).toDouble()), qRound(r.at(1).toDouble())));
    }
    // A drag of the X server's pointer from one element to another, ended
    // once the page has taken its release.
    bool drag(const QString& fromId, const QString& toId)
    {
        const int before =
            js(QStringLiteral("(function(){if(window.ztTestUps===undefined){window.ztTestUps=0;"
                              "document.addEventListener('pointerup',function(){++window.ztTestUps;},true);}"
                              "return window.ztTestUps;})()"))
                .toInt();
        centreOf(fromId);
        const QPoint a = centreOf(fromId), b = centreOf(toId);
        if (a.x() < 0 || b.x() < 0)
            return false;
        return zt_fake::xdrag(a, b) && pumpUntil([&] { return js(QStringLiteral("window.ztTestUps")).toInt() > before; }, 20000);
    }
    // The shown record as the page holds it (with the edits so far).
    QJsonObject record(int i = -1)
    {
        const QString at = i < 0 ? QStringLiteral("ztSettings.state().channel") : QString::number(i);
        return QJsonDocument::fromJson(js(QStringLiteral("JSON.stringify(ztSettings.state().records[%1]||{})").arg(at)).toString().toUtf8())
            .object();
    }
    int channel() { return js(QStringLiteral("ztSettings.state().channel")).toInt(); }
    int records() { return js(QStringLiteral("ztSettings.state().records.length")).toInt(); }
    void showChannel(int c)
    {
        js(QStringLiteral("(function(){var s=document.getElementById('paramChannel');s.value='%1';"
                          "s.dispatchEvent(new Event('change'));})()")
               .arg(c));
    }
    // Save, its answer and the read after it.
    bool save(int answer = 6090)
    {
        click(QStringLiteral("paramSave"));
        return says(answer) && idle();
    }
    // The whole text the page shows.
    QString shownText() { return js(QStringLiteral("document.body.innerText")).toString(); }
    // A picture of the window as the operator sees it, in the test's output folder.
    void screenshot(const QString& name) { savePicture(w.get(), name); }
};

// The fixture of the moved form tests: an X server is needed.
class ClientForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariable("DISPLAY").isEmpty())
            GTEST_SKIP() << "needs an X server (xvfb-run -a)";
    }
};

} // namespace webclient_test
