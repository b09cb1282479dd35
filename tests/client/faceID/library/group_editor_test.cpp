// The group face editor against the simulator's face recorders on loopback:
// the group's faces page by page, a new face and a shown one written to
// several devices (the group made first where a device lacks it), the tile
// actions (move through the group picker, removal), pictures from a file,
// the extra pictures, and the group picker itself.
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
#include "sstoolbutton.h"
#include "ztapplytodevicemodel.h"
#include "ztpopmenuwidget.h"
#include "ztchangegroupface.h"
#include "ztfaceconfigwidget.h"
#include "ztfaceimagewidget.h"
#include "ztfacegroupsconfigmodel.h"
#include "ztrecognition.h"
#include "ztsearchpicwidget.h"
#include "ztselectfacegroupdialog.h"
#include "ztdevevents.h"
#include "widget_confirmbox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Bodies are parsed again from the recorded text, in the order they came in. One that is not a
// JSON object still yields an empty entry, so the list's size is the number of requests to that
// path. Callers read the first with value(0), which gives an empty object when nothing was sent: a
// missing request then fails a comparison instead of crashing the test.
QList<QJsonObject> sentBodies(zt_fake::FaceSimDevice& d, const char* path)
{
    QList<QJsonObject> out;
    for (const zt_devsim::FaceRequest& r : d.sim->face_api().requests())
        if (r.path == path)
            out << QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
    return out;
}

// The message types sent to one device over all paths, in order. Requests without a msgType, such
// as the group search, and the two reads named below drop out, so the writes stand alone. The
// record is not emptied between steps of a test: after one change and one addition the list has
// two entries, and the second step looks at index 1.
QStringList sentTypes(zt_fake::FaceSimDevice& d)
{
    QStringList out;
    for (const zt_devsim::FaceRequest& r : d.sim->face_api().requests()) {
        const QString t = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("msgType").toString();
        if (!t.isEmpty() && t != QLatin1String("AI_getGroupConfig") && t != QLatin1String("AI_getExtraFaces"))
            out << t;
    }
    return out;
}

// The result is base64 text, not raw JPEG bytes: tests that need a real file decode the same
// helper's output first. QColor ignores the alpha byte of a plain QRgb, so 0x305080 gives an
// opaque colour.
std::string colourJpeg(uint32_t rgb)
{
    return facetest::picture(QColor(QRgb(rgb))).toStdString();
}

// Puts faces straight into the simulator's library, with consecutive ids: group 2, count 3 and
// first id 3001 give 3001, 3002 and 3003, named "Person 1" to "Person 3". Names start again at 1
// on each call, so faces seeded by two calls share names and have to be told apart by id.
void seedGroup(zt_fake::FaceSimDevice& d, int64_t group, int count, int64_t firstId)
{
    for (int i = 0; i < count; ++i) {
        zt_devsim::LibraryFace f;
        f.id = firstId + i;
        f.group = group;
        f.name = "Person " + std::to_string(i + 1);
        f.age = 30 + i % 20;
        // A different colour for each face, so pictures differ as well as ids. The largest group
        // seeded here has 60 faces; its last one, at index 59, adds 177, 118 and 59 to the three
        // channels and reaches 225, 198 and 187, so no channel carries into the next.
        f.image = colourJpeg(0x305080 + uint32_t(i) * 0x030201);
        zt_devsim::add_library_face(d.sim->face_api(), f);
    }
}

// Member order matters: both recorders are built on the device list, so it has to be constructed
// before them and destroyed after them. Tests declare their editor after this world, so the editor
// goes first, while the devices it points to still exist.
struct EditorWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    // The names are looked for later: the apply table's rows and several messages carry them. Both
    // recorders are in the device list in every test using this world, which is why the table has
    // two rows even before a test adds a device.
    zt_fake::FaceSimDevice a{devices, 81, QStringLiteral("Face NVR A")};
    zt_fake::FaceSimDevice b{devices, 82, QStringLiteral("Face NVR B")};
    zt_fake::PopupSpy popups;
    QTemporaryDir dir;
};

// The point is in the tile's own coordinates, and press and release share it, so no movement lies
// between them.
void tapTile(QWidget* w)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
}

// Counts faces without the add tile. The picture widget's tiles() does include it, at index 0, so
// at(1) is the first face and a loaded page has one more tile than this number.
int faceTiles(ztChangeGroupFace& e) { return e.ui->picwidget->faceTileCount(); }

// Finds the entry by its label rather than by its position, so a reordered menu does not break the
// tests. Null when the menu has no such entry; callers that trigger the result directly count on
// it being there.
QAction* menuAction(ZTFaceImageWidget* tile, int text)
{
    for (QAction* a : tile->menu()->actions())
        if (a->text() == LoadStringFromID(text))
            return a;
    return nullptr;
}

} // namespace

TEST(GroupFaceEditor, AsksTheIdsOfEachPageAndPagesThroughTheGroup)
{
    // The sizes sit on the edges of a 30-face page: none, exactly one page, one face over, and two
    // full pages. With 31 faces the second request is for start 30 and count 1, so the count asked
    // is what remains, not a fixed 30. An empty group asks for no page at all, yet its label still
    // reads "/1".
    struct Case {
        int faces;
        QString label;
        QList<QPair<int, int>> asked; // StartIndex, Count of each page asked, after paging to the last
        int lastTiles;
    } const cases[] = {
        {0, "/1", {}, 0},
        {30, "/1", {{0, 30}}, 30},
        {31, "/2", {{0, 30}, {30, 1}}, 1},
        {60, "/2", {{0, 30}, {30, 30}}, 30},
    };
    for (const Case& c : cases) {
        EditorWorld w;
        ASSERT_TRUE(w.a.ok);
        seedGroup(w.a, 2, c.faces, 3001);
        seedGroup(w.a, 3, 2, 4001); // another group's faces never show
        ztChangeGroupFace editor(nullptr, w.a.device);
        EXPECT_EQ(editor.ui->m_pLabPage->text(), "/1") << "no page count before one arrives";
        editor.setGroupId(2);
        // Read without waiting: the search has to be over and the page count set by the time
        // setGroupId returns. The tiles arrive later, hence the wait for them below.
        EXPECT_EQ(editor.ui->m_pLabPage->text(), c.label) << c.faces;
        EXPECT_EQ(editor.ui->m_pEditPage->text(), "1");
        ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == qMin(c.faces, 30); })) << c.faces;
        EXPECT_EQ(editor.ui->picwidget->tiles().size(), qMin(c.faces, 30) + 1) << "the add tile first";
        // A click that wrongly paged past either end would add an entry to the page requests
        // compared below. For 31 faces the first Next goes to page 2 and the second one has to do
        // nothing; for 30 neither moves.
        editor.ui->m_pBtnPrev->click(); // on page 1: nothing
        editor.ui->m_pBtnNext->click();
        editor.ui->m_pBtnNext->click(); // on the last page: nothing
        if (c.faces > 30) {
            // With 60 faces both pages hold 30 tiles, so the tile count cannot tell them apart;
            // the comparison of start indexes below does that.
            ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == c.lastTiles; }));
        }
        QList<QPair<int, int>> asked;
        for (const QJsonObject& b : sentBodies(w.a, "/API/AI/AddedFaces/GetByIndex")) {
            const QJsonObject d = b.value("data").toObject();
            // A page is loaded in two steps: the request by index goes without pictures, then the
            // faces are asked for by id, at most 30 ids to a request.
            EXPECT_EQ(d.value("SimpleInfo").toInt(), 1);
            EXPECT_EQ(d.value("WithImage").toInt(), 0);
            asked << qMakePair(d.value("StartIndex").toInt(), d.value("Count").toInt());
        }
        EXPECT_EQ(asked, c.asked) << c.faces;
        for (const QJsonObject& b : sentBodies(w.a, "/API/AI/AddedFaces/GetById"))
            EXPECT_LE(b.value("data").toObject().value("FacesId").toArray().size(), 30);
        // The whole body is compared, so an added key would fail here. The search narrows by group
        // id alone, and this is the first search, sent by setGroupId.
        EXPECT_EQ(sentBodies(w.a, "/API/AI/AddedFaces/Search").value(0),
                  (QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"FaceInfo", QJsonArray{QJsonObject{{"GrpId", 2}}}}}}}));
        // Refresh starts again on page 1.
        editor.ui->m_pBtnRefresh->click();
        // The page number is back to 1 as soon as the click returns. The tiles follow: in the
        // 31-face case the count climbs from 1 back to 30.
        EXPECT_EQ(editor.ui->m_pEditPage->text(), "1");
        EXPECT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == qMin(c.faces, 30); }));
        EXPECT_EQ(editor.waitDialog(), nullptr);
    }
}

