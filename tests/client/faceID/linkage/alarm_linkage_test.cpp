// The AI alarm linkage page against the simulator's AI recorder on
// loopback: its device list, the function requests one at a time under the
// wait box, the shared linkage editor and the face-attendance editor with
// what the device stores after a save, failures, and the copy-to-channels
// and alarm-output dialogs.
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "model_test_env.h"
#include "popup_spy.h"
#include "ztalarmconfigbtn.h"
#include "ztalarmcopywidget.h"
#include "ztalarmfddelegate.h"
#include "ztalarmfdmodel.h"
#include "ztalarmoutwidget.h"
#include "ztalarmwidget.h"
#include "ztequipmentmodel.h"
#include "ztfaceconfig.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QStandardItemModel>
#include <QTest>
#include "ztfacedevbtn.h"

#include <gtest/gtest.h>

namespace {

// Text that does not parse as a JSON object gives an empty QJsonObject instead of an error, so a
// comparison with QJsonObject() also matches when the device has no text stored.
QJsonObject alJson(const std::string& text)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

// Shared setup for the tests that talk to the simulator. Member order matters: face is built with
// a reference to devices, so devices must be declared first, and it then also outlives face on
// destruction.
struct AlWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    // Id 61 is what the tests later pass to sendDevConnectStatus, and the name is what
    // alClickDevice looks up, so both must stay in step with those calls.
    zt_fake::FaceSimDevice face{devices, 61, QStringLiteral("AI NVR")};
    zt_fake::PopupSpy popups;
    AlWorld()
    {
        // The four capabilities are switched on here so that the function buttons send their
        // requests. A test of the empty state has to clear them again before it clicks.
        DeviceIteminfo* d = face.device;
        d->m_SupportFaceAttribute = d->m_SupportAiPidLcd = d->m_SupportAiCC = d->m_SupportFaceAttendance = true;
        // The expectations count on four channels: four entries in the channel combo, four record
        // buttons, CH1 to CH4 in the stored lists. A test that needs another number sets it before
        // the page loads.
        face.sim->face_api().alarm_linkage().set_channels(4);
    }
    zt_devsim::FaceApi& api() { return face.sim->face_api(); }
    // The page's requests as the device logged them (path, body).
    QList<QPair<QString, QJsonObject>> requests(const QString& prefix = QStringLiteral("/API/AI/"))
    {
        // processAlarm/Get lies under the same prefix but is left out, because the tests compare
        // exact lists of paths, count requests and take the last one as the page's Set.
        QList<QPair<QString, QJsonObject>> out;
        for (const zt_devsim::FaceRequest& r : api().requests()) {
            const QString p = QString::fromStdString(r.path);
            if (p.startsWith(prefix) && p != QLatin1String("/API/AI/processAlarm/Get"))
                out << qMakePair(p, alJson(r.body));
        }
        return out;
    }
    QStringList paths()
    {
        QStringList out;
        for (const auto& r : requests())
            out << r.first;
        return out;
    }
    // The device keeps a function's settings per page type and channel, with channels counted from
    // 1. The default page type is the one the linkage page sends; "AISetup" reads the separate
    // copy of the same function.
    QJsonObject stored(const char* fn, int channel, const char* page = "AlarmConfig")
    {
        return alJson(api().alarm_linkage().stored(fn, page, channel));
    }
};

// Clicks the page's device entry (the load runs inside the wait box).
void alClickDevice(ztAlarmWidget& page, const QString& name)
{
    // The match has to be exact: one test lists both "AI NVR" and "AI NVR 2", and a prefix match
    // would find two entries for the first name.
    const QList<QListWidgetItem*> items = page.m_pListGroup->findItems(name, Qt::MatchExactly);
    // A failed ASSERT leaves this helper but not the test that called it, so a wrong name also
    // shows up as failures further down in that test.
    ASSERT_EQ(items.size(), 1);
    page.OnSingleClicked(items.at(0));
}

QJsonObject alStandardBody()
{
    // The body that both the Range and the Get request of a shared function carry. The attendance
    // requests differ: their "data" object is empty.
    return QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"page_type", "AlarmConfig"}}}};
}

} // namespace

TEST(AiLinkageNames, TimeLabelsAndBack)
{
    modeltest::Registry r;
    const QString m = LoadStringFromID(1586), s = LoadStringFromID(1587);
    // The pairs are checked in both directions. 90 splits into 1 minute and 30 seconds and adds up
    // to 90 again; 3600 stays "60" with the minute text, as there is no hour unit; "x" is not a
    // number and gets the label of 0, which reads back as 0.
    const struct {
        const char* seconds;
        QString label;
        int back;
    } cases[] = {{"0", LoadStringFromID(9401), 0}, {"45", "45" + s, 45}, {"60", "1" + m, 60}, {"90", "1" + m + "30" + s, 90},
                 {"120", "2" + m, 120}, {"3600", "60" + m, 3600}, {"x", LoadStringFromID(9401), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ztAlarmWidget::timeLabel(c.seconds), c.label) << c.seconds;
        EXPECT_EQ(ztAlarmWidget::labelSeconds(c.label), c.back) << c.seconds;
    }
    // The table takes its expected labels from the same lookup as the page, so it would agree on
    // whatever text came back. This looks at the text itself.
    EXPECT_FALSE(LoadStringFromID(9401).startsWith('['));
    EXPECT_EQ(ztAlarmWidget::channelKey(ztAlarmWidget::channelName("CH10")), QStringLiteral("CH10"));
    // What the user sees must lead back to the exact name the device uses, since that name is what
    // a save sends. "Relay" fits neither the local nor the channel form and passes through as it
    // is.
    for (const char* out : {"Local->1", "CH3-1", "Relay"})
        EXPECT_EQ(ztAlarmWidget::outputName(ztAlarmWidget::outputShown(out)), QLatin1String(out)) << out;
    EXPECT_EQ(ztAlarmWidget::outputShown("Relay"), QStringLiteral("Relay"));
    // Together with the line above this shows that a translation really happens for local outputs;
    // two functions that return their argument unchanged would also pass the round trip.
    EXPECT_NE(ztAlarmWidget::outputShown("Local->1"), QStringLiteral("Local->1"));
}

