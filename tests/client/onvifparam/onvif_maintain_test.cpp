// The firmware uploader against the simulated camera's upload endpoint, and
// the maintenance tab: the password confirmation, the refused files, the
// upload and the time-scaled countdown to a new login.
#include "onvif_sim_process.h"
#include "onvif_util.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "fake_devices.h"
#include "ztsdkguard.h"
#include "zthttp.h"
#include "ztremoteparametersettingmaintain.h"
#include "ztverifypassword.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <mutex>

namespace {

// The simulator and the client share this pair, so a case has wrong credentials only by passing
// its own. The log check searches each captured line for both strings, so they must stay unlike
// anything a log line could hold by chance.
constexpr const char* kUser = "upl0ader";
constexpr const char* kPassword = "Pa55-w0rd";

// Every debug line written while it lives.
class LogCapture
{
public:
    // The client's debug lines are off by default: switched on while it lives.
    LogCapture()
    {
        // A Qt message handler is a plain function pointer, so everything it touches is static.
        // One capture may live at a time: a nested one would save this class's own handler as the
        // previous one, and the original would not come back.
        s_previous = qInstallMessageHandler(&LogCapture::handler);
        QLoggingCategory::setFilterRules(QStringLiteral("zentor.debug=true"));
    }
    ~LogCapture()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(s_previous);
    }
    // Returns a copy taken under the lock, so a caller can walk it while other threads still log.
    // Nothing clears s_lines, so a second capture in the same process would start with the lines
    // of the first.
    static QStringList lines()
    {
        std::lock_guard<std::mutex> l(s_mutex);
        return s_lines;
    }

private:
    // Qt calls this on whichever thread logs, hence the lock. The text is not passed on to the
    // previous handler, so it does not show in the normal output during a capture.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> l(s_mutex);
        s_lines << text;
    }
    static QtMessageHandler s_previous;
    static std::mutex s_mutex;
    static QStringList s_lines;
};
QtMessageHandler LogCapture::s_previous = nullptr;
std::mutex LogCapture::s_mutex;
QStringList LogCapture::s_lines;

// The upload argument goes in as raw JSON, without quotes, so it must be a complete value:
// {"auth": "none"} ends up as "upload": {"auth": "none"}.
QByteArray simConfig(const char* upload)
{
    return QStringLiteral(R"({"user": "%1", "password": "%2", "upload": %3})")
        .arg(QLatin1String(kUser), QLatin1String(kPassword), QLatin1String(upload))
        .toUtf8();
}

// One post to the simulator's endpoint; the results it reported.
QList<int> post(ZTHttp& http, const QString& url, const QByteArray& body, bool stopEarly = false)
{
    // The spy is connected before the request starts, so a result reported during postAPI itself
    // is counted too.
    QSignalSpy results(&http, &ZTHttp::httpRespSig);
    QNetworkRequest request;
    http.postAPI(request, url, body, 0);
    if (stopEarly) {
        QTest::qWait(300);
        http.stop();
    }
    // The outcome of the wait is not checked here: after a time-out the list comes back empty and
    // the caller's comparison with its expected results fails.
    clienttest::waitFor([&] { return results.count() > 0; }, 20000);
    QTest::qWait(100); // a second result would come now
    QList<int> out;
    for (const QList<QVariant>& r : results)
        out << r.at(0).toInt();
    return out;
}

// The QFile closes when the function returns, which flushes it, so the path handed back names a
// complete file. An empty array gives a file of zero bytes that still exists, unlike a missing
// one.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

