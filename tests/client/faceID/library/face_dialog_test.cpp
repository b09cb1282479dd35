// The library face dialog and the removal from several devices, against two
// simulated face recorders on loopback: the validators, the group list, the
// picture from a file (checked before it is taken), the save across devices
// (a missing group created first, the own device changed and the others
// added to, refusals, hub failures and the watchdog), the extra pictures and
// the removal with one answer per device.
#include "face_test_support.h"

#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztequipmentmodel.h"
#include "ztapplytodevicemodel.h"
#include "ztfaceconfigaddfacedialog.h"
#include "ztfaceconfigdevicedialog.h"
#include "ztfacepicwidget.h"
#include "ztfaceimagewidget.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztsearchpicwidget.h"
#include "ztfaceconfigmodel.h"
#include "ztlibraryfacepage.h"
#include "ztrecognition.h"
#include "ztpicselwidget.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Answers the windows that open while it lives: the picture-source
// question (0 local file, 1 snapshot, -1 closed) and the file dialog.
struct DialogAnswers {
    // Set before each click that opens a window, since poll reads the current values when it finds
    // one.
    int source = 0;
    // An empty list cancels the file dialog.
    QStringList files;
    // The snapshot picker: pick its first picture (true) or close it.
    bool pickSnapshot = true;
    // The picture of the chosen snapshot as base64 text, read from the picker before its OK button
    // is clicked.
    QString picked;
    // The value of the shared engine flag when the picker was first found open; -1 means no picker
    // was seen.
    int engineSeen = -1;
    // A member, so the answering stops with the object and the captured this stays valid for each
    // call.
    QTimer timer;
    DialogAnswers()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(20);
    }
    // Looks through the open windows every 20 ms, which works while the code under test sits in a
    // modal event loop. The state is kept in properties on the window itself: a plain question is
    // answered in one visit, while the snapshot picker needs one visit to start the search and a
    // later one, when tiles are there, to choose.
    void poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->property("zt_answered").toBool())
                continue;
            if (auto* fd = qobject_cast<QFileDialog*>(w)) {
                // Marked before it is acted on: accept, reject and click can run events, and a
                // poll entered from there must find the window as answered.
                w->setProperty("zt_answered", true);
                if (files.isEmpty()) {
                    fd->reject();
                    continue;
                }
                // The directory is set first because just the file names are typed below.
                fd->setDirectory(QFileInfo(files.first()).absolutePath());
                QStringList quoted;
                // Names in quotes with a space between them are the form in which Qt's file dialog
                // takes more than one, as in "good.jpg" "second.jpg".
                for (const QString& f : files)
                    quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
                // The name field of Qt's own dialog widget, found by its object name; a native
                // dialog of the platform has no such child.
                fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(QLatin1Char(' ')));
                // accept() is protected in QFileDialog but public in QDialog. The call is virtual,
                // so the file dialog's own checks still run.
                static_cast<QDialog*>(fd)->accept();
            } else if (auto* frame = qobject_cast<Dialog_Base*>(w)) {
                if (auto* picker = frame->findChild<ZTRepeatSelSnapedFacePicDialog*>()) {
                    if (!pickSnapshot) {
                        w->setProperty("zt_answered", true);
                        frame->reject();
                    } else if (!w->property("zt_searched").toBool()) {
                        // The picker searches when asked; the engine flag is its caller's until then.
                        w->setProperty("zt_searched", true);
                        // Read before the search is started, as this is the value the caller
                        // opened the picker with.
                        engineSeen = FaceOperateObj::s_EngineType;
                        // Queued, so the search begins after this poll has returned and not in the
                        // middle of the walk over the windows.
                        QTimer::singleShot(0, picker->m_pBtnSearch, &QPushButton::click);
                    } else if (!picker->m_pWidSelPic->tiles().isEmpty()) {
                        w->setProperty("zt_answered", true);
                        ZTFaceImageWidget* tile = picker->m_pWidSelPic->tiles().at(0);
                        // Press and release are sent as separate events to the first tile, the way
                        // a user selects it, so the widget's own mouse handling makes the choice.
                        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
                        QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(40, 60));
                        picked = picker->m_pWidSelPic->picMap().value(tile).value("FaceImage").toString();
                        // Comes last, since the picker and its tiles may not be used once it has
                        // been accepted.
                        picker->m_pBtnOk->click();
                    }
                    continue;
                }
                auto* choice = frame->findChild<AddOptionDialog*>();
                // A frame with neither a picker nor the source question is not marked and is
                // looked at again at the next tick; the dialog under test stands in such a frame.
                if (!choice)
                    continue;
                w->setProperty("zt_answered", true);
                if (source == 0)
                    choice->m_pBtnLocal->click();
                else if (source == 1)
                    choice->m_pBtnCaptrue->click();
                else
                    frame->reject();
            }
        }
    }
};

// Whether the dialog waits at any event handled while this stands, or as it
// ends.
struct WaitSeen : clienttest::EachEvent {
    // The flag is raised and not cleared here, so one glimpse of the wait is enough. It has to be
    // sampled during the events because a wait can begin and end inside a single click(), after
    // which there is nothing left to see. The bool must outlive this object.
    WaitSeen(std::function<bool()> waiting, bool* seen)
        : EachEvent([waiting = std::move(waiting), seen] { *seen = *seen || waiting(); })
    {
    }
};

// The order of the members matters as they are built from top to bottom: the device list stands
// before the two simulators that are given it. The static helpers work on a device or on the
// apply-to-devices table, which comes from the service locator and is not part of this struct.
struct TwoDevices {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice a{devices, 81, QStringLiteral("Face NVR A")};
    zt_fake::FaceSimDevice b{devices, 82, QStringLiteral("Face NVR B")};
    QTemporaryDir dir;
    zt_fake::PopupSpy popups;

    // The helper picture comes as base64 text, so it is decoded before writing; a test can decode
    // the same text again to know the exact bytes of the file.
    QString jpeg(const QString& name, const QColor& colour)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromBase64(facetest::picture(colour).toLatin1()));
        return path;
    }
    // The msgTypes a simulator got, in order (the groups read at login aside).
    static QStringList ops(zt_fake::FaceSimDevice& d)
    {
        // Each call walks the whole log, so the result grows with the run. Requests for extra
        // pictures stay in the list, and the tests that do not care for them remove them.
        QStringList out;
        for (const zt_devsim::FaceRequest& r : d.sim->face_api().requests()) {
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
            const QString type = body.value("msgType").toString();
            if (type != QLatin1String("AI_getGroupConfig"))
                out << type;
        }
        return out;
    }
    // When a message was sent more than once the last body wins. An empty object means it was not
    // sent, which the save test uses for a device that was not ticked.
    static QJsonObject lastBody(zt_fake::FaceSimDevice& d, const char* type)
    {
        QJsonObject last;
        for (const zt_devsim::FaceRequest& r : d.sim->face_api().requests()) {
            const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
            if (body.value("msgType").toString() == QLatin1String(type))
                last = body;
        }
        return last;
    }
    // The row of a device in the shared apply-to-devices table.
    static ApplyToDevice* row(const QString& name)
    {
        // Looked up by name at each use, so no pointer is kept while the rows of the shared table
        // may change.
        for (ApplyToDevice* r : Model_ServiceLocator::getApplyToDeviceModel()->m_listDev)
            if (r->name == name)
                return r;
        return nullptr;
    }
    // Goes through setData with the check role and not to the field of the row, so whatever the
    // model does on a change of the tick is done here too. A name that is not in the table changes
    // nothing.
    static void tick(const QString& name, bool on)
    {
        ZTApplyToDeviceModel* m = Model_ServiceLocator::getApplyToDeviceModel();
        for (int i = 0; i < m->m_listDev.size(); ++i)
            if (m->m_listDev.at(i)->name == name)
                m->setData(m->index(i, 0), on ? Qt::Checked : Qt::Unchecked, ZTApplyToDeviceModel::kCheckRole);
    }
};