TEST(AiLinkageNames, PolicyTableHeightByFrameAndRows)
{
    // Below the limit the height is 40 per row plus 32: 17 rows give 712, 5 rows 232, one row 72.
    // The limit depends on the frame: for 601 and 700 it is 743, so 18 rows stop there instead of
    // at 752; for 580 it is 543, reached at 13 rows; for 600 and 570 thirteen rows stay at 512,
    // the height of twelve.
    const struct {
        int frame, rows, height;
    } cases[] = {{700, 20, 743}, {700, 18, 743}, {700, 17, 712}, {601, 19, 743}, {580, 14, 543}, {580, 13, 543},
                 {580, 12, 512}, {600, 13, 512}, {600, 12, 512}, {560, 5, 232},  {570, 13, 512}, {571, 1, 72}};
    for (const auto& c : cases)
        EXPECT_EQ(ztAlarmWidget::tableHeight(c.frame, c.rows), c.height) << c.frame << " " << c.rows;
    // One more row never gives a shorter table, in any frame.
    for (int frame : {500, 570, 571, 599, 600, 601, 900})
        for (int n = 0; n < 40; ++n)
            EXPECT_LE(ztAlarmWidget::tableHeight(frame, n), ztAlarmWidget::tableHeight(frame, n + 1)) << frame << " " << n;
}

TEST(AiLinkagePage, ListsOnlineAiRecordersInIdOrder)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    // Each unlisted row breaks one condition: no face support, an HTTP mode of 2, device type 4,
    // login status 0. The two listed rows show that type 3, HTTP mode 1 and login status 13 are
    // accepted as well. Id 7 is added before id 3, so the expected order cannot come from the
    // order of adding.
    const struct {
        qint64 id;
        const char* name;
        bool face;
        int https;
        int type;
        int login;
        bool listed;
    } cases[] = {{7, "B recorder", true, 0, 0, 1, true},  {3, "A recorder", true, 1, 3, 13, true},
                 {4, "No face", false, 0, 0, 1, false},   {5, "No HTTP", true, 2, 0, 1, false},
                 {6, "A camera", true, 0, 4, 1, false},   {8, "Offline", true, 0, 0, 0, false}};
    QList<DeviceIteminfo*> made;
    for (const auto& c : cases) {
        zt_fake::DeviceSpec s;
        s.id = c.id;
        s.name = c.name;
        s.face = c.face;
        s.isHttps = c.https;
        DeviceIteminfo* d = devices.addDevice(s);
        // The capability, type and login fields are set on the device object after it is added,
        // which is early enough because the page is built after the loop.
        d->m_SupportFaceOP = c.face;
        d->m_DevType = c.type;
        d->m_LoginStatus = c.login;
        made << d;
    }
    // The list is filled during construction, so the devices must have their final state by now;
    // the rows are read straight afterwards without running the event loop.
    ztAlarmWidget page(nullptr);
    QStringList listed;
    for (int i = 0; i < page.m_pListGroup->count(); ++i) {
        listed << page.m_pListGroup->item(i)->text();
        EXPECT_EQ(page.m_pListGroup->item(i)->sizeHint().height(), 30);
    }
    EXPECT_EQ(listed, (QStringList{"A recorder", "B recorder"}));
    // Copying to another device needs a second one in the list. With two entries the button is on,
    // and it goes off below when one is left.
    EXPECT_TRUE(page.m_pBtnCopyDev->isEnabled());
    EXPECT_TRUE(page.m_pBtnFaceDetection->isSelectedEx());
    EXPECT_EQ(page.StackedWidget->currentIndex(), 0);
    // One left: the copy button goes off.
    made.at(0)->m_LoginStatus = 0;
    // The login field is changed first because the page looks at it again while handling this
    // signal. 7 is the id of made.at(0), the device that just went offline.
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(7);
    EXPECT_EQ(page.m_pListGroup->count(), 1);
    EXPECT_FALSE(page.m_pBtnCopyDev->isEnabled());
}

TEST(AiLinkagePage, DeviceClickLoadsTheFaceGroupsUnderTheWaitBox)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ztAlarmWidget page(nullptr);
    alClickDevice(page, "AI NVR");
    EXPECT_EQ(page.currentDevice(), w.face.device);
    // The click returns after the wait box has closed, so the results can be checked at once
    // without waiting for a signal.
    EXPECT_FALSE(page.waiting());
    // Choosing a device loads the first function and no other; the rest send their requests when
    // their own button is pressed.
    ASSERT_EQ(w.paths(), QStringList{"/API/AI/FDGroup/Get"});
    EXPECT_EQ(w.requests().at(0).second,
              (QJsonObject{{"version", "1.0"},
                           {"data", QJsonObject{{"TypeFlags", 1}, {"DefaultVal", 0}, {"WithInternal", 0}, {"SimpleInfo", 0}}}}));
    EXPECT_EQ(page.StackedWidget->currentIndex(), 0);
    EXPECT_FALSE(page.m_policy.isEmpty());
    EXPECT_EQ(page.m_pFDModel->rowCount(), page.m_policy.size());
    // Column 1 holds the group name, and row 0 of the model must be entry 0 of m_policy, so the
    // view and the data behind it share the same order.
    EXPECT_EQ(page.m_pFDModel->index(0, 1).data(Qt::EditRole).toString(), page.m_policy.value(0).value("Name").toString());
    // The page is not shown in this test, so isVisible() would be false for its children.
    // isVisibleTo() tells whether the button would appear once the page does.
    EXPECT_TRUE(page.m_pBtnFDSave->isVisibleTo(&page));
    EXPECT_EQ(w.popups.count(), 0) << "a read that works says nothing: " << w.popups.lastText().toStdString();
}

TEST(AiLinkagePage, CapabilitiesDecideRequestOrEmptyState)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    DeviceIteminfo* d = w.face.device;
    // Undoes the capabilities that AlWorld switched on. This has to happen before the page is
    // created and the device clicked.
    d->m_SupportFaceAttribute = d->m_SupportAiPidLcd = d->m_SupportAiCC = d->m_SupportFaceAttendance = false;
    ztAlarmWidget page(nullptr);
    // The hint and button checks below use isVisible(), which is false for a child as long as its
    // window is hidden.
    page.show();
    alClickDevice(page, "AI NVR");
    // The second row has no capability flag to clear among the four above, so it asks the device
    // even here. The others must answer from the flags alone and show a hint. Attendance has its
    // own stacked page, 2, while the other five share page 1.
    const struct {
        void (ztAlarmWidget::*slot)();
        int page;
        const char* path; // empty: no request
    } cases[] = {{&ztAlarmWidget::OnAttrDetectionChick, 1, ""},
                 {&ztAlarmWidget::OnHVDetectionChick, 1, "/API/AI/Setup/PVD/Range"},
                 {&ztAlarmWidget::OnPIDChick, 1, ""},
                 {&ztAlarmWidget::OnLCDChick, 1, ""},
                 {&ztAlarmWidget::OnCrossCountingChick, 1, ""},
                 {&ztAlarmWidget::OnFaceAttendanceChick, 2, ""}};
    for (const auto& c : cases) {
        // The log keeps growing over the cases, so the number of requests so far is noted and the
        // later ones cut out with mid().
        const int before = w.paths().size();
        w.popups.clear();
        (page.*c.slot)();
        EXPECT_FALSE(page.waiting());
        EXPECT_EQ(page.StackedWidget->currentIndex(), c.page) << c.path;
        EXPECT_EQ(w.popups.count(), 0) << c.path << " " << w.popups.lastText().toStdString();
        const QStringList sent = w.paths().mid(before);
        if (*c.path) {
            // The Get follows the Range of the same function, so the expected second path is made
            // from the first: .../PVD/Range becomes .../PVD/Get.
            EXPECT_EQ(sent, (QStringList{c.path, QString(c.path).replace("Range", "Get")}));
        } else {
            EXPECT_TRUE(sent.isEmpty()) << sent.join(' ').toStdString();
            // The shared editor and the attendance editor each have their own hint label and save
            // button; the stacked page number of the case picks the right pair.
            QLabel* hint = c.page == 1 ? page.m_pLaResHint : page.m_pLaFAResHint;
            EXPECT_TRUE(hint->isVisible());
            EXPECT_EQ(hint->text(), LoadStringFromID(1147));
            // Without a capability there is nothing loaded to send back, so the save button must
            // be hidden along with the editor.
            EXPECT_EQ(c.page == 1 ? page.m_pBtnSharedSave->isVisible() : page.m_pBtnFASave->isVisible(), false);
        }
        // currentFunction() doubles as the index into the button list, so the order of
        // m_functionButtons must follow the function numbers.
        EXPECT_TRUE(page.m_functionButtons.at(page.currentFunction())->isSelectedEx());
    }
}