// The upload client: without a challenge, Basic and Digest accepted, wrong
// credentials ending in one failure, a stop during the transfer, a
// redirect with no credentials; no log line holds the account.
TEST(OnvifUpload, ChallengesAreAnsweredOnceAndTheAccountIsNeverLogged)
{
    const QByteArray body = QByteArray("ZTFW") + QByteArray(200000, 'f');
    const QString sha = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    // In results, 1 is a success and 0 a failure, and a repeated signal would lengthen the list.
    // An empty scheme stands for a request without Authorization, so {"", "Digest"} means one bare
    // request, the challenge, then one answer. The wrong password ends at the same two requests,
    // so there is no third try. A device error still leaves the file stored: the body arrived and
    // the answer reported the failure.
    struct Case {
        const char* name;
        const char* upload;
        const char* user;
        const char* password;
        bool stop;
        QList<int> results;
        QStringList scheme;   // the Authorization schemes the simulator saw, in order
        bool stored;          // the body with its hash stored
    } cases[] = {
        {"no challenge", R"({"auth": "none"})", kUser, kPassword, false, {1}, {""}, true},
        {"basic", R"({"auth": "basic"})", kUser, kPassword, false, {1}, {"", "Basic"}, true},
        {"digest", R"({"auth": "digest"})", kUser, kPassword, false, {1}, {"", "Digest"}, true},
        {"wrong password", R"({"auth": "digest"})", kUser, "nope", false, {0}, {"", "Digest"}, false},
        {"device error", R"({"auth": "digest", "result": "error"})", kUser, kPassword, false, {0}, {"", "Digest"}, true},
        {"stopped", R"({"auth": "none", "delay": 5})", kUser, kPassword, true, {0}, {}, false},
        {"redirect", R"({"redirect": "http://127.0.0.1:9/elsewhere"})", kUser, kPassword, false, {0}, {""}, false},
    };
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own simulator. The later rows expect no stored file although earlier
        // rows store one, which holds only if nothing carries over.
        OnvifSimProcess sim(simConfig(c.upload));
        ASSERT_GT(sim.port(), 0);
        ZTHttp http;
        http.setUser(QLatin1String(c.user), QLatin1String(c.password));
        EXPECT_EQ(post(http, sim.url(QStringLiteral("/upload/firmware")), body, c.stop), c.results);
        const QList<QJsonObject> seen = sim.requests(QStringLiteral("upload"));
        QStringList schemes;
        for (const QJsonObject& o : seen)
            schemes << o.value(QStringLiteral("scheme")).toString();
        // How much of a stopped request the simulator got to record depends on timing, so the
        // schemes are compared for the other cases alone.
        if (!c.stop) {
            EXPECT_EQ(schemes, c.scheme);
        }
        const bool stored = QFile::exists(sim.dir() + QStringLiteral("/firmware.bin"));
        EXPECT_EQ(stored, c.stored);
        if (stored) {
            QFile f(sim.dir() + QStringLiteral("/firmware.bin"));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex(), sha.toLatin1());
            EXPECT_EQ(seen.last().value(QStringLiteral("sha256")).toString(), sha);
        }
        EXPECT_EQ(http.pendingReply(), nullptr);
    }
    const QStringList lines = LogCapture::lines();
    // Proves that the client's debug lines were captured at all; with an empty log the loop below
    // would pass without checking anything.
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("err:")));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QLatin1String(kUser))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String(kPassword))) << line.toStdString();
    }
    ZTHttp idle;
    idle.stop(); // nothing pending: nothing happens
}

// Each confirmation outcome: only the right password sends the action.
TEST(OnvifMaintain, OnlyAConfirmedPasswordSendsTheAction)
{
    ScriptedDevice s(1);
    struct Case {
        const char* name;
        QStringList typed; // empty: the frame is closed
        bool sent;
    } cases[] = {{"cancelled", {}, false},
                 {"wrong", {"secret1"}, false},
                 {"empty", {""}, false},
                 {"right", {"Secret1"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ztRemoteParameterSettingMaintain m(nullptr);
        m.setCurDevice(s.d.get());
        QSignalSpy restore(&m, &ztRemoteParameterSettingMaintain::restoreSig);
        QSignalSpy reboot(&m, &ztRemoteParameterSettingMaintain::rebootSig);
        // The answerer must exist before the buttons are pressed: its count is read as soon as the
        // two calls return, so both dialogs are opened and answered inside those calls.
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            auto* v = qobject_cast<ztVerifyPassWord*>(content);
            ASSERT_NE(v, nullptr);
            for (const QString& t : c.typed) {
                v->findChild<QLineEdit*>(QStringLiteral("m_pLinePassword"))->setText(t);
                v->findChild<QPushButton*>(QStringLiteral("tablebtn"))->click();
            }
            // A wrong or empty password leaves the question open, so the callback has to close the
            // frame itself. With an empty typed list this is the cancel. After the right password
            // the frame needs no help.
            if (!v->isConfirmed())
                frame->reject();
        });
        m.onRestoreClicked();
        m.onRebootClicked();
        EXPECT_EQ(answer.seen(), 2);
        EXPECT_EQ(answer.titles().value(0), LoadStringFromID(1815));
        EXPECT_EQ(restore.count(), c.sent ? 1 : 0);
        EXPECT_EQ(reboot.count(), c.sent ? 1 : 0);
    }
}

