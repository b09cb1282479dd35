// The firmware upgrade dialog offscreen: the offer and information pages,
// Yes handing the form on (or, in the device-login mode, starting the
// countdown), the states the device reports, and the dialog a device
// object asks for, wired to it while it runs and closed by its next login.
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztdeviceupdatewidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Looks a label up by its object name. A missing one is recorded as a failure but gives an empty
// string, so the test goes on to its other checks instead of dereferencing null.
QString text(QWidget* w, const char* label)
{
    QLabel* l = w->findChild<QLabel*>(QString::fromLatin1(label));
    EXPECT_NE(l, nullptr) << label;
    return l ? l->text() : QString();
}

// The tests rely on the page numbers: 0 is the offer, 1 the information, 2 the progress shown
// after Yes.
int pageIndex(QWidget* w)
{
    return w->findChild<QStackedWidget*>()->currentIndex();
}

// The button of a page by its text number (the four share one style name).
QPushButton* button(QWidget* w, int textId, int page)
{
    // The search stays inside one page because the OK text (754) is used on page 1 and on page 2.
    // A search of the whole form could return the button of the wrong page.
    QWidget* p = w->findChild<QStackedWidget*>()->widget(page);
    for (QPushButton* b : p->findChildren<QPushButton*>())
        if (b->text() == LoadStringFromID(textId))
            return b;
    ADD_FAILURE() << "no button " << textId << " on page " << page;
    return nullptr;
}

void loadTexts()
{
    // The initialiser of a local static runs once per process, so the language file is read one
    // time however many tests call this. Each test calls it first and so can also run alone or in
    // another order.
    static const bool loaded = [] {
        InitXmlLanguage(clienttest::appDir() + QStringLiteral("/Language/ENU.xml"));
        return true;
    }();
    (void)loaded;
}

// The report as the device would send it: state(1) gives UpgradeProcess 50 and UpgradeStatus 1.
QJsonObject state(int status, int percent = 50)
{
    return QJsonObject{{"UpgradeProcess", percent}, {"UpgradeStatus", status}};
}

// The registry's login type for one scope.
struct LoginType {
    // The member initialiser runs before the constructor's body, so the old value is saved before
    // the new one is written. The destructor puts it back even when an ASSERT leaves the test
    // early; otherwise the mode would leak into the next test.
    int previous = Model_ServiceLocator::zt_nLoginType;
    explicit LoginType(int t) { Model_ServiceLocator::zt_nLoginType = t; }
    ~LoginType() { Model_ServiceLocator::zt_nLoginType = previous; }
};

// One step of the running countdown, as its timer would.
void tick(ZTDeviceUpdateWidget& w)
{
    // Emits the timer's signal directly, so 120 steps need no waiting. The timer must be running
    // already, and a failed ASSERT here returns from this helper only, not from the test that
    // called it.
    QTimer* t = w.findChild<QTimer*>();
    ASSERT_TRUE(t && t->isActive());
    QMetaObject::invokeMethod(t, "timeout");
}

} // namespace

TEST(UpgradeDialog, OfferYesHandsTheFormOnAndNoCancels)
{
    loadTexts();
    // With login type 0 Yes is reported through postUpgradeToDev; type 1, used in the countdown
    // test, keeps the upgrade inside the dialog.
    LoginType account(0);
    // Both values are run because the flag given to the constructor must come back unchanged as
    // the signal's argument.
    for (bool ftp : {false, true}) {
        SCOPED_TRACE(ftp ? "FTP" : "online");
        ZTDeviceUpdateWidget w(ftp, nullptr);
        w.SetLabel(QStringLiteral("The current device type is N1"), LoadStringFromID(571).arg("V1"),
                   LoadStringFromID(572).arg("V2"), QStringLiteral("note"));
        w.show();
        EXPECT_EQ(w.size(), QSize(284, 178));
        EXPECT_EQ(pageIndex(&w), 0);
        EXPECT_EQ(text(&w, "m_LabOldVer"), QStringLiteral("Current version: V1"));
        EXPECT_EQ(text(&w, "m_LabNote"), QStringLiteral("note"));
        for (QPushButton* b : w.findChildren<QPushButton*>()) {
            EXPECT_EQ(b->objectName(), QStringLiteral("tablebtn"));
            EXPECT_GE(b->minimumWidth(), 80);
        }
        // The spies have to exist before the click, since a signal emitted earlier would not be
        // counted.
        QSignalSpy posted(&w, &ZTDeviceUpdateWidget::postUpgradeToDev);
        QSignalSpy done(&w, &ZTDeviceUpdateWidget::doneRequest);
        button(&w, 762, 0)->click();
        ASSERT_EQ(posted.count(), 1);
        EXPECT_EQ(posted.at(0).at(0).toBool(), ftp);
        EXPECT_EQ(pageIndex(&w), 2);
        EXPECT_EQ(text(&w, "m_LabTip"), LoadStringFromID(517));
        // Outside the device-login mode there is no countdown and no OK yet.
        EXPECT_FALSE(w.findChild<QTimer*>()->isActive());
        EXPECT_FALSE(button(&w, 754, 2)->isVisible());
        EXPECT_FALSE(w.findChild<QProgressBar*>()->isVisible());
        EXPECT_EQ(done.count(), 0);
    }
    ZTDeviceUpdateWidget w(false, nullptr);
    w.show();
    QSignalSpy done(&w, &ZTDeviceUpdateWidget::doneRequest);
    // No on a form that never got its labels: the offer is the page a new dialog starts on, and
    // Cancel is its answer.
    button(&w, 763, 0)->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Cancel);
}