TEST(AiLinkageShared, LoadReadsEveryChannelAndSaveStoresTheEdit)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    const int before = w.requests().size();
    page.OnHVDetectionChick();
    // Leaves out the face group request that the device click has already sent.
    const auto sent = w.requests().mid(before);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).first, QStringLiteral("/API/AI/Setup/PVD/Range"));
    EXPECT_EQ(sent.at(1).first, QStringLiteral("/API/AI/Setup/PVD/Get"));
    EXPECT_EQ(sent.at(0).second, alStandardBody());
    EXPECT_EQ(sent.at(1).second, alStandardBody());
    EXPECT_EQ(page.StackedWidget->currentIndex(), 1);
    EXPECT_FALSE(w.popups.showedText(1348));

    // The page keys its channels by the displayed text, this prefix plus a number, while the
    // device uses "CH1". Saving has to turn one back into the other.
    const QString ch = LoadStringFromID(1573);
    // Four channels offered; the one with a "reason" text is not stored, the
    // one with an empty "reason" keeps the keys that sort after it.
    EXPECT_EQ(page.m_range[2].keys(), (QStringList{ch + "1", ch + "2", ch + "3", ch + "4"}));
    // CH2 is missing here but present in the range above, so the user can still select it. The two
    // maps may therefore differ, and a lookup in m_values must expect a channel without an entry.
    EXPECT_EQ(page.m_values[2].keys(), (QStringList{ch + "1", ch + "3", ch + "4"}));
    const auto ch3 = page.m_values[2].value(ch + "3");
    // This and the next two keys sort after "reason" ("rec" and "sh" come after "rea"), so they
    // survive on CH3 although the channel carries an empty "reason".
    EXPECT_EQ(ch3.value("record_channel").toJsonArray(), QJsonArray{"CH3"});
    EXPECT_TRUE(ch3.value("record_enable").toBool());
    EXPECT_TRUE(ch3.value("show_message").toBool());

    // The editor shows the first channel.
    EXPECT_EQ(page.m_pComboxChannel->currentText(), ch + "1");
    EXPECT_EQ(page.m_pComboxChannel->count(), 4);
    EXPECT_EQ(page.m_pComboxBuzzer->currentText(), ztAlarmWidget::timeLabel("10"));
    EXPECT_FALSE(page.m_pComboxAlarmType->isVisible()); // not in this function's range
    EXPECT_EQ(page.m_recordButtons.size(), 4);
    // One of four record channels is ticked, so select-all has to be off. The count and the box
    // must agree after every load.
    EXPECT_EQ(page.m_nRecordTicked, 1);
    EXPECT_FALSE(page.m_pCboxAll->isChecked());

    // Buzzer 90 s and FTP picture upload on, then save.
    page.m_pComboxBuzzer->setCurrentText(ztAlarmWidget::timeLabel("90"));
    // The combo box above ignores a text it does not offer, so the 90 second label has to be in
    // the range for the edit to take effect; the saved value further down confirms it.
    ZTAlarmConfigBtn* ftp = page.m_switches.value("ftp_picture_upload");
    // The switch must start off, or the true found after the save would prove nothing about the
    // edit.
    ASSERT_FALSE(ftp->getBtnStatus());
    ftp->setBtnStatus(true);
    // Taken before the save, because the Set carries all channels that have values: CH4 is sent as
    // well and must come back unchanged.
    const QJsonObject ch4Before = w.stored("PVD", 4);
    w.popups.clear();
    // The click returns after the device has answered, so the popup and the stored values can be
    // read right away.
    page.m_pBtnSharedSave->click();
    EXPECT_FALSE(page.waiting());
    EXPECT_TRUE(w.popups.showedText(225));
    const QJsonObject saved = w.stored("PVD", 1);
    EXPECT_EQ(saved.value("buzzer").toString(), QStringLiteral("90"));
    EXPECT_TRUE(saved.value("ftp_picture_upload").toBool());
    EXPECT_EQ(w.stored("PVD", 4), ch4Before);
    // The AI setup tab's settings of the same path are apart.
    EXPECT_EQ(w.stored("PVD", 1, "AISetup"), QJsonObject());

    // The Set body: every stored channel, "chn_index" in the first only.
    const auto set = w.requests().last();
    EXPECT_EQ(set.first, QStringLiteral("/API/AI/Setup/PVD/Set"));
    // The request must equal what getJsonObject builds from the page's state after the save, so
    // saving itself must not alter that state. 2 is the same function index as in m_range and
    // m_values.
    EXPECT_EQ(set.second, page.getJsonObject(2));
    const QJsonObject info = set.second.value("data").toObject().value("channel_info").toObject();
    // CH2 had no stored values and so is not sent, and the labels have become device keys again.
    EXPECT_EQ(info.keys(), (QStringList{"CH1", "CH3", "CH4"}));
    EXPECT_EQ(info.value("CH1").toObject().value("chn_index").toString(), QStringLiteral("CH1"));
    EXPECT_FALSE(info.value("CH3").toObject().contains("chn_index"));
    EXPECT_EQ(info.value("CH3").toObject().value("record_channel").toArray(), QJsonArray{"CH3"});
    EXPECT_EQ(set.second.value("data").toObject().value("page_type").toString(), QStringLiteral("AlarmConfig"));
}

