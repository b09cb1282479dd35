// The face-alarm card menu and the library-face dialog behind it, against a
// simulated face recorder on loopback: which actions each card offers and
// that every way out lets the delivery run again; the dialog's modes, its
// requests as the device receives them, the nested modify closing both
// dialogs, adding a snapped face to a picked group, the extra pictures; the
// group picker.
#include "face_test_support.h"

#include "face_session_device.h"

#include "addfacetogrpwidget.h"
#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "faceiteminfo.h"
#include "faceoperateobj.h"
#include "fake_devices.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "previewfacelist.h"
#include "previewfacelistitem.h"
#include "ztattendancefaceimagewidget.h"
#include "ztcomparepicwidget.h"
#include "ztequipmentmodel.h"
#include "ztfacealarmreport.h"
#include "ztfacepicwidget.h"
#include "ztpopmenuwidget.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using facetest::faceRecord;
using facetest::objectRecord;

namespace {

// Needs ZT_TEST_BINARY_DIR in the environment; without it the path would begin at the root
// directory. The pictures saved here are for looking at, no check reads them back.
QString itemOutputDir()
{
    const QString d = qEnvironmentVariable("ZT_TEST_BINARY_DIR") + QStringLiteral("/test-output/client-faceid");
    QDir().mkpath(d);
    return d;
}

// Runs `step` every 20 ms while something modal runs, until it answers true.
struct ItemPoller {
    // The connection hangs on this member, so it ends with the poller. The slot keeps a pointer to
    // the poller itself, which therefore has to stay where it was built.
    QTimer timer;
    std::function<bool()> step;
    // The timer fires inside whatever nested event loop is running, which is how a step gets at a
    // modal menu or dialog. Qt does not deliver a timer again while its slot is still at work, so
    // a step that itself opened a modal dialog would stop its own polling.
    explicit ItemPoller(std::function<bool()> s) : step(std::move(s))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (step && step())
                timer.stop();
        });
        timer.start(20);
    }
};

// Answers the add-picture road with png: "Local" in the choice, then the
// file in the file dialog, each once.
std::function<bool()> pickLocalPicture(const QString& png)
{
    // The path is captured by value, as the function outlives this call. It answers false
    // throughout, so its poller keeps looking; the property "answered" on the window is what
    // limits each dialog to one answer.
    return [png] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || top->property("answered").toBool())
                continue;
            if (auto* fd = qobject_cast<QFileDialog*>(top)) {
                top->setProperty("answered", true);
                // Folder and bare file name are set separately. "fileNameEdit" is the line edit of
                // Qt's own file dialog, so this works only while the client does not open the
                // system's native one.
                fd->setDirectory(QFileInfo(png).absolutePath());
                fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(png).fileName());
                // accept() is protected in QFileDialog but public in QDialog, hence the cast; the
                // call is virtual and still runs the file dialog's version.
                static_cast<QDialog*>(fd)->accept();
            } else if (auto* choice = top->findChild<AddOptionDialog*>()) {
                top->setProperty("answered", true);
                choice->m_pBtnLocal->click();
            }
        }
        return false;
    };
}

// Finds the content of type T in the first visible window that holds one, or null. Only the
// window's visibility is tested, and findChild() does not consider the window itself, so T must
// sit inside a frame.
template <class T>
T* shownContent()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            if (auto* c = w->findChild<T*>())
                return c;
    return nullptr;
}

// Climbs from the content itself to the nearest Dialog_Base. Callers use the result without a
// check, so they pass only content that a frame already holds.
Dialog_Base* frameOfContent(QWidget* content)
{
    for (QWidget* p = content; p; p = p->parentWidget())
        if (auto* f = qobject_cast<Dialog_Base*>(p))
            return f;
    return nullptr;
}

// A click on the menu's action as the user makes it, after the poller's
// step has returned (the action's dialogs run modally inside the click).
void clickAction(ztPopMenuWidget* menu, QAction* action)
{
    // The zero timer queues the click until the present step is done. Clicked directly, the
    // action's modal dialog would run inside the step and the poller could not see it. With the
    // menu as context the click is dropped if the menu goes first.
    QTimer::singleShot(0, menu, [menu, action] {
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
}

// Lists only visible actions, in menu order, so a comparison with an expected list checks the
// order and the hidden entries too.
QStringList menuActions(ztPopMenuWidget* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

// Goes through the whole request log and keeps the latest body of that msgType. If there is none,
// or a body is not JSON, the result is an empty object and the comparisons at the callers fail
// instead of crashing.
QJsonObject itemLastBody(zt_fake::FaceSimDevice& d, const char* type)
{
    QJsonObject last;
    for (const zt_devsim::FaceRequest& r : d.sim->face_api().requests()) {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        if (body.value("msgType").toString() == QLatin1String(type))
            last = body;
    }
    return last;
}

// Counts over the whole life of the simulated device, so a test that wants the effect of one
// action takes the number before and after it.
int itemCount(zt_fake::FaceSimDevice& d, const char* type)
{
    int n = 0;
    for (const zt_devsim::FaceRequest& r : d.sim->face_api().requests())
        n += QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("msgType").toString()
                     == QLatin1String(type)
                 ? 1
                 : 0;
    return n;
}

// A recorder with one library face that has one extra picture. Many waits build on this: a tile
// count of 1 means the read is complete, 2 that an added picture has arrived. The devices must be
// declared before rec, which is built from them, and the 61 must match the prefix that alarm()
// writes.
struct ItemWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 61, QStringLiteral("Face NVR")};
    zt_fake::PopupSpy popups;
    QTemporaryDir dir;
    // The id that add_library_face() returned. Tests take it from here, because the default
    // constructor passes -1 and does not know the final number.
    qint64 faceId = 0;
    int serial = 0;
    explicit ItemWorld(qint64 id = -1)
    {
        zt_devsim::LibraryFace f;
        f.id = id;
        f.group = 2;
        f.name = "Ada Staff";
        f.age = 41;
        f.sex = 1;
        f.phone = "5550101";
        f.image = facetest::picture(QColor(40, 90, 200)).toStdString();
        faceId = zt_devsim::add_library_face(rec.sim->face_api(), f);
        zt_devsim::add_extra_face(rec.sim->face_api(), faceId, facetest::picture(QColor(200, 90, 40)).toStdString());
    }
    QJsonObject alarm(QJsonObject record, const char* type = "FaceInfo")
    {
        // The serial makes each alarm distinct: the first two calls, for channels 1 and 0, give
        // "61-1-{1}" and "61-0-{2}". This is why the method cannot be const.
        record.insert("UniquelyId", QStringLiteral("61-%1-{%2}").arg(record.value("Chn").toInt()).arg(++serial));
        record.insert("alarmType", QLatin1String(type));
        record.insert("DeviceName", QStringLiteral("Face NVR"));
        record.remove("Image3");
        record.remove("Feature");
        return record;
    }
    // Points at the library face that the constructor stored, in its group 2, so the dialog can
    // read it from the device. Image4 becomes the scene picture that the details check, and the
    // stamp is 2023-11-14 22:13:20 UTC.
    QJsonObject matched()
    {
        QJsonObject r = faceRecord(1, faceId, 2, 1700000000);
        r.insert("Type", 0);
        r.insert("Image4", facetest::picture(QColor(90, 90, 90), "JPG", 320, 180));
        r.insert("Expression", 1);
        return alarm(r);
    }
    // Id and group are -1, so there is no library face to read and the dialog has only what the
    // record carries.
    QJsonObject unmatched()
    {
        QJsonObject r = faceRecord(0, -1, -1, 1700000000);
        r.insert("Type", 0);
        return alarm(r);
    }
};

// Runs content in its frame, `act` inside the run; ends when `done` holds
// (result -2) or after 30 s (-3); the frame's result.
int itemFrame(QWidget* content, const std::function<void()>& act, const std::function<bool()>& done)
{
    // The frame takes the content over and deletes it. Callers therefore pass one made with new
    // and do not touch it after this function returns; what they want to know is copied out inside
    // act or done.
    Dialog_Base frame(content, QStringLiteral("test"), nullptr, true, 0);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &frame, [&] {
        if (done && done())
            frame.closeDialog(-2);
    });
    // A condition that does not come true ends the run with -3 and a failed check, not with a
    // hanging test. The frame is the context, so the timer dies with it when the run ends earlier.
    QTimer::singleShot(30000, &frame, [&] { frame.closeDialog(-3); });
    // The zero timer lets act begin only once exec() runs its loop. Polling starts after act has
    // returned, so done does not see its work half finished, even if act opens a loop of its own.
    QTimer::singleShot(0, &frame, [&] {
        if (act)
            act();
        poll.start(20);
    });
    frame.show();
    return frame.exec();
}

} // namespace

