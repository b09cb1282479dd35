// The recognition tab against the simulator's face recorders on loopback:
// which devices it lists, the recognition model of each channel (read, the
// switch rule, save), the face groups (read, add with its generated name,
// save whole, remove), the backup query, and the two tables' delegates
// driven with real mouse events offscreen.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "waitingdialog.h"
#include "widget_confirmbox.h"
#include "ztfaceconfigdatabasemodel.h"
#include "ztalarmconfigbtn.h"
#include "ztclearlineedit.h"
#include "ztequipmentmodel.h"
#include "ztfaceconfigurationdelegate.h"
#include "ztfacegroupsconfigmodel.h"
#include "ztfacegroupsdelegate.h"
#include "ztfacemodelconfiguration.h"
#include "ztrecognition.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"

#include <QAction>
#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using zt_devsim::RecognitionModel;

// The brackets let a bare value parse as well as an object or array. Text that does not parse
// gives an empty array, whose element 0 is an undefined value, so a comparison with real JSON then
// fails without a crash.
QJsonValue jsonOf(const std::string& text)
{
    const QByteArray b = QByteArray::fromStdString("[" + text + "]");
    return QJsonDocument::fromJson(b).array().at(0);
}

// The bodies the simulator got on a path, parsed.
QList<QJsonObject> postedBodies(zt_fake::FaceSimDevice& d, const char* path)
{
    // Bodies come in the order of the requests, and a body that is no JSON object still adds an
    // empty object, so the size of the list is the number of requests on that path. Callers read
    // with value(n), which gives an empty object when fewer requests came.
    QList<QJsonObject> out;
    for (const zt_devsim::FaceRequest& r : d.sim->face_api().requests())
        if (r.path == path)
            out << QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    return out;
}

// Counts requests on all paths, so an unchanged number shows that the device was not contacted at
// all.
int requestCount(zt_fake::FaceSimDevice& d) { return int(d.sim->face_api().requests().size()); }

// The members are built in the order written: devices must stand before a and b, whose
// constructors take it by reference, and it outlives them on the way out. Tests declare a TabWorld
// before their tab, so the tab is destroyed first, while the devices and the pop-up spy still
// exist.
struct TabWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    // Ids 81 and 82 fix the place of the two recorders in the list, which is ordered by id: A is
    // row 0 and B is row 1, the numbers later passed to OnDownloadData.
    zt_fake::FaceSimDevice a{devices, 81, QStringLiteral("Face NVR A")};
    zt_fake::FaceSimDevice b{devices, 82, QStringLiteral("Face NVR B")};
    zt_fake::PopupSpy popups;
};

// Gives the first item with that text, or null when the device is not listed, which the list tests
// use as an answer in itself.
QListWidgetItem* itemNamed(ztRecognition& tab, const QString& name)
{
    for (int i = 0; i < tab.deviceList()->count(); ++i)
        if (tab.deviceList()->item(i)->text() == name)
            return tab.deviceList()->item(i);
    return nullptr;
}

// The ASSERT here leaves this helper and not the calling test, so a missing device marks the test
// as failed and the caller goes on without a click.
void clickDevice(ztRecognition& tab, const QString& name)
{
    QListWidgetItem* item = itemNamed(tab, name);
    ASSERT_TRUE(item) << name.toStdString();
    // visualItemRect is in viewport coordinates, so the click has to go to the viewport and not to
    // the list widget itself.
    QTest::mouseClick(tab.deviceList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tab.deviceList()->visualItemRect(item).center());
}

// The rectangle is in viewport coordinates and is empty for an index outside the model. Mouse
// events made from it belong to view->viewport().
QRect cellRect(QTableView* view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column));
}

// A click on a switch slides its knob; the state is reported when the slide ends.
void clickSwitch(ZTAlarmConfigBtn* sw)
{
    // Taken before the click, since both the expected state and the knob's resting place depend on
    // it.
    const bool before = sw->getBtnStatus();
    QTest::mouseClick(sw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // Waits for the new state and for the end of the slide together. A switch that was off (before
    // is false) must report on with its knob at x 29; one that was on must report off with the
    // knob at x 2.
    EXPECT_TRUE(clienttest::waitFor([&] { return sw->getBtnStatus() != before && sw->knob()->geometry().x() == (before ? 2 : 29); }));
    // A little more time in the event loop, so that what the end of the slide sets off is done
    // before the caller looks.
    QTest::qWait(30);
}

// Answers a confirmation box with a real click; its question is kept.
void clickConfirm(QWidget* content, bool yes, QStringList* questions = nullptr)
{
    // A dialog of another kind makes the cast null, and the helper fails and returns without
    // closing it.
    auto* box = qobject_cast<Widget_ConfirmBox*>(content);
    ASSERT_TRUE(box) << "not a confirmation box";
    // The label is found by its object name. If it is not there nothing is appended, so a caller
    // that counts the questions notices.
    if (questions)
        if (auto* text = box->findChild<QLabel*>(QStringLiteral("m_pMsg")))
            *questions << text->text();
    QTest::mouseClick(yes ? box->yesButton() : box->cancelButton(), Qt::LeftButton);
}

// The position in the list is read as the table row: element 2 is the switch of the third channel.
QList<bool> switchStates(ztRecognition& tab)
{
    QList<bool> out;
    for (ZTAlarmConfigBtn* sw : tab.modelDelegate()->m_BtnList)
        out << sw->getBtnStatus();
    return out;
}

} // namespace

TEST(RecognitionTab, ListsOnlineFaceRecordersOverHttpInIdOrderAndLetsADeletedCurrentDeviceGo)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    // The first four rows each break one condition for being listed: no face support, an isHttps
    // value of 2, not logged in, a camera type. The last meets them all, and its isHttps of 1
    // shows that this value does not keep a device out.
    struct Case {
        const char* name;
        bool face;
        int https;
        bool online;
        bool ipc;
        bool listed;
    } const cases[] = {
        {"Plain NVR", false, 0, true, false, false},   {"Private only", true, 2, true, false, false},
        {"Offline", true, 0, false, false, false},     {"Camera", true, 0, true, true, false},
        {"Over HTTPS", true, 1, true, false, true},
    };
    // Ids run downwards from 60, so "Plain NVR" gets 60, "Offline" 58 and "Over HTTPS" 56. The
    // order of adding is thus the reverse of the id order, and a list that merely kept the order
    // of adding would not match.
    qint64 id = 60; // below the simulator devices: listed first
    for (const Case& c : cases) {
        zt_fake::DeviceSpec s;
        s.id = id--;
        s.name = QLatin1String(c.name);
        s.face = c.face;
        s.isHttps = c.https;
        DeviceIteminfo* d = w.devices.addDevice(s);
        // These three fields are set by hand after the device is registered; they make it a face
        // recorder, online or a camera for the tab without any real login.
        d->m_SupportFaceOP = c.face;
        d->m_LoginStatus = c.online ? 1 : 0;
        d->m_DevType = c.ipc ? 4 : 3;
    }
    ztRecognition tab(nullptr);
    QStringList listed;
    for (int i = 0; i < tab.deviceList()->count(); ++i)
        listed << tab.deviceList()->item(i)->text();
    // Of the five extra devices one is left, id 56, ahead of ids 81 and 82.
    EXPECT_EQ(listed, (QStringList{"Over HTTPS", "Face NVR A", "Face NVR B"}));

    // A device coming online is listed after the next status change, at its place.
    DeviceIteminfo* offline = nullptr;
    for (DeviceIteminfo* d : Model_ServiceLocator::getDevicesModel()->devices())
        if (d->m_Name == QLatin1String("Offline"))
            offline = d;
    ASSERT_TRUE(offline);
    offline->m_LoginStatus = 1;
    // Changing the field alone lists nothing: the tab builds its list again when the status change
    // is announced.
    EXPECT_FALSE(itemNamed(tab, "Offline"));
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(quint64(offline->m_ID));
    listed.clear();
    for (int i = 0; i < tab.deviceList()->count(); ++i)
        listed << tab.deviceList()->item(i)->text();
    // "Offline" has id 58, so it goes between 56 and 81 and not to the end.
    EXPECT_EQ(listed, (QStringList{"Over HTTPS", "Offline", "Face NVR A", "Face NVR B"}));

    // The current device deleted from the registry: no later request goes to it.
    tab.showPage(ztRecognition::GroupPage);
    w.popups.clear();
    clickDevice(tab, "Face NVR B");
    ASSERT_EQ(tab.currentDevice(), w.b.device);
    // Shows that B really was read while it was current, so that the silence checked further down
    // means something.
    EXPECT_GT(tab.groupsModel()->rowCount(), 0);
    Model_ServiceLocator::getDevicesModel()->removeDevice(quint64(w.b.device->m_ID));
    // The announcement comes after the removal, so when the tab handles it the id is no longer in
    // the registry. The tab has to drop its current device and not keep a pointer to it.
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(quint64(w.b.device->m_ID));
    EXPECT_EQ(tab.currentDevice(), nullptr);
    // Everything B has received up to here is the baseline; neither the refresh nor the page
    // change below may add to it.
    const int before = requestCount(w.b);
    w.popups.clear();
    // click() on a disabled button does nothing, so the button is enabled by hand to be sure that
    // its slot runs with no current device.
    tab.ui->m_pBtnRefresh->setEnabled(true);
    tab.ui->m_pBtnRefresh->click();
    tab.ui->m_pBtnModelPage->click();
    EXPECT_TRUE(w.popups.showedText(485));
    EXPECT_TRUE(w.popups.showedText(642));
    EXPECT_EQ(requestCount(w.b), before);
    Model_ServiceLocator::getDevicesModel()->addDevice(w.b.device); // the fixture gives it back
}