TEST(AiLinkageShared, TimesSentAsNumbersKeepTheirValue)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    // Must be set before the function is loaded, since it changes the form in which the device
    // sends its times.
    w.api().alarm_linkage().set_time_as_number(true);
    ztAlarmWidget page(nullptr);
    alClickDevice(page, "AI NVR");
    page.OnAttrDetectionChick();
    const QString ch = LoadStringFromID(1573);
    // The number 10 has to be held as the text "10". CH1 is the telling case: for CH4, whose time
    // is 0, a lost value could look just the same.
    EXPECT_EQ(page.m_values[1].value(ch + "1").value("buzzer").toString(), QStringLiteral("10"));
    EXPECT_EQ(page.m_values[1].value(ch + "4").value("buzzer").toString(), QStringLiteral("0"));
    EXPECT_EQ(page.m_pComboxAlarmType->currentIndex(), 1); // "NO Mask"
    page.m_pBtnSharedSave->click();
    // QJsonValue::toString() gives an empty string for a number, so this also shows that the time
    // goes back to the device as text although it arrived as a number.
    EXPECT_EQ(w.stored("AttributeDetect", 1).value("buzzer").toString(), QStringLiteral("10"));
    EXPECT_EQ(w.stored("AttributeDetect", 4).value("buzzer").toString(), QStringLiteral("0"));
    // The combo box shows an entry, but the device's own text "NO Mask" is what must be sent back
    // for it.
    EXPECT_EQ(w.stored("AttributeDetect", 1).value("alarm_type").toString(), QStringLiteral("NO Mask"));
}

TEST(AiLinkageShared, ChannelChangeStoresTheOneLeftAndCopyTakesStoredValues)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    page.OnLCDChick();
    const QString ch = LoadStringFromID(1573);
    // At this point the change exists in the widget alone. Leaving the channel on the next line is
    // what writes it to m_values, before the widgets take over the values of CH4.
    page.m_switches.value("full_screen")->setBtnStatus(true);
    page.currentChannelChange(ch + "4");
    EXPECT_TRUE(page.m_values[4].value(ch + "1").value("full_screen").toBool());
    EXPECT_EQ(page.m_pComboxChannel->currentText(), ch + "4");
    // CH4 has the setting off, so the switch must show CH4's own value and not keep the one just
    // set for CH1.
    EXPECT_FALSE(page.m_switches.value("full_screen")->getBtnStatus());

    // A channel without stored values shows defaults and storing it does nothing.
    page.currentChannelChange(ch + "2");
    EXPECT_FALSE(page.m_values[4].contains(ch + "2"));
    EXPECT_EQ(page.m_pComboxBuzzer->currentIndex(), 0);

    // Copy CH1 onto CH2 and CH4 through the dialog.
    page.currentChannelChange(ch + "1");
    // OnSharedCopyChick does not return until its dialog is closed. The timer is therefore started
    // first and fires inside the dialog's event loop, where it finds the dialog as a child of the
    // page, ticks the boxes and saves.
    QTimer::singleShot(0, [&] {
        auto* copy = page.findChild<ztAlarmCopyWidget*>();
        ASSERT_NE(copy, nullptr);
        for (QCheckBox* b : copy->itemBoxes())
            if (b->text() == ch + "2" || b->text() == ch + "4")
                b->setChecked(true);
        // Closing the dialog is part of the job: without this click the call that opened it would
        // not return.
        copy->m_pBtnSave->click();
    });
    page.OnSharedCopyChick();
    // CH2 had no entry before; the copy creates one. From now on the channel is part of the Set
    // body, which is why the device has a value for it below.
    EXPECT_EQ(page.m_values[4].value(ch + "2"), page.m_values[4].value(ch + "1"));
    EXPECT_EQ(page.m_values[4].value(ch + "4"), page.m_values[4].value(ch + "1"));
    page.m_pBtnSharedSave->click();
    EXPECT_TRUE(w.stored("LCD", 4).value("full_screen").toBool());
    EXPECT_TRUE(w.stored("LCD", 2).value("full_screen").toBool());
    // CH3 was not ticked in the dialog and is the control: it is sent in the same Set and must
    // keep its own value.
    EXPECT_FALSE(w.stored("LCD", 3).value("full_screen").toBool());
}

TEST(AiLinkageShared, AlarmOutputsChosenOrCancelled)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    page.OnCrossCountingChick();
    const QString ch = LoadStringFromID(1573);
    // Answers the output dialog. As with the copy dialog, the timer must be set before the call
    // that opens it. ok and tick are captured by value because the inner lambda runs later, from
    // the dialog's event loop. The ticks replace the whole selection, so outputs missing from the
    // list are cleared.
    auto answer = [&](bool ok, const QStringList& tick) {
        QTimer::singleShot(0, [&page, ok, tick] {
            auto* out = page.findChild<ztAlarmOutWidget*>();
            ASSERT_NE(out, nullptr);
            for (QCheckBox* b : out->m_boxes)
                b->setChecked(tick.contains(b->text()));
            (ok ? out->m_pOk : out->m_pCancel)->click();
        });
        page.OnSharedAlarmOutChick();
    };
    // The boxes carry the displayed text, so the ticks are given in that form, while m_values and
    // the device hold names such as "Local->2".
    const QString local2 = ztAlarmWidget::outputShown("Local->2");
    const QString ch3 = ztAlarmWidget::outputShown("CH3-1");
    answer(false, {local2});
    // The dialog was changed to another output before it was cancelled, so this shows that the
    // ticks are dropped and the former choice stays.
    EXPECT_EQ(page.m_values[5].value(ch + "1").value("alarm_out").toJsonArray(), QJsonArray{"Local->1"});
    answer(true, {local2, ch3});
    EXPECT_EQ(page.m_values[5].value(ch + "1").value("alarm_out").toJsonArray(), (QJsonArray{"Local->2", "CH3-1"}));
    // A cancelled chooser on a channel without values gives it an empty entry.
    page.currentChannelChange(ch + "2");
    answer(false, {});
    EXPECT_TRUE(page.m_values[5].contains(ch + "2"));
    page.m_pBtnSharedSave->click();
    // CH2 is the channel on screen during the save, so CH1's outputs must come from m_values and
    // not from the widgets.
    EXPECT_EQ(w.stored("CrossCount", 1).value("alarm_out").toArray(), (QJsonArray{"Local->2", "CH3-1"}));
}