// Drives the real list through its menu. After each way out, be it Escape, a cancelled picker, an
// unsaved modify, a playback that cannot start or closed details, the hub's timer has to be
// running again; a pause left behind would stop new alarms from being delivered.
TEST(FaceAlarmMenu, EachCardKindOffersItsActionsAndEveryWayOutLetsTheDeliveryRun)
{
    ItemWorld w;
    FaceOperateObj* hub = Model_ServiceLocator::getFaceOperateObj();
    ZTFaceAlarmReport strip;
    PreViewFaceList* list = strip.faceList();
    strip.resize(266, 900);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // The alarms are emitted by hand while the hub's own timer is held. Restarting it afterwards
    // sets the running state that the later checks want to find again.
    hub->PauseFaceTimer();
    // The newest alarm goes to the top, so the order is reversed in the list: the matched face,
    // sent last, is row 0, the unmatched one row 1 and the object row 2.
    emit hub->previewFaceAlarm(w.alarm(objectRecord(0, 4), "SnapedObjInfo"));
    emit hub->previewFaceAlarm(w.unmatched());
    emit hub->previewFaceAlarm(w.matched());
    hub->RestartFaceTimer();
    ASSERT_EQ(list->count(), 3);

    struct Case {
        int row;
        QStringList actions;
    };
    const Case cases[] = {
        {0, {LoadStringFromID(927), LoadStringFromID(1010), LoadStringFromID(1011)}}, // matched
        {1, {LoadStringFromID(927), LoadStringFromID(767), LoadStringFromID(1011)}},  // unmatched
        {2, {LoadStringFromID(927), LoadStringFromID(1011)}},                         // object
    };
    // Shared by the steps below. A step is called every 20 ms while the menu is still open, and
    // without this flag it would queue a click each time.
    bool clicked = false;
    // The poller has to run before the event is sent, because sendEvent() comes back only when the
    // menu and the dialogs opened from it are closed. The poller is local, so it is gone by the
    // time the caller checks the results.
    auto openMenu = [&](int row, const std::function<bool()>& inMenu) {
        clicked = false;
        const QPoint at = list->visualItemRect(list->item(row)).center();
        ItemPoller p(inMenu);
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &menu);
    };
    for (const Case& c : cases) {
        QStringList seen;
        bool pausedWhileOpen = true;
        // The menu closed without a choice.
        openMenu(c.row, [&] {
            if (!list->menu()->isVisible())
                return false;
            seen = menuActions(list->menu());
            // The second right press (a current entry exists) paused it.
            pausedWhileOpen = !hub->isFaceTimerActive() || c.row == 0;
            // Escape closes the menu and so lets the waiting sendEvent() return; the step then
            // answers true to end the polling.
            QTest::keyClick(list->menu(), Qt::Key_Escape);
            return true;
        });
        EXPECT_EQ(seen, c.actions) << "row " << c.row;
        EXPECT_TRUE(pausedWhileOpen) << "row " << c.row;
        EXPECT_TRUE(hub->isFaceTimerActive()) << "row " << c.row;
    }

    // The add picker cancelled: nothing added, no message, delivery running.
    w.popups.clear();
    // Taken before the picker opens, so that a cancelled add can be compared with the device's own
    // library and not only with what the client shows.
    const int facesBefore = int(zt_devsim::library_faces(w.rec.sim->face_api()).size());
    bool pickerSeen = false;
    openMenu(1, [&] {
        if (list->menu()->isVisible()) {
            // While the menu is up, the step queues one click and waits. When the menu is gone,
            // later calls go on to look for the picker that the action opened.
            if (!clicked) {
                clicked = true;
                clickAction(list->menu(), list->addAction());
            }
            return false;
        }
        if (auto* picker = shownContent<AddFaceToGrpWidget>()) {
            // Also demands at least one group in the box, since a picker without groups would be
            // cancelled just as easily.
            pickerSeen = picker->m_ComGrp->count() > 0;
            frameOfContent(picker)->reject();
            return true;
        }
        return false;
    });
    EXPECT_TRUE(pickerSeen);
    EXPECT_EQ(w.popups.count(), 0);
    EXPECT_EQ(int(zt_devsim::library_faces(w.rec.sim->face_api()).size()), facesBefore);
    EXPECT_TRUE(hub->isFaceTimerActive());

    // Modify left unsaved: no message, delivery running.
    openMenu(0, [&] {
        if (list->menu()->isVisible()) {
            if (!clicked) {
                clicked = true;
                clickAction(list->menu(), list->modifyAction());
            }
            return false;
        }
        if (auto* d = shownContent<FaceItemInfo>()) {
            if (d->m_EdtName->text().isEmpty())
                return false; // the library face is being read
            // Leaves through the exit button with the name untouched. No popup may have appeared
            // since the clearing before the cancelled add.
            d->m_BtnExitModify->click();
            return true;
        }
        return false;
    });
    EXPECT_EQ(w.popups.count(), 0);
    EXPECT_TRUE(hub->isFaceTimerActive());

    // Playback of a channel the tree does not hold: our message, no player.
    openMenu(2, [&] {
        if (!list->menu()->isVisible())
            return false;
        clickAction(list->menu(), list->playbackAction());
        return true;
    });
    EXPECT_TRUE(w.popups.showedText(9352)) << w.popups.lastText().toStdString();
    EXPECT_EQ(list->player(), nullptr);
    EXPECT_TRUE(hub->isFaceTimerActive());

    // Show details of the matched card: the record beside the library face.
    bool loaded = false;
    // Name and extra picture come in separate replies, so the step waits for both before it judges
    // the dialog and takes the picture. If they do not come, loaded stays false.
    openMenu(0, [&] {
        if (list->menu()->isVisible()) {
            if (!clicked) {
                clicked = true;
                clickAction(list->menu(), list->showAction());
            }
            return false;
        }
        auto* d = shownContent<FaceItemInfo>();
        if (!d || d->m_EdtName->text().isEmpty() || d->m_WidgetImage->tileCount() == 0)
            return false;
        loaded = d->mode() == FaceItemInfo::ShowFaceMode && d->m_LeftWidget->isVisible() && d->m_RightWidget->isVisible();
        frameOfContent(d)->grab().save(itemOutputDir() + QStringLiteral("/face-item-details.png"));
        d->m_BtnExitModify->click();
        return true;
    });
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(hub->isFaceTimerActive());
}