TEST(RecognitionModels, SwitchingOneChannelOnFollowsItsModelAndSaveSendsTheRowsWhole)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    // Each row is channel, recognition model, detection model, enabled, and whether the channel
    // goes out as a JSON number. The last row therefore answers 7 and not "7". The closing false
    // means that the device offers no automatic selection.
    w.a.sim->face_api().set_recognition_models({{"CH1", "Model A", "FD 1", false, false},
                                                {"CH2", "Model A", "FD 1", false, false},
                                                {"CH3", "Model B", "FD 2", true, false},
                                                {"7", "Model B", "FD 2", false, true}},
                                               false);
    ztRecognition tab(nullptr);
    // The tab gets a size and is shown so that the table lays out its cells and the switches can
    // take real mouse clicks.
    tab.resize(1000, 600);
    tab.show();
    clickDevice(tab, "Face NVR A");
    ZTFaceModelConfiguration* model = Model_ServiceLocator::getFaceConfiguration();
    // The model comes from the service locator and not from the tab; the rows are already there
    // because the read ends within the click on the device.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_TRUE(tab.ui->m_pBtnModelSave->isEnabled());
    QStringList shown;
    for (int r = 0; r < 4; ++r)
        shown << model->index(r, 0).data().toString() + "/" + model->index(r, 1).data().toString() + "/" +
                     model->index(r, 2).data().toString();
    EXPECT_EQ(shown, (QStringList{"CH1/Model A/FD 1", "CH2/Model A/FD 1", "CH3/Model B/FD 2", "7/Model B/FD 2"}));
    // The read request carries the version and no data member; the comparison is of the whole
    // object, so an extra member would fail too.
    EXPECT_EQ(postedBodies(w.a, "/API/AI/Model/Get").value(0), (QJsonObject{{"version", "1.0"}}));
    EXPECT_FALSE(tab.ui->m_pBtnAutoSelect->isVisible());
    // Filling the table switched nothing.
    EXPECT_EQ(switchStates(tab), (QList<bool>{false, false, true, false}));

    // On for the first: the other channel of its model goes on, the others off.
    clickSwitch(tab.modelDelegate()->m_BtnList.at(0));
    // CH1 and CH2 share Model A, so both are on. CH3 was on with Model B and goes off: the enabled
    // channels may belong to one model at a time.
    EXPECT_EQ(switchStates(tab), (QList<bool>{true, true, false, false}));
    // On for the fourth: the other of model B on, model A off; off touches nobody.
    clickSwitch(tab.modelDelegate()->m_BtnList.at(3));
    // The fourth channel brings CH3 with it through Model B, and the two channels of Model A go
    // off.
    EXPECT_EQ(switchStates(tab), (QList<bool>{false, false, true, true}));
    clickSwitch(tab.modelDelegate()->m_BtnList.at(2));
    // Switching CH3 off leaves channel 7 on although both use Model B; the rule acts when a switch
    // goes on.
    EXPECT_EQ(switchStates(tab), (QList<bool>{false, false, false, true}));
    // The rows as the device holds them after three clicks and no save, kept to be compared with
    // the rows after the save.
    const std::string untouched = w.a.sim->face_api().recognition_rows_json();

    w.popups.clear();
    tab.ui->m_pBtnModelSave->click();
    EXPECT_TRUE(w.popups.showedText(1281)) << w.popups.lastText().toStdString();
    // All four rows go out with all their members, also the channels that are off, because the
    // device takes the list as its new state. Channel 7 is a number here and the others are
    // strings; JSON equality keeps the two apart.
    const QJsonObject expected{
        {"version", "1.0"},
        {"data", QJsonObject{{"rows", QJsonArray{
            QJsonObject{{"channel", "CH1"}, {"face_recognition", "Model A"}, {"face_detection", "FD 1"}, {"enable_face_recognition", false}},
            QJsonObject{{"channel", "CH2"}, {"face_recognition", "Model A"}, {"face_detection", "FD 1"}, {"enable_face_recognition", false}},
            QJsonObject{{"channel", "CH3"}, {"face_recognition", "Model B"}, {"face_detection", "FD 2"}, {"enable_face_recognition", false}},
            QJsonObject{{"channel", 7}, {"face_recognition", "Model B"}, {"face_detection", "FD 2"}, {"enable_face_recognition", true}},
        }}}}};
    EXPECT_EQ(postedBodies(w.a, "/API/AI/Model/Set").value(0), expected);
    // The device keeps exactly those states, its numbered channel a number still.
    EXPECT_EQ(jsonOf(w.a.sim->face_api().recognition_rows_json()), expected.value("data").toObject().value("rows"));
    EXPECT_NE(untouched, w.a.sim->face_api().recognition_rows_json()) << "nothing changed before Save";
}

TEST(RecognitionModels, AutomaticSelectionIsSentOnlyWhileShownAndGreysTheChannels)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    // The two closing values offer automatic selection and set it on, so the tab has to show the
    // switch and take over its state.
    w.a.sim->face_api().set_recognition_models({{"CH1", "Model A", "FD", true, false}}, true, true);
    ztRecognition tab(nullptr);
    tab.show();
    clickDevice(tab, "Face NVR A");
    ASSERT_TRUE(tab.ui->m_pBtnAutoSelect->isVisible());
    EXPECT_TRUE(tab.ui->m_plabAutoSelect->isVisible());
    EXPECT_TRUE(tab.ui->m_pBtnAutoSelect->getBtnStatus());
    ASSERT_EQ(tab.modelDelegate()->m_BtnList.size(), 1);
    EXPECT_FALSE(tab.modelDelegate()->m_BtnList.at(0)->isEnabled()) << "automatic selection leaves no choice";
    // Goes from on to off, which gives the channel switches back to the operator before the save.
    clickSwitch(tab.ui->m_pBtnAutoSelect);
    EXPECT_TRUE(tab.modelDelegate()->m_BtnList.at(0)->isEnabled());
    tab.ui->m_pBtnModelSave->click();
    // The comparison is with a real false: a body without the member would give an undefined
    // value, which is not equal to false.
    EXPECT_EQ(postedBodies(w.a, "/API/AI/Model/Set").value(0).value("data").toObject().value("auto_select_enable"), QJsonValue(false));
    EXPECT_EQ(w.a.sim->face_api().auto_select(), 0);

    // Without the offer the switch hides and the body carries no such member.
    w.a.sim->face_api().set_recognition_models({{"CH1", "Model A", "FD", true, false}}, false);
    // The offer is read with each answer, so a refresh on the same tab must hide a switch that was
    // visible a moment ago.
    tab.ui->m_pBtnModelRefresh->click();
    EXPECT_FALSE(tab.ui->m_pBtnAutoSelect->isVisible());
    tab.ui->m_pBtnModelSave->click();
    // Index 1 is the second save of this test; the first one, at index 0, did carry the member.
    EXPECT_FALSE(postedBodies(w.a, "/API/AI/Model/Set").value(1).value("data").toObject().contains("auto_select_enable"));
}