// Runs content in its frame; `act` runs inside the run, the frame closes
// when `done` holds (or after 30 s); the frame's result.
int runFrame(QWidget* content, const std::function<void()>& act, const std::function<bool()>& done)
{
    Dialog_Base frame(content, QStringLiteral("test"), nullptr, true, 0);
    QTimer poll;
    // With a null done the frame ends by the dialog's own result or after 30 s with -3, as in the
    // test without the table.
    QObject::connect(&poll, &QTimer::timeout, &frame, [&] {
        if (done && done())
            frame.closeDialog(-2);
    });
    QTimer::singleShot(30000, &frame, [&] { frame.closeDialog(-3); });
    QTimer::singleShot(0, &frame, [&] {
        // act can take long, because a click inside it may run a modal dialog or a whole wait.
        // Polling starts when it has returned, so a done that simply returns true closes the frame
        // right after act, while the 30 s have been running since before it.
        act();
        poll.start(20);
    });
    return frame.exec();
}

// The phone number is a fixed string of digits, the form its validator accepts. setText does not
// consult the validators, so an empty name can be set in the same way.
void fill(ZTFaceConfigAddFaceDialog* d, const QString& name, const QString& age)
{
    d->m_pLineNameEditPage->setText(name);
    d->m_pLineAgeEditPage->setText(age);
    d->m_pLinePhoneNumEditPage->setText(QStringLiteral("5550100"));
}

} // namespace

TEST(FaceDialog, ValidatorsAndTheGroupList)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::DeviceSpec s;
    s.id = 90;
    s.name = QStringLiteral("Groups NVR");
    s.face = true;
    s.faceGroups = zt_fake::standardFaceGroups();
    // Two groups are added to the standard ones: Stranger, which the dialog must leave out, and
    // Guests, which it must offer.
    s.faceGroups.insert(9, QJsonObject{{"Id", 9}, {"Name", "Stranger"}});
    s.faceGroups.insert(7, QJsonObject{{"Id", 7}, {"Name", "Guests"}});
    DeviceIteminfo* d = devices.addDevice(s);
    auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, d);
    QStringList groups;
    for (int i = 0; i < dlg->m_pComboxGroup->count(); ++i)
        groups << dlg->m_pComboxGroup->itemText(i);
    QStringList expected;
    // The expectation leaves out group 4 and the name Stranger and otherwise keeps the order of
    // the map, so a change in the order of the list fails as well as a wrong entry.
    for (auto it = s.faceGroups.constBegin(); it != s.faceGroups.constEnd(); ++it)
        if (it.key() != 4 && it.value().value("Name").toString() != "Stranger")
            expected << it.value().value("Name").toString();
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(dlg->m_pComboSexEditPage->itemText(0), LoadStringFromID(1017));

    // The age limit lies at 255, so 256 is refused. Invalid, unlike Intermediate, means that the
    // line edit does not take the keystroke leading there; phone number and id code take digits
    // without a sign or a dash.
    const struct {
        QLineEdit* edit;
        const char* text;
        QValidator::State state;
    } rows[] = {
        {dlg->m_pLineAgeEditPage, "255", QValidator::Acceptable}, {dlg->m_pLineAgeEditPage, "199", QValidator::Acceptable},
        {dlg->m_pLineAgeEditPage, "42", QValidator::Acceptable},  {dlg->m_pLineAgeEditPage, "256", QValidator::Invalid},
        {dlg->m_pLineAgeEditPage, "4a", QValidator::Invalid},     {dlg->m_pLineAgeEditPage, "3000", QValidator::Invalid},
        {dlg->m_pLinePhoneNumEditPage, "0123456789", QValidator::Acceptable},
        {dlg->m_pLinePhoneNumEditPage, "+4930", QValidator::Invalid},
        {dlg->m_pLineIdCodeEditPage, "1234", QValidator::Acceptable}, {dlg->m_pLineIdCodeEditPage, "12-34", QValidator::Invalid},
    };
    for (const auto& row : rows) {
        // validate() takes the text and the cursor position by reference and may change them, so
        // each row works on copies.
        QString t = QString::fromLatin1(row.text);
        int pos = 0;
        EXPECT_EQ(row.edit->validator()->validate(t, pos), row.state) << row.edit->objectName().toStdString() << " " << row.text;
    }
    // This dialog was not put into a frame, so the test deletes it itself.
    delete dlg;

    // A device without groups says so; the list stays empty.
    zt_fake::PopupSpy popups;
    // The same specification is used again under another id and name, now without groups.
    s.id = 91;
    s.name = QStringLiteral("No groups");
    s.faceGroups.clear();
    auto* empty = new ZTFaceConfigAddFaceDialog(nullptr, devices.addDevice(s));
    EXPECT_EQ(empty->m_pComboxGroup->count(), 0);
    EXPECT_TRUE(popups.showedText(1314));
    delete empty;
}

// One dialog goes through all cases in turn, so each starts from the picture the one before left.
// A refused or cancelled choice must leave both the shown picture and the record to be saved as
// they were, and a good one must replace both.
TEST(FaceDialog, PicturesFromAFileAreCheckedAndTheLastGoodOneStays)
{
    TwoDevices w;
    ASSERT_TRUE(w.a.ok);
    const QString good = w.jpeg("good.jpg", QColor(200, 40, 40));
    const QString second = w.jpeg("second.jpg", QColor(40, 200, 40));
    const QString text = w.dir.filePath("text.jpg");
    {
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture at all");
    }
    const QString empty = w.dir.filePath("empty.jpg");
    // Opening for writing creates the file, and the temporary object closes it at the end of the
    // statement, which leaves zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString big = w.dir.filePath("big.jpg");
    {
        QFile f(big);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromBase64(facetest::picture(QColor(1, 2, 3), "JPG", 900, 900).toLatin1()));
    }
    // A setting shared by the whole process; the old value is kept here and put back after the
    // run, so that later tests see the usual bound.
    auto& bound = ZTAppSettings::instance()->facePictureFileBytes;
    const int oldBound = bound.value();
    // One byte below the size of the large picture, so that file is just over the bound. The
    // assertion below makes sure the good picture is smaller than the large one.
    bound.setDefault(int(QFileInfo(big).size() - 1));
    ASSERT_LT(QFileInfo(good).size(), QFileInfo(big).size());

    auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
    dlg->m_nMode = 0;
    DialogAnswers answers;
    const struct {
        const char* what;
        int source;
        QStringList files;
        // Above 0, the message with this id must show; -1 leaves the popups unchecked.
        int text; // 0: taken
        // The file whose bytes the dialog must hold after the case, not the one chosen in it.
        QString shown;
    } cases[] = {
        {"a JPEG", 0, {good}, 0, good},
        {"a cancelled choice", 0, {}, 1280, good},
        {"two files", 0, {good, second}, 1280, good},
        {"not a picture", 0, {text}, 9160, good},
        {"an empty file", 0, {empty}, 9158, good},
        {"beyond the bound", 0, {big}, 9159, good},
        {"the source question closed", -1, {second}, -1, good},
        {"another JPEG", 0, {second}, 0, second},
        {"the snapshot picker closed", 1, {}, -1, second},
    };
    runFrame(dlg, [&] {
        for (const auto& c : cases) {
            w.popups.clear();
            answers.source = c.source;
            answers.files = c.files;
            answers.pickSnapshot = QByteArray(c.what) == "a device snapshot";
            // Reset before each click, so the check after it shows that the dialog leaves the flag
            // at 0 whichever way the choice ended.
            FaceOperateObj::s_EngineType = 0;
            // The click returns when the question and the dialogs behind it have been answered by
            // the timer, so the result can be checked on the following lines.
            dlg->m_pBtnChangeHead->click();
            EXPECT_EQ(FaceOperateObj::s_EngineType, 0) << c.what << ": the engine flag after every way out";
            QByteArray bytes;
            if (c.shown.isEmpty()) {
                EXPECT_EQ(answers.engineSeen, 1) << "the picker runs with the engine flag";
                ASSERT_FALSE(answers.picked.isEmpty());
                bytes = QByteArray::fromBase64(answers.picked.toLatin1());
            } else {
                QFile f(c.shown);
                f.open(QIODevice::ReadOnly);
                bytes = f.readAll();
            }
            EXPECT_EQ(dlg->m_PicWidEditPage->m_picData, bytes) << c.what;
            // The dialog holds the picture twice, as raw bytes for display and as base64 text in
            // the record that is sent; the two must not drift apart.
            EXPECT_EQ(dlg->m_newFace.value("Image1").toString(), QString::fromLatin1(bytes.toBase64())) << c.what;
            // The message names the bound in KiB, rounded up: a bound of 2049 bytes gives (2049 +
            // 1023) / 1024 = 3.
            if (c.text == 9159)
                EXPECT_EQ(w.popups.lastText(), LoadStringFromID(9159).arg((bound.value() + 1023) / 1024)) << c.what;
            else if (c.text > 0)
                EXPECT_TRUE(w.popups.showedText(c.text)) << c.what;
            else if (c.text == 0) {
                EXPECT_EQ(w.popups.count(), 0) << c.what << w.popups.lastText().toStdString();
            }
        }
    }, [] { return true; });
    bound.setDefault(oldBound);
}