TEST(GroupFaceEditor, AFailedSearchSaysSoLeavesOnePageAndRefreshLoadsAgain)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok);
    seedGroup(w.a, 2, 3, 3001);
    // Set before the group is chosen, because setGroupId sends the search itself and the message
    // is expected as soon as it returns.
    w.a.sim->face_api().set_fault("/API/AI/AddedFaces/Search", zt_devsim::FaceFault::NotJson);
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.setGroupId(2);
    EXPECT_TRUE(w.popups.showedText(1515));
    EXPECT_EQ(editor.ui->m_pLabPage->text(), "/1");
    // Not even the add tile is shown, unlike an empty group that loaded properly, which has that
    // one tile. A tile count of 1 and one of 0 are therefore different outcomes.
    EXPECT_TRUE(editor.ui->picwidget->tiles().isEmpty());
    EXPECT_EQ(editor.waitDialog(), nullptr);
    w.a.sim->face_api().set_fault("/API/AI/AddedFaces/Search", zt_devsim::FaceFault::None);
    // The same editor has to recover through Refresh alone, without its group being set again.
    editor.ui->m_pBtnRefresh->click();
    EXPECT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 3; }));
}

TEST(GroupFaceEditor, ANewFaceFromAFileGoesToEveryTickedDeviceOnceUnderTheEditorsGroup)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.resize(1238, 895);
    // The editor has to be shown: a child of a hidden window reports isVisible() as false, so the
    // check that the group box is hidden would otherwise hold for the wrong reason.
    editor.show();
    editor.setGroupId(5);
    ASSERT_TRUE(clienttest::waitFor([&] { return editor.ui->picwidget->tiles().size() == 1; }));
    tapTile(editor.ui->picwidget->tiles().at(0)); // the add tile
    // Mode 0 is a new face and mode 1 a shown one. A new face takes the editor's own group, so
    // there is no group to choose and the box stays hidden; the devices are found holding the face
    // in group 5 at the end.
    EXPECT_EQ(editor.editMode(), 0);
    EXPECT_FALSE(editor.ui->m_pComGroup->isVisible());
    EXPECT_EQ(editor.ui->m_pLineAge->text(), "0");

    // Save refuses without a picture, then without a name.
    editor.ui->m_pBtnSave->click();
    EXPECT_TRUE(w.popups.showedText(1315));
    const QString file = w.dir.filePath("face.jpg");
    {
        // The inner scope closes the file, and so flushes it, before the editor reads it back. The
        // helper's text is decoded first so that the file holds real JPEG bytes.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromBase64(facetest::picture(QColor(200, 90, 40)).toLatin1()));
    }
    // The answer is prepared before the dialog opens, since the picture is read straight after the
    // menu entry is triggered, with no chance to answer in between.
    facetest::answerFileDialog({file});
    QTest::mouseClick(editor.ui->m_PicWidEditPage, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return editor.ui->m_PicWidEditPage->menu()->isVisible(); }));
    // Entry 0 of the picture menu is the file dialog; entry 1, used by the last test, opens the
    // snapshot picker.
    editor.ui->m_PicWidEditPage->menu()->actions().at(0)->trigger();
    ASSERT_FALSE(editor.newPicture().value("Image1").toString().isEmpty());
    EXPECT_EQ(editor.newPicture().value("Image1"), editor.currentFace().value("Image1"));
    // The age starts as "0" and is emptied so that the digits typed below stand alone. Saving now
    // still complains about the name, so an empty age is not what gets reported first.
    editor.ui->m_pLineAge->clear();
    editor.ui->m_pBtnSave->click();
    EXPECT_TRUE(w.popups.showedText(1316));
    QTest::keyClicks(editor.ui->m_pLineName, "Nora");
    // Typed key by key because setText would bypass a validator. "2" and "25" are accepted, the
    // "6" that would make 256 is refused, and the field keeps "25".
    QTest::keyClicks(editor.ui->m_pLineAge, "256");
    EXPECT_EQ(editor.ui->m_pLineAge->text(), "25") << "no age above 255";

    // Both devices ticked through the header box.
    ZTApplyToDeviceModel* apply = Model_ServiceLocator::getApplyToDeviceModel();
    ASSERT_EQ(apply->rowCount(), 2);
    EXPECT_EQ(apply->getChkLs().size(), 1) << "its own device is ticked";
    // The header box ticks the rows not yet ticked: one row was ticked when the page opened, two
    // are after the click.
    QTest::mouseClick(editor.headerCheckBox(), Qt::LeftButton);
    EXPECT_EQ(apply->getChkLs().size(), 2);
    editor.ui->m_pBtnSave->click();
    EXPECT_TRUE(clienttest::waitFor([&] { return apply->m_listDev.at(0)->state == LoadStringFromID(1847) &&
                                                 apply->m_listDev.at(1)->state == LoadStringFromID(1847); }));
    // Exactly one write per device. Group 5 is already there on both, so no group creation comes
    // before the face, and the second device's save does not send the first one's again.
    EXPECT_EQ(sentTypes(w.a), QStringList{"AI_addFaces"});
    EXPECT_EQ(sentTypes(w.b), QStringList{"AI_addFaces"});
    for (zt_fake::FaceSimDevice* d : {&w.a, &w.b}) {
        const std::vector<zt_devsim::LibraryFace> faces = zt_devsim::library_faces(d->sim->face_api());
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].name, "Nora");
        EXPECT_EQ(faces[0].age, 25);
        EXPECT_EQ(faces[0].group, 5);
    }
    EXPECT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 1; })) << "reloaded";
    editor.grab().save(clienttest::outputDir() + QStringLiteral("/group-editor-new-face.png"));
}