TEST(UpgradeDialog, InformationAfterAnOfferAndItsOkConfirms)
{
    loadTexts();
    ZTDeviceUpdateWidget w(false, nullptr);
    w.SetLabel("The current device type is N1", "a", "b", "");
    // The order matters: SetInfo comes second and moves the form from the offer to page 1, while
    // the labels set before keep their texts.
    w.SetInfo(LoadStringFromID(569));
    w.show();
    EXPECT_EQ(pageIndex(&w), 1);
    EXPECT_EQ(text(&w, "m_LabLatest"), LoadStringFromID(569));
    EXPECT_EQ(text(&w, "m_LabDevType"), QStringLiteral("The current device type is N1")); // kept, hidden
    QSignalSpy done(&w, &ZTDeviceUpdateWidget::doneRequest);
    button(&w, 754, 1)->click();
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Confirm);
}

TEST(UpgradeDialog, TheDevicesStatesAsTexts)
{
    loadTexts();
    // One report and what the form must show after it. A text of 0 expects 517, the text Yes has
    // put there: status 7 changes nothing, so 517 is still shown and OK stays hidden.
    struct Case {
        const char* name;
        QJsonObject report;
        int text;    // 0: the text before stays
        bool ok;     // the OK button shows
    } cases[] = {
        {"done", state(0, 100), 520, true},
        {"no status counts as done", QJsonObject{{"UpgradeProcess", 100}}, 520, true},
        {"writing", state(1), 1025, false},
        {"failed", state(2), 519, false},
        {"refused file", state(3), 518, false},
        {"unknown", state(7), 0, false},
        // No stage, never "finished": each read as 0 before.
        {"a status past int", QJsonObject{{"UpgradeProcess", 100}, {"UpgradeStatus", 4294967296.0}}, 0, false},
        {"a fractional status", QJsonObject{{"UpgradeProcess", 100}, {"UpgradeStatus", 0.5}}, 0, false},
        {"a status as text", QJsonObject{{"UpgradeProcess", 100}, {"UpgradeStatus", "0"}}, 0, false},
    };
    LoginType account(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZTDeviceUpdateWidget w(false, nullptr);
        w.show();
        // Yes comes first because it moves the form to page 2 and sets the text 517 that the rows
        // with text 0 expect to find unchanged.
        button(&w, 762, 0)->click();
        w.upgradeStatusResp(c.report);
        EXPECT_EQ(text(&w, "m_LabTip"), LoadStringFromID(c.text ? c.text : 517));
        EXPECT_EQ(button(&w, 754, 2)->isVisible(), c.ok);
        EXPECT_EQ(pageIndex(&w), 2);
        const QString shown = text(&w, "m_LabTip");
        // Both sides of the comparison above come from LoadStringFromID and would also agree on a
        // text that failed to load, so the shown text is checked on its own.
        EXPECT_FALSE(shown.isEmpty() || shown.startsWith(QLatin1String("[T"))) << shown.toStdString();
        if (c.ok) {
            QSignalSpy done(&w, &ZTDeviceUpdateWidget::doneRequest);
            button(&w, 754, 2)->click();
            ASSERT_EQ(done.count(), 1);
            EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Confirm);
        }
    }
    // A report before Yes leaves the offer on screen.
    ZTDeviceUpdateWidget w(false, nullptr);
    w.upgradeStatusResp(state(1));
    EXPECT_EQ(pageIndex(&w), 0);
}