TEST(FaceItemDialog, ModesShowTheirWidgetsAndRequestsReachTheDeviceWhole)
{
    ItemWorld w;
    // A row says how to build the dialog (mode and withMatch) and which parts must then be
    // visible. The fields after right count only when the right half is shown, and addTo and
    // policy only with the left half.
    struct Expect {
        const char* name;
        int mode;
        bool withMatch;
        bool left, right, titleTip, fieldsEnabled, browse, strip, addImg, ok, modify, addTo, policy;
        int exitText;
    };
    const Expect cases[] = {
        {"modify", 0, false, false, true, false, true, true, true, true, true, false, false, false, 755},
        {"add to", 1, false, false, true, false, true, true, false, false, true, false, false, false, 1032},
        {"matched face", 2, true, true, true, true, false, false, true, false, false, true, false, true, 1032},
        {"unmatched face", 2, false, true, false, false, false, false, false, false, false, false, true, false, 1032},
        {"object", 3, false, true, false, false, false, false, false, false, false, false, false, false, 1032},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject object = objectRecord(0, 2, 1700000000);
        // Two seconds before 1700000000, so the start label has to read 22:13:18 and not the
        // 22:13:20 of the alarm itself.
        object.insert("StartTime", 1699999998);
        // The conditional sorts the rows: mode 3 gets an object, the add mode and the show mode
        // without match get an unmatched face, and modify gets the matched face although its
        // withMatch is false.
        QJsonObject record = c.mode == 3 ? w.alarm(object, "SnapedObjInfo")
                                         : (c.mode == 1 || !c.withMatch) && c.mode != 0 ? w.unmatched() : w.matched();
        if (c.mode == 3)
            record.insert("Background", facetest::picture(QColor(10, 80, 10), "PNG", 320, 180));
        auto* d = new FaceItemInfo(c.mode, w.rec.device, record);
        // The constructor alone does not arrange the dialog: each mode needs its own Init call
        // before the frame shows it. Modes 2 and 3 share InitShowInfoWidget().
        if (c.mode == 0)
            d->InitModifyWidget();
        else if (c.mode == 1)
            d->InitAddToWidget(5);
        else
            d->InitShowInfoWidget(c.withMatch);
        // Only these rows read the library face. The others send no such request, so waiting for
        // records would run into the time limit.
        const bool loads = c.mode == 0 || c.withMatch;
        bool checked = false;
        // The checks run inside the condition because isVisible() needs the dialog on screen, and
        // because the frame deletes the dialog at the end. The flag checked proves they ran at
        // all: after a time-out none of them would have.
        itemFrame(d, nullptr, [&] {
            if (loads && (d->libraryRecords().isEmpty() || d->m_WidgetImage->tileCount() == 0))
                return false;
            EXPECT_EQ(d->m_LeftWidget->isVisible(), c.left);
            EXPECT_EQ(d->m_RightWidget->isVisible(), c.right);
            if (c.right) {
                EXPECT_EQ(d->m_LabTitleTip->isVisible(), c.titleTip);
                EXPECT_EQ(d->m_LabGroup->isVisible(), c.titleTip);
                EXPECT_EQ(d->m_EdtName->isEnabled(), c.fieldsEnabled);
                EXPECT_EQ(d->m_ComSex->isEnabled(), c.fieldsEnabled);
                EXPECT_EQ(d->m_BtnBroswer->isVisible(), c.browse);
                EXPECT_EQ(d->scrollArea->isVisible(), c.strip);
                EXPECT_EQ(d->m_BtnAddImg->isVisible(), c.addImg);
                EXPECT_EQ(d->m_BtnOK->isVisible(), c.ok);
                EXPECT_EQ(d->m_BtnModify->isVisible(), c.modify);
                // Expected for the modify mode only, although the matched face's details have read
                // a picture too.
                EXPECT_EQ(d->m_BtnRemove->isVisible(), c.mode == 0) << "a read strip with a picture";
                EXPECT_EQ(d->m_BtnExitModify->text(), LoadStringFromID(c.exitText));
            }
            if (c.left) {
                EXPECT_EQ(d->m_BtnAddTo->isVisible(), c.addTo);
                EXPECT_EQ(d->m_AlarmPolicyLab->isVisible(), c.policy);
                EXPECT_EQ(d->m_SimilarityLab->isVisible(), c.policy);
                EXPECT_EQ(d->m_LabSnapStartTime->text(), QStringLiteral("2023-11-14 22:13:18"));
            }
            EXPECT_FALSE(d->m_LabFaceId->isVisible());
            EXPECT_FALSE(d->m_pFaceId->isVisible());
            if (c.mode == 2 && c.withMatch) {
                // The remaining texts come from two sources. Similarity, channel, type and
                // expression are the alarm record's, while name, age and sex are those the
                // constructor of ItemWorld stored in the device, so both roads are covered by one
                // look.
                EXPECT_EQ(d->m_LabSimilarity->text(), QStringLiteral("87.50%"));
                EXPECT_EQ(d->m_LabGroup->text(), QStringLiteral("Allow list"));
                EXPECT_EQ(d->m_LabSnapCh->text(), QStringLiteral("CH2"));
                EXPECT_EQ(d->m_LabCapType->text(), LoadStringFromID(1431));
                EXPECT_EQ(d->m_LabSnapExpression->text(), LoadStringFromID(1480));
                EXPECT_EQ(d->m_EdtName->text(), QStringLiteral("Ada Staff"));
                EXPECT_EQ(d->m_EdtAge->text(), QStringLiteral("41"));
                EXPECT_EQ(d->m_ComSex->currentIndex(), 1);
                EXPECT_FALSE(d->m_LabMatchedPic->picture().isNull());
                EXPECT_FALSE(d->m_LabBackPic->picture().isNull());
                frameOfContent(d)->grab().save(itemOutputDir() + QStringLiteral("/face-item-mode2.png"));
            }
            if (c.mode == 3) {
                EXPECT_EQ(d->m_LabCapType->text(), LoadStringFromID(1007));
                EXPECT_FALSE(d->m_LabGender->isVisible()) << "an object has no face attributes";
                EXPECT_FALSE(d->m_LabSnapPic->picture().isNull()) << "the object's picture";
                EXPECT_FALSE(d->m_LabBackPic->picture().isNull()) << "the scene";
                frameOfContent(d)->grab().save(itemOutputDir() + QStringLiteral("/face-item-mode3.png"));
            }
            checked = true;
            return true;
        });
        EXPECT_TRUE(checked);
    }
    // The reads as the device received them, whole.
    EXPECT_EQ(itemLastBody(w.rec, "AI_getAddedFacesById"),
              (QJsonObject{{"msgType", "AI_getAddedFacesById"},
                           {"MsgId", "FaceItemInfo_getAddedFacesById_VMS"},
                           {"data", QJsonObject{{"FacesId", QJsonArray{double(w.faceId)}},
                                                {"SimpleInfo", 0},
                                                {"WithImage", 1},
                                                {"WithFeature", 1}}}}));
    EXPECT_EQ(itemLastBody(w.rec, "AI_getExtraFaces"),
              (QJsonObject{{"msgType", "AI_getExtraFaces"},
                           {"MsgId", "FaceItemInfo_getExtraFaces_VMS"},
                           {"data", QJsonObject{{"FaceId", double(w.faceId)}, {"WithImage", 1}, {"WithFeature", 0}}}}));
}

// The dialog is filled by InitShowInfoWidget(false) at once and without a device read, so it can
// live on the stack and be checked without being shown.
TEST(FaceItemDialog, AttributesTheDeviceCouldNotTellReadUnknownFromTheTextTable)
{
    ItemWorld w;
    ASSERT_TRUE(w.rec.ok);
    QJsonObject record = w.unmatched();
    for (const char* key : {"Gender", "fAttrAge", "MouthMask", "Expression"})
        record.insert(QLatin1String(key), -1);
    // The glasses have a real value, which shows that only the attributes set to -1 turn into the
    // unknown text.
    record.insert("GlassesType", 1);
    FaceItemInfo d(FaceItemInfo::ShowFaceMode, w.rec.device, record);
    d.InitShowInfoWidget(false);
    // Makes sure that the text exists. Otherwise a placeholder starting with "[T" would be
    // compared with the same placeholder, and the checks below would pass.
    ASSERT_FALSE(LoadStringFromID(10278).startsWith("[T"));
    for (QLabel* l : {d.m_LabSnapGender, d.m_LabSnapAge, d.m_LabSnapMask, d.m_LabSnapExpression})
        EXPECT_EQ(l->text(), LoadStringFromID(10278)) << l->objectName().toStdString();
    EXPECT_EQ(d.m_LabSnapGlasses->text(), LoadStringFromID(1478));
}