TEST(AiLinkageShared, RecordChannelButtonsAndSelectAll)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    // Replaces AlWorld's four channels. It has to come before the load, because the record buttons
    // are built from what the device reports.
    w.api().alarm_linkage().set_channels(16);
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    page.OnPIDChick();
    ASSERT_EQ(page.m_recordButtons.size(), 16);
    // Row i / 8, column i % 8.
    for (auto it = page.m_recordButtons.begin(); it != page.m_recordButtons.end(); ++it) {
        // The map's value is the device key, counted from 1: "CH9" gives i = 8, so the button
        // belongs in row 1, column 0 and shows "9".
        const int i = it.value().mid(2).toInt() - 1;
        int row = -1, col = -1, rs, cs;
        page.m_BtnLayout->getItemPosition(page.m_BtnLayout->indexOf(it.key()), &row, &col, &rs, &cs);
        EXPECT_EQ(row, i / 8);
        EXPECT_EQ(col, i % 8);
        EXPECT_EQ(it.key()->text(), QString::number(i + 1));
        EXPECT_EQ(it.key()->isChecked(), i == 0);
    }
    page.m_pCboxAll->setChecked(true);
    for (QPushButton* b : page.m_recordButtons.keys())
        EXPECT_TRUE(b->isChecked());
    // One cleared: select-all clears and the rest stay.
    page.m_recordButtons.keys().at(3)->setChecked(false);
    EXPECT_FALSE(page.m_pCboxAll->isChecked());
    // Clearing select-all because one button went off must not run the same path as the user
    // clearing it, or the other buttons would go off too. 15 of 16 must remain.
    int ticked = 0;
    for (QPushButton* b : page.m_recordButtons.keys())
        ticked += b->isChecked();
    EXPECT_EQ(ticked, 15);
    // The map is keyed by button pointer, so position 3 is some button, not necessarily channel 4.
    // It is the same one as above because the map does not change in between. Ticking the last
    // missing button must bring select-all back.
    page.m_recordButtons.keys().at(3)->setChecked(true);
    EXPECT_TRUE(page.m_pCboxAll->isChecked());
    page.m_pCboxAll->setChecked(false);
    for (QPushButton* b : page.m_recordButtons.keys())
        EXPECT_FALSE(b->isChecked());
    // Record off disables the box and the buttons.
    page.m_pBtnEnableRecord->setBtnStatus(false);
    EXPECT_FALSE(page.m_pCboxAll->isEnabled());
    for (QPushButton* b : page.m_recordButtons.keys())
        EXPECT_FALSE(b->isEnabled());
}

TEST(AiLinkageFailures, TimeOutNotJsonAndRefusedSet)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    w.api().set_no_answer_ms(4000); // past the scaled 20 s
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    // A failed read names the device in its message, whether the reply is missing or is not JSON.
    // A failed save has two texts: one for no usable answer, another for a device that answers
    // with an error. The reads come first so that the page is loaded again when the saves start.
    const struct {
        const char* path;
        zt_devsim::FaceFault fault;
        bool save;
        QString popup;
    } cases[] = {{"/API/AI/Setup/PID/Get", zt_devsim::FaceFault::NoAnswer, false, LoadStringFromID(10622).arg("AI NVR")},
                 {"/API/AI/Setup/PID/Range", zt_devsim::FaceFault::NotJson, false, LoadStringFromID(10622).arg("AI NVR")},
                 {"/API/AI/Setup/PID/Set", zt_devsim::FaceFault::NoAnswer, true, LoadStringFromID(378)},
                 {"/API/AI/Setup/PID/Set", zt_devsim::FaceFault::NotJson, true, LoadStringFromID(378)},
                 {"/API/AI/Setup/PID/Set", zt_devsim::FaceFault::ResultError, true, LoadStringFromID(1171)}};
    for (const auto& c : cases) {
        // The fault holds for one path, so with a fault on Get the Range still succeeds, and the
        // page has to cope with a load that fails halfway.
        w.api().set_fault(c.path, c.fault);
        w.popups.clear();
        if (c.save)
            page.m_pBtnSharedSave->click();
        else
            page.OnPIDChick();
        EXPECT_FALSE(page.waiting()) << c.path;
        EXPECT_EQ(w.popups.lastText(), c.popup) << c.path;
        // Both flags must be down again after a failure as well as after a success, since the next
        // case starts another read or save on the same page.
        EXPECT_FALSE(page.m_bRefresh || page.m_bSave);
        if (!c.save) {
            EXPECT_TRUE(page.m_pLaResHint->isVisible());
            EXPECT_EQ(page.m_pLaResHint->text(), LoadStringFromID(378));
            // After a failed read there are no complete settings to send, so saving is hidden.
            // Refresh stays visible as the way to try again.
            EXPECT_FALSE(page.m_pBtnSharedSave->isVisible());
            EXPECT_TRUE(page.m_pBtnSharedRefresh->isVisible());
        }
        // The fault must be removed before the refresh below, or the repeated read would fail as
        // well and the next save case would find no save button.
        w.api().set_fault(c.path, zt_devsim::FaceFault::None);
        if (!c.save) // loaded again for the saves
            page.m_pBtnSharedRefresh->click();
        EXPECT_TRUE(page.m_pBtnSharedSave->isVisible());
    }
    // Three saves were tried and each was set to fail, so the device must not have counted a
    // single Set. The retries in between are reads.
    EXPECT_EQ(w.api().alarm_linkage().sets(), 0);
}

TEST(AiLinkagePage, CurrentDeviceLeavingClosesTheWaitAndEmptiesPageZero)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    w.api().set_no_answer_ms(4000);
    // With the first attendance request unanswered the wait box stays open, which gives the timer
    // below a moment at which the page is still waiting.
    w.api().set_fault("/API/AI/FDAttendance/Range", zt_devsim::FaceFault::NoAnswer);
    // Runs inside the wait box's event loop, 200 ms after it is set and well before the 4000 ms of
    // the missing answer.
    QTimer::singleShot(200, [&] {
        EXPECT_TRUE(page.waiting());
        w.face.device->m_LoginStatus = 0;
        Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(61);
    });
    // Returns because the device leaves the list, not because of a reply. The checks after it
    // describe the page without a device: back on stacked page 0 with its table and refresh button
    // hidden.
    page.OnFaceAttendanceChick();
    EXPECT_FALSE(page.waiting());
    EXPECT_EQ(page.currentDevice(), nullptr);
    EXPECT_EQ(page.m_pListGroup->count(), 0);
    EXPECT_EQ(page.StackedWidget->currentIndex(), 0);
    EXPECT_FALSE(page.m_FDtabelView->isVisible());
    EXPECT_FALSE(page.m_pBtnFDRefresh->isVisible());
    // The late reply reaches nothing; the function buttons do nothing.
    const int popups = w.popups.count();
    // Longer than the 4000 ms set above, so whatever still arrives for the old request does so
    // during this wait.
    QTest::qWait(4500);
    EXPECT_EQ(w.popups.count(), popups);
    // Noted after the wait, so that a request found later can come only from the button press that
    // follows.
    const int sent = w.paths().size();
    page.OnAttrDetectionChick();
    EXPECT_EQ(w.paths().size(), sent);
}