TEST(GroupFaceEditor, ARecorderWithOnlyItsFaceSessionGetsTheFaceThereAndEveryTickedRowEndsInAResult)
{
    // Its answer as the face session brings it, a refusal of the face, a
    // scalar refusal (the hub fails it), and none at all (the wait gives
    // up): each row settles, the HTTP recorders' as saved.
    const struct {
        const char* what;
        const char* answer; // null: none
        QString state;
    } cases[] = {
        {"answered", R"({"msgType":"AI_addFaces","data":{"MsgId":"FaceConfigImage_modifyFaces_VMS","Result":[0]}})",
         LoadStringFromID(1847)},
        {"refused", R"({"msgType":"AI_addFaces","data":{"MsgId":"FaceConfigImage_modifyFaces_VMS","Result":[7]}})",
         "Failed to add"},
        {"hub failure", R"({"msgType":"AI_addFaces","data":{"MsgId":"FaceConfigImage_modifyFaces_VMS","Result":5}})",
         "Failed to add"},
        {"silent", nullptr, "Failed to add"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditorWorld w;
        ASSERT_TRUE(w.a.ok);
        zt_fake::DeviceSpec spec;
        spec.id = 90;
        spec.name = QStringLiteral("Session NVR");
        spec.face = true;
        spec.isHttps = 2;
        spec.faceGroups = zt_fake::standardFaceGroups();
        DeviceIteminfo* session = w.devices.addDevice(spec);
        session->m_LoginStatus = 1;
        // The recorder's face object is both the place to watch, through its current device, and
        // the receiver the answer is posted to.
        auto* sessionHub = qobject_cast<FaceOperateObj*>(session->m_pFaceObj);
        ztChangeGroupFace editor(nullptr, w.a.device);
        editor.show();
        editor.setGroupId(5);
        ASSERT_TRUE(clienttest::waitFor([&] { return editor.ui->picwidget->tiles().size() == 1; }));
        tapTile(editor.ui->picwidget->tiles().at(0));
        const QString file = w.dir.filePath("face.jpg");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromBase64(facetest::picture(QColor(20, 90, 140)).toLatin1()));
        }
        facetest::answerFileDialog({file});
        QTest::mouseClick(editor.ui->m_PicWidEditPage, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return editor.ui->m_PicWidEditPage->menu()->isVisible(); }));
        editor.ui->m_PicWidEditPage->menu()->actions().at(0)->trigger();
        QTest::keyClicks(editor.ui->m_pLineName, "Ines");
        QTest::keyClicks(editor.ui->m_pLineAge, "30");
        ZTApplyToDeviceModel* apply = Model_ServiceLocator::getApplyToDeviceModel();
        // Three rows: the two HTTP recorders and the one with a face session. All three are ticked
        // below, so one Save has to carry a mix of both kinds to its end.
        ASSERT_EQ(apply->rowCount(), 3);
        QTest::mouseClick(editor.headerCheckBox(), Qt::LeftButton);
        ASSERT_EQ(apply->getChkLs().size(), 3);
        // The session's side: once the hub took the request for its face
        // session, the answer comes back as a face-session event.
        bool handed = false;
        // Save runs until the rows are settled before click() returns, so the session's answer has
        // to come from inside that wait. The timer polls every 10 ms for the moment the hub has
        // the session recorder as its current device.
        QTimer link;
        QObject::connect(&link, &QTimer::timeout, [&] {
            if (handed || sessionHub->currentDevice() != session)
                return;
            // Set before the answer is looked at, so the answer is posted once at most, and the
            // silent case still proves that the request reached the session.
            handed = true;
            if (c.answer)
                // As the device object hands its face session's answers on (this
                // one has no SDK connection to receive them itself).
                QCoreApplication::postEvent(sessionHub, new QDevDataEvent(DevEvent_FaceParam, c.answer, int(qstrlen(c.answer)), session));
        });
        link.start(10);
        QElapsedTimer took;
        took.start();
        editor.ui->m_pBtnSave->click();
        EXPECT_TRUE(handed) << "the face went to the recorder's face session";
        if (c.answer) {
            // In the silent case nothing is posted and the wait runs to its limit, so the bound is
            // checked just for the cases with an answer. Without it, a row that ended by giving up
            // would look the same as one that ended by a refusal.
            EXPECT_LT(took.elapsed(), 8000) << "ended by the answer, not the watchdog";
        }
        EXPECT_FALSE(editor.waitDialog());
        // Collected by device name, so the result does not depend on the order of the rows.
        QMap<QString, QString> states;
        for (ApplyToDevice* r : apply->m_listDev)
            states.insert(r->name, r->state);
        EXPECT_EQ(states.value("Face NVR A"), LoadStringFromID(1847));
        EXPECT_EQ(states.value("Session NVR"), c.state);
        EXPECT_EQ(states.value("Face NVR B"), LoadStringFromID(1847));
        // Neither a refusal nor a silent session may hold back the other recorders or make the
        // face go to them twice.
        EXPECT_EQ(zt_devsim::library_faces(w.b.sim->face_api()).size(), 1u);
    }
}

TEST(GroupFaceEditor, AShownFaceIsChangedOnItsDeviceAndCopiedByGroupNameElsewhereMakingTheGroupFirst)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok && w.b.ok);
    w.a.sim->face_api().set_groups({{1, "Stranger"}, {2, "Allow list"}, {6, "Guests"}});
    // The simulator's groups and the client's cached ones are separate, so "Guests" goes into both
    // for the first recorder. The second gets it in neither place, which is what makes the editor
    // create it there.
    w.a.device->m_FaceGroups.insert(6, QJsonObject{{"Id", 6}, {"Name", "Guests"}});
    seedGroup(w.a, 6, 2, 3001);
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.resize(1238, 895);
    editor.show();
    editor.setGroupId(6);
    ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 2; }));
    // Index 0 is the add tile, so this is the first face, id 3001; the modify request is later
    // checked for that id.
    tapTile(editor.ui->picwidget->tiles().at(1));
    ASSERT_EQ(editor.editMode(), 1);
    EXPECT_EQ(editor.ui->m_pComGroup->currentText(), "Guests");
    EXPECT_EQ(editor.ui->m_pLineName->text(), "Person 1");
    editor.ui->m_pLineName->setText("Person One");
    QTest::mouseClick(editor.headerCheckBox(), Qt::LeftButton);
    ZTApplyToDeviceModel* apply = Model_ServiceLocator::getApplyToDeviceModel();
    ASSERT_EQ(apply->getChkLs().size(), 2);
    editor.ui->m_pBtnSave->click();
    EXPECT_TRUE(clienttest::waitFor([&] { return zt_devsim::library_faces(w.b.sim->face_api()).size() == 1; }));
    // The copy's arrival does not show that the sending is over. The pause gives a stray further
    // request time to turn up before the exact lists are compared.
    QTest::qWait(100);
    // Own device: changed in place; the other: the group first, then one face in it.
    EXPECT_EQ(sentTypes(w.a), QStringList{"AI_modifyFaces"});
    EXPECT_EQ(sentBodies(w.a, "/API/AI/Faces/Modify").value(0).value("data").toObject().value("FaceInfo").toArray().at(0)
                  .toObject().value("Id").toInt(), 3001);
    // The order is required: the face carries the id the device gives the new group, so it cannot
    // be sent until the creation has been answered.
    EXPECT_EQ(sentTypes(w.b), (QStringList{"AI_addGroup", "AI_addFaces"}));
    const QJsonObject made = sentBodies(w.b, "/API/AI/FDGroup/Add").value(0).value("data").toObject();
    // The group is created by name with id -1, leaving the real id to the device. Group ids are
    // each device's own, so the 6 it has on the first recorder must not be sent to the second.
    EXPECT_EQ(made.value("Group").toArray().at(0).toObject(),
              (QJsonObject{{"Name", "Guests"}, {"DetectType", 0}, {"Id", -1}}));
    const std::vector<zt_devsim::LibraryFace> copied = zt_devsim::library_faces(w.b.sim->face_api());
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].name, "Person One");
    EXPECT_GT(copied[0].group, 5) << "the group the device just made";
    EXPECT_EQ(zt_devsim::library_faces(w.a.sim->face_api()).size(), 2u) << "no duplicate on its own device";

    // Another group chosen: the shown face is added there as a new face.
    tapTile(editor.ui->picwidget->tiles().at(1));
    editor.ui->m_pComGroup->setCurrentText("Allow list");
    // Zero clears the ticks in all rows, so ticking row 0 afterwards leaves the face's own device
    // as the one target.
    apply->headerViewStateToTable(0);
    apply->setData(apply->index(0, 0), Qt::Checked, ZTApplyToDeviceModel::kCheckRole);
    editor.ui->m_pBtnSave->click();
    EXPECT_TRUE(clienttest::waitFor([&] { return sentTypes(w.a).size() == 2; }));
    // Index 0 is still the modification from the first save. On the very same device, a changed
    // group turns the save from a modification into an addition, with the chosen group's id 2 in
    // the request.
    EXPECT_EQ(sentTypes(w.a).value(1), "AI_addFaces");
    EXPECT_EQ(sentBodies(w.a, "/API/AI/Faces/Add").value(0).value("data").toObject().value("FaceInfo").toArray().at(0)
                  .toObject().value("GrpId").toInt(), 2);
}