TEST(FaceItemDialog, AModifyFromTheDetailsClosesBothWithOneConfirmation)
{
    ItemWorld w;
    auto* details = new FaceItemInfo(FaceItemInfo::ShowFaceMode, w.rec.device, w.matched());
    details->InitShowInfoWidget(true);
    bool nested = false;
    const int result = itemFrame(
        details, nullptr, [&] {
            if (details->libraryRecords().isEmpty())
                return false;
            // Polling goes on after the inner dialog has closed, until the outer frame ends. The
            // flag keeps a later call from opening a second modify.
            if (!nested) {
                nested = true;
                // The click below blocks this step until the modify dialog closes, and with it the
                // frame's own poll timer. The inner dialog therefore needs a poller with a timer
                // of its own.
                ItemPoller p([&] {
                    // Both dialogs are of the same class and on screen together, so they are told
                    // apart by mode. The search covers all windows, since the first FaceItemInfo
                    // found may well be the details.
                    FaceItemInfo* m = nullptr;
                    for (QWidget* top : QApplication::topLevelWidgets())
                        for (FaceItemInfo* f : top->findChildren<FaceItemInfo*>())
                            if (f->mode() == FaceItemInfo::ModifyMode && top->isVisible())
                                m = f;
                    if (!m || m->libraryRecords().isEmpty())
                        return false;
                    m->m_EdtName->setText(QStringLiteral("Ada Modified"));
                    m->m_BtnOK->click();
                    return true;
                });
                details->m_BtnModify->click();
            }
            return false;
        });
    // The condition always answers false, so -2 cannot occur: 1 can only come from the dialog
    // closing itself, and a details dialog left open would give -3.
    EXPECT_EQ(result, 1) << "the details closed with the modify's success";
    // Counts the messages by text, because a confirmation from each of the two dialogs would look
    // right one at a time.
    int confirmations = 0;
    for (const auto& s : w.popups.shown())
        confirmations += s.text == LoadStringFromID(1013) ? 1 : 0;
    EXPECT_EQ(confirmations, 1);
    const auto faces = zt_devsim::library_faces(w.rec.sim->face_api());
    bool renamed = false;
    for (const auto& f : faces)
        renamed = renamed || (f.id == w.faceId && f.name == "Ada Modified");
    EXPECT_TRUE(renamed);
    const QJsonObject sent = itemLastBody(w.rec, "AI_modifyFaces");
    EXPECT_EQ(sent.value("MsgId").toString(), QStringLiteral("FaceItemInfo_modifyFaces_VMS"));
    // Only the name was edited, but the request has to carry the group, the phone number and the
    // picture as well, just as they were read from the device.
    EXPECT_EQ(sent.value("data").toObject().value("count").toInt(), 1);
    const QJsonObject element = sent.value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
    EXPECT_EQ(element.value("Id").toVariant().toLongLong(), w.faceId);
    EXPECT_EQ(element.value("GrpId").toInt(), 2);
    EXPECT_EQ(element.value("Phone").toString(), QStringLiteral("5550101"));
    EXPECT_FALSE(element.value("Image1").toString().isEmpty()) << "the library face's own picture";
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && qobject_cast<Dialog_Base*>(top)) << "no dialog left on screen";
}

// A library face id past 2^53 (more than a double holds), as the device
// pushed it: the details read that face, and its modify and its extra
// pictures go to that face, not to a neighbour's id.
TEST(FaceItemDialog, AFaceIdPastTwoToTheFiftyThirdIsReadModifiedAndGivenPicturesWhole)
{
    // 2^53 + 1 is 9007199254740993. A double can only hold 9007199254740992 or 9007199254740994
    // near it, so one conversion on the way is enough to reach a different face.
    const qint64 kBig = (qint64(1) << 53) + 1;
    ItemWorld w(kBig);
    ASSERT_EQ(w.faceId, kBig);
    // The record as the device's text gives it: the id an integer.
    QJsonObject pushed = w.matched();
    // A QJsonObject filled from a double would have lost the last digit already. The id is
    // therefore taken out, the closing brace cut off and the number written as digits; the parser
    // then keeps it as an integer, which the ASSERT confirms before anything builds on it.
    pushed.remove("Id");
    QByteArray text = QJsonDocument(pushed).toJson(QJsonDocument::Compact);
    text.chop(1);
    text += ",\"Id\":" + QByteArray::number(kBig) + "}";
    const QJsonObject record = QJsonDocument::fromJson(text).object();
    ASSERT_EQ(record.value("Id").toVariant().toLongLong(), kBig);

    QImage img(64, 80, QImage::Format_RGB32);
    img.fill(QColor(20, 200, 20));
    const QString png = w.dir.filePath(QStringLiteral("extra.png"));
    ASSERT_TRUE(img.save(png, "PNG"));
    auto* modify = new FaceItemInfo(FaceItemInfo::ModifyMode, w.rec.device, record);
    modify->InitModifyWidget();
    // Started before the dialog runs and alive until the end of the test, so it is there when the
    // add button opens the choice and then the file dialog.
    ItemPoller answers(pickLocalPicture(png));
    int stage = 0;
    QString readName;
    const int result = itemFrame(modify, nullptr, [&] {
        // Each stage waits for what the one before caused: the face and its single picture read,
        // then the added picture shown. Only then is the name saved, so the add and the modify do
        // not overlap.
        if (stage == 0 && modify->m_WidgetImage->tileCount() == 1 && !modify->libraryRecords().isEmpty()) {
            stage = 1; // that face and its extra picture shown: add one more
            // Kept before the edit is changed; it proves that the read found this face and not
            // merely that some record arrived.
            readName = modify->libraryRecords().value(0).value("Name").toString();
            modify->m_BtnAddImg->click();
        } else if (stage == 1 && modify->m_WidgetImage->tileCount() == 2) {
            stage = 2;
            modify->m_EdtName->setText(QStringLiteral("Ada Whole"));
            modify->m_BtnOK->click();
        }
        return false;
    });
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(result, 1) << "the modify's success ends the dialog";
    EXPECT_EQ(readName, QStringLiteral("Ada Staff")) << "that face was read";
    EXPECT_EQ(itemLastBody(w.rec, "AI_getExtraFaces")["data"].toObject()["FaceId"].toVariant().toLongLong(), kBig);
    const QJsonArray added = itemLastBody(w.rec, "AI_addExtraFaces")["data"].toObject()["ExtFaceInfo"].toArray();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.at(0).toObject().value("FaceId").toVariant().toLongLong(), kBig);
    const QJsonObject element =
        itemLastBody(w.rec, "AI_modifyFaces")["data"].toObject()["FaceInfo"].toArray().at(0).toObject();
    EXPECT_EQ(element.value("Id").toVariant().toLongLong(), kBig);
    const auto faces = zt_devsim::library_faces(w.rec.sim->face_api());
    // Exactly one face: a modify sent to a rounded id must neither miss this one nor leave another
    // beside it.
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].id, kBig);
    EXPECT_EQ(faces[0].name, "Ada Whole") << "the face shown is the face changed";
}