// A numbered channel is read only as a whole number: a fraction or a number
// past the integer range names no channel (the reply is no reading of the
// rows, as the save sends them all back), an integer past what a double
// holds keeps every digit there and back.
TEST(RecognitionModels, ANumberedChannelIsReadOnlyAsAWholeNumber)
{
    // 9.5e18 has no fraction but is past the largest 64-bit integer, about 9.22e18, so it is
    // refused like 7.5. 9007199254740995 is 2^53 + 3, an odd number that a double would round to
    // ...996. -3 shows that a negative whole number counts as a channel.
    const struct {
        const char* sent; // the JSON number the device writes
        const char* shown; // nullptr: the reply is refused
    } cases[] = {
        {"7.5", nullptr},
        {"1e300", nullptr},
        {"-1e300", nullptr},
        {"9.5e18", nullptr},
        {"9007199254740995", "9007199254740995"},
        {"-3", "-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        TabWorld w;
        // Devices and tab are new for each number, so neither rows nor recorded requests carry
        // over from the case before.
        ASSERT_TRUE(w.a.ok);
        // The first row is a good one on purpose: when the second cannot be read the table stays
        // wholly empty, and CH1 is not shown alone.
        w.a.sim->face_api().set_recognition_models({{"CH1", "Model A", "FD 1", false, false},
                                                    {c.sent, "Model A", "FD 1", true, true}},
                                                   false);
        ztRecognition tab(nullptr);
        tab.resize(1000, 600);
        tab.show();
        w.popups.clear();
        clickDevice(tab, "Face NVR A");
        ZTFaceModelConfiguration* model = Model_ServiceLocator::getFaceConfiguration();
        // The wait box must be gone for a refused answer as well as for one that was read.
        EXPECT_EQ(tab.waitDialog(), nullptr);
        if (!c.shown) {
            EXPECT_TRUE(w.popups.showedText(1527)) << w.popups.lastText().toStdString();
            EXPECT_EQ(model->rowCount(), 0);
            const std::string held = w.a.sim->face_api().recognition_rows_json();
            // The slot is called directly, so the check holds whatever state the Save button is
            // in. Saving here would send back a list without the channel that could not be read.
            tab.OnBtnSaveClick();
            EXPECT_TRUE(postedBodies(w.a, "/API/AI/Model/Set").isEmpty()) << "nothing read, nothing written";
            EXPECT_EQ(w.a.sim->face_api().recognition_rows_json(), held);
            continue;
        }
        ASSERT_EQ(model->rowCount(), 2);
        // Compared as text, digit by digit; a comparison through double could not tell
        // 9007199254740995 from its neighbours.
        EXPECT_EQ(model->index(1, 0).data().toString().toStdString(), c.shown);
        // Switched off and saved: the device takes the row, its channel unchanged.
        clickSwitch(tab.modelDelegate()->m_BtnList.at(1));
        w.popups.clear();
        tab.ui->m_pBtnModelSave->click();
        EXPECT_TRUE(w.popups.showedText(1281)) << w.popups.lastText().toStdString();
        // Read from the simulator's own rows and not from the request, so this is what the device
        // took over.
        const QJsonArray held = jsonOf(w.a.sim->face_api().recognition_rows_json()).toArray();
        ASSERT_EQ(held.size(), 2);
        EXPECT_EQ(held.at(1).toObject().value("enable_face_recognition"), QJsonValue(false));
        EXPECT_EQ(held.at(1).toObject().value("channel").toVariant().toString().toStdString(), c.shown);
    }
}

TEST(RecognitionModels, RefusedUnreadableAndSilentRepliesLeaveTheTableEmptyAndSay)
{
    // The text depends on the kind of failure: an answer that says no gives 1527 for a read and
    // 1171 for a save, while no answer or one that is not JSON gives 1515 for either.
    struct Case {
        const char* path;
        zt_devsim::FaceFault fault;
        int text;
    } const cases[] = {
        {"/API/AI/Model/Get", zt_devsim::FaceFault::ResultError, 1527},
        {"/API/AI/Model/Get", zt_devsim::FaceFault::NotJson, 1515},
        {"/API/AI/Model/Get", zt_devsim::FaceFault::NoAnswer, 1515},
        {"/API/AI/Model/Set", zt_devsim::FaceFault::ResultError, 1171},
        {"/API/AI/Model/Set", zt_devsim::FaceFault::NotJson, 1515},
    };
    for (const Case& c : cases) {
        TabWorld w;
        ASSERT_TRUE(w.a.ok);
        w.a.sim->face_api().set_recognition_models({{"CH1", "Model A", "FD", false, false}}, false);
        // Keeps the NoAnswer case short: the simulator holds such a request for 100 ms.
        w.a.sim->face_api().set_no_answer_ms(100);
        // Set before the tab is made, so a fault on the read path meets the first read. In the
        // cases for Set the read works and the fault waits for the save.
        w.a.sim->face_api().set_fault(c.path, c.fault);
        ztRecognition tab(nullptr);
        clickDevice(tab, "Face NVR A");
        const bool read = std::string(c.path) == "/API/AI/Model/Get";
        if (!read)
            tab.ui->m_pBtnModelSave->click();
        EXPECT_TRUE(w.popups.showedText(c.text)) << c.path << " " << int(c.fault) << " " << w.popups.lastText().toStdString();
        EXPECT_EQ(tab.waitDialog(), nullptr);
        // A failed read leaves no rows, while a failed save leaves the one row that was read, so
        // the operator can try again without a new read.
        EXPECT_EQ(Model_ServiceLocator::getFaceConfiguration()->rowCount(), read ? 0 : 1) << c.path;
        EXPECT_EQ(tab.ui->m_pBtnModelSave->isEnabled(), !read);
        if (!read)
            continue;
        // Whatever asks for a save after a failed read, nothing is written.
        const int sets = postedBodies(w.a, "/API/AI/Model/Set").size();
        // With the pop-ups of the read cleared, the text checked below must come from the save
        // attempt itself.
        w.popups.clear();
        // The button is disabled here, so the slot is called directly. It must refuse by itself,
        // since after a failed read the table does not show what the device holds.
        tab.OnBtnSaveClick();
        EXPECT_EQ(postedBodies(w.a, "/API/AI/Model/Set").size(), sets) << int(c.fault);
        EXPECT_TRUE(w.popups.showedText(1527)) << int(c.fault);
        EXPECT_EQ(tab.waitDialog(), nullptr);
    }
}

TEST(RecognitionModels, ADeviceAnsweringNoRowsOrNoListGetsNoEmptySave)
{
    // A device with no channels answers an empty list: Save says there is
    // nothing to save and sends no empty "rows" that would clear it.
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    w.a.sim->face_api().set_recognition_models({}, false);
    ztRecognition tab(nullptr);
    tab.show();
    clickDevice(tab, "Face NVR A");
    ASSERT_EQ(Model_ServiceLocator::getFaceConfiguration()->rowCount(), 0);
    // Shows that the table is empty because the device answered with an empty list, and not
    // because nobody asked.
    ASSERT_FALSE(postedBodies(w.a, "/API/AI/Model/Get").isEmpty());
    w.popups.clear();
    // The check does not settle whether the button is enabled for an empty list: if it is, it gets
    // a real click, otherwise the slot is called, and both ways must end in the same message.
    if (tab.ui->m_pBtnModelSave->isEnabled())
        QTest::mouseClick(tab.ui->m_pBtnModelSave, Qt::LeftButton);
    else
        tab.OnBtnSaveClick();
    EXPECT_TRUE(w.popups.showedText(1553)) << w.popups.lastText().toStdString();
    EXPECT_TRUE(postedBodies(w.a, "/API/AI/Model/Set").isEmpty());
    EXPECT_EQ(tab.waitDialog(), nullptr);
}

TEST(FaceGroups, TheNewGroupTakesTheFirstFreeNumberAndSixteenGroupsRefuseOneMore)
{
    // Makes groups with ids from 10 upwards in the order of the names, so an id never matches the
    // number in a group's name.
    auto named = [](const QStringList& names) {
        std::vector<zt_devsim::FaceGroup> g;
        int64_t id = 10;
        for (const QString& n : names)
            g.push_back({id++, n.toStdString()});
        return g;
    };
    // Fifteen groups with number 1 missing, so there is room for just one more.
    QStringList twoToSixteen;
    for (int k = 2; k <= 16; ++k)
        twoToSixteen << QStringLiteral("Group %1").arg(k);
    // "Group 1" is appended last, which brings the list to the limit of sixteen.
    QStringList sixteen = twoToSixteen;
    sixteen << "Group 1";
    // A gap is not filled first: 1 and 3 give 4, not 2. With 2 to 16 taken the number goes back to
    // 1, since 17 is past the limit. Names without a number, such as "My Group" and "Group A",
    // take none away.
    struct Case {
        QStringList existing;
        QString made; // empty: refused
    } const cases[] = {
        {{"Group 1", "Group 3"}, "Group 4"},
        {twoToSixteen, "Group 1"},
        {{"My Group", "Group A", "Group 3"}, "Group 4"},
        {{"Group 2", "Group 1"}, "Group 3"},
        {sixteen, QString()},
    };
    for (const Case& c : cases) {
        TabWorld w;
        ASSERT_TRUE(w.a.ok);
        w.a.sim->face_api().set_groups(named(c.existing));
        ztRecognition tab(nullptr);
        tab.showPage(ztRecognition::GroupPage);
        clickDevice(tab, "Face NVR A");
        ASSERT_EQ(tab.groupsModel()->rowCount(), c.existing.size());
        w.popups.clear();
        tab.ui->m_pBtnAdd->click();
        const QList<QJsonObject> adds = postedBodies(w.a, "/API/AI/FDGroup/Add");
        if (c.made.isEmpty()) {
            // At sixteen groups the tab refuses by itself: the message appears and no Add request
            // reaches the device.
            EXPECT_TRUE(w.popups.showedText(1552));
            EXPECT_TRUE(adds.isEmpty());
            continue;
        }
        ASSERT_EQ(adds.size(), 1) << c.made.toStdString();
        // The body has a name and a DetectType but no id; the new group's id is known to the tab
        // only from the read that follows.
        EXPECT_EQ(adds.at(0), (QJsonObject{{"version", "1.0"},
                                           {"data", QJsonObject{{"Group", QJsonArray{QJsonObject{{"DetectType", 0}, {"Name", c.made}}}}}}}));
        // Read again after the add.
        EXPECT_EQ(tab.groupsModel()->rowCount(), c.existing.size() + 1);
        // One read from choosing the device and one after the add.
        EXPECT_EQ(postedBodies(w.a, "/API/AI/FDGroup/Get").size(), 2);
    }
}

// A device listing more groups than one may hold: the tab lists as many as
// its add button lets a device have, each with its two editors, and says how
// many it left out; the device object still knows them all by id.
TEST(FaceGroups, ALongGroupListShowsWhatTheAddButtonAllowsAndSaysWhatWasLeft)
{
    // 16 and 17 stand on either side of the limit. 400 shows that a long list is cut to the same
    // sixteen rows.
    const struct {
        int listed;
        int shown;
    } rows[] = {{2, 2}, {16, 16}, {17, 16}, {400, 16}};
    for (const auto& row : rows) {
        TabWorld w;
        ASSERT_TRUE(w.a.ok);
        std::vector<zt_devsim::FaceGroup> groups;
        for (int k = 0; k < row.listed; ++k)
            groups.push_back({int64_t(10 + k), "Team " + std::to_string(k + 1)});
        w.a.sim->face_api().set_groups(groups);
        ztRecognition tab(nullptr);
        tab.showPage(ztRecognition::GroupPage);
        // Cleared before the click, because the notice about groups left out comes up during the
        // read that the click starts.
        w.popups.clear();
        clickDevice(tab, "Face NVR A");
        ASSERT_EQ(tab.groupsModel()->rowCount(), row.shown) << row.listed;
        int editors = 0;
        // Column 1 holds the name editor and column 4 the enable switch. Both are opened as
        // persistent editors, so each shown row adds two.
        for (int r = 0; r < row.shown; ++r)
            for (int column : {1, 4})
                editors += tab.ui->m_pFaceView->isPersistentEditorOpen(tab.groupsModel()->index(r, column));
        EXPECT_EQ(editors, 2 * row.shown) << row.listed;
        // The cut concerns the table alone; the device object must still find a group that has no
        // row.
        EXPECT_EQ(w.a.device->m_FaceGroups.size(), row.listed) << row.listed;
        if (row.shown < row.listed) {
            EXPECT_EQ(w.popups.count(), 1) << row.listed;
            // The three numbers are listed, shown and left out: 17 groups give 17, 16 and 1, and
            // 400 give 400, 16 and 384.
            EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10635).arg(row.listed).arg(row.shown).arg(row.listed - row.shown))
                << row.listed;
        } else {
            EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
        }
    }
}