// Face and group ids are 64-bit: past 2^53 (more than a double holds) the
// editor asks for, shows and changes each face under its own id, beside a
// small one.
TEST(GroupFaceEditor, FaceAndGroupIdsPastTwoToTheFiftyThirdAreAskedAndChangedWhole)
{
    // 2^53 + 1 is 9007199254740993, which a double rounds to 9007199254740992; the group's 2^53 +
    // 5 likewise falls to one less. Any step that passes an id through a double changes it and
    // shows up in the comparisons below.
    const qint64 kBig = (qint64(1) << 53) + 1;
    const qint64 kBigGroup = (qint64(1) << 53) + 5;
    EditorWorld w;
    ASSERT_TRUE(w.a.ok);
    w.a.sim->face_api().set_groups({{1, "Stranger"}, {2, "Allow list"}, {kBigGroup, "Guests"}});
    // The id goes in as decimal digits and is parsed, as it would be from a device's answer, so it
    // takes the parser's road into the cache.
    w.a.device->m_FaceGroups.insert(kBigGroup, QJsonDocument::fromJson(
        QByteArray("{\"Id\":") + QByteArray::number(kBigGroup) + ",\"Name\":\"Guests\"}").object());
    // Two seedings in one group put a small id beside the large ones. Both begin at "Person 1", so
    // 3001 and the first large id share a name and only the id separates them.
    seedGroup(w.a, kBigGroup, 1, 3001);
    seedGroup(w.a, kBigGroup, 2, kBig);
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.resize(1238, 895);
    editor.show();
    editor.setGroupId(kBigGroup);
    ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 3; })) << faceTiles(editor);
    const QJsonValue group = sentBodies(w.a, "/API/AI/AddedFaces/Search").value(0)["data"].toObject()["FaceInfo"]
                                 .toArray().at(0).toObject().value("GrpId");
    EXPECT_EQ(group.toVariant().toLongLong(), kBigGroup) << "the group asked for whole";
    QList<qint64> asked;
    for (const QJsonValue& v : sentBodies(w.a, "/API/AI/AddedFaces/GetById").value(0)["data"].toObject()["FacesId"].toArray())
        asked << v.toVariant().toLongLong();
    EXPECT_EQ(asked, (QList<qint64>{3001, kBig, kBig + 1}));

    // The last face, changed: its own id goes with the change, and the device changes that face.
    ZTFaceImageWidget* tile = editor.ui->picwidget->tiles().last();
    tapTile(tile);
    ASSERT_EQ(editor.editMode(), 1);
    const QString before = editor.ui->m_pLineName->text();
    ASSERT_FALSE(before.isEmpty());
    editor.ui->m_pLineName->setText("Changed whole");
    editor.ui->m_pBtnSave->click();
    ASSERT_TRUE(clienttest::waitFor([&] { return !sentBodies(w.a, "/API/AI/Faces/Modify").isEmpty(); }));
    const QJsonObject sent =
        sentBodies(w.a, "/API/AI/Faces/Modify").value(0)["data"].toObject()["FaceInfo"].toArray().at(0).toObject();
    EXPECT_EQ(sent.value("GrpId").toVariant().toLongLong(), kBigGroup);
    const qint64 changed = sent.value("Id").toVariant().toLongLong();
    // Either large id may be the last tile's. The first one rounded through a double would be
    // 2^53, which is neither and fails; the second is even and survives rounding, so the check
    // that follows matters too: the device must have changed the same id.
    EXPECT_TRUE(changed == kBig || changed == kBig + 1) << changed;
    // A recorded request does not yet mean a changed library, so the new name is awaited there
    // before the face's id and group are compared.
    ASSERT_TRUE(clienttest::waitFor([&] {
        for (const zt_devsim::LibraryFace& f : zt_devsim::library_faces(w.a.sim->face_api()))
            if (f.name == "Changed whole")
                return true;
        return false;
    }));
    for (const zt_devsim::LibraryFace& f : zt_devsim::library_faces(w.a.sim->face_api()))
        if (f.name == "Changed whole") {
            EXPECT_EQ(f.id, changed) << "the face shown is the face changed";
            EXPECT_EQ(f.group, kBigGroup);
        }
    EXPECT_EQ(zt_devsim::library_faces(w.a.sim->face_api()).size(), 3u);
}

TEST(GroupFaceEditor, InTheStrangerGroupTheShownFaceIsChangedNotDuplicated)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok);
    seedGroup(w.a, 1, 1, 3001);
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.resize(1238, 895);
    editor.show();
    editor.setGroupId(1);
    ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 1; }));
    // "Stranger" is not offered, so the shown face's own group matches no entry in the box. The
    // save still has to see that the group is unchanged; treating the difference as a move would
    // add a second face.
    for (int i = 0; i < editor.ui->m_pComGroup->count(); ++i)
        EXPECT_NE(editor.ui->m_pComGroup->itemText(i), "Stranger");
    tapTile(editor.ui->picwidget->tiles().at(1));
    editor.ui->m_pLineName->setText("Known now");
    editor.ui->m_pBtnSave->click();
    EXPECT_TRUE(clienttest::waitFor([&] { return !sentTypes(w.a).isEmpty(); }));
    EXPECT_EQ(sentTypes(w.a), QStringList{"AI_modifyFaces"});
    const std::vector<zt_devsim::LibraryFace> faces = zt_devsim::library_faces(w.a.sim->face_api());
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].name, "Known now");
    EXPECT_EQ(faces[0].group, 1);
}

TEST(GroupFaceEditor, TileActionsMoveThroughThePickerAndRemoveEachReloading)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok);
    seedGroup(w.a, 2, 3, 3001);
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.show();
    editor.setGroupId(2);
    ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 3; }));
    QStringList picked;
    QStringList questions;
    bool removeAnswer = false;
    // One callback answers the modal dialogs of the whole test and tells them apart by the type of
    // their content. A kind it does not know is closed with -1, so that an unexpected dialog
    // cannot leave the test hanging.
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        if (auto* box = qobject_cast<Widget_ConfirmBox*>(content)) {
            if (auto* text = box->findChild<QLabel*>(QStringLiteral("m_pMsg")))
                questions << text->text();
            // The flag is captured by reference: the same handler cancels the first removal and
            // confirms the later ones once the test has flipped it.
            QTest::mouseClick(removeAnswer ? box->yesButton() : box->cancelButton(), Qt::LeftButton);
            return;
        }
        auto* picker = qobject_cast<ZTSelectFaceGroupDialog*>(content);
        if (!picker) {
            frame->closeDialog(-1);
            return;
        }
        for (int i = 0; i < picker->m_pComboxGroup->count(); ++i)
            picked << picker->m_pComboxGroup->itemText(i);
        picker->m_pComboxGroup->setCurrentText("Visitors");
        picker->m_pBtnMoveto->click();
    });
    menuAction(editor.ui->picwidget->tiles().at(1), 1551)->trigger();
    EXPECT_EQ(picked, (QStringList{"Allow list", "Block list", "Visitors"}));
    EXPECT_EQ(answer.titles().value(0), LoadStringFromID(1551));
    // The move is one request with the target group and the number of faces: group 5 is
    // "Visitors", and one tile's menu moves one face.
    const QJsonObject move = sentBodies(w.a, "/API/AI/FDGroup/Change").value(0);
    EXPECT_EQ(move.value("data").toObject().value("Group").toInt(), 5);
    EXPECT_EQ(move.value("data").toObject().value("Count").toInt(), 1);
    int inFive = 0;
    for (const zt_devsim::LibraryFace& f : zt_devsim::library_faces(w.a.sim->face_api()))
        inFive += f.group == 5 ? 1 : 0;
    EXPECT_EQ(inFive, 1) << "the face arrived in the group picked";
    EXPECT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 2; }));

    // Removal of one face asks first, naming the face and its device:
    // cancelled, nothing goes; confirmed, the face goes. The tile's menu by
    // a right click, its entry by a click.
    auto removeByMenu = [&](ZTFaceImageWidget* tile) {
        QTest::mouseClick(tile, Qt::RightButton, Qt::NoModifier, QPoint(20, 60));
        QMenu* menu = tile->menu();
        ASSERT_TRUE(clienttest::waitFor([&] { return menu->isVisible(); }));
        QAction* remove = menuAction(tile, 54);
        ASSERT_TRUE(remove);
        // The entry's rectangle is in the menu's coordinates and is meaningful once the menu is
        // laid out, hence the wait for it to be visible first.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(remove).center());
    };
    removeByMenu(editor.ui->picwidget->tiles().at(1));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(sentBodies(w.a, "/API/AI/Faces/Remove").isEmpty());
    // Three faces on the device against two tiles on the page: the moved face still exists, but in
    // group 5.
    EXPECT_EQ(zt_devsim::library_faces(w.a.sim->face_api()).size(), 3u);
    EXPECT_EQ(faceTiles(editor), 2);
    removeAnswer = true;
    removeByMenu(editor.ui->picwidget->tiles().at(1));
    ASSERT_EQ(questions.size(), 2);
    const QJsonObject removed = sentBodies(w.a, "/API/AI/Faces/Remove").value(0);
    const QJsonObject gone = removed.value("data").toObject().value("FaceInfo").toArray().at(0).toObject();
    // The name comes from the request that was sent, which ties the question the operator answered
    // to the face that was then removed.
    EXPECT_EQ(questions.at(1), LoadStringFromID(10254).arg(gone.value("Name").toString(), "Face NVR A"));
    EXPECT_FALSE(gone.value("Name").toString().isEmpty());
    EXPECT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 1; }));
    EXPECT_EQ(zt_devsim::library_faces(w.a.sim->face_api()).size(), 2u);
    zt_devsim::set_face_item_failure(w.a.sim->face_api(), "/API/AI/Faces/Remove", 1);
    menuAction(editor.ui->picwidget->tiles().at(1), 54)->trigger();
    EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1549) + " (1)");
    // The device refused this face, so its tile stays: one tile before the attempt and one after.
    // The message is the general text followed by the code in brackets.
    EXPECT_EQ(faceTiles(editor), 1);
    EXPECT_EQ(editor.waitDialog(), nullptr);

    // Delete with nothing ticked says so; ticked faces go to the removal dialog.
    editor.ui->m_pBtnDelete->click();
    EXPECT_TRUE(w.popups.showedText(1311));
    editor.ui->m_pChkAll->click();
    // The add tile is not selected along with the faces; one face is left, and it alone makes the
    // box fully checked.
    EXPECT_EQ(editor.selectedFaces().size(), 1);
    EXPECT_EQ(editor.ui->m_pChkAll->checkState(), Qt::Checked);
    editor.ui->m_pBtnDelete->click();
    EXPECT_EQ(answer.titles().last(), LoadStringFromID(54));
}