// The upgrade button refuses a missing, unreadable or empty file before any
// confirmation, so nothing is ever posted empty.
TEST(OnvifMaintain, MissingUnreadableAndEmptyFilesAreRefused)
{
    QTemporaryDir dir;
    const QString empty = writeFile(dir, "empty.bin", QByteArray());
    const QString locked = writeFile(dir, "locked.bin", "firmware");
    // With every permission bit removed the file exists, but an ordinary user on a Unix system
    // cannot open it. It shares its message with the missing file, while an empty file has a
    // different one.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    struct Case {
        const char* name;
        QString path; // empty: nothing chosen
        int text;
    } cases[] = {{"no file", QString(), 1816},
                 {"missing", dir.filePath(QStringLiteral("gone.bin")), ztRemoteParameterSettingMaintain::kMsgFileUnreadable},
                 {"unreadable", locked, ztRemoteParameterSettingMaintain::kMsgFileUnreadable},
                 {"empty", empty, ztRemoteParameterSettingMaintain::kMsgFileEmpty}};
    ScriptedDevice s(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path == locked && QFile(locked).open(QIODevice::ReadOnly))
            continue; // run as root: the file stays readable
        ztRemoteParameterSettingMaintain m(nullptr);
        m.setCurDevice(s.d.get());
        QSignalSpy upgrade(&m, &ztRemoteParameterSettingMaintain::upgradeSig);
        // No confirmation is expected. Should one open, it is closed and counted, so the case
        // fails on the count and does not hang in a modal dialog.
        clienttest::ModalAnswerer answer([](Dialog_Base* frame, QWidget*) { frame->reject(); });
        zt_fake::PopupSpy spy;
        if (!c.path.isEmpty()) {
            EXPECT_FALSE(m.readUpgradeFile(c.path));
            m.findChild<QLineEdit*>(QStringLiteral("m_pLinePath"))->setText(c.path);
        }
        m.onUpgradeClicked();
        EXPECT_EQ(answer.seen(), 0) << "no confirmation";
        EXPECT_EQ(upgrade.count(), 0);
        EXPECT_TRUE(m.contents().isEmpty());
        EXPECT_TRUE(spy.showedText(c.text)) << spy.lastText().toStdString();
        // Calls the upload step directly, past the button, to show that it too posts nothing while
        // no contents are held.
        m.sendHttp(QStringLiteral("http://127.0.0.1:9/upload"));
        EXPECT_EQ(m.uploader()->pendingReply(), nullptr) << "nothing posted";
    }
}