TEST(FaceGroups, ACountShorterThanTheListShowsThatManyWhileTheDeviceKeepsAll)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    // The simulator now reports a Count of 2 but still lists its five groups.
    w.a.sim->face_api().set_group_count(2);
    ztRecognition tab(nullptr);
    tab.showPage(ztRecognition::GroupPage);
    clickDevice(tab, "Face NVR A");
    EXPECT_EQ(tab.groupsModel()->rowCount(), 2);
    // Ids 3 to 5 have no row, yet they are known to the device object.
    EXPECT_EQ(w.a.device->m_FaceGroups.keys(), (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(postedBodies(w.a, "/API/AI/FDGroup/Get").value(0),
              (QJsonObject{{"version", "1.0"},
                           {"data", QJsonObject{{"TypeFlags", 1}, {"DefaultVal", 0}, {"WithInternal", 0}, {"SimpleInfo", 0}}}}));
}

TEST(FaceGroups, TheTabKeepsTheDevicesGroupsByTheirWholeIdsOnly)
{
    // A 64-bit id past 2^53 is kept whole; an id that is no whole number
    // (a fraction, a text, none, one past every integer) or an entry that is
    // no group is kept under no id: not under 0, nor a fraction's neighbour.
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    // This is 2^53 + 1. Passed through a double it would become 2^53, another group's id.
    const qint64 past = 9007199254740993LL;
    w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}, {past, "Far"}});
    ztRecognition tab(nullptr);
    tab.showPage(ztRecognition::GroupPage);
    clickDevice(tab, "Face NVR A");
    EXPECT_EQ(tab.groupsModel()->rowCount(), 3);
    EXPECT_EQ(w.a.device->m_FaceGroups.keys(), (QList<qint64>{1, 6, past}));

    const QJsonObject stranger{{"Id", 1}, {"Name", "Stranger"}}, guests{{"Id", 6}, {"Name", "Guests"}};
    const struct {
        const char* what;
        QJsonValue entry;
    } cases[] = {
        {"a fraction", QJsonObject{{"Id", 6.5}, {"Name", "Half"}}},
        {"a text", QJsonObject{{"Id", "seven"}, {"Name", "Text"}}},
        {"no id", QJsonObject{{"Name", "None"}}},
        {"past every integer", QJsonObject{{"Id", 1e300}, {"Name", "Huge"}}},
        {"no group", QJsonValue(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is handed straight to the tab's reader, without a request. The bad entry
        // stands between two good ones, so the reader has to skip it and go on to the next.
        tab.analyzeGetFaceGroups(QJsonObject{{"result", "success"},
                                             {"data", QJsonObject{{"Result", 0}, {"Count", 3},
                                                                  {"Group", QJsonArray{stranger, c.entry, guests}}}}});
        // The id past 2^53 from the first read is gone as well: a new answer replaces the device's
        // groups and does not add to them. 6.5 must not appear as a second key beside 6.
        EXPECT_EQ(w.a.device->m_FaceGroups.keys(), (QList<qint64>{1, 6}));
        // The group after the bad entry keeps its own data under its own id.
        EXPECT_EQ(w.a.device->m_FaceGroups.value(6).value("Name").toString(), "Guests");
    }
}

TEST(FaceGroups, RenamedRecolouredAndDisabledGroupIsStoredWholeAndALargeIdIsRemovedWhole)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    // Cut to 32 bits this id would become 705032711, so a removal that lost the upper half would
    // not reach this group.
    const qint64 big = 5000000007LL; // beyond 32 bits
    w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}, {big, "Contractors"}});
    // The table has no column for Schedule. It can come through a save only if the tab sends back
    // each group as it was read, with its changes put in.
    w.a.sim->face_api().set_group_member(6, "Schedule", "{\"Days\":[1,2,3],\"From\":\"08:00\"}");
    ztRecognition tab(nullptr);
    tab.resize(1000, 600);
    tab.show();
    tab.ui->m_pBtnGroupPage->click();
    clickDevice(tab, "Face NVR A");
    QTableView* view = tab.ui->m_pFaceView;
    ASSERT_EQ(tab.groupsModel()->rowCount(), 3);

    // Rename row 1 by typing, switch it off and click its green swatch red.
    auto* name = qobject_cast<ztClearLineEdit*>(view->indexWidget(tab.groupsModel()->index(1, 1)));
    ASSERT_TRUE(name);
    // Typing then replaces the old name; without the selection it would be added to "Guests".
    name->selectAll();
    QTest::keyClicks(name, "Visitors");
    auto* enabled = qobject_cast<ZTAlarmConfigBtn*>(view->indexWidget(tab.groupsModel()->index(1, 4)));
    ASSERT_TRUE(enabled);
    ASSERT_TRUE(enabled->getBtnStatus());
    QTest::mouseClick(enabled, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    // The model takes the new state when the knob has finished its slide, so a save sent before
    // that would still carry Enabled 1.
    ASSERT_TRUE(clienttest::waitFor([&] { return tab.groupsModel()->index(1, 0).data(ZTFaceGroupsConfigModel::kEnabledRole).toInt() == 0; }));
    const QPoint swatch = cellRect(view, 1, 0).center();
    // The press and the release are separate because the delegate follows both: it acts on a
    // release that belongs to a press in the same place.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, swatch);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, swatch);
    // Policy goes from 0, drawn green, to 1, drawn red, and is in the model at once, with no wait.
    EXPECT_EQ(tab.groupsModel()->index(1, 0).data(ZTFaceGroupsConfigModel::kPolicyRole).toInt(), 1);

    w.popups.clear();
    tab.ui->m_pBtnSaveGroupInfo->click();
    EXPECT_TRUE(w.popups.showedText(1281)) << w.popups.lastText().toStdString();
    const QJsonArray sent = postedBodies(w.a, "/API/AI/FDGroup/Modify").value(0).value("data").toObject().value("Group").toArray();
    // Groups that were not touched are sent too, since Modify takes the list as a whole.
    ASSERT_EQ(sent.size(), 3) << "every group, whole";
    EXPECT_EQ(sent.at(1).toObject().value("Schedule"), jsonOf("{\"Days\":[1,2,3],\"From\":\"08:00\"}"));
    // Read from the simulator's stored group, so this is the result after the device has merged
    // the request.
    const QJsonObject stored = jsonOf(w.a.sim->face_api().group_json(6)).toObject();
    EXPECT_EQ(stored.value("Name"), QJsonValue("Visitors"));
    EXPECT_EQ(stored.value("Enabled"), QJsonValue(0));
    EXPECT_EQ(stored.value("Policy"), QJsonValue(1));
    EXPECT_EQ(stored.value("Schedule"), jsonOf("{\"Days\":[1,2,3],\"From\":\"08:00\"}")) << "kept across the modify";

    // The delete cell of the large id removes that group, not another, once confirmed.
    clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clickConfirm(content, true); });
    // Column 2 is the delete cell. The answerer above must already be in place, since the question
    // comes up while the release is being handled.
    const QPoint del = cellRect(view, 2, 2).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, del);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, del);
    const QJsonObject removed = postedBodies(w.a, "/API/AI/FDGroup/Remove").value(0);
    // toVariant().toLongLong() keeps all digits; reading the id as an int would not hold
    // 5000000007.
    EXPECT_EQ(removed.value("data").toObject().value("Group").toArray().at(0).toObject().value("Id").toVariant().toLongLong(), big);
    EXPECT_TRUE(w.a.sim->face_api().group_json(big).empty());
    EXPECT_FALSE(w.a.sim->face_api().group_json(6).empty());
    EXPECT_EQ(tab.groupsModel()->rowCount(), 2) << "read again";
    tab.grab().save(clienttest::outputDir() + QStringLiteral("/recognition-groups.png"));
}