// The group face editor's writes against every form of answer the device
// speaks: a shown face saved with a new name and a new picture on its own
// device, copied to a device that lacks its group (the group's creation
// answering in the form, then the face's), moved to another group and
// removed by its tile. Per cell: what the operator is told (at most once),
// how the device's row ends, that the wait ends, and what each device then
// holds. One row per road, one column per form.
TEST(GroupFaceEditor, EveryWriteAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    const QString hub = LoadStringFromID(1312), large = LoadStringFromID(10275);
    const QString moveFailed = LoadStringFromID(1550), removeFailed = LoadStringFromID(1549);
    const QString unread = LoadStringFromID(1515), groupFailed = LoadStringFromID(1283);
    const QString timedOut = LoadStringFromID(1517);
    const struct {
        AnswerForm form;
        QString saveSaid, groupSaid; // through the hub: empty, nothing said (the row tells)
        QString move, remove;        // the tile's own request; empty: done, nothing said
        // Two separate results. `done` is whether the client reads the answer as success;
        // `carriedOut` is whether the device acted. They differ for Cut, Held and Sized: the
        // device has done the work, but its answer is broken, late or too large, so the row fails
        // while the device holds the change.
        bool done, carriedOut;
    } columns[] = {
        {AnswerForm::Success, QString(), QString(), QString(), QString(), true, true},
        {AnswerForm::Failed, QString(), "refused", "refused", "refused", false, false},
        {AnswerForm::ScalarResult, hub, hub, moveFailed + " (1)", removeFailed + " (1)", false, false},
        {AnswerForm::ArrayResult, QString(), groupFailed + " (1)", moveFailed + " (1)", removeFailed + " (1)", false, false},
        {AnswerForm::NoResult, QString(), groupFailed, moveFailed, removeFailed, false, false},
        {AnswerForm::Http500, hub, hub, unread, unread, false, false},
        {AnswerForm::Cut, hub, hub, unread, unread, false, true},
        {AnswerForm::Held, hub, hub, timedOut, timedOut, false, true},
        {AnswerForm::Twice, QString(), QString(), QString(), QString(), true, true},
        {AnswerForm::Sized, large, large, large, large, false, true},
    };
    // A form added to the simulator without a row in this table fails here at once instead of
    // going untested.
    ASSERT_EQ(std::size(columns), zt_devsim::all_answer_forms().size()) << "a column per form";
    for (const auto& col : columns) {
        const std::string form = zt_devsim::answer_form_name(col.form);
        SCOPED_TRACE(form);
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        EditorWorld w;
        ASSERT_TRUE(w.a.ok && w.b.ok);
        std::vector<zt_devsim::FaceGroup> groups = zt_devsim::standard_face_groups();
        groups.push_back({6, "Guests"});
        w.a.sim->face_api().set_groups(groups);
        w.a.device->m_FaceGroups.insert(6, QJsonObject{{"Id", 6}, {"Name", "Guests"}});
        seedGroup(w.a, 6, 3, 3001);
        ztChangeGroupFace editor(nullptr, w.a.device);
        editor.resize(1238, 895);
        editor.show();
        editor.setGroupId(6);
        ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 3; }));
        ZTApplyToDeviceModel* apply = Model_ServiceLocator::getApplyToDeviceModel();
        ASSERT_EQ(apply->rowCount(), 2);
        // Looks the row up afresh by device id, so no pointer into the model is kept between
        // saves. Null when there is no such row; callers use the result directly because the two
        // rows were asserted above.
        auto row = [&](zt_fake::FaceSimDevice& d) -> ApplyToDevice* {
            for (ApplyToDevice* r : apply->m_listDev)
                if (r->id == quint64(d.device->m_ID))
                    return r;
            return nullptr;
        };
        auto tickOnly = [&](zt_fake::FaceSimDevice& d) {
            // A device may already be ticked when the page opens, as the face's own is, so all
            // rows are cleared before the wanted one is ticked. Otherwise a copy meant for the
            // second recorder would go to the first as well.
            apply->headerViewStateToTable(0);
            apply->setData(apply->index(apply->m_listDev.indexOf(row(d)), 0), Qt::Checked, ZTApplyToDeviceModel::kCheckRole);
        };
        // An id the device does not hold gives a default face, whose name is not "Renamed", so a
        // lost face reads as a change that was not carried out.
        auto faceOf = [](zt_fake::FaceSimDevice& d, int64_t id) {
            for (const zt_devsim::LibraryFace& f : zt_devsim::library_faces(d.sim->face_api()))
                if (f.id == id)
                    return f;
            return zt_devsim::LibraryFace();
        };
        // `want` names the device that answered where it has a place for it.
        auto said = [&](const QString& want, const char* road, zt_fake::FaceSimDevice& d) {
            QTest::qWait(300); // a second copy or a late answer would say more
            EXPECT_LE(w.popups.count(), 1) << road << " said more than once: " << w.popups.lastText().toStdString();
            // arg() is applied just where the text has a place marker, since Qt warns about a
            // missing one. An empty `want` means silence: the popups are cleared before each road,
            // so the last text has to be empty too.
            const QString named = want.contains("%1") ? want.arg(d.device->m_Name) : want;
            EXPECT_EQ(w.popups.lastText().toStdString(), named.toStdString()) << road;
            EXPECT_EQ(editor.waitDialog(), nullptr) << road << ": the wait did not end";
        };
        const QString saved = LoadStringFromID(1847);

        // Row: the shown face saved on its own device with a new name and a picture from a file.
        tapTile(editor.ui->picwidget->tiles().at(1));
        ASSERT_EQ(editor.editMode(), 1);
        // The id goes through a double here, which is exact for the small ids seeded in this test.
        const int64_t shown = int64_t(editor.currentFace().value("Id").toDouble());
        const QString file = w.dir.filePath("new-face.jpg");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::fromBase64(facetest::picture(QColor(30, 160, 90)).toLatin1()));
        }
        facetest::answerFileDialog({file});
        QTest::mouseClick(editor.ui->m_PicWidEditPage, Qt::LeftButton);
        ASSERT_TRUE(clienttest::waitFor([&] { return editor.ui->m_PicWidEditPage->menu()->isVisible(); }));
        editor.ui->m_PicWidEditPage->menu()->actions().at(0)->trigger();
        // Taken before the save, as the text that will be sent, so that it can be compared with
        // what the device holds afterwards.
        const std::string picture = editor.currentFace().value("Image1").toString().toStdString();
        ASSERT_FALSE(picture.empty());
        editor.ui->m_pLineName->setText("Renamed");
        tickOnly(w.a);
        // The form is set right before the write, after the group and its tiles have loaded with
        // ordinary answers, and is cleared after the road, so it touches this one write.
        w.a.sim->face_api().set_answer_form("/API/AI/Faces/Modify", spec);
        w.popups.clear();
        editor.ui->m_pBtnSave->click();
        // A row's text ends in " face" while its write is under way; any other ending is a result.
        // The limit is generous because a held answer ends only with the client's time-out.
        EXPECT_TRUE(clienttest::waitFor([&] { return !row(w.a)->state.endsWith(" face"); }, 20000));
        said(col.saveSaid, "save", w.a);
        // The shown face is edited on its own device; a copy adds it elsewhere.
        const std::string editFailed = "Failed to Edit", addFailed = "Failed to add";
        EXPECT_EQ(row(w.a)->state.toStdString(), col.done ? saved.toStdString() : editFailed) << "save";
        const zt_devsim::LibraryFace held = faceOf(w.a, shown);
        // Both directions count. After a plain refusal the device must still have the old name;
        // after Cut it must have the new one, although the row says the edit failed.
        EXPECT_EQ(held.name == "Renamed", col.carriedOut) << "save: the name the device holds";
        EXPECT_EQ(held.image == picture, col.carriedOut) << "save: the picture the device holds";
        w.a.sim->face_api().clear_answer_forms();
        ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 3; }));

        // Row: copied to B, which lacks the group, B's group creation answering in the form.
        tapTile(editor.ui->picwidget->tiles().at(1));
        tickOnly(w.b);
        w.b.sim->face_api().set_answer_form("/API/AI/FDGroup/Add", spec);
        w.popups.clear();
        editor.ui->m_pBtnSave->click();
        EXPECT_TRUE(clienttest::waitFor([&] { return !row(w.b)->state.endsWith(" face"); }, 20000));
        said(col.groupSaid, "copy, its group made", w.b);
        EXPECT_EQ(row(w.b)->state.toStdString(), col.done ? saved.toStdString() : addFailed) << "copy, its group made";
        // Success of the creation is not enough; the client must also be able to read it. With Cut
        // the device has made the group, but its id never reaches the client, so no face may
        // follow and the second recorder stays at 0.
        EXPECT_EQ(zt_devsim::library_faces(w.b.sim->face_api()).size(), col.done ? 1u : 0u)
            << "copy: the face only where its group was made";
        w.b.sim->face_api().clear_answer_forms();

        // Row: copied to B again, B's face write answering in the form.
        ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 3; }));
        tapTile(editor.ui->picwidget->tiles().at(1));
        tickOnly(w.b);
        // The starting count depends on the column: 1 where the previous copy went through, 0
        // elsewhere. Counting from it, Success goes from 1 to 2, because copying again adds
        // another face, and Cut goes from 0 to 1.
        const size_t onB = zt_devsim::library_faces(w.b.sim->face_api()).size();
        w.b.sim->face_api().set_answer_form("/API/AI/Faces/Add", spec);
        w.popups.clear();
        editor.ui->m_pBtnSave->click();
        EXPECT_TRUE(clienttest::waitFor([&] { return !row(w.b)->state.endsWith(" face"); }, 20000));
        said(col.saveSaid, "copy, the face written", w.b);
        EXPECT_EQ(row(w.b)->state.toStdString(), col.done ? saved.toStdString() : addFailed) << "copy, the face written";
        EXPECT_EQ(zt_devsim::library_faces(w.b.sim->face_api()).size(), onB + (col.carriedOut ? 1 : 0))
            << "copy: what B holds";
        w.b.sim->face_api().clear_answer_forms();

        // Row: the first face moved to "Visitors" through its tile's menu.
        ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 3; }));
        {
            // This handler lives for the block alone, so the removal below can install its own
            // answer without the two meeting.
            clienttest::ModalAnswerer pick([](Dialog_Base* frame, QWidget* content) {
                auto* picker = qobject_cast<ZTSelectFaceGroupDialog*>(content);
                if (!picker) {
                    frame->closeDialog(-1);
                    return;
                }
                picker->m_pComboxGroup->setCurrentText("Visitors");
                picker->m_pBtnMoveto->click();
            });
            w.a.sim->face_api().set_answer_form("/API/AI/FDGroup/Change", spec);
            w.popups.clear();
            menuAction(editor.ui->picwidget->tiles().at(1), 1551)->trigger();
            EXPECT_TRUE(clienttest::waitFor([&] { return editor.waitDialog() == nullptr; }, 20000));
            said(col.move, "move", w.a);
        }
        // Asked of the device and not the editor: after Cut or Held the message reports a failure
        // although the face has already moved to group 5.
        int inVisitors = 0;
        for (const zt_devsim::LibraryFace& f : zt_devsim::library_faces(w.a.sim->face_api()))
            inVisitors += f.group == 5 ? 1 : 0;
        EXPECT_EQ(inVisitors, col.carriedOut ? 1 : 0) << "move: what the device holds";
        w.a.sim->face_api().clear_answer_forms();
        // What the editor then shows is what the device holds.
        editor.ui->m_pBtnRefresh->click();
        EXPECT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == (col.carriedOut ? 2 : 3); })) << "move";

        // Row: a face removed through its tile's menu, confirmed.
        {
            // Counted after the refresh, since the move has already taken a face off the page in
            // some columns.
            const int tiles = faceTiles(editor);
            const size_t onA = zt_devsim::library_faces(w.a.sim->face_api()).size();
            clienttest::ModalAnswerer yes([](Dialog_Base*, QWidget* content) {
                if (auto* box = qobject_cast<Widget_ConfirmBox*>(content))
                    QTest::mouseClick(box->yesButton(), Qt::LeftButton);
            });
            w.a.sim->face_api().set_answer_form("/API/AI/Faces/Remove", spec);
            w.popups.clear();
            menuAction(editor.ui->picwidget->tiles().at(1), 54)->trigger();
            EXPECT_TRUE(clienttest::waitFor([&] { return editor.waitDialog() == nullptr; }, 20000));
            said(col.remove, "remove", w.a);
            EXPECT_EQ(zt_devsim::library_faces(w.a.sim->face_api()).size(), onA - (col.carriedOut ? 1 : 0))
                << "remove: what the device holds";
            w.a.sim->face_api().clear_answer_forms();
            if (!col.done) {
                // The tile follows the answer, not the device. After Cut the face is gone from the
                // device, but the client had no readable confirmation, so the tile remains.
                EXPECT_EQ(faceTiles(editor), tiles) << "remove: a refused face keeps its tile";
            }
        }
    }
}

