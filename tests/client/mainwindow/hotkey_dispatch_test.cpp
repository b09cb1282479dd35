// The main window's hot keys: each function against its target, the
// bindings read afresh at every press, and the presses that act on nothing.
#include "mw_test_env.h"

#include "cxmllanguage.h"
#include "fake_devlogin_device.h"
#include "fake_local_record_page.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "titlebar.h"
#include "widget_statusbar.h"
#include "ztappsettings.h"
#include "ztuser.h"
#include "ztusertable.h"
#include "ztwindbase.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// One shown main window in the given login mode: 0 for account login, 1 for device login. The mode
// is static and read while the window is built, so it is set before the constructor runs and put
// back to 0 at the end.
struct Window {
    MainWindow* w = nullptr;
    explicit Window(int loginType)
    {
        Model_ServiceLocator::zt_nLoginType = loginType;
        ZTWindBase::s_preWnds.clear();
        w = new MainWindow;
        w->resize(1400, 900);
        w->show();
        QCoreApplication::processEvents();
    }
    ~Window()
    {
        // Windows detached from the main window are deleted before it, while it can still list
        // them.
        for (ZTWindBase* s : w->subWindows())
            delete s;
        delete w;
        Model_ServiceLocator::zt_nLoginType = 0;
    }
    // Sends a press and a release to the window and then runs the pending events, so that the
    // effect is there when the caller checks. Control is the default because the letter keys need
    // it.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(w, Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
};

// Removes each saved binding, so that the functions fall back to their default keys. The settings
// outlast a single window, so the tests call this before they start and again after they have
// written bindings of their own.
void clearHotkeys()
{
    ZtSettingsStore* s = ZTAppSettingItemBase::settings();
    for (const QString& k : s->allKeys())
        if (k.startsWith(QStringLiteral("hotkey/")))
            s->remove(k);
}

} // namespace

// Each block makes its own window, so that pages, panel state or a limited user from one function
// cannot influence the next.
TEST(HotkeyDispatch, EachFunctionReachesItsTarget)
{
    clearHotkeys();
    mwtest::becomeUser(mwtest::administrator());
    // Pages the function opens, found by their object name.
    const struct {
        int key;
        const char* page;
    } pages[] = {
        {Qt::Key_B, "Mainview"},       {Qt::Key_C, "Remote_PlayBack"},   {Qt::Key_D, "System_Config"},
        {Qt::Key_F, "Cruise_Setting"}, {Qt::Key_G, "Device_Management"},
    };
    for (const auto& p : pages) {
        // A new window for each key: the page must be absent before the press, or its presence
        // afterwards would prove nothing.
        Window m(0);
        ASSERT_EQ(m.w->isPageExist(QLatin1String(p.page)), nullptr) << p.page;
        m.press(p.key);
        QWidget* page = m.w->isPageExist(QLatin1String(p.page));
        ASSERT_NE(page, nullptr) << p.page;
        // Goes back to the first tab, so that the second press has to raise the page.
        m.w->titleBar()->setCurrentIndex(0);
        m.press(p.key);
        EXPECT_EQ(m.w->getCurrentWidget(), page) << "an open page is raised: " << p.page;
    }
    {
        Window m(0);
        QSignalSpy max(m.w, &ZTWindBase::MAXWindowHotKeyReq);
        m.press(Qt::Key_A);
        EXPECT_EQ(max.count(), 1);
        // The status bar's actions.
        m.press(Qt::Key_E);
        // Ctrl+E opens the alarm panel, which the status bar records in this field.
        EXPECT_TRUE(m.w->statusBar()->m_bMaximised);
        // The sound may start on or off, so the checks are relative to it, and the second press
        // restores it.
        const bool sound = m.w->statusBar()->soundOn();
        m.press(Qt::Key_J);
        EXPECT_EQ(m.w->statusBar()->soundOn(), !sound);
        m.press(Qt::Key_J);
        EXPECT_EQ(m.w->statusBar()->soundOn(), sound);
        // Nothing is bound to H; letters need exactly the control key; F-keys take any.
        max.clear();
        m.press(Qt::Key_H);
        m.press(Qt::Key_A, Qt::NoModifier);
        m.press(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(max.count(), 0);
        // The saved number counts the function keys from zero: 4 means F5, just as 1 means F2 in
        // the next test. This binding moves the function that Ctrl+A reaches by default.
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("hotkey/RecordType"), 4);
        m.press(Qt::Key_F5, Qt::ShiftModifier);
        EXPECT_EQ(max.count(), 1) << "Shift+F5 counts as F5, read afresh";
        clearHotkeys();
    }
    {
        // The recording switch of the local record page.
        Window m(0);
        // A fake page that counts its switches. It is opened under the object name Local_Record,
        // so that the hot key finds it in place of a real recorder.
        auto* record = new zt_fake::FakeLocalRecordPage(m.w);
        MainWindow::openPage(record, QStringLiteral("Local_Record"), QStringLiteral("home/Header/RecordTab"),
                             QStringLiteral("home/Header/RecordTab_on"), LoadStringFromID(1152));
        m.press(Qt::Key_K);
        EXPECT_EQ(record->m_nSwitches, 1);
        EXPECT_TRUE(record->m_bRecording);
        m.press(Qt::Key_K);
        EXPECT_FALSE(record->m_bRecording);
    }
    {
        // Switching the user with one account only says so.
        Window m(0);
        zt_fake::PopupSpy popups;
        // With more than one account the key would do something else, so the check is made only
        // when the table holds exactly one.
        if (ZTUserTable().allUserCount() == 1) {
            m.press(Qt::Key_I);
            EXPECT_TRUE(popups.showedText(288));
        }
    }
    {
        // Without the device right: text 300 and no page.
        Window m(0);
        zt_fake::PopupSpy popups;
        ZTUser limited = mwtest::ordinaryUser(QStringLiteral("nodevices"));
        limited.DeviceOP = 0;
        mwtest::becomeUser(limited);
        m.press(Qt::Key_G);
        EXPECT_TRUE(popups.showedText(300));
        EXPECT_EQ(m.w->isPageExist(QStringLiteral("Device_Management")), nullptr);
        // The limited user would stay logged in for later tests otherwise.
        mwtest::becomeUser(mwtest::administrator());
    }
}