// A group id past 2^53 (more than a double holds) is removed whole: that
// group goes, not a neighbour's id, and the backup asks for its faces whole.
TEST(FaceGroups, AGroupIdPastTwoToTheFiftyThirdIsRemovedAndBackedUpWhole)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    // As a double this id rounds to 2^53. The group past + 1, on the other hand, fits a double
    // exactly and would be a likely wrong target.
    const qint64 past = (qint64(1) << 53) + 1;
    w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}, {past, "Far"}, {past + 1, "Farther"}});
    ztRecognition tab(nullptr);
    tab.resize(1000, 600);
    tab.show();
    tab.ui->m_pBtnGroupPage->click();
    clickDevice(tab, "Face NVR A");
    QTableView* view = tab.ui->m_pFaceView;
    ASSERT_EQ(tab.groupsModel()->rowCount(), 4);
    {
        // The block ends this answerer before the next one is set up: here a box must be
        // confirmed, further down a dialog must be closed.
        clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clickConfirm(content, true); });
        const QPoint del = cellRect(view, 2, 2).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, del);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, del);
    }
    const QJsonObject removed = postedBodies(w.a, "/API/AI/FDGroup/Remove").value(0);
    EXPECT_EQ(removed.value("data").toObject().value("Group").toArray().at(0).toObject().value("Id").toVariant().toLongLong(),
              past);
    EXPECT_TRUE(w.a.sim->face_api().group_json(past).empty()) << "that group went";
    // Checked together with the removed group, because a rounded id could leave the right one or
    // take the one beside it.
    EXPECT_FALSE(w.a.sim->face_api().group_json(past + 1).empty()) << "its neighbour stays";
    EXPECT_EQ(tab.groupsModel()->rowCount(), 3) << "read again";

    // The backup's download button asks for the faces of the listed groups, each id whole.
    tab.showPage(ztRecognition::DataBasePage);
    clienttest::ModalAnswerer close([](Dialog_Base* frame, QWidget*) { frame->closeDialog(-1); });
    // The argument is the device's row in the backup list; row 0 is Face NVR A.
    tab.OnDownloadData(0);
    ASSERT_TRUE(clienttest::waitFor([&] { return !postedBodies(w.a, "/API/AI/AddedFaces/GetId").isEmpty(); }));
    QList<qint64> groups;
    for (const QJsonValue& v :
         postedBodies(w.a, "/API/AI/AddedFaces/GetId").value(0).value("data").toObject().value("GrpId").toArray())
        groups << v.toVariant().toLongLong();
    // Group 1, "Stranger", is not asked for, and the removed group is no longer in the list. What
    // remains is 6 and the neighbour id, in full.
    EXPECT_EQ(groups, (QList<qint64>{6, past + 1}));
}

TEST(FaceGroups, RefusalsOfEachCallAreSaidAndTheReadLeavesTheButtonsOff)
{
    struct Case {
        const char* path;
        int code; // per-item failure code
        int text;
    } const cases[] = {
        {"/API/AI/FDGroup/Add", 4, 1529},
        {"/API/AI/FDGroup/Remove", 5, 1528},
        {"/API/AI/FDGroup/Modify", 2, 1171},
    };
    // Stays in place for all three cases, although it is the removal that asks a question; the add
    // and the save go out without one.
    clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clickConfirm(content, true); });
    for (const Case& c : cases) {
        TabWorld w;
        ASSERT_TRUE(w.a.ok);
        w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}});
        // The failure sits on the single item and not on the whole answer, so the tab has to look
        // into the per-item results to notice it.
        zt_devsim::set_face_item_failure(w.a.sim->face_api(), c.path, c.code);
        ztRecognition tab(nullptr);
        tab.resize(1000, 600);
        tab.show();
        tab.ui->m_pBtnGroupPage->click();
        clickDevice(tab, "Face NVR A");
        w.popups.clear();
        // Counted after the device was chosen, so the first read is part of the baseline and one
        // more would show as a re-read.
        const int reads = postedBodies(w.a, "/API/AI/FDGroup/Get").size();
        if (std::string(c.path) == "/API/AI/FDGroup/Add") {
            tab.ui->m_pBtnAdd->click();
        } else if (std::string(c.path) == "/API/AI/FDGroup/Modify") {
            // Nothing has been edited, yet Save sends the groups all the same, so the refusal can
            // be seen.
            tab.ui->m_pBtnSaveGroupInfo->click();
        } else {
            const QPoint del = cellRect(tab.ui->m_pFaceView, 1, 2).center();
            QTest::mousePress(tab.ui->m_pFaceView->viewport(), Qt::LeftButton, Qt::NoModifier, del);
            QTest::mouseRelease(tab.ui->m_pFaceView->viewport(), Qt::LeftButton, Qt::NoModifier, del);
        }
        EXPECT_TRUE(w.popups.showedText(c.text)) << c.path << " " << w.popups.lastText().toStdString();
        EXPECT_EQ(postedBodies(w.a, "/API/AI/FDGroup/Get").size(), reads) << "no re-read after a refusal";
        EXPECT_EQ(tab.waitDialog(), nullptr);
    }
    // A refused read.
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    w.a.sim->face_api().set_fault("/API/AI/FDGroup/Get", zt_devsim::FaceFault::ResultError);
    ztRecognition tab(nullptr);
    tab.showPage(ztRecognition::GroupPage);
    clickDevice(tab, "Face NVR A");
    EXPECT_TRUE(w.popups.showedText(1527));
    EXPECT_EQ(tab.groupsModel()->rowCount(), 0);
    // With no list read, the tab knows neither how many groups exist nor which names are taken, so
    // it does not let one be added.
    EXPECT_FALSE(tab.ui->m_pBtnAdd->isEnabled());
}