TEST(AiLinkageAttendance, ReadShowAndSave)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    const int before = w.requests().size();
    page.OnFaceAttendanceChick();
    const auto sent = w.requests().mid(before);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(0).first, QStringLiteral("/API/AI/FDAttendance/Range"));
    // Unlike the shared functions, attendance sends an empty "data" object without a page type, in
    // the Range as well as in the Get.
    EXPECT_EQ(sent.at(0).second, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject()}}));
    EXPECT_EQ(sent.at(1).second, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject()}}));
    EXPECT_EQ(page.StackedWidget->currentIndex(), 2);
    EXPECT_TRUE(page.m_pBtnEnable->getBtnStatus());
    EXPECT_EQ(page.m_pComBoxMode->currentText(), LoadStringFromID(1001));
    // The second combo box depends on the first: for the weekly period it lists week days, here
    // showing Wednesday, and for the monthly one it lists day numbers.
    EXPECT_EQ(page.m_pComBoxSubMode->currentText(), LoadStringFromID(1328));
    EXPECT_EQ(page.m_pTeditOnWork->text(), QStringLiteral("09:00:00"));
    // The boxes are found by their text. The select-all boxes share one text, string 14, and would
    // replace one another in the map, so they are left out and reached through their members.
    QMap<QString, QCheckBox*> boxes;
    for (QCheckBox* b : page.scrollArea_FA->findChildren<QCheckBox*>())
        if (b->text() != LoadStringFromID(14))
            boxes.insert(b->text(), b);
    // Group "3" is ticked but disabled; days Mon. to Fri.
    ASSERT_TRUE(boxes.contains("3"));
    EXPECT_TRUE(boxes.value("3")->isChecked());
    EXPECT_FALSE(boxes.value("3")->isEnabled());
    EXPECT_TRUE(boxes.value(LoadStringFromID(1326))->isChecked());
    EXPECT_FALSE(boxes.value(LoadStringFromID(1331))->isChecked());
    EXPECT_EQ(page.m_nDays, 5);
    EXPECT_FALSE(page.m_pCboxAllDays->isChecked());
    page.m_pCboxAllDays->setChecked(true);
    EXPECT_EQ(page.m_nDays, 7);
    // Sunday goes off again after select-all, which takes the count from 7 to 6 and clears
    // select-all but must leave the other six days ticked. The stored list below confirms it.
    boxes.value(LoadStringFromID(1325))->setChecked(false);
    EXPECT_FALSE(page.m_pCboxAllDays->isChecked());
    EXPECT_EQ(page.m_nDays, 6);
    // Channels: four boxes, CH1 ticked; tick all.
    page.m_pCboxAllChannel->setChecked(true);
    EXPECT_EQ(page.m_nChannels, 4);
    // Groups: tick "1" and "4".
    boxes.value("1")->setChecked(true);
    boxes.value("4")->setChecked(true);
    // The period has to be set before the day, because changing it refills the second combo box;
    // "15" is not among the week days offered until then.
    page.m_pComBoxMode->setCurrentText(LoadStringFromID(1002));
    page.m_pComBoxSubMode->setCurrentText("15");
    page.m_pTeditOffWork->setTime(QTime(18, 15, 0));
    page.m_pBtnFASave->click();
    EXPECT_TRUE(w.popups.showedText(225));
    const QJsonObject stored = alJson(w.api().alarm_linkage().attendance());
    // The lists go out in reverse order: days from Saturday to Monday, channels from CH4 to CH1,
    // groups from 4 to 1. "mode_week" keeps its value although the period is now monthly, and the
    // mail time, which was not touched, returns as read.
    EXPECT_EQ(stored,
              (QJsonObject{{"enable", true},
                           {"mode", "Month"},
                           {"mode_week", "Wed."},
                           {"mode_month_day", "15"},
                           {"send_email", "18:30:00"},
                           {"on_duty_time", "09:00:00"},
                           {"off_duty_time", "18:15:00"},
                           {"working_days", QJsonArray{"Sat.", "Fri.", "Thu.", "Wed.", "Tue.", "Mon."}},
                           {"channel", QJsonArray{"CH4", "CH3", "CH2", "CH1"}},
                           // "3", which the operator cannot change, goes back as the device had it.
                           {"group", QJsonArray{"4", "3", "2", "1"}}}))
        << QJsonDocument(stored).toJson().toStdString();
    const auto set = w.requests().last();
    EXPECT_EQ(set.first, QStringLiteral("/API/AI/FDAttendance/Set"));
    EXPECT_EQ(set.second, (QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"fd_atd_info", stored}}}}));

    // Switch off: boxes disabled, the lists go out as last read.
    page.m_pBtnEnable->setBtnStatus(false);
    for (QCheckBox* b : page.scrollArea_FA->findChildren<QCheckBox*>())
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(page.m_pTeditOnWork->isEnabled());
    // The boxes are disabled now, so a list rebuilt from enabled boxes would be empty. The two
    // list checks below rule that out.
    page.m_pBtnFASave->click();
    const QJsonObject off = alJson(w.api().alarm_linkage().attendance());
    EXPECT_FALSE(off.value("enable").toBool());
    EXPECT_EQ(off.value("group"), stored.value("group"));
    EXPECT_EQ(off.value("working_days"), stored.value("working_days"));

    // Switched on again, group "3" untouched: it stays ticked on the device.
    page.m_pBtnEnable->setBtnStatus(true);
    // Looked up afresh, so that the map points to the boxes that exist after the switch, whether
    // or not the page has built new ones.
    boxes.clear();
    for (QCheckBox* b : page.scrollArea_FA->findChildren<QCheckBox*>())
        if (b->text() != LoadStringFromID(14))
            boxes.insert(b->text(), b);
    ASSERT_TRUE(boxes.contains("3") && boxes.contains("4"));
    EXPECT_FALSE(boxes.value("3")->isEnabled());
    boxes.value("4")->setChecked(false);
    page.m_pBtnFASave->click();
    const QJsonObject on = alJson(w.api().alarm_linkage().attendance());
    EXPECT_TRUE(on.value("enable").toBool());
    // "4" was unticked and is gone; "3" is disabled and therefore must not be mistaken for a group
    // the user has cleared.
    EXPECT_EQ(on.value("group"), (QJsonArray{"3", "2", "1"})) << QJsonDocument(on).toJson().toStdString();
}