// Device A is the dialog's own device and B the other one. Each case checks three things: which
// messages each simulator got and in what order, the state each row of the table ends in, and what
// the two libraries hold afterwards.
TEST(FaceSave, AcrossDevices)
{
    struct Case {
        const char* what;
        int mode;             // 0 add, 1 change the own device's face
        bool bLacksGroup;     // B has no group of the chosen name
        const char* bFailure; // an item failure asked of B's simulator
        bool tickB;
        // The messages expected in order. For A the requests for extra pictures are left out,
        // since changing a face brings them in addition.
        QStringList aOps, bOps;
        QString aState, bState;
        // The id of a message that must show, or 0 when none is asked for.
        int text;
    };
    const QString saved = LoadStringFromID(1847);
    // With mode 1 just A gets a change, because the face is in A's library; B gets an add without
    // an id. A refusal by B still reads "Failed to Edit", as the wording follows the mode and not
    // the message sent.
    const Case cases[] = {
        {"add to both", 0, false, nullptr, true, {"AI_addFaces"}, {"AI_addFaces"}, saved, saved, 0},
        {"the group made first", 0, true, nullptr, true, {"AI_addFaces"}, {"AI_addGroup", "AI_addFaces"}, saved, saved, 0},
        {"change here, add there", 1, false, nullptr, true, {"AI_modifyFaces"}, {"AI_addFaces"}, saved, saved, 0},
        // The refused group ends its row failed, with the group's message.
        {"group refused", 0, true, "AI_addGroup", true, {"AI_addFaces"}, {"AI_addGroup"}, saved, "Failed to add", 1283},
        {"face refused", 0, false, "AI_addFaces", true, {"AI_addFaces"}, {"AI_addFaces"}, saved, "Failed to add", 0},
        {"change refused there", 1, false, "AI_addFaces", true, {"AI_modifyFaces"}, {"AI_addFaces"}, saved, "Failed to Edit", 0},
        {"only the own device", 0, false, nullptr, false, {"AI_addFaces"}, {}, saved, QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoDevices w;
        ASSERT_TRUE(w.a.ok && w.b.ok);
        // The group has to go from both places: from the simulator, so that the device lacks it,
        // and from the client's own list of B's groups, where it has the key 5.
        if (c.bLacksGroup) {
            std::vector<zt_devsim::FaceGroup> groups;
            for (const zt_devsim::FaceGroup& g : zt_devsim::standard_face_groups())
                if (g.name != "Visitors")
                    groups.push_back(g);
            w.b.sim->face_api().set_groups(groups);
            w.b.device->m_FaceGroups.remove(5);
        }
        if (c.bFailure)
            zt_devsim::set_face_item_failure(w.b.sim->face_api(), c.bFailure, 1);
        zt_devsim::LibraryFace existing;
        existing.name = "Old name";
        existing.group = 5;
        existing.image = facetest::picture(QColor(9, 9, 9)).toStdString();
        // A holds this face in every case, also in those that add a new one, where it must not be
        // mistaken for the result: the checks look for the new name.
        const int64_t id = zt_devsim::add_library_face(w.a.sim->face_api(), existing);
        const QString picture = w.jpeg("face.jpg", QColor(30, 60, 200));
        auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
        dlg->m_pComboxGroup->setCurrentText("Visitors");
        if (c.mode == 1)
            dlg->initDataByObj(QJsonObject{{"Id", double(id)}, {"GrpId", 5}, {"Name", "Old name"}, {"Age", 30},
                                           {"Image1", QString::fromStdString(existing.image)}});
        dlg->m_nMode = c.mode;
        DialogAnswers answers;
        answers.files = QStringList{picture};
        bool waited = false;
        runFrame(dlg, [&] {
            // An added face needs a picture from the file dialog, while a change keeps the one
            // loaded with the face.
            if (c.mode == 0)
                dlg->m_pBtnChangeHead->click();
            fill(dlg, "New person", "41");
            if (c.tickB)
                TwoDevices::tick("Face NVR B", true);
            // Stands through the click and ends with this function, so each event handled during
            // the save is looked at, and once more the moment after.
            const WaitSeen seen([&] { return dlg->isWaiting(); }, &waited);
            dlg->m_pBtnSaveEditPage->click();
        }, [&] {
            // Both answered (or B was not asked): every row at rest.
            ApplyToDevice* ra = TwoDevices::row("Face NVR A");
            ApplyToDevice* rb = TwoDevices::row("Face NVR B");
            // An unticked B is expected with an empty state, and a null QString compares equal to
            // an empty one.
            return ra && rb && ra->state == c.aState && rb->state == c.bState && !dlg->isWaiting();
        });
        EXPECT_TRUE(waited) << "the indicator covered the wait";
        QStringList aOps = TwoDevices::ops(w.a), bOps = TwoDevices::ops(w.b);
        // Whether the dialog asked for extra pictures is not the point of this test.
        aOps.removeAll("AI_getExtraFaces");
        EXPECT_EQ(aOps, c.aOps);
        EXPECT_EQ(bOps, c.bOps);
        if (c.text) {
            EXPECT_TRUE(w.popups.showedText(c.text));
        }
        // What the libraries hold.
        const QByteArray pictureBytes = QByteArray::fromBase64(
            (c.mode == 0 ? facetest::picture(QColor(30, 60, 200)) : QString::fromStdString(existing.image)).toLatin1());
        auto find = [&](zt_fake::FaceSimDevice& d) -> const zt_devsim::LibraryFace* {
            // Static, so the returned pointer stays valid after the call, but only until the next
            // one refills the list. What is needed of A's face is therefore read before B is
            // looked at, and for B the pointer is just compared with null.
            static std::vector<zt_devsim::LibraryFace> faces;
            faces = zt_devsim::library_faces(d.sim->face_api());
            for (const zt_devsim::LibraryFace& f : faces)
                if (f.name == "New person")
                    return &f;
            return nullptr;
        };
        const zt_devsim::LibraryFace* fa = find(w.a);
        ASSERT_TRUE(fa);
        EXPECT_EQ(fa->age, 41);
        EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(fa->image)), pictureBytes);
        if (c.mode == 1) {
            EXPECT_EQ(fa->id, id) << "changed in place";
        }
        const QJsonObject bAdd = TwoDevices::lastBody(w.b, "AI_addFaces");
        if (!bAdd.isEmpty()) {
            const QJsonObject rec = bAdd.value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
            EXPECT_FALSE(rec.contains("Id")) << "an add carries no id";
            // The record must carry B's own id for the group. Where the group was made on B first,
            // the client's list of B's groups ends in the new id 6, and that is the one to send;
            // otherwise it is 5.
            EXPECT_EQ(rec.value("GrpId").toVariant().toLongLong(), w.b.device->m_FaceGroups.lastKey() == 6 ? 6 : 5);
        }
        const zt_devsim::LibraryFace* fb = find(w.b);
        // B holds the face exactly when it was ticked and refused nothing, neither the group nor
        // the face.
        EXPECT_EQ(fb != nullptr, c.tickB && !c.bFailure);
        if (c.bLacksGroup && !c.bFailure) {
            const QJsonObject group = TwoDevices::lastBody(w.b, "AI_addGroup").value("data").toObject();
            // A new group goes out with the id -1, as the device gives it the real one.
            EXPECT_EQ(group.value("Group").toArray().at(0).toObject(),
                      (QJsonObject{{"Name", "Visitors"}, {"DetectType", 0}, {"Id", -1}}));
        }
    }
}