TEST(FaceGroups, AGroupReadThatWorksSaysNothingAndOneThatFailsSaysWhy)
{
    // The None row is the counterpart of the failures: the same steps with a good answer must
    // bring up no pop-up.
    struct Case {
        zt_devsim::FaceFault fault;
        int text; // 0: no pop-up at all
    } const cases[] = {
        {zt_devsim::FaceFault::None, 0},
        {zt_devsim::FaceFault::ResultError, 1527},
        {zt_devsim::FaceFault::NotJson, 1515},
        {zt_devsim::FaceFault::NoAnswer, 1515},
    };
    for (const Case& c : cases) {
        TabWorld w;
        ASSERT_TRUE(w.a.ok);
        w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}});
        w.a.sim->face_api().set_no_answer_ms(100);
        w.a.sim->face_api().set_fault("/API/AI/FDGroup/Get", c.fault);
        ztRecognition tab(nullptr);
        tab.resize(1000, 600);
        tab.show();
        tab.ui->m_pBtnGroupPage->click();
        // Cleared after the page change and before the click, so the count below covers the read
        // of the groups alone.
        w.popups.clear();
        clickDevice(tab, "Face NVR A");
        EXPECT_EQ(tab.waitDialog(), nullptr) << int(c.fault);
        if (c.text == 0) {
            EXPECT_EQ(tab.groupsModel()->rowCount(), 2);
            EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
            EXPECT_TRUE(tab.ui->m_pBtnAdd->isEnabled());
        } else {
            EXPECT_TRUE(w.popups.showedText(c.text)) << int(c.fault) << " " << w.popups.lastText().toStdString();
            EXPECT_EQ(tab.groupsModel()->rowCount(), 0) << int(c.fault);
        }
    }
}

TEST(FaceGroups, DeletingAGroupAsksFirstNamingTheGroupAndTheDevice)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}, {7, "Contractors"}});
    // The face belongs to group 7, the one deleted below, so that its fate can be followed along
    // with the group's.
    zt_devsim::add_library_face(w.a.sim->face_api(), {-1, 7, "Anna"});
    ztRecognition tab(nullptr);
    tab.resize(1000, 600);
    tab.show();
    tab.ui->m_pBtnGroupPage->click();
    clickDevice(tab, "Face NVR A");
    ASSERT_EQ(tab.groupsModel()->rowCount(), 3);
    QTableView* view = tab.ui->m_pFaceView;
    QStringList questions;
    // The answerer takes this by reference, so the same answerer cancels the first question and
    // confirms the second once the value changes.
    bool answer = false;
    clienttest::ModalAnswerer ask([&](Dialog_Base* frame, QWidget* content) {
        // The picture is taken before the click, while the box is still open, and for the first
        // question alone.
        if (questions.isEmpty())
            frame->grab().save(clienttest::outputDir() + QStringLiteral("/recognition-delete-question.png"));
        clickConfirm(content, answer, &questions);
    });
    auto clickDelete = [&](int row) {
        const QPoint del = cellRect(view, row, 2).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, del);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, del);
    };
    // Cancelled: nothing goes to the device, the group and its face stay.
    clickDelete(2);
    ASSERT_EQ(questions.size(), 1);
    // The group's name goes in first and the device's second, so the operator sees both before
    // agreeing.
    EXPECT_EQ(questions.at(0), LoadStringFromID(10253).arg("Contractors", "Face NVR A"));
    EXPECT_TRUE(postedBodies(w.a, "/API/AI/FDGroup/Remove").isEmpty());
    EXPECT_FALSE(w.a.sim->face_api().group_json(7).empty());
    EXPECT_EQ(zt_devsim::library_faces(w.a.sim->face_api()).size(), 1u);
    EXPECT_EQ(tab.groupsModel()->rowCount(), 3);
    // Confirmed: that group goes with its face, and the list is read again.
    answer = true;
    clickDelete(2);
    ASSERT_EQ(questions.size(), 2);
    // Cancelling changed nothing, so the same cell must bring up the same question again.
    EXPECT_EQ(questions.at(1), questions.at(0));
    const QList<QJsonObject> removed = postedBodies(w.a, "/API/AI/FDGroup/Remove");
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).value("data").toObject().value("Group").toArray().at(0).toObject().value("Id").toInt(), 7);
    EXPECT_TRUE(w.a.sim->face_api().group_json(7).empty());
    EXPECT_TRUE(zt_devsim::library_faces(w.a.sim->face_api()).empty());
    // The simulator is already checked above; here the tab's own table has to follow through the
    // new read.
    EXPECT_TRUE(clienttest::waitFor([&] { return tab.groupsModel()->rowCount() == 2; }));
}

TEST(FaceGroups, DelegateCellsFollowCanDelAndPolicyAndAReleaseOutsideEmitsNothing)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok);
    // CanDel is the device's: its own groups (ids up to 5) may not go.
    w.a.sim->face_api().set_groups({{1, "Stranger", 0}, {6, "Guests", 0}, {7, "Barred", 2}});
    ztRecognition tab(nullptr);
    tab.resize(1000, 600);
    tab.show();
    tab.ui->m_pBtnGroupPage->click();
    clickDevice(tab, "Face NVR A");
    QTableView* view = tab.ui->m_pFaceView;
    ASSERT_EQ(tab.groupsModel()->rowCount(), 3);
    // The spies watch the delegate's own signals, so a click can be checked even where it leads to
    // no request.
    QSignalSpy deletes(tab.groupsDelegate(), &ZTFaceGroupsDelegate::DeleteGroupFace);
    QSignalSpy edits(tab.groupsDelegate(), &ZTFaceGroupsDelegate::EditFGroupFace);
    auto click = [&](int row, int column) {
        const QPoint p = cellRect(view, row, column).center();
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    };
    // Row 0 may not be deleted: no delete cell, its swatch ignores clicks.
    click(0, 2);
    click(0, 0);
    EXPECT_EQ(deletes.count(), 0);
    // The policy stays 0: in a row that may not be deleted the swatch cannot be switched either.
    EXPECT_EQ(tab.groupsModel()->index(0, 0).data(ZTFaceGroupsConfigModel::kPolicyRole).toInt(), 0);
    // Press inside, release outside: nothing.
    const QRect cell = cellRect(view, 1, 2);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Between press and release the delegate is in state 1, which shows that the press at the
    // centre was taken.
    EXPECT_EQ(tab.groupsDelegate()->mouseState(), 1);
    // This point is still in the same cell, one pixel from its corner. What counts is thus the
    // smaller area at the centre and not the whole cell.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.topLeft() + QPoint(1, 1));
    EXPECT_EQ(deletes.count(), 0);
    // A black (policy 2) group has no edit cell; the others edit with id and name.
    click(2, 3);
    // Row 2 has policy 2, so a full click at the centre of its edit column emits nothing.
    EXPECT_EQ(edits.count(), 0);
    // Swatch: green to red and back; black turns green.
    click(1, 0);
    EXPECT_EQ(tab.groupsModel()->index(1, 0).data(ZTFaceGroupsConfigModel::kPolicyRole).toInt(), 1);
    click(1, 0);
    EXPECT_EQ(tab.groupsModel()->index(1, 0).data(ZTFaceGroupsConfigModel::kPolicyRole).toInt(), 0);
    click(2, 0);
    // Policy 2 goes to 0 and not to 1 or 3: a click on black leads back into the pair of green and
    // red.
    EXPECT_EQ(tab.groupsModel()->index(2, 0).data(ZTFaceGroupsConfigModel::kPolicyRole).toInt(), 0);
    // The swatch colours as drawn.
    click(1, 0);
    // At this point row 1 has been clicked a third time and is red, while row 0 has stayed green
    // throughout.
    const QImage shot = view->viewport()->grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/recognition-swatches.png"));
    const QColor red = shot.pixelColor(cellRect(view, 1, 0).center());
    const QColor green = shot.pixelColor(cellRect(view, 0, 0).center());
    const QColor black = shot.pixelColor(cellRect(view, 2, 0).center() + QPoint(0, 0));
    // The check asks for a clear lead of one colour channel and not for exact values, so small
    // differences in drawing do not matter.
    EXPECT_GT(red.red(), red.green() + 80) << red.name().toStdString();
    EXPECT_GT(green.green(), green.red() + 60) << green.name().toStdString();
    Q_UNUSED(black);
}