TEST(AiLinkageDialogs, CopyToChannels)
{
    modeltest::Registry r;
    // A current item that is not in the list, such as "X" or an empty text, falls back to the
    // first entry as source. The source is not a target of its own, so select-all in {"A"} yields
    // no targets. Targets come out in reverse: items A, B, C with source B give C, A. With no
    // items at all the signal still goes out, with an empty source.
    const struct {
        QStringList items;
        QString current;
        QStringList tick; // empty "*": select-all
        QString source;
        QStringList targets;
    } cases[] = {{{"A", "B", "C"}, "B", {"A", "C"}, "B", {"C", "A"}},
                 {{"A", "B", "C"}, "B", {"*"}, "B", {"C", "A"}},
                 {{"A", "B", "C"}, "X", {"C"}, "A", {"C"}},
                 {{"A", "B", "C"}, "", {}, "A", {}},
                 {{"A"}, "A", {"*"}, "A", {}},
                 {{}, "A", {"*"}, "", {}}};
    for (const auto& c : cases) {
        ztAlarmCopyWidget copy;
        copy.setItems(c.items, c.current, QString());
        EXPECT_EQ(copy.m_plaChannel->text(), LoadStringFromID(808));
        QStringList shown;
        // Reads the layout from back to front and prepends, which gives the order on screen.
        // itemBoxes() cannot serve here, since it returns the boxes in reverse, with the last item
        // first.
        for (int i = copy.cBoxwidget->layout()->count() - 1; i >= 0; --i)
            if (auto* b = qobject_cast<QCheckBox*>(copy.cBoxwidget->layout()->itemAt(i)->widget()))
                shown.prepend(b->text());
        EXPECT_EQ(shown, c.items);
        for (QCheckBox* b : copy.itemBoxes())
            EXPECT_EQ(b->isEnabled(), b->text() != c.source) << b->text().toStdString();
        if (c.tick == QStringList{"*"}) {
            copy.m_pCBoxAll->setChecked(true);
            EXPECT_TRUE(copy.m_pCBoxAll->isChecked());
        } else {
            for (QCheckBox* b : copy.itemBoxes())
                b->setChecked(c.tick.contains(b->text()));
        }
        // With three items and both possible targets ticked one by one, select-all must turn on by
        // itself; the disabled source box does not count as missing.
        if (c.items.size() == 3 && c.tick.size() == 2)
            EXPECT_TRUE(copy.m_pCBoxAll->isChecked());
        // The spies are created after the ticking, so the single signal they see belongs to the
        // click on save.
        QSignalSpy copied(&copy, &ztAlarmCopyWidget::copyRequest);
        QSignalSpy done(&copy, &ztAlarmCopyWidget::doneRequest);
        copy.m_pBtnSave->click();
        ASSERT_EQ(copied.count(), 1);
        EXPECT_EQ(copied.at(0).at(0).toString(), c.source);
        EXPECT_EQ(copied.at(0).at(1).toStringList(), c.targets);
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Confirm);
    }
    // Unticking one after select-all keeps the others; a source change clears all.
    ztAlarmCopyWidget copy;
    copy.setItems({"A", "B", "C"}, "B", QString());
    copy.m_pCBoxAll->setChecked(true);
    QCheckBox* a = copy.itemBoxes().last();
    ASSERT_EQ(a->text(), QStringLiteral("A"));
    a->setChecked(false);
    EXPECT_FALSE(copy.m_pCBoxAll->isChecked());
    EXPECT_TRUE(copy.itemBoxes().first()->isChecked()); // C
    // After this change B can be a target again and C cannot. The ticks were made for the old
    // source, so they are cleared rather than carried over.
    copy.m_pComChannel->setCurrentText("C");
    for (QCheckBox* b : copy.itemBoxes()) {
        EXPECT_FALSE(b->isChecked());
        EXPECT_EQ(b->isEnabled(), b->text() != "C");
    }
    QSignalSpy copied(&copy, &ztAlarmCopyWidget::copyRequest);
    QSignalSpy done(&copy, &ztAlarmCopyWidget::doneRequest);
    // Cancelling still reports that the dialog is done, with a different result, but must not emit
    // a copy request.
    copy.m_pBtnCancel->click();
    EXPECT_EQ(copied.count(), 0);
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Cancel);
}

TEST(AiLinkageDialogs, AlarmOutputChooser)
{
    modeltest::Registry r;
    auto names = [](int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("Out %1").arg(i);
        return out;
    };
    // Up to 16 outputs the grid has 4 columns, from 17 on it has 8. So 16 fill 4 rows of 4, while
    // 17 need 3 rows: 8, 8 and 1.
    const struct {
        int n, columns, rows;
    } grids[] = {{16, 4, 4}, {17, 8, 3}, {4, 4, 1}};
    for (const auto& g : grids) {
        ztAlarmOutWidget out(names(g.n), {}, false);
        // The grid is measured by the highest row and column in which a box lies; both count from
        // 0, hence the + 1 in the checks.
        int maxRow = 0, maxCol = 0;
        for (QCheckBox* b : out.m_boxes) {
            int row, col, rs, cs;
            out.m_pGrid->getItemPosition(out.m_pGrid->indexOf(b), &row, &col, &rs, &cs);
            maxRow = std::max(maxRow, row);
            maxCol = std::max(maxCol, col);
        }
        EXPECT_EQ(maxCol + 1, g.columns) << g.n;
        EXPECT_EQ(maxRow + 1, g.rows) << g.n;
    }
    {
        // The selection has four names but there are three boxes. The unknown name is ignored, so
        // select-all still counts as complete.
        ztAlarmOutWidget out(names(3), names(3) << "Not offered", true);
        EXPECT_TRUE(out.m_pAll->isChecked());
        EXPECT_EQ(out.m_pAll->styleSheet(), QStringLiteral("color:#ffffff"));
        out.m_pAll->setChecked(false);
        // The name without a box must not come back here either: the result is made up of the
        // ticked boxes, not of the selection passed in.
        EXPECT_TRUE(out.getSelectedItems().isEmpty());
        out.m_boxes.at(0)->setChecked(true);
        EXPECT_FALSE(out.m_pAll->isChecked());
    }
    {
        ztAlarmOutWidget out(names(3), {"Out 2"}, false);
        EXPECT_FALSE(out.m_pAll->isChecked());
        out.m_pAll->setChecked(true);
        EXPECT_EQ(out.getSelectedItems(), names(3));
        // Clearing a single output switches select-all off, and the two others must stay selected.
        out.m_boxes.at(1)->setChecked(false);
        EXPECT_FALSE(out.m_pAll->isChecked());
        EXPECT_EQ(out.getSelectedItems(), (QStringList{"Out 1", "Out 3"}));
        QSignalSpy done(&out, &ztAlarmOutWidget::doneRequest);
        out.m_pCancel->click();
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Cancel);
    }
    {
        // With no outputs offered none is left unticked, so select-all shows as ticked while the
        // selection is empty. Code that reads the box must not take it to mean that something was
        // chosen.
        ztAlarmOutWidget out({}, {}, false);
        EXPECT_TRUE(out.m_pAll->isChecked());
        EXPECT_TRUE(out.getSelectedItems().isEmpty());
    }
}