TEST(GroupFaceEditor, ExtraPicturesAreBoundedByTheirArrayAndComeFromTheShownFacesDevice)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok);
    seedGroup(w.a, 2, 1, 3001);
    zt_devsim::add_extra_face(w.a.sim->face_api(), 3001, colourJpeg(0x20a040));
    zt_devsim::add_extra_face(w.a.sim->face_api(), 3001, colourJpeg(0x40a020));
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.show();
    editor.setGroupId(2);
    ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 1; }));
    tapTile(editor.ui->picwidget->tiles().at(1));
    EXPECT_TRUE(clienttest::waitFor([&] { return editor.extraFaces().size() == 2; }));
    EXPECT_EQ(sentBodies(w.a, "/API/AI/ExtraFaces/Get").value(0).value("data").toObject().value("FaceId").toInt(), 3001);
    // A count larger than the array it names.
    editor.OngetExtraFinish(QJsonObject{{"Count", 50000}, {"ExtFaceInfo", QJsonArray{QJsonObject{{"Id", 1}}}}});
    EXPECT_EQ(editor.extraFaces().size(), 1);
    // The add tile empties the strip without asking the device.
    const int asked = sentBodies(w.a, "/API/AI/ExtraFaces/Get").size();
    tapTile(editor.ui->picwidget->tiles().at(0));
    EXPECT_TRUE(editor.extraFaces().isEmpty());
    EXPECT_EQ(sentBodies(w.a, "/API/AI/ExtraFaces/Get").size(), asked);
}