// The whole upgrade through the window: the device's address, the body
// under Digest, the countdown with the window's buttons disabled, then a
// new login; a failed upload says so and counts nothing; an accepted
// reboot counts down without the progress bar.
TEST(OnvifMaintain, AnUpgradeUploadsCountsDownAndLogsInAgain)
{
    QTemporaryDir dir;
    const QByteArray image = QByteArray("ZTFW-2.1") + QByteArray(50000, 'x');
    const QString file = writeFile(dir, "fw.bin", image);
    struct Case {
        const char* name;
        const char* upload;
        bool ok;
    } cases[] = {{"accepted", R"({"auth": "digest"})", true}, {"refused", R"({"auth": "digest", "result": "refuse"})", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifSimProcess sim(simConfig(c.upload));
        ScriptedDevice s(1);
        // The device carries the account the simulator expects. It serves twice: the confirmation
        // compares the typed password with it, and the upload answers the Digest challenge with
        // it.
        s.d->m_User = QLatin1String(kUser);
        s.d->m_Password = QLatin1String(kPassword);
        s.facades.script(QStringLiteral("Upgrade"), 0,
                         QStringLiteral(R"({"data":{"url":"%1"}})").arg(sim.url(QStringLiteral("/upload/firmware"))).toUtf8());
        ztRemoteParameterSetting w(nullptr);
        w.setCurDevice(s.d.get());
        w.show();
        ASSERT_TRUE(idle(w));
        click(tab(w, "m_pBtnReboot"));
        ztRemoteParameterSettingMaintain* m = w.maintainPage();
        // The file chooser is bypassed: readUpgradeFile loads the contents and the line gets the
        // path, the two things the button checks before it asks for the password.
        ASSERT_TRUE(m->readUpgradeFile(file));
        m->findChild<QLineEdit*>(QStringLiteral("m_pLinePath"))->setText(file);
        clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
            content->findChild<QLineEdit*>(QStringLiteral("m_pLinePassword"))->setText(QLatin1String(kPassword));
            content->findChild<QPushButton*>(QStringLiteral("tablebtn"))->click();
        });
        QSignalSpy result(m->uploader(), &ZTHttp::httpRespSig);
        // Kept only to compare addresses after the new login; the object behind it may be gone by
        // then, so it must not be used.
        devBase* before = s.d->facade();
        m->onUpgradeClicked();
        ASSERT_TRUE(clienttest::waitFor([&] { return result.count() == 1; }, 20000));
        auto* info = m->findChild<QLabel*>(QStringLiteral("m_pLabInformation"));
        auto* bar = m->findChild<QProgressBar*>(QStringLiteral("m_pPgBar"));
        const QList<QJsonObject> seen = sim.requests(QStringLiteral("upload"));
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.last().value(QStringLiteral("scheme")).toString(), QStringLiteral("Digest"));
        EXPECT_EQ(seen.last().value(QStringLiteral("sha256")).toString(),
                  QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex()));
        if (!c.ok) {
            EXPECT_EQ(info->text(), LoadStringFromID(1818));
            EXPECT_EQ(bar->value(), 1);
            EXPECT_FALSE(m->countingDown());
            continue;
        }
        EXPECT_EQ(info->text(), LoadStringFromID(1817));
        EXPECT_EQ(bar->value(), 100);
        ASSERT_TRUE(m->countingDown());
        EXPECT_FALSE(tab(w, "m_pBtnLive")->isEnabled());
        EXPECT_FALSE(tab(w, "m_pBtnInfo")->isEnabled());
        auto* count = m->findChild<QLabel*>(QStringLiteral("m_pLabCountdown"));
        // Waits first for the label to show 1 and then for the end, so a countdown that is cut off
        // early or skips its numbers fails.
        ASSERT_TRUE(clienttest::waitFor([&] { return count->text() == QStringLiteral("1"); }, 30000));
        ASSERT_TRUE(clienttest::waitFor([&] { return !m->countingDown(); }, 10000));
        EXPECT_TRUE(tab(w, "m_pBtnLive")->isEnabled());
        EXPECT_TRUE(info->text().isEmpty());
        EXPECT_EQ(bar->value(), 1);
        EXPECT_FALSE(count->isVisible());
        EXPECT_NE(s.d->facade(), nullptr) << "logged in again";
        EXPECT_NE(s.d->facade(), before);
        ASSERT_TRUE(idle(w));

        // An accepted reboot: the countdown, the bar untouched.
        w.RebootClickedSlot();
        // The window becomes idle while the countdown is still running, so the countdown is not
        // part of the busy state and has to be asked for separately.
        ASSERT_TRUE(idle(w));
        EXPECT_TRUE(m->countingDown());
        EXPECT_EQ(bar->value(), 1);
        EXPECT_TRUE(count->isVisible() || !w.isVisible());
        // Runs the countdown to its end so that none is left going when the window, the device and
        // the simulator are destroyed at the end of the loop body.
        ASSERT_TRUE(clienttest::waitFor([&] { return !m->countingDown(); }, 30000));
    }
}

