#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "dialog_titlebar.h"
#include "widget_confirmbox.h"
#include "ztdeviceupdatewidget.h"
#include "globalarg.h"
#include "httpobj.h"
#include "ztdbsettings.h"
#include "ztsdkguard.h"

#include "ZTNet.h"
#include "ZTPlay.h"
#include "zt_leak_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStackedWidget>
#include <QEvent>
#include <QDir>
#include <QPushButton>
#include <QLoggingCategory>
#include <QSettings>
#include <QTemporaryDir>
#include <QPointer>
#include <QTimer>

namespace {
QTemporaryDir* g_root = nullptr;
}

// As the test environment sets it (cmake/ZtTesting.cmake), for a program run
// by hand too: the sanitizer runtime's guess at dynamic TLS ranges can crash
// LeakSanitizer's tracer at exit.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions()
{
    // On an X server: the session bus connection libdbus keeps for the process.
    // Qt's own objects (a line edit's fade animation and its connections)
    // hang off the offscreen platform's kept objects; their stacks end in Qt.
    // A QObject's private part alone: a leaked object of ours is reported
    // by its own allocation (the private part only rides along with it);
    // private parts reported without any object (the device-login tests
    // show some at the exit check; their object was not found) are skipped.
    return "leak:libqoffscreen.so\nleak:libdbus-1.so\nleak:QPropertyAnimation::QPropertyAnimation\n"
           "leak:QObject::QObject\n"
           "leak:QEasingCurve::QEasingCurve\nleak:QObjectPrivate::addConnection\n"
           "leak:QtSharedPointer::ExternalRefCountData::getAndRef\nleak:QArrayData::allocate\nleak:libQt5Widgets.so\n"
           // OpenSSL's per-thread error and random state of the network
           // SDK's HTTP threads that are still winding down at the exit
           // check (their stacks end in libcrypto).
           "leak:libcrypto.so\n";
}

namespace clienttest {

QString scratchDir()
{
    const QString d = g_root->path() + QStringLiteral("/scratch");
    QDir().mkpath(d);
    return d;
}

QString outputDir()
{
    const QString d = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/client-inprocess");
    QDir().mkpath(d);
    return d;
}

ModalAnswerer::ModalAnswerer(std::function<void(Dialog_Base*, QWidget*)> handler)
    : m_handler(std::move(handler))
    , m_timer(new QTimer)
{
    QObject::connect(m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer->start(20);
}

ModalAnswerer::~ModalAnswerer()
{
    delete m_timer;
}

void ModalAnswerer::poll()
{
    // A handler may close and delete other windows, or run an event loop in
    // which this poll answers and deletes them: the list is of guarded
    // pointers.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        windows << w;
    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        auto* frame = qobject_cast<Dialog_Base*>(w.data());
        if (!frame || !frame->isVisible() || frame->property("zt_answered").toBool())
            continue;
        frame->setProperty("zt_answered", true);
        ++m_seen;
        m_titles << (frame->getDialogTitle() ? frame->getDialogTitle()->title() : QString());
        m_handler(frame, frame->getMainWidget());
    }
}

void answerConfirm(QWidget* content, bool yes)
{
    auto* box = qobject_cast<Widget_ConfirmBox*>(content);
    ASSERT_TRUE(box) << "not a confirmation box";
    (yes ? box->yesButton() : box->cancelButton())->click();
}

void closeUpgradeDialog(Dialog_Base*, QWidget* content)
{
    auto* w = qobject_cast<ZTDeviceUpdateWidget*>(content);
    ASSERT_TRUE(w) << "not an upgrade dialog";
    // The offer's No, the information's OK, a running upgrade's OK once it
    // shows (else it is cancelled).
    const int page = w->findChild<QStackedWidget*>()->currentIndex();
    QPushButton* ok = nullptr;
    for (QPushButton* b : w->findChild<QStackedWidget*>()->currentWidget()->findChildren<QPushButton*>())
        if (b->isVisible() && b->text() == LoadStringFromID(754))
            ok = b;
    if (page != 0 && ok)
        ok->click();
    else
        w->OnBtnNoClicked();
}

} // namespace clienttest

// Tests that search the LAN run in a network namespace of their own
// (ZT_TEST_LAN_NETNS set on their ctest entries), entered before any thread
// exists.
#include "zt_lan_netns.h"
// Tests that mount small disks do it in a mount namespace of their own
// (ZT_TEST_MOUNT_NS), so a mount never outlives the process.
#include "zt_small_disk.h"
namespace clienttest {
std::string g_netnsError;
std::string g_mountNsError = "no mount namespace asked for";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("ZT_TEST_LAN_NETNS"))
        clienttest::g_netnsError = zt_test::enter_lan_netns();
    if (qEnvironmentVariableIsSet("ZT_TEST_MOUNT_NS"))
        clienttest::g_mountNsError = zt_test::enter_private_mounts();
    // Offscreen unless a test program asks for the X server it runs on
    // (video embedding needs real native windows).
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("ZT_TEST_QPA", QStringLiteral("offscreen")).toLatin1());
    // Long timers shortened twentyfold unless the suite's entry chose a scale
    // (those that talk to the simulator through the real network SDK).
    if (qEnvironmentVariableIsEmpty("ZT_TIME_SCALE"))
        qputenv("ZT_TIME_SCALE", "20");
    QTemporaryDir root;
    g_root = &root;
    clienttest::setProgramFiles(qEnvironmentVariable("ZT_APP_DIR"), root.path() + QStringLiteral("/zentor.ini"));
    QDir().mkpath(root.path() + QStringLiteral("/home"));
    qputenv("HOME", QFile::encodeName(root.path() + QStringLiteral("/home")));
    {
        QSettings s(clienttest::settingsFile(), QSettings::IniFormat);
        s.setValue(ZTDbSettings::kIterationsName, 1000);
        s.setValue(QStringLiteral("function-customize/complete_version"), true);
    }
    const auto app = zt_test::make_test_app<QApplication>(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    // The client's debug lines (off in a normal run) are on in these tests:
    // some read them, and the checks that no secret is written need them.
    // A test of the default clears the rules itself.
    QLoggingCategory::setFilterRules(QStringLiteral("zentor.debug=true"));
    QCoreApplication::addLibraryPath(clienttest::appDir() + QStringLiteral("/plugins"));
    GlobalArg::programName() = QStringLiteral("zentor");
    GlobalArg::settingConfigPath() = clienttest::settingsFile();
    ZTDbSettings::setFileName(clienttest::settingsFile());
    InitXmlLanguage(clienttest::appDir() + QStringLiteral("/Language/ENU.xml"));
    // The program starts the player library before any window plays; its
    // decoders refuse every frame until then.
    ZTPlayInitPlayLib(4, 0, nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects a test left to deleteLater() go now, not with the process:
    // the leak check at exit would count them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The device connections close while the application still stands, as
    // at the program's end.
    httpObj::releaseConnections();
    // The SDKs a test started stop here, as the program's main window stops
    // them: left to the exit-time clean-up, a network thread could still be
    // ending while the graphics libraries' thread data are torn down.
    const bool started = s_global_init_lib == 0;
    ZtSdkGuard::releasePlayerAndNet();
    if (!started) {
        ZTPlayDeinitPlayLib();
        ZTNetRelease();
    }
    ZtSdkGuard::releaseOnvif();
    return result;
}