// The first block covers the lock and changed bindings, the second device login. In both, the
// silent keys are ones that do act in an unlocked account login, so that silence has a meaning.
TEST(HotkeyDispatch, LockedAndDeviceLoginActOnNothingAndSavedKeysApplyAtOnce)
{
    clearHotkeys();
    mwtest::becomeUser(mwtest::administrator());
    {
        Window m(0);
        m.press(Qt::Key_U);
        EXPECT_TRUE(m.w->isScreenLocked());
        m.press(Qt::Key_B);
        EXPECT_EQ(m.w->isPageExist(QStringLiteral("Mainview")), nullptr) << "no hot key while locked";
        // Unlocks directly, without the password panel, which is not the subject here.
        m.w->UnlockResponse();
        // A binding moved to F2 and a clash edited into the file: the later function wins.
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("hotkey/OpenPreview"), 1);
        // Both functions now hold the number 1, which is F2. One press must open the system page
        // and not the preview.
        ZTAppSettingItemBase::settings()->setValue(QStringLiteral("hotkey/OpenSystem"), 1);
        m.press(Qt::Key_F2, Qt::NoModifier);
        EXPECT_EQ(m.w->isPageExist(QStringLiteral("Mainview")), nullptr);
        EXPECT_NE(m.w->isPageExist(QStringLiteral("System_Config")), nullptr);
        // With the clash gone, F2 belongs to the preview alone. The same window must notice at the
        // next press, which shows that bindings are not kept from its start.
        ZTAppSettingItemBase::settings()->remove(QStringLiteral("hotkey/OpenSystem"));
        m.press(Qt::Key_F2, Qt::NoModifier);
        EXPECT_NE(m.w->isPageExist(QStringLiteral("Mainview")), nullptr);
        clearHotkeys();
    }
    {
        // Installed before the window, which reads the login device while it is being built.
        zt_fake::installDevLoginDevice({false, false, false});
        Window m(1);
        QSignalSpy max(m.w, &ZTWindBase::MAXWindowHotKeyReq);
        // Ctrl+A and Ctrl+U would ask for the maximised view and lock the screen in account login.
        m.press(Qt::Key_A);
        m.press(Qt::Key_U);
        EXPECT_EQ(max.count(), 0);
        EXPECT_FALSE(m.w->isScreenLocked());
    }
}