// An upgrade through the real ONVIF backend against the simulated camera,
// from the upgrade button: only the device's answer that it lacks the
// function says so; a refusal says it refused; a time-out, a server error
// and a cut connection say the device did not answer; an answered upgrade
// uploads the file.
TEST(OnvifMaintain, AnUpgradeSaysWhatTheDeviceAnswered)
{
    static const bool sdk = (ZtSdkGuard::initAll(), true);
    (void)sdk;
    QTemporaryDir dir;
    const QString file = writeFile(dir, "fw.bin", QByteArray("ZTFW-2.1") + QByteArray(20000, 'x'));
    // A server error and a cut connection both show 1799, but the request reached the camera in
    // the first and not in the second; asked tells them apart. A function the camera does not
    // offer is known without asking, so StartFirmwareUpgrade is not sent there.
    const struct {
        const char* what;
        const char* config; // added to the camera's
        bool cut;           // the camera stops answering once the window is open
        int text;           // what the tab says
        bool asked;         // StartFirmwareUpgrade reached the camera
    } cases[] = {
        {"answered", "", false, 1817, true},
        {"not offered", R"("service_caps": {"firmware_upgrade": false, "osd": true})", false, 1825, false},
        {"refused", R"("refuse": ["StartFirmwareUpgrade"])", false, 10470, true},
        {"too slow", R"("op_delay": {"StartFirmwareUpgrade": 8})", false, 1799, true},
        {"server error", R"("http_error": {"StartFirmwareUpgrade": 500})", false, 1799, true},
        {"cut", "", true, 1799, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The extra keys need a leading comma to follow the upload object, and a row with no
        // config must add nothing at all, or the JSON would end in a stray comma.
        const QString extra = *c.config ? QStringLiteral(", ") + QLatin1String(c.config) : QString();
        OnvifSimProcess sim(QStringLiteral(R"({"user": "%1", "password": "%2", "upload": {"auth": "digest"}%3})")
                                .arg(QLatin1String(kUser), QLatin1String(kPassword), extra)
                                .toUtf8());
        ASSERT_GT(sim.port(), 0);
        zt_fake::FakeDevices services;
        zt_fake::DeviceSpec spec;
        spec.id = 51;
        spec.name = QStringLiteral("Porch");
        spec.vendor = VendorType_ONVIF;
        spec.wired = true;
        DeviceIteminfo* d = services.addDevice(spec);
        d->m_Address = QStringLiteral("127.0.0.1");
        d->m_Port = quint16(sim.port());
        d->m_User = QLatin1String(kUser);
        d->m_Password = QLatin1String(kPassword);
        d->m_ChannelNum = 1;
        d->login(false, false, QString());
        ASSERT_TRUE(clienttest::waitFor([d] { return d->isOnlineDev() && d->facade(); }, 30000)) << d->m_LoginStatus;
        {
            // The inner block destroys the window before the device is logged out, so the logout
            // below meets no open page.
            ztRemoteParameterSetting w(nullptr);
            w.setCurDevice(d);
            w.show();
            ASSERT_TRUE(idle(w));
            click(tab(w, "m_pBtnReboot"));
            ztRemoteParameterSettingMaintain* m = w.maintainPage();
            ASSERT_TRUE(m->readUpgradeFile(file));
            m->findChild<QLineEdit*>(QStringLiteral("m_pLinePath"))->setText(file);
            // The camera is cut off here and no earlier, since the login and the window's first
            // load need its answers.
            if (c.cut) {
                QNetworkAccessManager net;
                QNetworkRequest request(QUrl(sim.url(QStringLiteral("/control"))));
                request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
                QNetworkReply* reply = net.post(request, QByteArray(R"({"accept": false})"));
                ASSERT_TRUE(clienttest::waitFor([reply] { return reply->isFinished(); }, 10000));
                // If the control request failed, the camera would go on answering and the case
                // would test an ordinary upgrade.
                ASSERT_EQ(reply->error(), QNetworkReply::NoError);
                reply->deleteLater();
            }
            clienttest::ModalAnswerer answer([](Dialog_Base*, QWidget* content) {
                content->findChild<QLineEdit*>(QStringLiteral("m_pLinePassword"))->setText(QLatin1String(kPassword));
                content->findChild<QPushButton*>(QStringLiteral("tablebtn"))->click();
            });
            zt_fake::PopupSpy popups;
            // The style renames the buttons: the upgrade button by its text.
            QPushButton* upgrade = nullptr;
            for (QPushButton* b : m->findChildren<QPushButton*>())
                if (b->text() == LoadStringFromID(1812))
                    upgrade = b;
            ASSERT_TRUE(upgrade);
            ASSERT_TRUE(clienttest::waitFor([&] { return upgrade->isEnabled(); }, 20000))
                << "busy " << w.isBusy() << " page " << w.maintainPage()->isVisible();
            QTest::mouseClick(upgrade, Qt::LeftButton);
            EXPECT_EQ(answer.seen(), 1);
            auto* info = m->findChild<QLabel*>(QStringLiteral("m_pLabInformation"));
            const QString expected = LoadStringFromID(c.text);
            // Both conditions must hold together, so a text shown while the window is still busy
            // does not count as the final one. The limit has to exceed the client's own time-out
            // in the row "too slow".
            EXPECT_TRUE(clienttest::waitFor([&] { return !w.isBusy() && info->text() == expected; }, 30000))
                << info->text().toStdString();
            EXPECT_FALSE(popups.showedText(1825) && c.text != 1825) << "a popup says the function is missing";
            EXPECT_EQ(!sim.requests(QStringLiteral("StartFirmwareUpgrade")).isEmpty(), c.asked);
            EXPECT_EQ(!sim.requests(QStringLiteral("upload")).isEmpty(), c.text == 1817) << "the file was posted";
        }
        // Logs out while the device and the simulator still exist, then delivers what the logout
        // queued before both are destroyed.
        d->logout();
        QCoreApplication::processEvents();
    }
}