TEST(FaceItemDialog, AddingASnappedFaceSendsItsPictureIntoThePickedGroup)
{
    ItemWorld w;
    const QJsonObject record = w.unmatched();
    // The age edit's keystrokes: what stays in the edit.
    {
        FaceItemInfo d(FaceItemInfo::AddMode, w.rec.device, record);
        struct Keys {
            const char* typed;
            const char* kept;
        };
        // The edit refuses a key when the number would pass 255 and keeps what stood before: "256"
        // stays at "25", "300" at "30" and "1999" at "199". Letters are dropped, so "12a" leaves
        // "12".
        for (const Keys& k : {Keys{"256", "25"}, Keys{"255", "255"}, Keys{"7", "7"}, Keys{"99", "99"},
                              Keys{"300", "30"}, Keys{"12a", "12"}, Keys{"1999", "199"}}) {
            d.m_EdtAge->clear();
            QTest::keyClicks(d.m_EdtAge, QLatin1String(k.typed));
            EXPECT_EQ(d.m_EdtAge->text(), QLatin1String(k.kept)) << k.typed;
        }
    }
    auto* d = new FaceItemInfo(FaceItemInfo::AddMode, w.rec.device, record);
    // The 5 is the picked group; it must come back as GrpId in the request and as the face's group
    // in the device.
    d->InitAddToWidget(5);
    EXPECT_FALSE(d->m_LabMatchedPic->picture().isNull()) << "the snapped face until one is browsed";
    const int before = itemCount(w.rec, "AI_addFaces");
    // Without a condition the frame can end only through the dialog itself or the time limit. The
    // first click happens with an empty name and must bring up text 287; the dialog stays open for
    // the second.
    const int result = itemFrame(d, [&] {
        d->m_BtnOK->click(); // no name: refused, nothing sent
        QTest::keyClicks(d->m_EdtName, QStringLiteral("New Visitor"));
        QTest::keyClicks(d->m_EdtAge, QStringLiteral("7"));
        d->m_ComSex->setCurrentIndex(1);
        d->m_BtnOK->click();
    }, nullptr);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(w.popups.showedText(287));
    // One request for two clicks: the refused one did not reach the device.
    EXPECT_EQ(itemCount(w.rec, "AI_addFaces"), before + 1);
    const QJsonObject element =
        itemLastBody(w.rec, "AI_addFaces").value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
    EXPECT_EQ(element.value("GrpId").toInt(), 5);
    EXPECT_EQ(element.value("Age").toInt(), 7);
    EXPECT_EQ(element.value("Sex").toInt(), 1);
    // The snapped picture of the alarm, Image2, is the library picture Image1 of the new face. The
    // texts are compared whole, so it has to travel without being encoded again.
    EXPECT_EQ(element.value("Image1").toString(), record.value("Image2").toString());
    EXPECT_FALSE(element.contains("Feature")) << "the delivered alarm carries no feature";
    bool held = false;
    // Looks into the device as well, since a correct request alone does not tell that the face was
    // stored.
    for (const auto& f : zt_devsim::library_faces(w.rec.sim->face_api()))
        held = held
               || (f.name == "New Visitor" && f.group == 5
                   && QString::fromStdString(f.image) == record.value("Image2").toString());
    EXPECT_TRUE(held) << "the device holds the face in the picked group with the card's picture";
}

TEST(FaceItemDialog, ExtraPicturesAddedFromAFileAndARefusedRemovalStays)
{
    ItemWorld w;
    QImage img(64, 80, QImage::Format_RGB32);
    img.fill(QColor(250, 200, 10));
    const QString png = w.dir.filePath(QStringLiteral("extra.png"));
    ASSERT_TRUE(img.save(png, "PNG"));
    // A local picture arrives in its suffix's format (re-encoded), a file
    // that is no picture is refused instead of becoming an empty picture.
    const QString jpgNamed = w.dir.filePath(QStringLiteral("named.jpg"));
    // PNG data under a .jpg name. The result has to begin with the JPEG marker ff d8, so the
    // picture was really decoded and written anew in the format its name promises.
    ASSERT_TRUE(img.save(jpgNamed, "PNG"));
    const QString junk = w.dir.filePath(QStringLiteral("junk.png"));
    {
        // The block closes the file, so its content is on disk before localPicture() opens it.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QString why;
    EXPECT_TRUE(QByteArray::fromBase64(FaceItemInfo::localPicture(png, &why).value("Image1").toString().toLatin1())
                    .startsWith("\x89PNG"));
    EXPECT_TRUE(QByteArray::fromBase64(FaceItemInfo::localPicture(jpgNamed, &why).value("Image1").toString().toLatin1())
                    .startsWith("\xff\xd8"));
    EXPECT_TRUE(FaceItemInfo::localPicture(junk, &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());

    auto* d = new FaceItemInfo(FaceItemInfo::ModifyMode, w.rec.device, w.matched());
    d->InitModifyWidget();
    int stage = 0;
    ItemPoller answers(pickLocalPicture(png));
    itemFrame(d, nullptr, [&] {
        // The stages follow the pictures: one tile read, a second added, both removals refused,
        // then one removal accepted. Each waits for the visible result of the previous, as the
        // replies arrive through the event loop.
        if (stage == 0 && d->m_WidgetImage->tileCount() == 1 && !d->libraryRecords().isEmpty()) {
            stage = 1;
            EXPECT_TRUE(d->m_BtnRemove->isVisible());
            d->m_BtnAddImg->click();
        } else if (stage == 1 && d->m_WidgetImage->tileCount() == 2) {
            stage = 2;
            // The device refuses removals: both checked tiles stay.
            zt_devsim::set_face_item_failure(w.rec.sim->face_api(), "AI_deleteExtraFaces", 1);
            // Two ticked tiles, so the message must count 2. That text is also what tells the next
            // stage that the refusal has arrived.
            for (ztAttendanceFaceImageWidget* t : d->m_WidgetImage->tiles())
                t->setChkState(true);
            d->m_BtnRemove->click();
        } else if (stage == 2 && w.popups.lastText() == LoadStringFromID(9350).arg(2)) {
            stage = 3;
            EXPECT_EQ(d->m_WidgetImage->tileCount(), 2) << "refused pictures stay";
            zt_devsim::set_face_item_failure(w.rec.sim->face_api(), "AI_deleteExtraFaces", 0);
            // Only one tile is ticked this time. The end with one tile left also needs the other
            // to have lost its earlier tick; otherwise both would go.
            d->m_WidgetImage->tiles().at(0)->setChkState(true);
            d->m_BtnRemove->click();
        } else if (stage == 3 && d->m_WidgetImage->tileCount() == 1) {
            return true;
        }
        return false;
    });
    EXPECT_EQ(stage, 3);
    const auto extras = zt_devsim::extra_faces(w.rec.sim->face_api(), w.faceId);
    ASSERT_EQ(extras.size(), 1u);
    // The one left may be the added PNG or the JPEG that ItemWorld stored, so either signature is
    // accepted; what counts is that it is a whole picture.
    EXPECT_TRUE(QByteArray::fromBase64(QByteArray::fromStdString(extras.at(0).image)).startsWith("\x89PNG")
                || QByteArray::fromBase64(QByteArray::fromStdString(extras.at(0).image)).startsWith("\xff\xd8"));
    const QJsonObject add = itemLastBody(w.rec, "AI_addExtraFaces").value("data").toObject();
    EXPECT_EQ(add.value("Count").toInt(), 1);
    const QJsonObject element = add.value("ExtFaceInfo").toArray().at(0).toObject();
    // The new picture has no id yet and goes out with -1, while FaceId names the face it belongs
    // to.
    EXPECT_EQ(element.value("Id").toInt(), -1);
    EXPECT_EQ(element.value("FaceId").toVariant().toLongLong(), w.faceId);
    EXPECT_TRUE(QByteArray::fromBase64(element.value("Image").toString().toLatin1()).startsWith("\x89PNG"));
}

TEST(FaceAddToGroupPicker, OffersTheDevicesGroupsButTheStrangersAndNeverAGroupThatIsNot)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    struct Case {
        const char* name;
        QMap<qint64, QJsonObject> groups;
        QStringList offered;
    };
    auto g = [](qint64 id, const char* name) { return QJsonObject{{"Id", double(id)}, {"Name", QLatin1String(name)}}; };
    // The groups are keyed by id, so they are offered in id order: 3 "Block" comes before 7
    // "stranger". Only the exact spelling "Stranger" is left out, which the last row shows by
    // having both spellings.
    const Case cases[] = {
        {"standard", zt_fake::standardFaceGroups(), {}},
        {"only strangers", {{4, g(4, "Internal")}, {1, g(1, "Stranger")}}, {}},
        {"case differs", {{7, g(7, "stranger")}, {9, g(9, "Stranger")}, {3, g(3, "Block")}}, {"Block", "stranger"}},
    };
    qint64 id = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt_fake::DeviceSpec s;
        // Each device gets an id of its own, from 301 on, since all of them live in the same
        // FakeDevices.
        s.id = ++id;
        s.face = true;
        s.faceGroups = c.groups;
        DeviceIteminfo* dev = devices.addDevice(s);
        AddFaceToGrpWidget picker(dev);
        QStringList items;
        for (int i = 0; i < picker.m_ComGrp->count(); ++i)
            items << picker.m_ComGrp->itemText(i);
        // The standard groups come from a helper, so for them only two things are asked: no
        // strangers, and at least two groups to choose from.
        if (QLatin1String(c.name) == QLatin1String("standard")) {
            EXPECT_FALSE(items.contains("Stranger"));
            EXPECT_GE(items.size(), 2);
        } else {
            EXPECT_EQ(items, c.offered);
        }
        // Until a group is confirmed the answer is -1, so a caller cannot take the group that
        // happens to stand first for a choice.
        EXPECT_EQ(picker.getGrpId(), -1);
        EXPECT_EQ(picker.m_BtnAdd->isEnabled(), !items.isEmpty());
        // The picker is not on screen here; isVisibleTo() tells whether the hint would appear if
        // it were.
        EXPECT_EQ(picker.m_pLabNoGroup->isVisibleTo(&picker), items.isEmpty());
        if (!items.isEmpty()) {
            QSignalSpy done(&picker, &Widget_DialogBase::doneRequest);
            // The last entry is taken, so that a picker which always returns its first group fails
            // as soon as there are two.
            picker.m_ComGrp->setCurrentIndex(items.size() - 1);
            picker.m_BtnAdd->click();
            EXPECT_EQ(done.count(), 1);
            EXPECT_EQ(picker.getGrpId(), picker.m_ComGrp->currentData().toInt());
        }
    }
}

