// The firmware upgrade dialog offscreen: the offer and information pages,
// the confirmation carrying the form the dialog was made for, the progress
// of the device's reports, and the dialog a device object asks for, wired
// to it while it runs and closed by the device's next login.
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "ztdeviceupdatewidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

template <class T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QWidget* page(QWidget* w)
{
    return w->findChild<QStackedWidget*>()->currentWidget();
}

// The generated language file, by the real loader.
void loadTexts()
{
    static const bool loaded = [] {
        InitXmlLanguage(clienttest::appDir() + QStringLiteral("/Language/ENU.xml"));
        return true;
    }();
    (void)loaded;
}

QJsonObject progress(int percent, int status)
{
    return QJsonObject{{"UpgradeProcess", percent}, {"UpgradeStatus", status}};
}

} // namespace

TEST(UpgradeDialog, OfferPageConfirmsInItsOwnForm)
{
    loadTexts();
    for (bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "FTP" : "online");
        ZTDeviceUpdateWidget w(ftp, nullptr);
        w.SetLabel(QStringLiteral("The current device type is N1"), LoadStringFromID(571).arg("V1"),
                   LoadStringFromID(572).arg("V2"), QString());
        w.show();
        EXPECT_EQ(page(&w)->objectName(), QStringLiteral("m_pOfferPage"));
        EXPECT_EQ(child<QLabel>(&w, "m_pLabLine2")->text(), QStringLiteral("Current version: V1"));
        EXPECT_TRUE(child<QLabel>(&w, "m_pLabLine3")->isVisible());
        EXPECT_FALSE(child<QLabel>(&w, "m_pLabLine4")->isVisible()); // empty lines take no room
        QSignalSpy posted(&w, &ZTDeviceUpdateWidget::postUpgradeToDev);
        QSignalSpy done(&w, &ZTDeviceUpdateWidget::doneRequest);
        QPushButton* upgrade = child<QPushButton>(&w, "m_pBtnUpgrade");
        EXPECT_EQ(upgrade->text(), QStringLiteral("Upgrade"));
        upgrade->click();
        ASSERT_EQ(posted.count(), 1);
        EXPECT_EQ(posted.at(0).at(0).toBool(), ftp);
        // A second click while the device works sends nothing.
        EXPECT_FALSE(upgrade->isEnabled());
        upgrade->click();
        EXPECT_EQ(posted.count(), 1);
        EXPECT_TRUE(child<QProgressBar>(&w, "m_pProgress")->isVisible());
        EXPECT_EQ(done.count(), 0);
        child<QPushButton>(&w, "m_pBtnCancel")->click();
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Cancel);
    }
}

TEST(UpgradeDialog, InformationPageEndsConfirmed)
{
    loadTexts();
    ZTDeviceUpdateWidget w(false, nullptr);
    w.SetInfo(LoadStringFromID(569));
    w.show();
    EXPECT_EQ(page(&w)->objectName(), QStringLiteral("m_pInfoPage"));
    EXPECT_EQ(child<QLabel>(&w, "m_pLabInfo")->text(), LoadStringFromID(569));
    QSignalSpy done(&w, &ZTDeviceUpdateWidget::doneRequest);
    child<QPushButton>(&w, "m_pBtnOK")->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Confirm);
}

TEST(UpgradeDialog, ProgressReports)
{
    loadTexts();
    struct Case {
        const char* name;
        int percent, status;
        int bar;            // the progress bar afterwards
        int text;           // the status line's text number
        QString argument;   // its %1
    } cases[] = {
        {"running", 40, 0, 40, 5771, "40"},
        {"beyond the end", 150, 0, 100, 5771, "100"},
        {"below the start", -5, 0, 0, 5771, "0"},
        {"done", 100, 1, 100, 5772, ""},
        {"failed", 30, 7, 30, 5773, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZTDeviceUpdateWidget w(false, nullptr);
        w.SetLabel("a", "b", "c", "");
        w.upgradeStatusResp(progress(30, 0));
        w.upgradeStatusResp(progress(c.percent, c.status));
        EXPECT_EQ(child<QProgressBar>(&w, "m_pProgress")->value(), c.bar);
        const QString expected =
            c.argument.isEmpty() ? LoadStringFromID(c.text) : LoadStringFromID(c.text).arg(c.argument);
        EXPECT_EQ(child<QLabel>(&w, "m_pLabStatus")->text(), expected);
        EXPECT_FALSE(expected.isEmpty() || expected.startsWith(QLatin1String("[T"))) << expected.toStdString();
        // Progress of a started upgrade: no second request from this dialog.
        EXPECT_FALSE(child<QPushButton>(&w, "m_pBtnUpgrade")->isEnabled());
    }
}

TEST(UpgradeDialog, ProgressIsDrawn)
{
    loadTexts();
    ZTDeviceUpdateWidget w(false, nullptr);
    w.SetLabel("The current device type is N1", "Current version: V1", "Latest version: V2", "");
    w.resize(420, 220);
    w.show();
    w.upgradeStatusResp(progress(0, 0));
    const QImage empty = w.grab().toImage();
    w.upgradeStatusResp(progress(60, 0));
    const QImage sixty = w.grab().toImage();
    QDir().mkpath(clienttest::outputDir());
    ASSERT_TRUE(sixty.save(clienttest::outputDir() + QStringLiteral("/upgrade_dialog_progress.png")));
    // The bar's left part is drawn filled at 60 %, not at 0 %.
    QProgressBar* bar = child<QProgressBar>(&w, "m_pProgress");
    const QRect r(bar->mapTo(&w, QPoint(0, 0)), bar->size());
    int changed = 0;
    for (int x = r.left() + 4; x < r.left() + r.width() / 2; ++x)
        changed += empty.pixelColor(x, r.center().y()) != sixty.pixelColor(x, r.center().y());
    EXPECT_GT(changed, r.width() / 4);
}

TEST(UpgradeDialog, DeviceDialogIsWiredWhileItRuns)
{
    loadTexts();
    struct Case {
        const char* name;
        bool offers;
        QStringList labels;
        QString info;
        bool progressShown; // the device's reports reach the dialog
    } cases[] = {
        {"an offer", true, {"The current device type is N1", "Current version: V1", "Latest version: V2", ""}, {}, true},
        {"information only", false, {}, QStringLiteral("No new firmware file was found for this device."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceIteminfo d(false, nullptr);
        int bar = -1;
        QString page1;
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            auto* w = qobject_cast<ZTDeviceUpdateWidget*>(content);
            ASSERT_NE(w, nullptr);
            (void)frame;
            page1 = page(w)->objectName();
            emit d.updateProcessBar(progress(55, 0));
            bar = w->findChild<QProgressBar*>()->value();
            // The device logs in again after its restart: the dialog closes.
            emit d.upgradeOnline();
        });
        showDeviceUpgradeDialog(&d, false, c.labels, c.info, c.offers);
        EXPECT_EQ(answer.seen(), 1);
        EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(568)});
        EXPECT_EQ(page1, c.info.isEmpty() ? QStringLiteral("m_pOfferPage") : QStringLiteral("m_pInfoPage"));
        EXPECT_EQ(bar, c.progressShown ? 55 : 0);
        // The dialog is gone: later reports reach nothing of it.
        emit d.updateProcessBar(progress(80, 0));
        emit d.upgradeOnline();
        EXPECT_TRUE(clienttest::waitFor([] { return QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                         [](QWidget* w) { return qobject_cast<Dialog_Base*>(w) != nullptr; }); }));
    }
}