TEST(FaceGroups, TheNameEditorShowsItsClearButtonOnlyForTextTheMouseIsOverOrTyped)
{
    modeltest::Registry r;
    // The editor stands alone here, without table or tab, so its clear button depends on the
    // events sent below and on nothing else.
    ztClearLineEdit edit(nullptr);
    edit.show();
    QAction* clear = edit.clearAction();
    edit.setText("Guests");
    // Text set by the program must not show the button; otherwise each name in a freshly filled
    // table would have one.
    EXPECT_FALSE(clear->isVisible()) << "the first filling";
    QEvent enter(QEvent::Enter);
    // The event is sent directly, so the result does not depend on where the pointer is.
    QApplication::sendEvent(&edit, &enter);
    EXPECT_TRUE(clear->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&edit, &leave);
    EXPECT_FALSE(clear->isVisible());
    // The mouse has just left, so it is the key press alone that shows the button.
    QTest::keyClick(&edit, Qt::Key_S);
    EXPECT_TRUE(clear->isVisible()) << "typing shows it at once";
    clear->trigger();
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    // The text is empty now, so the mouse coming over the field has no effect.
    QApplication::sendEvent(&edit, &enter);
    EXPECT_FALSE(clear->isVisible()) << "nothing to clear";
}

TEST(FaceDatabaseBackup, AsksForTheFacesOfListedGroupsEndsAFailedQueryAtOnceAndUnwiresTheFirstDevice)
{
    TabWorld w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    // Device B's groups: only the stranger group and the internal one.
    w.b.device->m_FaceGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Stranger"}}},
                                {4, QJsonObject{{"Id", 4}, {"Name", "Internal"}}},
                                {9, QJsonObject{{"Id", 9}, {"Name", "Stranger"}}}};
    ztRecognition tab(nullptr);
    tab.showPage(ztRecognition::DataBasePage);
    // The tab has not been shown, so isVisible would be false in any case. isVisibleTo asks
    // whether the list would be visible if the tab were.
    EXPECT_FALSE(tab.deviceList()->isVisibleTo(&tab));
    QStringList frames;
    // Keeps the name of each dialog that opens and closes it at once; frames staying empty shows
    // that no backup dialog came up.
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        frames << content->objectName();
        frame->closeDialog(-1);
    });
    w.popups.clear();
    // Row 1 is device B. None of its three groups is asked for, not even number 9: the GrpId list
    // below is empty, and the tab then reports 1458 and opens no dialog.
    tab.OnDownloadData(1);
    EXPECT_TRUE(clienttest::waitFor([&] { return w.popups.showedText(1458); }));
    EXPECT_EQ(postedBodies(w.b, "/API/AI/AddedFaces/GetId").value(0).value("data").toObject().value("GrpId").toArray(), QJsonArray());
    EXPECT_EQ(tab.waitDialog(), nullptr);

    // A refused query ends the wait at once, long before its watchdog.
    w.a.sim->face_api().set_fault("/API/AI/AddedFaces/GetId", zt_devsim::FaceFault::ResultError);
    QElapsedTimer t;
    t.start();
    tab.OnDownloadData(0);
    // Checked with no wait in between: the refusal must have ended the wait box by the time the
    // call returns.
    EXPECT_EQ(tab.waitDialog(), nullptr);
    // The bound is generous for a local answer but would catch a query that sat until a time-out.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(w.popups.showedText(1312));
    EXPECT_TRUE(frames.isEmpty());

    // Two backups in a row: a late answer of the first device opens nothing.
    w.a.sim->face_api().set_fault("/API/AI/AddedFaces/GetId", zt_devsim::FaceFault::None);
    // The face goes into group 2 of device A, so that the last backup in this test has something
    // to offer.
    zt_devsim::add_library_face(w.a.sim->face_api(), {-1, 2, "Anna"});
    // Makes B the device being backed up, after A was asked just before; from here on A's answers
    // no longer concern the tab.
    tab.OnDownloadData(1);
    w.popups.clear();
    // The late answer is made by emitting A's signal by hand, with one face id in it. Were the tab
    // still connected to A, this answer would be good enough to open the dialog.
    emit qobject_cast<FaceOperateObj*>(w.a.device->m_pFaceObj)
        ->QueryFacePicRes(facetest::reply("Recognition_QConfig_VMS", QJsonObject{{"FaceIds", QJsonArray{1001}}}));
    // Gives a queued delivery or a delayed dialog time to happen before the check that nothing
    // did.
    QTest::qWait(50);
    EXPECT_TRUE(frames.isEmpty());
    // The current one opens the backup dialog when it has faces.
    tab.OnDownloadData(0);
    // Back to A, which must be connected again after having been dropped for B.
    EXPECT_TRUE(clienttest::waitFor([&] { return frames.size() == 1; }));
    EXPECT_EQ(frames.value(0), "ZTFaceConfigBackupDataBaseDialog");
}