// The extra-picture fetch of a shown face goes through the hub like every
// other road: against each form of answer, the strip holds the new face's
// own pictures or none (never the face shown before), a failure is said
// once, and a second copy or a late answer changes nothing.
TEST(GroupFaceEditor, TheExtraPictureFetchReadsEveryAnswerFormOnce)
{
    using zt_devsim::AnswerForm;
    for (AnswerForm form : zt_devsim::all_answer_forms()) {
        const std::string name = zt_devsim::answer_form_name(form);
        SCOPED_TRACE(name);
        // A doubled answer counts as read: the first copy fills the strip and the second must
        // neither add to it nor cause a message.
        const bool read = form == AnswerForm::Success || form == AnswerForm::Twice;
        EditorWorld w;
        ASSERT_TRUE(w.a.ok);
        seedGroup(w.a, 2, 2, 3001);
        // Two extra pictures for the first face and one for the second, so the size of the strip
        // tells whose it is: 2 is the face shown before, 1 the new one, 0 none.
        zt_devsim::add_extra_face(w.a.sim->face_api(), 3001, colourJpeg(0x20a040));
        zt_devsim::add_extra_face(w.a.sim->face_api(), 3001, colourJpeg(0x40a020));
        zt_devsim::add_extra_face(w.a.sim->face_api(), 3002, colourJpeg(0xa04020));
        ztChangeGroupFace editor(nullptr, w.a.device);
        editor.show();
        editor.setGroupId(2);
        ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 2; }));
        tapTile(editor.ui->picwidget->tiles().at(1));
        ASSERT_TRUE(clienttest::waitFor([&] { return editor.extraFaces().size() == 2; }));
        zt_devsim::AnswerFormSpec spec;
        spec.form = form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        // The form applies to one fetch. It is set after the first face's pictures have arrived,
        // so it meets the second face's request.
        spec.times = 1;
        w.a.sim->face_api().set_answer_form("/API/AI/ExtraFaces/Get", spec);
        w.popups.clear();
        // Requests an earlier test left unanswered stay in the hubs' table.
        const int before = FaceOperateObj::outstandingRequests();
        tapTile(editor.ui->picwidget->tiles().at(2));
        if (read)
            ASSERT_TRUE(clienttest::waitFor([&] { return editor.extraFaces().size() == 1; }));
        else
            ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }, 15000));
        QTest::qWait(form == AnswerForm::Held ? 2000 : 200); // a copy, or the held answer, would come meanwhile
        EXPECT_EQ(w.popups.count(), read ? 0 : 1) << w.popups.lastText().toStdString();
        // The oversized reply has a message that names the device; the other failures share one
        // general text.
        if (form == AnswerForm::Sized)
            EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10275).arg("Face NVR A"));
        else if (!read) {
            EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1312));
        }
        const QList<QJsonObject> extras = editor.extraFaces();
        EXPECT_EQ(extras.size(), read ? 1 : 0) << "the strip is the shown face's";
        EXPECT_EQ(FaceOperateObj::outstandingRequests(), before) << "the hub took or gave up the fetch";
    }
}

TEST(GroupFaceEditor, OpensFromTheGroupTablesEditCellOnItsGroup)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok);
    w.a.sim->face_api().set_groups({{1, "Stranger"}, {2, "Allow list"}, {6, "Guests"}});
    // One face more than a page, so the editor opened from the table has to page: 30 tiles, "/2",
    // then a single tile after Next.
    seedGroup(w.a, 6, 31, 3001);
    ztRecognition tab(nullptr);
    tab.resize(1000, 600);
    tab.show();
    tab.ui->m_pBtnGroupPage->click();
    QListWidgetItem* item = tab.deviceList()->item(0);
    // Item views receive mouse events on their viewport, so the click goes there, at the item's
    // centre. It chooses the device whose three groups the table then lists.
    QTest::mouseClick(tab.deviceList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tab.deviceList()->visualItemRect(item).center());
    ASSERT_EQ(tab.groupsModel()->rowCount(), 3);
    QStringList seen;
    int tiles = -1;
    QString pages;
    // The editor is modal, so the work on it happens in this callback while the click further down
    // is still being handled. What it sees is stored and compared after the dialog has closed.
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        auto* editor = qobject_cast<ztChangeGroupFace*>(content);
        seen << content->objectName();
        if (editor) {
            clienttest::waitFor([&] { return editor->ui->picwidget->faceTileCount() == 30; });
            tiles = editor->ui->picwidget->faceTileCount();
            pages = editor->ui->m_pLabPage->text();
            editor->ui->m_pBtnNext->click();
            clienttest::waitFor([&] { return editor->ui->picwidget->faceTileCount() == 1; });
            frame->grab().save(clienttest::outputDir() + QStringLiteral("/group-editor.png"));
            EXPECT_EQ(editor->groupId(), 6);
        }
        // Closed whatever the content was; otherwise a wrong dialog would block the test instead
        // of failing the name comparison.
        frame->closeDialog(-1);
    });
    // Row 2 is the third group, "Guests", and column 3 its edit cell. The rectangle is the view's
    // own, so the point stays right when column widths change.
    const QPoint edit = tab.ui->m_pFaceView->visualRect(tab.groupsModel()->index(2, 3)).center();
    QTest::mousePress(tab.ui->m_pFaceView->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
    QTest::mouseRelease(tab.ui->m_pFaceView->viewport(), Qt::LeftButton, Qt::NoModifier, edit);
    EXPECT_EQ(seen, QStringList{"ztChangeGroupFace"});
    EXPECT_EQ(answer.titles().value(0), "Guests");
    EXPECT_EQ(tiles, 30);
    EXPECT_EQ(pages, "/2");
}

TEST(FaceGroupPicker, ListsTheCacheButStrangersAndTheInternalGroupAndReturnsTheFirstOfTheName)
{
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::PopupSpy popups;
    zt_fake::DeviceSpec s;
    s.id = 5;
    s.face = true;
    // The cache covers the picker's special cases: "Stranger" and id 4 are left out, "stranger" in
    // lower case stays because the comparison is case-sensitive, two groups share a name, and one
    // id does not fit 32 bits.
    s.faceGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Stranger"}}},
                    {4, QJsonObject{{"Id", 4}, {"Name", "Internal"}}},
                    {7, QJsonObject{{"Id", 7}, {"Name", "stranger"}}},
                    {9, QJsonObject{{"Id", 9}, {"Name", "Same"}}},
                    {8, QJsonObject{{"Id", 8}, {"Name", "Same"}}},
                    {6000000001LL, QJsonObject{{"Id", 6000000001LL}, {"Name", "Far"}}}};
    DeviceIteminfo* d = devices.addDevice(s);
    ZTSelectFaceGroupDialog picker(nullptr, d);
    QStringList items;
    QList<int> data;
    for (int i = 0; i < picker.m_pComboxGroup->count(); ++i) {
        items << picker.m_pComboxGroup->itemText(i);
        data << picker.m_pComboxGroup->itemData(i).toInt();
    }
    EXPECT_EQ(items, (QStringList{"stranger", "Same", "Same", "Far"}));
    // An entry's data is its position in the box, not the group's id, so it cannot be used to find
    // the group.
    EXPECT_EQ(data, (QList<int>{0, 1, 2, 3}));
    QList<int> results;
    QObject::connect(&picker, &Widget_DialogBase::doneRequest, [&](ResultType t, QObject*) { results << int(t); });
    // Rows 1 and 2 both read "Same". The group is looked up by its text, so choosing row 2 gives
    // 8, just as row 1 would.
    picker.m_pComboxGroup->setCurrentIndex(2);
    picker.m_pBtnMoveto->click();
    EXPECT_EQ(picker.m_nGroupId, 8) << "the lower id of the name";
    picker.m_pComboxGroup->setCurrentIndex(3);
    picker.m_pBtnMoveto->click();
    EXPECT_EQ(picker.m_nGroupId, 6000000001LL) << "ids travel whole";
    picker.m_pBtnCancel->click();
    // Move reports 1 and Cancel -1. The picker is not shown modally here, so it can be asked again
    // after each result.
    EXPECT_EQ(results, (QList<int>{1, 1, -1}));
    EXPECT_EQ(picker.m_pBtnMoveto->text(), LoadStringFromID(1551));

    // Only strangers and the internal group: an empty list, the move does nothing.
    zt_fake::DeviceSpec only = s;
    only.id = 6;
    only.name = "Other";
    only.faceGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Stranger"}}}, {4, QJsonObject{{"Id", 4}, {"Name", "Internal"}}}};
    ZTSelectFaceGroupDialog none(nullptr, devices.addDevice(only));
    results.clear();
    QObject::connect(&none, &Widget_DialogBase::doneRequest, [&](ResultType t, QObject*) { results << int(t); });
    EXPECT_EQ(none.m_pComboxGroup->count(), 0);
    // With nothing to choose there is no current group, and no result may be emitted: a move
    // without a target must not look like a finished one.
    none.m_pBtnMoveto->click();
    EXPECT_TRUE(results.isEmpty());

    // An empty cache: the message, unlabelled buttons that do nothing.
    zt_fake::DeviceSpec empty = s;
    empty.id = 7;
    empty.name = "Empty";
    empty.faceGroups.clear();
    // Emptied first, so that the message found below can only come from the next picker's
    // constructor.
    popups.clear();
    ZTSelectFaceGroupDialog nothing(nullptr, devices.addDevice(empty));
    EXPECT_TRUE(popups.showedText(1314));
    EXPECT_TRUE(nothing.m_pBtnMoveto->text().isEmpty());
    QObject::connect(&nothing, &Widget_DialogBase::doneRequest, [&](ResultType t, QObject*) { results << int(t); });
    nothing.m_pBtnCancel->click();
    EXPECT_TRUE(results.isEmpty());
}