TEST(AiLinkagePage, IsTabTwoOfTheFaceConfigurationPage)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ZTFaceConfig host(nullptr);
    host.tabWidget()->setCurrentIndex(2);
    auto* page = qobject_cast<ztAlarmWidget*>(host.m_pAlarmPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->m_pListGroup->count(), 1);
    EXPECT_EQ(page->m_pBtnAttrDetection->name(), LoadStringFromID(1561));
    // Goes through the whole button list, so a function added later is covered without a change
    // here.
    for (ZTFaceDevBtn* b : page->m_functionButtons)
        EXPECT_FALSE(b->name().startsWith('[')) << b->objectName().toStdString();
}

TEST(AiLinkagePage, ALateReplyOfADeviceSwitchedAwayChangesNothing)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    // Declared after w because it is built with a reference to w.devices; it is destroyed first,
    // while that object still exists.
    zt_fake::FaceSimDevice other(w.devices, 62, QStringLiteral("AI NVR 2"));
    ASSERT_TRUE(other.ok);
    ztAlarmWidget page(nullptr);
    page.show();
    EXPECT_TRUE(page.m_pBtnCopyDev->isEnabled());
    alClickDevice(page, "AI NVR");
    alClickDevice(page, "AI NVR 2");
    EXPECT_EQ(page.currentDevice(), other.device);
    page.OnHVDetectionChick();
    // A snapshot of the second device's values, compared after the replies below have been
    // delivered.
    const auto values = page.m_values[2];
    const int popups = w.popups.count();
    // CH9 does not exist on the second device, which has four channels or fewer expected keys to
    // match, so a reply that was taken over would change the map and be noticed.
    const QJsonObject late{{"result", "success"},
                           {"data", QJsonObject{{"channel_info", QJsonObject{{"CH9", QJsonObject{{"buzzer", "60"}}}}}}}};
    // The signal is emitted from the first device's object while the second is the current one, so
    // the page has to tell replies apart by the device they come from and not by their content.
    emit w.face.device->sendHttpObjSigAlarmWidget(12, late, 0);
    // A failed result is sent too, since that kind of reply could bring up a message; the popup
    // count must stay as it was.
    emit w.face.device->sendHttpObjSigAlarmWidget(13, QJsonObject{{"result", "failed"}}, 0);
    EXPECT_EQ(page.m_values[2], values);
    EXPECT_EQ(w.popups.count(), popups);
    // A status change of another device keeps the current row and device.
    w.face.device->m_LoginStatus = 0;
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(61);
    EXPECT_EQ(page.currentDevice(), other.device);
    EXPECT_EQ(page.m_pListGroup->currentItem()->text(), QStringLiteral("AI NVR 2"));
    EXPECT_EQ(page.currentFunction(), 2);
    // One recorder is left in the list, so the copy button goes off even though the current device
    // was not the one that changed.
    EXPECT_FALSE(page.m_pBtnCopyDev->isEnabled());
}

TEST(AiLinkageAttendance, RowsFollowTheRangeAndThePeriod)
{
    AlWorld w;
    ASSERT_TRUE(w.face.ok);
    ztAlarmWidget page(nullptr);
    page.show();
    alClickDevice(page, "AI NVR");
    page.OnFaceAttendanceChick();
    // The attendance page must be the current function before its range is replaced by hand below.
    ASSERT_EQ(page.currentFunction(), 6);
    // A range with "enable" only: the switch row and the save button.
    page.analysisFARange(QJsonObject{{"data", QJsonObject{{"fd_atd_info", QJsonObject{{"items", QJsonObject{{"enable", QJsonObject()}}}}}}}});
    // analysisFARange takes in the range and updateFAInterface then arranges the rows from it, so
    // the two calls belong together in this order.
    page.updateFAInterface();
    EXPECT_TRUE(page.m_pBtnEnable->isVisible());
    EXPECT_TRUE(page.m_pBtnFASave->isVisible());
    for (QWidget* hidden : std::initializer_list<QWidget*>{page.m_pLaMode, page.m_pComBoxMode, page.m_pTeditOnWork,
                                                          page.m_pLaWorkingDays, page.m_pCboxAllGroup, page.m_pLaFAResHint})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    // Boxes from the earlier full range may still exist as hidden children, so the visible ones
    // are counted rather than those found.
    int boxes = 0;
    for (QCheckBox* b : page.scrollArea_FA->findChildren<QCheckBox*>())
        boxes += b->isVisible();
    EXPECT_EQ(boxes, 0);
    // An empty range: only the hint.
    page.analysisFARange(QJsonObject{{"data", QJsonObject()}});
    page.updateFAInterface();
    EXPECT_TRUE(page.m_pLaFAResHint->isVisible());
    EXPECT_EQ(page.m_pLaFAResHint->text(), LoadStringFromID(1147));
    EXPECT_FALSE(page.m_pBtnFASave->isVisible());

    // Periods: an unknown week day reads as Sunday and is stored so; "Day"
    // hides the second combo and keeps the week day.
    page.m_pBtnFARefresh->click();
    // The refresh has read the real range from the device again and so replaced the two handmade
    // ones; the period checks below need the full editor.
    ASSERT_TRUE(page.m_pBtnFASave->isVisible());
    page.m_FAData.insert("mode_week", "Someday");
    // The period is weekly after the refresh, and setting a combo box to the entry it already
    // shows emits no change. Going to "Day" first makes the later return to weekly a real change
    // that reads "Someday".
    page.m_pComBoxMode->setCurrentText(LoadStringFromID(999));
    EXPECT_FALSE(page.m_pComBoxSubMode->isVisible());
    page.m_pComBoxMode->setCurrentText(LoadStringFromID(1001));
    EXPECT_EQ(page.m_pComBoxSubMode->currentText(), LoadStringFromID(1325));
    // The fallback is written to the data as well as shown, so a later save sends "Sun." and not
    // the unknown text.
    EXPECT_EQ(page.m_FAData.value("mode_week").toString(), QStringLiteral("Sun."));
    page.m_pComBoxMode->setCurrentText(LoadStringFromID(999));
    page.m_pBtnFASave->click();
    const QJsonObject stored = alJson(w.api().alarm_linkage().attendance());
    EXPECT_EQ(stored.value("mode").toString(), QStringLiteral("Day"));
    // The day was stored although the daily period does not use it, so a user who goes back to the
    // weekly period finds the former choice.
    EXPECT_EQ(stored.value("mode_week").toString(), QStringLiteral("Sun."));
    // "Month" with a day the range does not list takes the first entry.
    page.m_FAData.insert("mode_month_day", "31");
    page.m_pComBoxMode->setCurrentText(LoadStringFromID(1002));
    EXPECT_EQ(page.m_pComBoxSubMode->currentText(), QStringLiteral("1"));
    EXPECT_EQ(page.m_FAData.value("mode_month_day").toString(), QStringLiteral("1"));
}