// The group roads of the recognition tab (add, save, remove) over every
// answer form: what the operator is told (once), whether the groups are
// read again, that the wait ends, and what the device holds. A scalar 0
// saves as one code for all; an array shorter than the groups sent is no
// success.
TEST(FaceGroups, EveryGroupRoadReadsEveryAnswerForm)
{
    using zt_devsim::AnswerForm;
    // The values serve as indexes into paths and refusal below, so the three must keep the same
    // order.
    enum Road { Add, Save, Remove };
    // said is 0 for success, -1 for the refusal text of the road, and otherwise a text of its own.
    // Cut, Held and Sized have done true together with a failure text: the device did the work but
    // the client could not read the answer, so it must not claim success.
    const struct {
        AnswerForm form;
        size_t bytes;
        bool done;      // the device carried it out
        int said;       // 0: the road's own success
    } forms[] = {
        {AnswerForm::Success, 0, true, 0},         {AnswerForm::Failed, 0, false, -1},
        {AnswerForm::ScalarResult, 0, false, -1},  {AnswerForm::ArrayResult, 0, false, -1},
        {AnswerForm::NoResult, 0, false, -1},      {AnswerForm::Http500, 0, false, 1515},
        {AnswerForm::Cut, 0, true, 1515},          {AnswerForm::Held, 0, true, 1515},
        {AnswerForm::Twice, 0, true, 0},           {AnswerForm::Sized, 9u << 20, true, 10275},
    };
    // A form added to the simulator without a row here fails at once and does not go untried.
    ASSERT_EQ(std::size(forms), zt_devsim::all_answer_forms().size()) << "a column per form";
    const char* const paths[] = {"/API/AI/FDGroup/Add", "/API/AI/FDGroup/Modify", "/API/AI/FDGroup/Remove"};
    const int refusal[] = {1529, 1171, 1528};
    clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clickConfirm(content, true); });
    for (Road road : {Add, Save, Remove}) {
        for (const auto& f : forms) {
            SCOPED_TRACE(std::string(paths[road]) + " " + zt_devsim::answer_form_name(f.form));
            TabWorld w;
            ASSERT_TRUE(w.a.ok);
            w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}});
            ztRecognition tab(nullptr);
            tab.resize(1000, 600);
            tab.show();
            tab.ui->m_pBtnGroupPage->click();
            clickDevice(tab, "Face NVR A");
            // The baseline needs a finished read: the first Get must be over before the reads are
            // counted.
            ASSERT_TRUE(clienttest::waitFor([&] { return tab.groupsModel()->rowCount() == 2; }));
            zt_devsim::AnswerFormSpec spec;
            // The form is set for the path of this road alone, so the reads before and after get
            // ordinary answers.
            spec.form = f.form;
            // Sized uses 9 << 20, which is 9437184 bytes, more than the client accepts as a reply;
            // the other forms leave it at 0.
            spec.bytes = f.bytes;
            spec.hold_ms = 7000; // past the client's shortened time-out
            spec.times = 1;
            w.a.sim->face_api().set_answer_form(paths[road], spec);
            w.popups.clear();
            const int reads = postedBodies(w.a, "/API/AI/FDGroup/Get").size();
            if (road == Add) {
                tab.ui->m_pBtnAdd->click();
            } else if (road == Save) {
                // The second group renamed by typing, then Save.
                auto* name = qobject_cast<ztClearLineEdit*>(
                    tab.ui->m_pFaceView->indexWidget(tab.groupsModel()->index(1, 1)));
                ASSERT_TRUE(name);
                name->selectAll();
                QTest::keyClicks(name, "Visitors");
                tab.ui->m_pBtnSaveGroupInfo->click();
            } else {
                const QPoint del = cellRect(tab.ui->m_pFaceView, 1, 2).center();
                QTest::mousePress(tab.ui->m_pFaceView->viewport(), Qt::LeftButton, Qt::NoModifier, del);
                QTest::mouseRelease(tab.ui->m_pFaceView->viewport(), Qt::LeftButton, Qt::NoModifier, del);
            }
            // Must hold for all forms, also for the held answer, where it is the client's time-out
            // that ends the wait.
            ASSERT_TRUE(clienttest::waitFor([&] { return tab.waitDialog() == nullptr; })) << "the wait ends";
            QTest::qWait(150); // a second copy would come meanwhile
            // For example, Failed on Add gives refusal[0], which is 1529, while Held on the same
            // road keeps its own 1515.
            const int said = f.said < 0 ? refusal[road] : f.said;
            if (said) {
                // Text 10275 has a place for the device's name and the others do not, hence the
                // two ways of building it.
                EXPECT_EQ(w.popups.lastText(), said == 10275 ? LoadStringFromID(10275).arg("Face NVR A") : LoadStringFromID(said));
                EXPECT_EQ(w.popups.count(), 1) << "said once";
                // After a failure the table keeps what the operator has typed; a new read would
                // overwrite it.
                EXPECT_EQ(postedBodies(w.a, "/API/AI/FDGroup/Get").size(), reads) << "no re-read after a failure";
            } else if (road == Save) {
                EXPECT_TRUE(w.popups.showedText(1281));
                EXPECT_EQ(w.popups.count(), 1) << "\"Saved.\" once";
            } else {
                EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
                // Add and remove change the list itself, so they read it again without any
                // message; a save reports 1281 instead.
                EXPECT_TRUE(clienttest::waitFor([&] { return postedBodies(w.a, "/API/AI/FDGroup/Get").size() == reads + 1; }));
                QTest::qWait(150);
                // With the answer sent twice, a second reading of it would show here as a second
                // Get.
                EXPECT_EQ(postedBodies(w.a, "/API/AI/FDGroup/Get").size(), reads + 1) << "read again once";
            }
            const bool has6 = !w.a.sim->face_api().group_json(6).empty();
            // The device chooses the new group's id. With 1 and 6 taken it may be 2 or 7, and
            // either one counts as added.
            const bool has7 = !w.a.sim->face_api().group_json(7).empty() || !w.a.sim->face_api().group_json(2).empty();
            if (road == Remove) {
                // For Cut and Held the group is gone from the device although the operator was
                // told of a failure.
                EXPECT_EQ(has6, !f.done) << "what the device holds";
            }
            if (road == Add) {
                EXPECT_EQ(has7, f.done) << "what the device holds";
            }
            if (road == Save) {
                // The stored name has to match done both ways: changed where the device did the
                // work, still "Guests" where it refused.
                EXPECT_EQ(jsonOf(w.a.sim->face_api().group_json(6)).toObject().value("Name").toString() == "Visitors", f.done)
                    << "what the device holds";
            }
        }
    }
    // A save answered with one scalar 0 is saved; an array shorter than the
    // groups sent is not.
    for (const auto fault : {zt_devsim::FaceFault::ScalarResult, zt_devsim::FaceFault::ShortResult}) {
        TabWorld w;
        ASSERT_TRUE(w.a.ok);
        w.a.sim->face_api().set_groups({{1, "Stranger"}, {6, "Guests"}});
        ztRecognition tab(nullptr);
        tab.show();
        tab.ui->m_pBtnGroupPage->click();
        clickDevice(tab, "Face NVR A");
        ASSERT_TRUE(clienttest::waitFor([&] { return tab.groupsModel()->rowCount() == 2; }));
        // Set after the groups have been read, so just the save meets the fault.
        w.a.sim->face_api().set_fault("/API/AI/FDGroup/Modify", fault);
        w.popups.clear();
        tab.ui->m_pBtnSaveGroupInfo->click();
        ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() == 1; }));
        // Two groups are sent, so an answer with fewer codes leaves a group without a result, and
        // the save may not be reported as done.
        EXPECT_TRUE(w.popups.showedText(fault == zt_devsim::FaceFault::ScalarResult ? 1281 : 1171))
            << w.popups.lastText().toStdString();
    }
}

// Closing the tab asks the shown recorder to stop its snapped-face search,
// through the device's hub as the other pages' stops go: against each form
// of answer every failure is said once, naming the device and that its
// search could not be stopped, and names the stop ("MsgId" "VMS") to whoever
// listens, a second copy or a late answer changes
// nothing, and the hub keeps no request of it once answered or given up.
TEST(RecognitionTab, TheStopOnClosingReadsEveryAnswerFormOnce)
{
    using zt_devsim::AnswerForm;
    for (AnswerForm form : zt_devsim::all_answer_forms()) {
        const std::string name = zt_devsim::answer_form_name(form);
        SCOPED_TRACE(name);
        TabWorld w;
        ASSERT_TRUE(w.a.ok);
        // Made with new so that the test chooses the moment of closing, while the device and its
        // hub go on living to receive the answer.
        auto* tab = new ztRecognition(nullptr);
        tab->show();
        clickDevice(*tab, "Face NVR A");
        // The read started by choosing the device must be over, or its request would be mixed up
        // with the count taken below.
        ASSERT_TRUE(clienttest::waitFor([&] { return tab->waitDialog() == nullptr; }));
        QTest::qWait(100);
        // Requests an earlier test left unanswered stay in the hubs' table.
        const int before = FaceOperateObj::outstandingRequests();
        zt_devsim::AnswerFormSpec spec;
        spec.form = form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        w.a.sim->face_api().set_answer_form("/API/AI/SnapedFaces/StopSearch", spec);
        // The hub belongs to the device and not to the tab, so it can still read the answer when
        // the tab is gone.
        auto* hub = qobject_cast<FaceOperateObj*>(w.a.device->m_pFaceObj);
        ASSERT_TRUE(hub);
        // Placed before the tab is closed, since the failure may be reported soon after the stop
        // goes out.
        QSignalSpy failed(hub, &FaceOperateObj::Req_Failed);
        w.popups.clear();
        // The destructor sends the stop; from here on no page is left that could handle its
        // answer.
        delete tab;
        ASSERT_TRUE(clienttest::waitFor([&] { return !postedBodies(w.a, "/API/AI/SnapedFaces/StopSearch").isEmpty(); }));
        // Only a held answer is surely still awaited here: the others may be
        // back already on a slow machine.
        if (form == AnswerForm::Held) {
            EXPECT_EQ(FaceOperateObj::outstandingRequests(), before + 1) << "the hub waits for the stop's answer";
        }
        // The count falling back to the baseline shows that the request was answered or given up.
        // 15 seconds is well above the 7 seconds for which an answer can be held.
        ASSERT_TRUE(clienttest::waitFor([&] { return FaceOperateObj::outstandingRequests() == before; }, 15000));
        QTest::qWait(form == AnswerForm::Held ? 2000 : 200); // a copy, or the held answer, would come meanwhile
        // Each reported failure has exactly one pop-up, so a message without a signal, or the
        // reverse, does not pass.
        EXPECT_EQ(w.popups.count(), failed.count()) << w.popups.lastText().toStdString();
        EXPECT_LE(failed.count(), 1) << "said once";
        for (const QList<QVariant>& f : failed)
            EXPECT_EQ(f.value(0).toString(), QStringLiteral("VMS")) << "the failure names the stop";
        // No page waits for the stop: the hub reads every refusal form
        // alike and says that the device could not stop its search (an
        // answer past the cap as such).
        const bool said = form != AnswerForm::Success && form != AnswerForm::Twice;
        // A second copy of a good answer counts as success. Cut is a failure here too, since the
        // hub cannot read what the device meant.
        EXPECT_EQ(failed.count(), said ? 1 : 0);
        if (said) {
            // Both texts name the device, because with the tab closed the operator has nothing
            // else on screen to tell which recorder is meant.
            EXPECT_EQ(w.popups.lastText(), form == AnswerForm::Sized ? LoadStringFromID(10275).arg(w.a.device->m_Name)
                                                                     : LoadStringFromID(10623).arg(w.a.device->m_Name));
        }
    }
}