// A library face id past 2^53 (more than a double holds), as the device's
// text gives it: its extra pictures are asked for and the change is made to
// that face, not to a neighbour's id.
TEST(FaceSave, AFaceIdPastTwoToTheFiftyThirdIsChangedInPlace)
{
    // 9007199254740993, the first whole number a double cannot hold: passed through one it becomes
    // 9007199254740992, the id of another face.
    const qint64 kBig = (qint64(1) << 53) + 1;
    TwoDevices w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    zt_devsim::LibraryFace existing;
    existing.id = kBig;
    existing.name = "Old name";
    existing.group = 5;
    existing.image = facetest::picture(QColor(9, 9, 9)).toStdString();
    ASSERT_EQ(zt_devsim::add_library_face(w.a.sim->face_api(), existing), kBig);
    // Parsed from text as a device's reply would be, so the id takes the way through the JSON
    // parser.
    const QByteArray text = "{\"Id\":" + QByteArray::number(kBig) + ",\"GrpId\":5,\"Name\":\"Old name\",\"Age\":30,"
                            "\"Image1\":\"" + QByteArray::fromStdString(existing.image) + "\"}";
    const QJsonObject face = QJsonDocument::fromJson(text).object();
    // Makes sure the parser itself kept all digits. If it rounded, the checks further down would
    // say nothing about the dialog.
    ASSERT_EQ(face.value("Id").toVariant().toLongLong(), kBig);
    auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
    dlg->m_pComboxGroup->setCurrentText("Visitors");
    dlg->initDataByObj(face);
    dlg->m_nMode = 1;
    runFrame(dlg, [&] {
        fill(dlg, "New person", "41");
        dlg->m_pBtnSaveEditPage->click();
    }, [&] {
        ApplyToDevice* ra = TwoDevices::row("Face NVR A");
        return ra && ra->state == LoadStringFromID(1847) && !dlg->isWaiting();
    });
    // Read through toVariant().toLongLong(), which takes the number as an integer; reading it as a
    // double would hide the very loss this test is about.
    EXPECT_EQ(TwoDevices::lastBody(w.a, "AI_getExtraFaces")["data"].toObject()["FaceId"].toVariant().toLongLong(), kBig);
    const QJsonObject rec =
        TwoDevices::lastBody(w.a, "AI_modifyFaces")["data"].toObject()["FaceInfo"].toArray().at(0).toObject();
    EXPECT_EQ(rec.value("Id").toVariant().toLongLong(), kBig);
    const std::vector<zt_devsim::LibraryFace> faces = zt_devsim::library_faces(w.a.sim->face_api());
    // Still a single face: the save changed the one there and did not add a second beside it.
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].id, kBig);
    EXPECT_EQ(faces[0].name, "New person") << "changed in place";
}

TEST(FaceSave, NothingToSendFailuresAndTheWatchdog)
{
    // No ticked online device: said at once, nothing sent, no indicator.
    {
        TwoDevices w;
        ASSERT_TRUE(w.a.ok);
        auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
        dlg->m_nMode = 1;
        dlg->initDataByObj(QJsonObject{{"Id", 5}, {"GrpId", 2}, {"Name", "X"}, {"Image1", facetest::picture(Qt::red)}});
        bool waited = false;
        runFrame(dlg, [&] {
            // The dialog's own device is ticked to begin with, so the tick is taken away to leave
            // nothing to send to.
            TwoDevices::tick("Face NVR A", false);
            const WaitSeen seen([&] { return dlg->isWaiting(); }, &waited);
            dlg->m_pBtnSaveEditPage->click();
        }, [] { return true; });
        EXPECT_FALSE(waited);
        EXPECT_TRUE(w.popups.showedText(485));
        QStringList ops = TwoDevices::ops(w.a);
        // Loading the face may ask for its extra pictures; apart from that the device must have
        // heard nothing.
        ops.removeAll("AI_getExtraFaces");
        EXPECT_TRUE(ops.isEmpty());
    }
    // The checks before anything goes: no picture, no name or age.
    {
        TwoDevices w;
        auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
        dlg->m_nMode = 0;
        runFrame(dlg, [&] {
            fill(dlg, "A", "20");
            dlg->m_pBtnSaveEditPage->click();
            EXPECT_TRUE(w.popups.showedText(1315));
            // Puts a picture straight into the record, which passes the picture check without a
            // file dialog and lets the check of name and age come up next.
            dlg->m_newFace.insert("Image1", facetest::picture(Qt::red));
            fill(dlg, QString(), "20");
            dlg->m_pBtnSaveEditPage->click();
            EXPECT_TRUE(w.popups.showedText(1316));
        }, [] { return true; });
        EXPECT_TRUE(TwoDevices::ops(w.a).isEmpty());
    }
    // A reply the hub stops (plain non-zero result) and one the device never
    // sends (the request's own time-out): said by the hub, the indicator
    // closes, the row ends failed instead of waiting for ever.
    for (zt_devsim::FaceFault fault : {zt_devsim::FaceFault::ResultError, zt_devsim::FaceFault::NoAnswer}) {
        TwoDevices w;
        w.a.sim->face_api().set_fault("AI_addFaces", fault);
        // How long the simulator holds back before it gives up on the answer; it matters for the
        // NoAnswer pass alone.
        w.a.sim->face_api().set_no_answer_ms(9000);
        auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
        dlg->m_nMode = 0;
        dlg->m_newFace.insert("Image1", facetest::picture(Qt::red));
        bool waited = false;
        runFrame(dlg, [&] {
            fill(dlg, "Late", "20");
            const WaitSeen seen([&] { return dlg->isWaiting(); }, &waited);
            dlg->m_pBtnSaveEditPage->click();
        }, [&] { return !dlg->isWaiting(); });
        EXPECT_TRUE(waited);
        // The row must leave its adding state together with the wait, or it would show an add as
        // still running that nobody is waiting for.
        EXPECT_EQ(TwoDevices::row("Face NVR A")->state, QStringLiteral("Failed to add"));
        EXPECT_TRUE(w.popups.showedText(1312));
    }
    // A request that goes nowhere (a face session not open): only the
    // watchdog ends the wait, silently.
    {
        modeltest::Registry r;
        zt_fake::FakeDevices devices;
        zt_fake::DeviceSpec s;
        s.id = 95;
        s.name = QStringLiteral("Session NVR");
        s.face = true;
        s.faceGroups = zt_fake::standardFaceGroups();
        DeviceIteminfo* d = devices.addDevice(s);
        // Marks the device as online so that the save goes to it, although no simulator stands
        // behind it and no answer can come.
        d->m_LoginStatus = 1;
        zt_fake::PopupSpy popups;
        auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, d);
        dlg->m_nMode = 0;
        dlg->m_newFace.insert("Image1", facetest::picture(Qt::red));
        QElapsedTimer t;
        runFrame(dlg, [&] {
            fill(dlg, "Nobody", "20");
            t.start();
            dlg->m_pBtnSaveEditPage->click();
        }, [&] { return !dlg->isWaiting(); });
        // The wait is 6 s here, a tenth of 60 s, with half a second allowed for the timer. The
        // upper bound lies below the 30 s after which runFrame would close the frame by force.
        EXPECT_GE(t.elapsed(), 5500) << "the watchdog, a tenth of 60 s";
        EXPECT_LT(t.elapsed(), 20000);
        EXPECT_EQ(popups.count(), 0);
        EXPECT_EQ(TwoDevices::row("Session NVR")->state, QStringLiteral("Failed to add")) << "given up with the wait";
    }
}