TEST(FaceGroupModels, RolesLimitAndSwitchRowsOutOfRange)
{
    modeltest::Registry r;
    ZTFaceGroupsConfigModel model;
    EXPECT_EQ(model.columnCount(), 5);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), LoadStringFromID(722));
    EXPECT_TRUE(model.headerData(0, Qt::Horizontal).toString().isEmpty());
    QList<QJsonObject> groups;
    for (int i = 0; i < 15; ++i)
        groups << QJsonObject{{"Id", 6 + i}, {"Name", QStringLiteral("G%1").arg(i)}, {"Policy", i % 3}, {"CanDel", 1},
                              {"Enabled", 1}, {"Extra", "kept"}};
    // Row 1 is the one probed below. It gets an id beyond 32 bits, while its policy stays 1 from 1
    // % 3.
    groups[1].insert("Id", 7000000001LL);
    model.initData(groups);
    EXPECT_FALSE(model.isArrivalslimit());
    // The name comes through the edit role, and the display role is empty for the same cell. The
    // other values are read by role from whichever column is asked, here a different one for most
    // of them.
    const struct {
        int role, column;
        QVariant value;
    } roles[] = {{Qt::EditRole, 1, "G1"}, {Qt::DisplayRole, 1, QVariant()}, {ZTFaceGroupsConfigModel::kPolicyRole, 0, 1},
                 {ZTFaceGroupsConfigModel::kEditPolicyRole, 3, 1}, {ZTFaceGroupsConfigModel::kCanDelRole, 2, 1},
                 {ZTFaceGroupsConfigModel::kEnabledRole, 4, 1}, {ZTFaceGroupsConfigModel::kIdRole, 0, 7000000001LL},
                 {Qt::TextAlignmentRole, 2, int(Qt::AlignCenter)}};
    for (const auto& c : roles)
        EXPECT_EQ(model.index(1, c.column).data(c.role), c.value) << c.role;
    // A rename through the edit role of another column still renames.
    EXPECT_TRUE(model.setData(model.index(1, 0), "Renamed", Qt::EditRole));
    QObject sw;
    sw.setProperty("on", false);
    // Valid rows are 0 to 14, so these are just below, just past and far past the end. The object
    // carries "on" as false, so a row wrongly accepted would show up as disabled in the export
    // below.
    for (int row : {-1, 15, 99}) {
        sw.setProperty("row", row);
        model.setdataChange(&sw);
    }
    sw.setProperty("row", 1);
    model.setdataChange(&sw);
    model.setdataChange(nullptr);
    // The array starts with one entry, so the model's row n lands at index n + 1: the renamed and
    // disabled row 1 is at index 2.
    QJsonArray out{QJsonObject{{"Id", 0}}};
    model.GetCurGroupsInfo(out);
    ASSERT_EQ(out.size(), 16) << "appended, not cleared";
    EXPECT_EQ(out.at(2).toObject().value("Name"), QJsonValue("Renamed"));
    EXPECT_EQ(out.at(2).toObject().value("Enabled"), QJsonValue(0));
    // A key the model does not use comes out again, so writing the groups back does not strip what
    // the device put in them.
    EXPECT_EQ(out.at(2).toObject().value("Extra"), QJsonValue("kept"));
    for (int i = 0; i < 16; ++i)
        if (i != 2) {
            EXPECT_EQ(out.at(i).toObject().value("Enabled").toInt(i == 0 ? 0 : 1), i == 0 ? 0 : 1) << i;
        }
    // The limit is reached at 16 groups: 15 still reported room, this one makes it full.
    groups << QJsonObject{{"Id", 99}};
    model.initData(groups);
    EXPECT_TRUE(model.isArrivalslimit());
    model.initData({});
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), LoadStringFromID(75));
}

TEST(GroupFaceEditor, TheSnapshotPickerRunsWithTheEngineFlagAndTheChangeDialogsResultDecidesTheReload)
{
    EditorWorld w;
    ASSERT_TRUE(w.a.ok);
    seedGroup(w.a, 2, 2, 3001);
    ztChangeGroupFace editor(nullptr, w.a.device);
    editor.show();
    editor.setGroupId(2);
    ASSERT_TRUE(clienttest::waitFor([&] { return faceTiles(editor) == 2; }));
    int flagWhileOpen = -1;
    QStringList titles;
    int result = -1;
    clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
        titles << content->objectName();
        // The flag is noted for the first dialog alone, the snapshot picker. A change dialog
        // opened later must not overwrite the value seen while the picker was up.
        if (content->objectName() != QLatin1String("ztChangeGroupFace"))
            flagWhileOpen = titles.size() == 1 ? FaceOperateObj::s_EngineType : flagWhileOpen;
        frame->closeDialog(result);
    });
    // The picker cancelled: the flag back to 0, the pictures as they were.
    const QJsonObject before = editor.newPicture();
    // The trigger returns once the picker has closed, so the flag can be checked straight away. It
    // is a static shared by all hubs, so one left at 1 would reach every later user, even after a
    // cancel.
    editor.ui->m_PicWidEditPage->menu()->actions().at(1)->trigger();
    EXPECT_EQ(flagWhileOpen, 1);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    EXPECT_EQ(editor.newPicture(), before);
    EXPECT_EQ(answer.titles().value(0), LoadStringFromID(631));

    // The change dialog: closed (-1) leaves the page, dismissed with 0 reloads it.
    const int searches = sentBodies(w.a, "/API/AI/AddedFaces/Search").size();
    result = -1;
    // Emitted from the first face's tile, in place of the gesture that would raise it. The handler
    // runs the change dialog to its end before emit returns, so the number of searches can be
    // compared at once.
    emit editor.ui->picwidget->tiles().at(1)->setFaceInfoEdit();
    EXPECT_EQ(answer.titles().value(1), LoadStringFromID(1010));
    EXPECT_EQ(sentBodies(w.a, "/API/AI/AddedFaces/Search").size(), searches);
    result = 0;
    emit editor.ui->picwidget->tiles().at(1)->setFaceInfoEdit();
    EXPECT_EQ(sentBodies(w.a, "/API/AI/AddedFaces/Search").size(), searches + 1);
}