TEST(UpgradeDialog, DeviceLoginCountdownGivesUpAfterTwoMinutes)
{
    loadTexts();
    LoginType deviceLogin(1);
    ZTDeviceUpdateWidget w(true, nullptr);
    w.show();
    QSignalSpy posted(&w, &ZTDeviceUpdateWidget::postUpgradeToDev);
    QSignalSpy done(&w, &ZTDeviceUpdateWidget::doneRequest);
    button(&w, 762, 0)->click();
    // The dialog starts the upgrade itself: nothing is handed on.
    EXPECT_EQ(posted.count(), 0);
    // Builds the expected line from text 517, a space and text 7200 with the seconds filled in.
    // The literal "120 seconds" checked below does not depend on this helper.
    const auto countdown = [](int s) { return LoadStringFromID(517) + ' ' + LoadStringFromID(7200).arg(s); };
    EXPECT_EQ(text(&w, "m_LabTip"), countdown(120));
    EXPECT_TRUE(text(&w, "m_LabTip").endsWith(QLatin1String("120 seconds")));
    tick(w);
    EXPECT_EQ(text(&w, "m_LabTip"), countdown(119));
    // The count starts at 120, the first tick made it 119, and 118 more bring it to 1. The next
    // tick ends the wait: Cancel is sent once, the timer stops and the counter is back at 120 for
    // another try.
    for (int i = 0; i < 118; ++i)
        tick(w);
    EXPECT_EQ(text(&w, "m_LabTip"), countdown(1));
    EXPECT_EQ(done.count(), 0);
    tick(w);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Cancel);
    EXPECT_FALSE(w.findChild<QTimer*>()->isActive());
    EXPECT_EQ(w.countdown(), 120);
}

TEST(UpgradeDialog, OfferIsDrawn)
{
    loadTexts();
    ZTDeviceUpdateWidget w(false, nullptr);
    w.SetLabel("The current device type is N1", "Current version: V1", "Latest version: V2", "");
    w.show();
    QDir().mkpath(clienttest::outputDir());
    const QImage shot = w.grab().toImage();
    // The picture is saved before its colours are counted, so it is there to look at when that
    // check fails.
    ASSERT_TRUE(shot.save(clienttest::outputDir() + QStringLiteral("/upgrade_dialog_offer.png")));
    // The labels are drawn: the offer is not an empty box.
    QSet<QRgb> colours;
    // Every second pixel in both directions is enough: a form of 284 x 178 gives 142 x 89 samples.
    // A box with nothing drawn on it would show a few flat colours at most.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 4);
}

TEST(UpgradeDialog, DeviceDialogIsWiredWhileItRuns)
{
    loadTexts();
    LoginType account(0);
    struct Case {
        const char* name;
        bool offers;
        QStringList labels;
        QString info;
        bool statesShown; // the device's reports reach the dialog
    } cases[] = {
        {"an offer", true, {"The current device type is N1", "Current version: V1", "Latest version: V2", ""}, {}, true},
        {"information only", false, {}, QStringLiteral("No new firmware file was found for this device."), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceIteminfo d(false, nullptr);
        int page = -1;
        QString tip;
        // Runs while the dialog is open inside showDeviceUpgradeDialog. The page and the tip are
        // copied out by reference because the form may no longer exist once that call returns.
        clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* content) {
            auto* w = qobject_cast<ZTDeviceUpdateWidget*>(content);
            ASSERT_NE(w, nullptr);
            page = pageIndex(w);
            // Yes has not been pressed, so the offer is still on page 0, yet the report already
            // changes the text of the hidden tip label. That shows whether the signal is connected
            // without a real upgrade.
            emit d.updateProcessBar(state(1));
            tip = w->findChild<QLabel*>(QStringLiteral("m_LabTip"))->text();
            // The device logs in again after its restart: the dialog closes.
            emit d.upgradeOnline();
        });
        showDeviceUpgradeDialog(&d, false, c.labels, c.info, c.offers);
        EXPECT_EQ(answer.seen(), 1);
        EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(568)});
        EXPECT_EQ(page, c.info.isEmpty() ? 0 : 1);
        // For information only, the same report must not arrive, so the tip is still empty.
        EXPECT_EQ(tip, c.statesShown ? LoadStringFromID(1025) : QString());
        // The dialog is gone: later reports reach nothing of it.
        emit d.updateProcessBar(state(0));
        emit d.upgradeOnline();
        // The dialog may be destroyed a little after the call returns, so the test waits until no
        // Dialog_Base is left among the top-level windows instead of checking once.
        EXPECT_TRUE(clienttest::waitFor([] {
            const QWidgetList all = QApplication::topLevelWidgets();
            return std::none_of(all.begin(), all.end(), [](QWidget* w) { return qobject_cast<Dialog_Base*>(w); });
        }));
    }
}