// A recorder logged in over its own protocol whose face link comes up while
// its session is still starting (a busy machine: the link's one "success"
// beats the start's return) is asked for its groups all the same, and the
// picker offers the groups it answered.
TEST(FaceAddToGroupPicker, OffersTheGroupsOfARecorderWhoseLinkCameUpWhileItsSessionStarted)
{
    namespace rb = recording_backend;
    // The callback fires the "success" from inside the start call, before that call has returned
    // to the client. This forces the early order each time and does not leave it to the machine's
    // load.
    facetest::SessionDevice s([] {
        rb::onCall("zt_start_human_face_param",
                   [](const rb::Call&, void* session) { rb::fireSession(session, R"({"status":"success"})"); });
    });
    ASSERT_TRUE(s.ok);
    zt_devsim::FaceApi device;
    facetest::SessionLink link(s.d, device);
    // The link passes requests and answers through the event loop, so the groups are waited for,
    // up to 10 s. On failure the number of requests tells whether the question was not sent or not
    // answered.
    EXPECT_TRUE(clienttest::waitFor([&] { return !s.d->m_FaceGroups.isEmpty(); }, 10000))
        << "the recorder was never asked for its face groups (" << rb::calls("zt_send_human_face_param").size()
        << " face requests sent)";
    AddFaceToGrpWidget picker(s.d);
    QStringList items;
    for (int i = 0; i < picker.m_ComGrp->count(); ++i)
        items << picker.m_ComGrp->itemText(i);
    EXPECT_EQ(items, (QStringList{"Allow list", "Block list", "Visitors"}));
}

TEST(FaceItemDialog, RepliesAreTakenByTheirExactTagAndNothingOfADeletedDeviceIsUsed)
{
    ItemWorld w;
    // The replies are emitted on the hub that belongs to this device, as the dialog takes them
    // from there together with the device they came from.
    auto* hub = qobject_cast<FaceOperateObj*>(w.rec.device->m_pFaceObj);
    ASSERT_NE(hub, nullptr);
    auto* d = new FaceItemInfo(FaceItemInfo::AddMode, w.rec.device, w.unmatched());
    d->InitAddToWidget(2);
    auto reply = [](const char* msgId, QJsonObject data) {
        data.insert("MsgId", QLatin1String(msgId));
        return QJsonObject{{"data", data}};
    };
    const QJsonObject face{{"Name", "Other"}, {"Id", 5}, {"Image1", facetest::picture(QColor(1, 2, 3))}};
    int result = 0;
    bool checked = false;
    // Becomes null when the dialog is deleted, which is the only way to ask about it after the
    // frame has closed.
    QPointer<FaceItemInfo> alive(d);
    result = itemFrame(d, [&] {
        // Only the six tags, compared whole, reach the dialog.
        for (const char* tag : {"FaceItemInfo_getAddedFacesById_VMS_x", "FaceItemInfo_getAddedFacesById",
                                "FaceItemInfo_getAddedFacesByid_VMS"})
            emit hub->FaceItemInfo_Req(reply(tag, QJsonObject{{"FaceInfo", QJsonArray{face}}}), w.rec.device);
        EXPECT_TRUE(d->libraryRecords().isEmpty());
        EXPECT_TRUE(d->m_EdtName->text().isEmpty());
        // Result 0 under a tag with one letter too many. Had it been accepted, the dialog would
        // have closed as saved with 1 and not with the -1 checked below.
        emit hub->FaceItemInfo_Req(reply("FaceItemInfo_addFaces_VMSx", QJsonObject{{"Result", QJsonArray{0}}}),
                                   w.rec.device);
        // An add refused per face, or with no result: said, the dialog stays.
        emit hub->FaceItemInfo_Req(reply("FaceItemInfo_addFaces_VMS", QJsonObject{{"Result", QJsonArray{5}}}), w.rec.device);
        emit hub->FaceItemInfo_Req(reply("FaceItemInfo_addFaces_VMS", QJsonObject{{"Result", QJsonArray{}}}), w.rec.device);
        QStringList refusals;
        // Collects the messages in order: the code 5 is added in brackets, while the empty result
        // has no code and leaves the plain text.
        for (const auto& s : w.popups.shown())
            if (s.text.startsWith(LoadStringFromID(1019)))
                refusals << s.text;
        EXPECT_EQ(refusals, (QStringList{LoadStringFromID(1019) + " (5)", LoadStringFromID(1019)})) << "with the device's code";
        checked = true;
        // The device deleted while the dialog is open: it closes.
        emit Model_ServiceLocator::getDevicesModel()->delDevForVMSOpReq(61);
    }, nullptr);
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, -1) << "closed as cancelled by the device's deletion";
    EXPECT_FALSE(alive) << "the frame freed its dialog";
    // A late reply finds no dialog.
    emit hub->FaceItemInfo_Req(reply("FaceItemInfo_addFaces_VMS", QJsonObject{{"Result", QJsonArray{0}}}), w.rec.device);
    // Gives anything the late reply may have queued the chance to run while the test can still
    // notice it.
    QTest::qWait(20);
}

TEST(FaceItemDialog, ARefusedExtraPictureIsCountedAndTheStripKeepsWhatItShowed)
{
    ItemWorld w;
    QImage img(64, 80, QImage::Format_RGB32);
    img.fill(QColor(20, 200, 210));
    const QString png = w.dir.filePath(QStringLiteral("refused.png"));
    ASSERT_TRUE(img.save(png, "PNG"));
    // Set before the dialog opens; it touches only the adding of extra pictures, so the face and
    // its first picture are still read normally.
    zt_devsim::set_face_item_failure(w.rec.sim->face_api(), "AI_addExtraFaces", 1);
    auto* d = new FaceItemInfo(FaceItemInfo::ModifyMode, w.rec.device, w.matched());
    d->InitModifyWidget();
    ItemPoller answers(pickLocalPicture(png));
    bool asked = false;
    // -1 cannot be a tile count, so it shows that the message did not come at all. The count is
    // taken at the moment of the message, because the dialog no longer exists after the run.
    int tilesAtTheMessage = -1;
    itemFrame(d, nullptr, [&] {
        if (!asked && d->m_WidgetImage->tileCount() == 1 && !d->libraryRecords().isEmpty()) {
            asked = true;
            d->m_BtnAddImg->click();
        }
        // The code 1 set above has to appear in the message, which tells a refusal by the device
        // from a request that failed on the way.
        if (asked && w.popups.lastText() == LoadStringFromID(1430) + " (1)") {
            tilesAtTheMessage = d->m_WidgetImage->tileCount();
            return true;
        }
        return false;
    });
    EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1430) + " (1)");
    EXPECT_EQ(tilesAtTheMessage, 1) << "no new read: the strip keeps its tiles";
    EXPECT_EQ(zt_devsim::extra_faces(w.rec.sim->face_api(), w.faceId).size(), 1u);
}