TEST(FaceSave, TheTableLessUseEndsWithTheDevicesAnswerAndAMissingResultFails)
{
    for (bool refused : {false, true}) {
        TwoDevices w;
        if (refused)
            zt_devsim::set_face_item_failure(w.a.sim->face_api(), "AI_addFaces", 1);
        auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
        // Without the table there are no rows to show an outcome, so the dialog has to end the
        // frame itself: with 1 when the device took the face and 0 when it refused.
        dlg->setTablehide();
        dlg->m_nMode = 0;
        dlg->m_newFace.insert("Image1", facetest::picture(Qt::blue));
        QJsonObject sent;
        const int result = runFrame(dlg, [&] {
            fill(dlg, "Clerk", "33");
            dlg->m_pBtnSaveEditPage->click();
            // Read inside the run, while the dialog still exists; it is the record as the save
            // left it.
            sent = dlg->getFaceObject();
        }, nullptr);
        EXPECT_EQ(result, refused ? 0 : 1);
        EXPECT_EQ(sent.value("Name").toString(), "Clerk");
        // A new face has no id of its own yet, so none may be in the record.
        EXPECT_FALSE(sent.contains("Id"));
    }
    // A face reply without "Result" is no success.
    TwoDevices w;
    auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
    dlg->m_nMode = 0;
    // Sets the row up by hand as if an add to this device were under way, so the slot called below
    // finds something to settle.
    TwoDevices::row("Face NVR A")->state = QStringLiteral("Adding face");
    TwoDevices::row("Face NVR A")->device = w.a.device;
    // Calls the slot directly with a reply that has no "Result". An absent result must not read as
    // 0, which would count as success.
    dlg->FaceConfigAddFaceDialogSlot(facetest::reply("FaceConfigAddFaceDialog_modifyFaces_VMS"), w.a.device);
    EXPECT_EQ(TwoDevices::row("Face NVR A")->state, QStringLiteral("Failed to add"));
    delete dlg;
}

TEST(FaceDialog, ExtraPicturesAndTypedParticularsStay)
{
    TwoDevices w;
    zt_devsim::seed_face_library(w.a.sim->face_api(), 1, std::string()); // pictures from the test cache
    auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
    dlg->initDataByObj(QJsonObject{{"Id", 1001}, {"GrpId", 2}, {"Name", "Staff 1"}, {"Age", 30},
                                   {"Image1", facetest::picture(Qt::green)}});
    dlg->m_nMode = 1;
    runFrame(dlg, [&] {
        // The extra pictures come in a separate answer after the face was loaded, so they are
        // waited for. A failed assertion here leaves this function, and the frame is then closed
        // as usual.
        ASSERT_TRUE(clienttest::waitFor([&] { return dlg->m_extraFaces.size() == 1; }));
        EXPECT_EQ(dlg->m_pComboxGroup->currentText(), "Allow list");
        // An add on the device: the strip is asked again, the typed name stays.
        zt_devsim::add_extra_face(w.a.sim->face_api(), 1001, facetest::picture(Qt::yellow).toStdString());
        // Typed before the strip is read again, as a reload of the whole face would put the stored
        // name back over it.
        dlg->m_pLineNameEditPage->setText("Typed, not saved");
        // Raises the signal the picture widget gives after an added picture, without going through
        // its dialogs.
        emit dlg->m_pAddPicEditPage->AddPicFinish();
        EXPECT_TRUE(clienttest::waitFor([&] { return dlg->m_extraFaces.size() == 2; }));
        EXPECT_EQ(dlg->m_pLineNameEditPage->text(), "Typed, not saved");
        // "Count" beyond the array: only what the array holds.
        QJsonArray two{QJsonObject{{"Id", 1}}, QJsonObject{{"Id", 2}}};
        // The smaller of "Count" and the length of the array decides: 5 announced with 2 sent
        // gives 2, and 1 announced with 2 sent gives 1. Going by the count alone would read past
        // the end of the array.
        dlg->OngetExtraFinish(QJsonObject{{"Count", 5}, {"ExtFaceInfo", two}});
        EXPECT_EQ(dlg->m_extraFaces.size(), 2);
        dlg->OngetExtraFinish(QJsonObject{{"Count", 1}, {"ExtFaceInfo", two}});
        EXPECT_EQ(dlg->m_extraFaces.size(), 1);
    }, [] { return true; });
}

// The faces 700 and 701 are put into both libraries under the same ids, and one press must send
// the same list to each ticked device. A refusal by B may not keep A from finishing, nor may A's
// success cover it.
TEST(FaceRemoval, TheSameFacesToEachChosenDeviceAndEachAnswerShows)
{
    for (bool bRefuses : {false, true}) {
        SCOPED_TRACE(bRefuses ? "B refuses" : "both remove");
        TwoDevices w;
        QList<QJsonObject> faces;
        for (int i = 0; i < 2; ++i) {
            zt_devsim::LibraryFace f;
            f.id = 700 + i;
            f.name = "Gone " + std::to_string(i);
            f.image = facetest::picture(Qt::gray).toStdString();
            zt_devsim::add_library_face(w.a.sim->face_api(), f);
            zt_devsim::add_library_face(w.b.sim->face_api(), f);
            faces << QJsonObject{{"Id", 700 + i}, {"Name", QString::fromStdString(f.name)}, {"GrpId", 2}};
        }
        if (bRefuses)
            zt_devsim::set_face_item_failure(w.b.sim->face_api(), "AI_deleteFaces", 1);
        auto* dlg = new ZTFaceConfigDeviceDialog(nullptr, w.a.device);
        dlg->faces = faces;
        EXPECT_EQ(TwoDevices::row("Face NVR A") != nullptr, true);
        bool waited = false;
        runFrame(dlg, [&] {
            TwoDevices::tick("Face NVR B", true);
            const WaitSeen seen([&] { return dlg->isWaiting(); }, &waited);
            dlg->m_pBtnOk->click();
        }, [&] {
            // Both rows must have reached their final text, so the run does not end with the first
            // answer.
            return TwoDevices::row("Face NVR A")->state == "Delete complete" &&
                   TwoDevices::row("Face NVR B")->state == (bRefuses ? "Delete failed" : "Delete complete");
        });
        EXPECT_TRUE(waited);
        for (zt_fake::FaceSimDevice* d : {&w.a, &w.b}) {
            const QJsonObject body = TwoDevices::lastBody(*d, "AI_deleteFaces").value("data").toObject();
            EXPECT_EQ(body.value("Count").toInt(), 2);
            EXPECT_EQ(body.value("FaceInfo").toArray().size(), 2);
            // The second entry is checked as well, which shows that the list holds both faces and
            // not the first one twice.
            EXPECT_EQ(body.value("FaceInfo").toArray().at(1).toObject().value("Id").toInt(), 701);
        }
        EXPECT_TRUE(zt_devsim::library_faces(w.a.sim->face_api()).empty());
        EXPECT_EQ(zt_devsim::library_faces(w.b.sim->face_api()).size(), bRefuses ? 2u : 0u);
        // The failure message belongs to the refusing pass; when both devices remove the faces
        // nothing is said.
        EXPECT_EQ(w.popups.showedText(1425), bRefuses);
    }
    // Nothing chosen: said at once, no indicator.
    TwoDevices w;
    auto* dlg = new ZTFaceConfigDeviceDialog(nullptr, w.a.device);
    // A face is chosen but no device, so the message is about the missing device and nothing goes
    // out.
    dlg->faces = {QJsonObject{{"Id", 1}}};
    bool waited = false;
    runFrame(dlg, [&] {
        TwoDevices::tick("Face NVR A", false);
        const WaitSeen seen([&] { return dlg->isWaiting(); }, &waited);
        dlg->m_pBtnOk->click();
    }, [] { return true; });
    EXPECT_FALSE(waited);
    EXPECT_TRUE(w.popups.showedText(485));
    EXPECT_TRUE(TwoDevices::ops(w.a).isEmpty());
}