namespace {
// What a write of the library face dialog says under each form of answer
// (empty: done, nothing said), and whether the device carried it out;
// `refused` is the road's own word for a refusal. A column per form.
struct ItemColumn {
    // What the operator is told and what the device did are separate facts. A cut, held or
    // oversized answer is reported as a failure although the device has already carried the order
    // out.
    zt_devsim::AnswerForm form;
    QString said;
    bool carriedOut;
};

std::vector<ItemColumn> itemColumns(const QString& refused)
{
    using zt_devsim::AnswerForm;
    // Text 1312 stands for the answers that do not reach the dialog as a usable reply: a scalar
    // code, an HTTP error, a cut one and one that comes too late.
    const QString hub = LoadStringFromID(1312);
    std::vector<ItemColumn> columns = {
        {AnswerForm::Success, QString(), true},
        {AnswerForm::Failed, "refused", false},
        {AnswerForm::ScalarResult, hub, false},
        {AnswerForm::ArrayResult, refused + " (1)", false},
        {AnswerForm::NoResult, refused, false},
        {AnswerForm::Http500, hub, false},
        {AnswerForm::Cut, hub, true},
        {AnswerForm::Held, hub, true},
        {AnswerForm::Twice, QString(), true},
        {AnswerForm::Sized, LoadStringFromID(10275).arg("Face NVR"), true},
    };
    // A form added to the simulator without a column here fails at once, so no form stays untested
    // unnoticed.
    EXPECT_EQ(columns.size(), zt_devsim::all_answer_forms().size()) << "a column per form";
    return columns;
}
} // namespace

// The library face behind an alarm card renamed and saved, against every
// form of answer the device speaks: what the operator is told (once, and
// nothing when it was saved), whether the dialog ends as saved, and what
// the device holds. The road's row; one column per form.
TEST(FaceItemDialog, AModifyAgainstEveryForm)
{
    const QString refused = LoadStringFromID(1020);
    for (const ItemColumn& col : itemColumns(refused)) {
        SCOPED_TRACE(zt_devsim::answer_form_name(col.form));
        ItemWorld w;
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        auto* d = new FaceItemInfo(FaceItemInfo::ModifyMode, w.rec.device, w.matched());
        d->InitModifyWidget();
        bool asked = false;
        const int result = itemFrame(d, nullptr, [&] {
            // The special answer is set only after the face has been read, and the popups are
            // cleared at the same moment, so whatever is said afterwards belongs to this save.
            if (!asked && !d->libraryRecords().isEmpty()) {
                asked = true;
                w.rec.sim->face_api().set_answer_form("/API/AI/Faces/Modify", spec);
                w.popups.clear();
                d->m_EdtName->setText(QStringLiteral("Ada Renamed"));
                d->m_BtnOK->click();
            }
            // For a form that succeeds this stays false, and the dialog has to close itself with
            // 1. For the others the first message ends the run with -2, so the result tells the
            // two apart.
            return asked && !col.said.isEmpty() && w.popups.count() > 0;
        });
        QTest::qWait(300); // a second copy or a late answer would say more
        EXPECT_TRUE(asked);
        EXPECT_EQ(result == 1, col.said.isEmpty()) << "the dialog ends as saved only when it was";
        // At most one, since a successful save may bring its confirmation. A reply sent twice must
        // not bring a second message.
        EXPECT_LE(w.popups.count(), 1) << w.popups.lastText().toStdString();
        if (!col.said.isEmpty())
            EXPECT_EQ(w.popups.lastText().toStdString(), col.said.toStdString());
        else
            EXPECT_NE(w.popups.lastText(), refused);
        bool renamed = false;
        for (const auto& f : zt_devsim::library_faces(w.rec.sim->face_api()))
            renamed = renamed || (f.id == w.faceId && f.name == "Ada Renamed");
        // Asked of the device itself: after a cut or late answer the new name is stored there
        // although the operator was told of a failure.
        EXPECT_EQ(renamed, col.carriedOut) << "what the device holds";
    }
}

// An extra picture added from a file to the library face behind an alarm
// card, against every form of answer the device speaks: what the operator is
// told (at most once, nothing when it was added), what the strip then shows
// and what the device holds. The road's row; one column per form.
TEST(FaceItemDialog, AnExtraPictureAddedAgainstEveryForm)
{
    for (const ItemColumn& col : itemColumns(LoadStringFromID(1430))) {
        SCOPED_TRACE(zt_devsim::answer_form_name(col.form));
        ItemWorld w;
        QImage img(64, 80, QImage::Format_RGB32);
        img.fill(QColor(20, 200, 210));
        const QString png = w.dir.filePath(QStringLiteral("extra.png"));
        ASSERT_TRUE(img.save(png, "PNG"));
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        auto* d = new FaceItemInfo(FaceItemInfo::ModifyMode, w.rec.device, w.matched());
        d->InitModifyWidget();
        ItemPoller answers(pickLocalPicture(png));
        bool asked = false;
        QElapsedTimer since;
        int tiles = -1;
        itemFrame(d, nullptr, [&] {
            if (!asked && d->m_WidgetImage->tileCount() == 1 && !d->libraryRecords().isEmpty()) {
                asked = true;
                w.rec.sim->face_api().set_answer_form("/API/AI/ExtraFaces/Add", spec);
                w.popups.clear();
                d->m_BtnAddImg->click();
                // Starts after click() has returned, when the choice and the file dialog are
                // already closed, so the 300 ms are counted from then and not from the opening of
                // the dialogs.
                since.start();
            }
            // An added picture says nothing, so its sign is the second tile; a failure is known by
            // its message. The condition then holds on for the rest of the 300 ms before it
            // counts.
            const bool ended = col.said.isEmpty() ? d->m_WidgetImage->tileCount() == 2 : w.popups.count() > 0;
            // A second copy or a late answer would say more.
            if (asked && ended && since.elapsed() > 300) {
                tiles = d->m_WidgetImage->tileCount();
                return true;
            }
            return false;
        });
        EXPECT_TRUE(asked);
        EXPECT_LE(w.popups.count(), 1) << w.popups.lastText().toStdString();
        EXPECT_EQ(w.popups.lastText().toStdString(), col.said.toStdString());
        // For a cut or late answer the strip stays at 1 while the device already holds 2: the
        // strip follows what was confirmed.
        EXPECT_EQ(tiles, col.said.isEmpty() ? 2 : 1) << "the strip";
        EXPECT_EQ(zt_devsim::extra_faces(w.rec.sim->face_api(), w.faceId).size(), col.carriedOut ? 2u : 1u)
            << "what the device holds";
    }
}