TEST(FaceRemoval, EveryWayADeviceFailsEndsItsRowAndTheWaitBeforeTheWatchdog)
{
    // B refuses with a scalar code, answers without "Result", does not
    // answer within its request's time, or goes offline while asked; A
    // removes. Each row ends, and the wait with the last of them.
    const struct {
        const char* what;
        zt_devsim::FaceFault fault;
        // How long the simulator holds a request it will not answer. The 8000 ms of the offline
        // case outlast the 6 s watchdog, so a wait that ends in time there was ended by the device
        // going offline and not by an answer.
        int holdMs;
        bool offline;
    } cases[] = {{"scalar refusal", zt_devsim::FaceFault::ResultError, 0, false},
                 {"no Result", zt_devsim::FaceFault::NoResult, 0, false},
                 {"empty answer", zt_devsim::FaceFault::NoAnswer, 1500, false},
                 {"device offline", zt_devsim::FaceFault::NoAnswer, 8000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TwoDevices w;
        ASSERT_TRUE(w.a.ok && w.b.ok);
        zt_devsim::LibraryFace f;
        f.id = 710;
        f.name = "Gone";
        f.image = facetest::picture(Qt::gray).toStdString();
        zt_devsim::add_library_face(w.a.sim->face_api(), f);
        zt_devsim::add_library_face(w.b.sim->face_api(), f);
        w.b.sim->face_api().set_fault("AI_deleteFaces", c.fault);
        w.b.sim->face_api().set_no_answer_ms(c.holdMs);
        auto* dlg = new ZTFaceConfigDeviceDialog(nullptr, w.a.device);
        dlg->faces = {QJsonObject{{"Id", 710}, {"Name", "Gone"}, {"GrpId", 2}}};
        bool waited = false;
        QElapsedTimer t;
        // Stays at -1 until the click has returned; the click lasts as long as the wait does, so
        // the time taken right after it is the length of the wait.
        qint64 ended = -1;
        runFrame(dlg, [&] {
            TwoDevices::tick("Face NVR B", true);
            const WaitSeen seen([&] { return dlg->isWaiting(); }, &waited);
            if (c.offline)
                QTimer::singleShot(400, [&] {
                    // The status is changed first and then announced for id 82, which is B, so
                    // whoever hears the notice already reads the device as offline. At 400 ms the
                    // removal is out and unanswered.
                    w.b.device->m_LoginStatus = 0;
                    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(82);
                });
            t.start();
            dlg->m_pBtnOk->click();
            ended = t.elapsed();
        }, [&] { return ended >= 0; });
        EXPECT_TRUE(waited);
        // Ending in under 5 s shows that the failure itself settled the row, and not the watchdog
        // that would have done so in any case.
        EXPECT_LT(ended, 5000) << "before the watchdog (6 s here)";
        EXPECT_EQ(TwoDevices::row("Face NVR A")->state, QStringLiteral("Delete complete"));
        EXPECT_EQ(TwoDevices::row("Face NVR B")->state, QStringLiteral("Delete failed"));
        // Said once: by the hub where it read the failure itself, else by the page.
        EXPECT_TRUE(w.popups.showedText(1425) || w.popups.showedText(1312)) << w.popups.lastText().toStdString();
        // The hub and the dialog can both learn of the same failure, but the operator must hear of
        // it once.
        EXPECT_EQ(w.popups.count(), 1) << w.popups.lastText().toStdString();
        EXPECT_TRUE(zt_devsim::library_faces(w.a.sim->face_api()).empty());
    }
}

// The library's face removal over every answer form of B (A removes as
// usual): B's row ends in what B answered, the wait ends, the operator
// hears of a failure once, and B holds what the form carried out. While
// B's answer is held, another page's failure on B's hub settles nothing.
TEST(FaceRemoval, EveryAnswerFormEndsItsRowAsTheDeviceAnswered)
{
    using zt_devsim::AnswerForm;
    // The last two flags are separate on purpose of the check: a cut, late or oversized answer
    // leaves the row failed although B did remove the face. The 7000 ms hold runs past the 6 s
    // watchdog while 1200 ms stays within it, and 9u << 20 asks for an answer of 9437184 bytes.
    const struct {
        AnswerForm form;
        int holdMs;
        size_t bytes;
        bool rowDone;  // "Delete complete"
        bool removed;  // what B holds
        // The default lets the rows leave the fault out; the last row sets it to turn an otherwise
        // good answer into a contradictory one.
        zt_devsim::FaceFault fault = zt_devsim::FaceFault::None;
    } forms[] = {
        {AnswerForm::Success, 0, 0, true, true},        {AnswerForm::Failed, 0, 0, false, false},
        {AnswerForm::ScalarResult, 0, 0, false, false}, {AnswerForm::ArrayResult, 0, 0, false, false},
        {AnswerForm::NoResult, 0, 0, false, false},     {AnswerForm::Http500, 0, 0, false, false},
        {AnswerForm::Cut, 0, 0, false, true},           {AnswerForm::Held, 1200, 0, true, true},
        {AnswerForm::Held, 7000, 0, false, true},       {AnswerForm::Twice, 0, 0, true, true},
        {AnswerForm::Sized, 0, 9u << 20, false, true},
        // "result" "failed" beside a "Result" of zeros: refused.
        {AnswerForm::Success, 0, 0, false, false, zt_devsim::FaceFault::FailedWord},
    };
    for (const auto& c : forms) {
        SCOPED_TRACE(std::string(zt_devsim::answer_form_name(c.form)) + " " + std::to_string(c.holdMs) +
                     (c.fault == zt_devsim::FaceFault::FailedWord ? " failed-word" : ""));
        TwoDevices w;
        ASSERT_TRUE(w.a.ok && w.b.ok);
        zt_devsim::LibraryFace f;
        f.id = 720;
        f.name = "Gone";
        f.image = facetest::picture(Qt::gray).toStdString();
        zt_devsim::add_library_face(w.a.sim->face_api(), f);
        zt_devsim::add_library_face(w.b.sim->face_api(), f);
        zt_devsim::AnswerFormSpec spec;
        spec.form = c.form;
        spec.hold_ms = c.holdMs;
        spec.bytes = c.bytes;
        // Form and fault are both tied to the path of the removal, so B's other answers, such as
        // its groups, stay as usual.
        w.b.sim->face_api().set_answer_form("/API/AI/Faces/Remove", spec);
        w.b.sim->face_api().set_fault("/API/AI/Faces/Remove", c.fault);
        auto* dlg = new ZTFaceConfigDeviceDialog(nullptr, w.a.device);
        dlg->faces = {QJsonObject{{"Id", 720}, {"Name", "Gone"}, {"GrpId", 2}}};
        auto* hubB = qobject_cast<FaceOperateObj*>(w.b.device->m_pFaceObj);
        ASSERT_NE(hubB, nullptr);
        QString whileHeld;
        qint64 ended = -1;
        QElapsedTimer t;
        runFrame(dlg, [&] {
            TwoDevices::tick("Face NVR B", true);
            if (c.form == AnswerForm::Held)
                QTimer::singleShot(300, [&] {
                    // Raises a failure under the id of another request on B's hub, at 300 ms and
                    // so well inside the shorter hold of 1200 ms. The state is read at once after
                    // it, before B's own answer can change the row.
                    emit hubB->Req_Failed(QStringLiteral("FaceID_getSnapedFacesById_VMS_9"));
                    whileHeld = TwoDevices::row("Face NVR B")->state;
                });
            t.start();
            dlg->m_pBtnOk->click();
            ended = t.elapsed();
        }, [&] { return ended >= 0; });
        EXPECT_LT(ended, 20000) << "the wait ends";
        EXPECT_EQ(TwoDevices::row("Face NVR A")->state, QStringLiteral("Delete complete"));
        EXPECT_EQ(TwoDevices::row("Face NVR B")->state, c.rowDone ? QStringLiteral("Delete complete") : QStringLiteral("Delete failed"));
        if (c.form == AnswerForm::Held) {
            // The row must still be in its waiting state, because a failure counts for the request
            // whose id it carries.
            EXPECT_EQ(whileHeld, LoadStringFromID(1848)) << "another request's failure is not this one's";
        }
        // Said once: by the hub where it read the failure, else by the page.
        EXPECT_EQ(w.popups.count(), c.rowDone ? 0 : 1) << w.popups.lastText().toStdString();
        if (!c.rowDone) {
            // Which message shows depends on where the failure was noticed, so any of the three is
            // accepted; the last one names the device.
            EXPECT_TRUE(w.popups.showedText(1425) || w.popups.showedText(1312) ||
                        w.popups.lastText() == LoadStringFromID(10275).arg("Face NVR B"))
                << w.popups.lastText().toStdString();
        }
        EXPECT_TRUE(zt_devsim::library_faces(w.a.sim->face_api()).empty());
        // Compared with what the form carried out and not with the row, since the two differ when
        // the answer was lost on its way back.
        EXPECT_EQ(zt_devsim::library_faces(w.b.sim->face_api()).empty(), c.removed) << "what B holds";
    }
}

// The add-face dialog's road over every answer form of B's face add (A adds
// as usual): B's row ends in what B answered, the busy wait ends, a failure
// is said at most once, and B holds what the form carried out. While B's
// answer is held, another page's failure on B's hub leaves B's row adding.
TEST(FaceSave, EveryAnswerFormOfTheAddEndsItsRowAsTheDeviceAnswered)
{
    using zt_devsim::AnswerForm;
    // The flags are read apart: saved is what the row may claim from the answer, added is what B
    // really did. They differ for the cut answer, the 7000 ms hold and the oversized answer, where
    // B took the face but no usable answer came in time.
    const struct {
        AnswerForm form;
        int holdMs;
        size_t bytes;
        bool saved; // B's row "Saved."
        bool added; // what B holds
        zt_devsim::FaceFault fault = zt_devsim::FaceFault::None;
    } forms[] = {
        {AnswerForm::Success, 0, 0, true, true},        {AnswerForm::Failed, 0, 0, false, false},
        {AnswerForm::ScalarResult, 0, 0, false, false}, {AnswerForm::ArrayResult, 0, 0, false, false},
        {AnswerForm::NoResult, 0, 0, false, false},     {AnswerForm::Http500, 0, 0, false, false},
        {AnswerForm::Cut, 0, 0, false, true},           {AnswerForm::Held, 1200, 0, true, true},
        {AnswerForm::Held, 7000, 0, false, true},       {AnswerForm::Twice, 0, 0, true, true},
        {AnswerForm::Sized, 0, 9u << 20, false, true},
        // "result" "failed" beside a "Result" of zeros: refused.
        {AnswerForm::Success, 0, 0, false, false, zt_devsim::FaceFault::FailedWord},
    };
    const QString saved = LoadStringFromID(1847);
    for (const auto& c : forms) {
        SCOPED_TRACE(std::string(zt_devsim::answer_form_name(c.form)) + " " + std::to_string(c.holdMs) +
                     (c.fault == zt_devsim::FaceFault::FailedWord ? " failed-word" : ""));
        TwoDevices w;
        ASSERT_TRUE(w.a.ok && w.b.ok);
        zt_devsim::AnswerFormSpec spec;
        spec.form = c.form;
        spec.hold_ms = c.holdMs;
        spec.bytes = c.bytes;
        // Bound to the path of the face add, so choosing the group and logging in are not touched
        // by it.
        w.b.sim->face_api().set_answer_form("/API/AI/Faces/Add", spec);
        w.b.sim->face_api().set_fault("/API/AI/Faces/Add", c.fault);
        const QString picture = w.jpeg("face.jpg", QColor(30, 60, 200));
        auto* dlg = new ZTFaceConfigAddFaceDialog(nullptr, w.a.device);
        dlg->m_pComboxGroup->setCurrentText("Visitors");
        dlg->m_nMode = 0;
        auto* hubB = qobject_cast<FaceOperateObj*>(w.b.device->m_pFaceObj);
        ASSERT_NE(hubB, nullptr);
        DialogAnswers answers;
        answers.files = QStringList{picture};
        QString whileHeld;
        bool ended = false;
        runFrame(dlg, [&] {
            dlg->m_pBtnChangeHead->click();
            fill(dlg, "New person", "41");
            TwoDevices::tick("Face NVR B", true);
            // Started after the picture has been chosen, so the 300 ms run from just before the
            // save and not through the file dialog, and the foreign failure falls into the hold.
            if (c.form == AnswerForm::Held)
                QTimer::singleShot(300, [&] {
                    emit hubB->Req_Failed(QStringLiteral("FaceID_getSnapedFacesById_VMS_9"));
                    whileHeld = TwoDevices::row("Face NVR B")->state;
                });
            dlg->m_pBtnSaveEditPage->click();
        }, [&] {
            ApplyToDevice* ra = TwoDevices::row("Face NVR A");
            ApplyToDevice* rb = TwoDevices::row("Face NVR B");
            // Final when A is saved, B has left its adding state and the indicator is closed.
            // ended keeps the last value, so a run closed by the 30 s limit shows up as false
            // below.
            ended = ra && rb && ra->state == saved && rb->state != QLatin1String("Adding face") && !dlg->isWaiting();
            return ended;
        });
        EXPECT_TRUE(ended) << "the wait ends";
        EXPECT_EQ(TwoDevices::row("Face NVR A")->state, saved);
        EXPECT_EQ(TwoDevices::row("Face NVR B")->state, c.saved ? saved : QStringLiteral("Failed to add"));
        if (c.form == AnswerForm::Held) {
            EXPECT_EQ(whileHeld, QStringLiteral("Adding face")) << "another request's failure is not this one's";
        }
        // Unlike the removal, a failed add does not have to bring a popup, as the row itself tells
        // of it; a second message is what must not happen.
        EXPECT_LE(w.popups.count(), 1) << "a failure said once: " << w.popups.lastText().toStdString();
        auto holds = [](zt_fake::FaceSimDevice& d) {
            for (const zt_devsim::LibraryFace& f : zt_devsim::library_faces(d.sim->face_api()))
                if (f.name == "New person")
                    return true;
            return false;
        };
        // B's trouble must not reach A: its add went through in each of the forms.
        EXPECT_TRUE(holds(w.a));
        EXPECT_EQ(holds(w.b), c.added) << "what B holds";
    }
}

// Face ids past 2^53 (more than a double holds) are asked for whole: each
// face of the library shows, beside a small id.
TEST(RecognitionTab, LibraryFaceIdsPastTwoToTheFiftyThirdAreAskedWholeAndShown)
{
    const qint64 kBig = (qint64(1) << 53) + 1;
    TwoDevices w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    // A small id beside two large ones. As doubles the large ones, 9007199254740993 and
    // 9007199254740995, would turn into 9007199254740992 and 9007199254740996, ids of no face in
    // this library.
    const QList<qint64> want{1001, kBig, kBig + 2};
    for (qint64 id : want) {
        zt_devsim::LibraryFace f;
        f.id = id;
        f.group = 2;
        f.name = "Face " + std::to_string(id);
        f.image = facetest::picture(QColor(40, 120, 200)).toStdString();
        zt_devsim::add_library_face(w.a.sim->face_api(), f);
    }
    ztRecognition tab(nullptr);
    tab.resize(1000, 700);
    // Shown at a fixed size so that the list has a layout: the click below goes to the middle of
    // the item's visible rectangle.
    tab.show();
    ZTFaceConfigModel* model = Model_ServiceLocator::getFaceConfigModel();
    tab.ui->m_pBtnLibraryPage->click();
    QListWidgetItem* a = tab.deviceList()->item(0);
    QTest::mouseClick(tab.deviceList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tab.deviceList()->visualItemRect(a).center());
    // The ids come first and the faces are asked for by those ids, so three rows show that each id
    // went out and came back unchanged.
    EXPECT_TRUE(clienttest::waitFor([&] { return model->rowCount() == 3; })) << model->rowCount();
    EXPECT_EQ(tab.libraryPage()->faceIds(), want);
    // Gathered over all requests in the order sent, so it does not matter whether the ids go in
    // one request or in several.
    QList<qint64> asked;
    for (const zt_devsim::FaceRequest& r : w.a.sim->face_api().requests())
        if (r.body.find("AI_getAddedFacesById") != std::string::npos)
            for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(r.body))
                                           .object().value("data").toObject().value("FacesId").toArray())
                asked << v.toVariant().toLongLong();
    EXPECT_EQ(asked, want) << "the ids went out whole";
}

// One tab goes through the whole use of the page, and the later steps build on the earlier: frames
// collects each dialog that opens, so its indices count from the removal as 0 over the backup as 1
// to the import as 2.
TEST(RecognitionTab, TheOnlineFaceDevicesTheirFacesByPageAndTheDatabaseButtons)
{
    TwoDevices w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    zt_devsim::seed_face_library(w.a.sim->face_api(), 12, std::string()); // pictures from the test cache
    ztRecognition tab(nullptr);
    tab.resize(1000, 700);
    tab.show();
    QStringList listed;
    for (int i = 0; i < tab.deviceList()->count(); ++i)
        listed << tab.deviceList()->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"Face NVR A", "Face NVR B"}));
    EXPECT_EQ(tab.dataBaseTable()->model()->rowCount(), 2);

    // The clicked device's faces, 30 a page, pictures included.
    ZTFaceConfigModel* model = Model_ServiceLocator::getFaceConfigModel();
    tab.ui->m_pBtnLibraryPage->click();
    QListWidgetItem* a = tab.deviceList()->item(0);
    QTest::mouseClick(tab.deviceList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tab.deviceList()->visualItemRect(a).center());
    ZtLibraryFacePage* page = tab.libraryPage();
    // 12 faces in each of the groups 2, 3 and 5 make 36, shown as 30 on the first page and 6 on
    // the second. The ids of all of them are known at once, while the rows are read page by page.
    ASSERT_TRUE(clienttest::waitFor([&] { return model->rowCount() == 30; }));
    EXPECT_EQ(page->faceIds().size(), 36);
    EXPECT_EQ(page->pageCount(), 2);
    EXPECT_FALSE(model->m_rows.at(0)->value("Image1").toString().isEmpty());
    QStringList ids;
    // The message is searched for in the raw text; the last match is the query looked at below.
    for (const zt_devsim::FaceRequest& r : w.a.sim->face_api().requests())
        if (r.body.find("AI_getAddedFacesId") != std::string::npos)
            ids << QString::fromStdString(r.body);
    ASSERT_FALSE(ids.isEmpty());
    // The groups asked: not the strangers, not the internal group.
    EXPECT_EQ(QJsonDocument::fromJson(ids.last().toUtf8()).object().value("data").toObject().value("GrpId").toArray(),
              (QJsonArray{2, 3, 5}));
    page->findChild<QPushButton*>("m_pBtnNext")->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return model->rowCount() == 6; }));
    // Pages count from 0, so this is the second one.
    EXPECT_EQ(page->currentPage(), 1);
    const QImage shot = tab.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/face-recognition-tab.png"));

    // Delete with nothing ticked says so; with rows ticked it opens the removal.
    w.popups.clear();
    page->findChild<QPushButton*>("m_pBtnDelete")->click();
    EXPECT_TRUE(w.popups.showedText(1311));
    // Ticks the first row through the model, the place from which the delete button takes its
    // choice.
    model->setData(model->index(0, 0), Qt::Checked, ZTFaceConfigModel::kCheckRole);
    QStringList frames;
    // Stays in force to the end of the test, so the backup and import dialogs opened further down
    // are noted and closed in the same way, without starting a transfer.
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        frames << content->objectName();
        frame->closeDialog(-1);
    });
    page->findChild<QPushButton*>("m_pBtnDelete")->click();
    EXPECT_EQ(frames, QStringList{"ZTFaceConfigDeviceDialog"});
    // Ticks left behind would take the same faces into the next deletion.
    EXPECT_TRUE(model->getChkLs().isEmpty()) << "cleared after the dialog";

    // The database buttons: a backup only for a library with faces.
    tab.OnDownloadData(0);
    // Waited for, as the dialog does not have to be open when the call returns. Row 0 is A, whose
    // library was filled above.
    EXPECT_TRUE(clienttest::waitFor([&] { return frames.size() == 2; }));
    EXPECT_EQ(frames.value(1), "ZTFaceConfigBackupDataBaseDialog");
    w.popups.clear();
    tab.OnDownloadData(1);
    // Row 1 is B, whose library was left empty, so the backup is refused with a message and opens
    // no frame.
    EXPECT_TRUE(clienttest::waitFor([&] { return w.popups.showedText(1458); }));
    tab.OnUploadData(1);
    // An import is offered for the empty library too. It has index 2 because the refused backup
    // before it added nothing to the list.
    EXPECT_EQ(frames.value(2), "ZTFaceConfigBackupDataBaseDialog");
    // The two dialogs are of the same class, so the title is what tells an import from a backup
    // here.
    EXPECT_EQ(answer.titles().value(2), LoadStringFromID(1361));
    EXPECT_EQ(answer.titles().value(1), LoadStringFromID(1362));
}