TEST(FaceItemDialog, ARemovalTheDeviceDoesNotConfirmLeavesTheStripAndTheListWhole)
{
    // A reply without "Result" and one with a scalar code (the hub's
    // failure): the ticked picture stays shown and listed. After the failed
    // request a second removal still finds and takes it.
    const struct {
        const char* what;
        // The fault decides the road: a reply without a result is counted by the dialog (text
        // 9350), one with a scalar code is reported by the hub (text 1312). The field again tells
        // whether a second removal is tried.
        zt_devsim::FaceFault fault;
        int text;
        bool again;
    } cases[] = {{"no Result", zt_devsim::FaceFault::NoResult, 9350, false},
                 {"scalar refusal", zt_devsim::FaceFault::ResultError, 1312, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ItemWorld w;
        auto* d = new FaceItemInfo(FaceItemInfo::ModifyMode, w.rec.device, w.matched());
        d->InitModifyWidget();
        int stage = 0;
        QString said;
        int listedAfter = -1, tilesAfter = -1;
        itemFrame(d, nullptr, [&] {
            // Waits for the tile and for the list behind it, since both are compared again after
            // the refusal.
            if (stage == 0 && d->m_WidgetImage->tileCount() == 1 && d->extraFaces().size() == 1) {
                stage = 1;
                w.rec.sim->face_api().set_fault("AI_deleteExtraFaces", c.fault);
                d->m_WidgetImage->tiles().at(0)->setChkState(true);
                w.popups.clear();
                d->m_BtnRemove->click();
            } else if (stage == 1 && w.popups.count() > 0) {
                stage = 2;
                said = w.popups.lastText();
                // Checked at the moment of the message, while the dialog exists: the tile and its
                // entry in the list must both still be there, or a later removal could not name
                // the picture.
                EXPECT_EQ(d->m_WidgetImage->tileCount(), 1);
                EXPECT_EQ(d->extraFaces().size(), 1) << "still listed";
                if (!c.again)
                    return true;
                // With the fault lifted the same picture is ticked and removed again. A list
                // emptied too early, or a request still counted as open, would show here as a
                // removal that does not go out.
                w.rec.sim->face_api().set_fault("AI_deleteExtraFaces", zt_devsim::FaceFault::None);
                d->m_WidgetImage->tiles().at(0)->setChkState(true);
                d->m_BtnRemove->click();
            } else if (stage == 2 && d->m_WidgetImage->tileCount() == 0) {
                stage = 3;
                listedAfter = d->extraFaces().size();
                tilesAfter = d->m_WidgetImage->tileCount();
                return true;
            }
            return false;
        });
        // The row without a second try ends at stage 2, the other has to reach 3; a time-out
        // leaves a lower number.
        EXPECT_EQ(stage, c.again ? 3 : 2);
        EXPECT_EQ(said, c.text == 9350 ? LoadStringFromID(9350).arg(1) : LoadStringFromID(c.text));
        if (!c.again)
            continue;
        EXPECT_EQ(listedAfter, 0);
        EXPECT_EQ(tilesAfter, 0);
        EXPECT_TRUE(zt_devsim::extra_faces(w.rec.sim->face_api(), w.faceId).empty()) << "the second removal reached it";
        const QJsonObject last = itemLastBody(w.rec, "AI_deleteExtraFaces").value("data").toObject();
        // The repeated request names exactly one picture, so the failed attempt did not leave its
        // entry in the next one.
        EXPECT_EQ(last.value("ExtFaceInfo").toArray().size(), 1);
    }
}

// A recorder on its own protocol whose face link comes up again and again
// while its group answers never come (too large to read): the groups are
// asked with a pause that grows, not at every link-up, and the operator is
// told once; an answer ends the pause.
TEST(FaceGroupsAsk, ALinkThatKeepsComingUpAsksWithAGrowingPauseAndSaysItOnce)
{
    facetest::SessionDevice s;
    ASSERT_TRUE(s.ok);
    zt_fake::PopupSpy popups;
    // Counts the questions for the groups among all face requests by msgType and tag together, so
    // other requests sent by the session do not disturb the number.
    auto asks = [] {
        size_t n = 0;
        for (const auto& c : recording_backend::calls("zt_send_human_face_param"))
            n += c.args.at(1).find("AI_getGroupConfig") != std::string::npos &&
                         c.args.at(1).find("FDGroup_getInitGroupConfig_VMS") != std::string::npos
                     ? 1
                     : 0;
        return n;
    };
    // Delivers the text as the session's event, and sendEvent() handles it before returning. The
    // event may therefore point into text without a copy, and a count taken right after already
    // includes the effect.
    auto faceSession = [&](const QByteArray& text) {
        QDevDataEvent e(DevEvent_FaceParam, text.constData(), text.size(), s.d);
        QCoreApplication::sendEvent(s.d, &e);
    };
    // The start of the session may have asked already; only the difference belongs to the link-ups
    // below.
    const size_t before = asks();
    // 75 link-ups in 1.5 s (pauses of 0.1, 0.2, 0.4 and 0.8 s under the tests' time scale).
    for (int i = 0; i < 75; ++i) {
        faceSession(R"({"status":"success"})");
        QTest::qWait(20);
    }
    // The pauses 0.1 + 0.2 + 0.4 + 0.8 s fill the 1.5 s, which makes about five questions instead
    // of 75. The limits 2 and 8 leave room for a slow machine, on which the waits last longer.
    const size_t storm = asks() - before;
    EXPECT_GE(storm, 2u);
    EXPECT_LE(storm, 8u) << "asked at every link-up";
    int told = 0;
    for (const auto& m : popups.shown())
        told += m.text == LoadStringFromID(10501).arg(s.d->m_Name) ? 1 : 0;
    EXPECT_EQ(told, 1);
    // The answer comes: the next link-up asks at once, and a later trouble is told again.
    faceSession(R"({"msgType":"AI_getGroupConfig","data":{"MsgId":"FDGroup_getInitGroupConfig_VMS","Result":0,"Group":[{"Id":3,"Name":"Block"}]}})");
    // Read after the answer and before the next link-up. Exactly one more is expected with no
    // waiting in between, so the question must go out directly and not after a leftover pause.
    const size_t answered = asks();
    faceSession(R"({"status":"success"})");
    EXPECT_EQ(asks(), answered + 1);
}

// A snapped face of an alarm card added to a library group against every
// form of answer the device speaks: what the operator is told (once),
// whether the dialog ends as added, and what the device holds. The road's
// row; one column per form.
TEST(FaceItemDialog, AddingFromAnAlarmAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    for (AnswerForm form : zt_devsim::all_answer_forms()) {
        const std::string name = zt_devsim::answer_form_name(form);
        // The same split as in the columns above, but computed: an answer that comes twice counts
        // as added, and the cut, held and oversized ones are carried out by the device without the
        // dialog learning of it.
        const bool added = form == AnswerForm::Success || form == AnswerForm::Twice;
        const bool carriedOut = added || form == AnswerForm::Cut || form == AnswerForm::Held || form == AnswerForm::Sized;
        ItemWorld w;
        zt_devsim::AnswerFormSpec spec;
        spec.form = form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        // Can be set before the dialog exists, as it concerns only the path that adds faces, and
        // the add mode with an unmatched alarm sends nothing there until OK is clicked.
        w.rec.sim->face_api().set_answer_form("/API/AI/Faces/Add", spec);
        auto* d = new FaceItemInfo(FaceItemInfo::AddMode, w.rec.device, w.unmatched());
        d->InitAddToWidget(5);
        // For the forms that succeed the condition is an empty function, so the dialog must close
        // itself. For the others it ends the run at the first message, since the dialog stays open
        // after a failure.
        const int result = itemFrame(d, [&] {
            QTest::keyClicks(d->m_EdtName, QStringLiteral("New Visitor"));
            d->m_BtnOK->click();
        }, added ? std::function<bool()>() : [&] { return w.popups.count() > 0; });
        // A second copy of the answer or a second message would come in this time, after the
        // dialog is gone.
        QTest::qWait(200);
        // Added: the dialog closes and says nothing; otherwise one failure is said.
        EXPECT_EQ(w.popups.count(), added ? 0 : 1) << w.popups.lastText().toStdString() << " | " << name;
        EXPECT_EQ(result == 1, added) << name;
        bool held = false;
        // Name and group are both compared, so a face stored in another group than the picked 5
        // does not count.
        for (const auto& f : zt_devsim::library_faces(w.rec.sim->face_api()))
            held = held || (f.name == "New Visitor" && f.group == 5);
        EXPECT_EQ(held, carriedOut) << name;
    }
}
