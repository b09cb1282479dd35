// The attendance personnel list, the corrections editor with its flip, the
// person detail dialog and the record and calculation reports with their
// exports, against a face recorder of the simulator on loopback (its HTTP
// API, and its face session through the recording backend), the real personnel and correction stores on "base" (read back with
// sqlcipher) and workbooks read back by openpyxl.
#include "face_session_device.h"
#include "face_test_support.h"

#include "attendance_personnelmanagementwidget.h"
#include "attendance_test_env.h"
#include "cxmllanguage.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "ztaiattendancefillcheck.h"
#include "ztattendancecalculationmodel.h"
#include "ztattendanceconfigtable.h"
#include "ztattendancedataanalysis.h"
#include "ztattendancedatamodel.h"
#include "ztattendancerecordorcalculation.h"
#include "ztcalendar.h"
#include "ztdatetimeedit.h"
#include "sspushbutton.h"
#include "ztequipmentmodel.h"
#include "ztfaceconfigaddfacedialog.h"
#include "ztfacedetailinfoobj.h"
#include "ztpersonfillcheckdelegate.h"
#include "ztpersonfillcheckmodel.h"
#include "ztpersonmanagementmodel.h"
#include "ztpersonnelmanagementdelegate.h"
#include "ztrecordcalculationdelegate.h"
#include "zttransformwidget.h"
#include "ztxlsxdocument.h"
#include "ztxpcombobox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_attendance.h"
#include "zt_devsim/face_library.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QPointer>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

// A body that is not valid JSON, or not an object, becomes an empty object here. Callers that look
// up "msgType" or "data" then read empty values, so a broken request shows up as a wrong count or
// an unequal field and not as a crash.
QJsonObject bodyOf(const zt_devsim::FaceRequest& r)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
}

// The set-up most tests of this file share. The members are built in the order they stand and
// destroyed in reverse: the recorder takes the device list as an argument, so the list must come
// before it. Everything the destructor touches is still alive while its body runs.
struct AttendanceWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice rec{devices, 71, QStringLiteral("Attendance NVR")};
    zt_fake::PopupSpy popups;
    std::vector<zt_devsim::AttendancePerson> staff;

    explicit AttendanceWorld(int employees)
    {
        // The flag is static and outlives a test. While it is true, opening the page selects the
        // device but asks it for no persons, so a value left over from an earlier test would keep
        // the first load from being sent.
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        // Two channels make the later snapshot search carry the channel list [0, 1]; the record
        // report test compares with exactly that.
        rec.device->m_ChannelNum = 2;
        // The pictures come from the test cache (made once by colour and size).
        staff = zt_devsim::seed_employees(rec.sim->face_api(), employees, std::string());
    }
    ~AttendanceWorld()
    {
        // The person model is shared through the service locator as well, so both the flag and the
        // loaded faces are put back here. The check for null covers a locator that has no person
        // model to hand out.
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        if (ZTPersonManagementModel* m = Model_ServiceLocator::getPersonModel())
            m->ClearAllFaceInfo();
    }
    ZTPersonManagementModel* people() const { return Model_ServiceLocator::getPersonModel(); }
    // The bodies the recorder received of one msgType, in order.
    QList<QJsonObject> bodies(const char* msgType) const
    {
        // The simulator's request log is read from its beginning on each call, so the sizes the
        // tests compare are totals since this world was made. "Nothing was sent" therefore means
        // that the total is the same as before, not zero.
        QList<QJsonObject> out;
        for (const zt_devsim::FaceRequest& q : rec.sim->face_api().requests()) {
            const QJsonObject b = bodyOf(q);
            if (b.value(QStringLiteral("msgType")).toString() == QLatin1String(msgType))
                out << b;
        }
        return out;
    }
    // Each row comes back as one text with its columns joined by '|', so the face id is section 1.
    // The fixed order by FACEID lets two readings be compared as whole lists, whatever order the
    // rows were written in.
    QStringList storeRows()
    {
        return attendancetest::rows(r.dbs(), QStringLiteral("SELECT ID, FACEID, FACENAME FROM TPersonnelManagement "
                                                            "ORDER BY FACEID;"));
    }
    // Waits up to 20 seconds for a running fill of the person list to end. It also holds when no
    // fill is running, so it has to be called after the step that starts one.
    bool settled()
    {
        return clienttest::waitFor([&] { return !people()->fillRunning(); }, 20000);
    }
};

// Presses and releases the left button at a point of a table's viewport.
// A chain's MsgId: the step's tag, the request's number, "_VMS".
bool numberedId(const QString& id, const char* step)
{
    // The step goes into the pattern unescaped, so it must be free of characters with a meaning in
    // a regular expression. With the step "Clock_GetSnapedFaces", "Clock_GetSnapedFaces_12_VMS"
    // matches, while "Clock_GetSnapedFaces_VMS" does not because it has no number. The anchors
    // refuse anything before or after.
    return QRegularExpression(QStringLiteral("^%1_[0-9]+_VMS$").arg(QLatin1String(step))).match(id).hasMatch();
}

// The point is in viewport coordinates, the same ones visualRect() returns, so a cell's rectangle
// can be used without mapping. Press and release are sent at the same point because a delegate's
// button acts on the release over it; the cell must be laid out and visible.
void clickCell(QTableView* view, const QPoint& at)
{
    QTest::mouseMove(view->viewport(), at);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// With "-c" the script is the program and the file becomes sys.argv[1], which is where both sheet
// scripts look for it. An interpreter that does not start or does not end within 30 seconds gives
// an empty text, so the caller's comparison fails. The trim drops the line break after the last
// printed row.
QString runPython(const QString& script, const QString& file)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    if (!py.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed();
}

// The cells as shown: a date or a time as its number format shows it.
const char kSheetRows[] = "import openpyxl,sys,datetime\n"
                          "def text(c):\n"
                          "  v=c.value\n"
                          "  if v is None: return ''\n"
                          "  if isinstance(v,datetime.time): return v.strftime('%H:%M:%S')\n"
                          "  if isinstance(v,datetime.datetime):\n"
                          "    return v.strftime('%Y-%m-%d %H:%M:%S' if 'h' in c.number_format else '%Y-%m-%d')\n"
                          "  return str(v)\n"
                          "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                          "for r in ws.iter_rows(min_row=1,max_row=ws.max_row):\n"
                          "  print('|'.join(text(c) for c in r))\n";
// The kind of each cell: n a number, d a date or time, s a text, - empty.
const char kSheetKinds[] = "import openpyxl,sys\n"
                           "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                           "for r in ws.iter_rows(min_row=1,max_row=ws.max_row):\n"
                           "  print(''.join('-' if c.value is None else 'd' if c.is_date else\n"
                           "                'n' if isinstance(c.value,(int,float)) else 's' for c in r))\n";

// execute() returns a negative value when the interpreter cannot be started, so a machine without
// python3 at that path is reported the same way as one without the module.
bool haveOpenpyxl()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) == 0;
}

} // namespace

// ------------------------------------------------------------------ flip

TEST(AttendanceFlip, AnglesPickTheirPageAndTurnsAlternate)
{
    // The expected values fit one rule: the remainder of the angle by 180 decides, and above 90 it
    // is the back. 91 and 271 both leave 91 and show the back; 180 and 360 leave 0 and show the
    // front. Exactly 90 and 270 still belong to the front.
    const struct {
        double angle;
        bool back;
    } cases[] = {{0, false},  {90, false}, {91, true},  {179, true},  {180, false},
                 {270, false}, {271, true}, {359, true}, {360, false}};
    for (const auto& c : cases)
        EXPECT_EQ(ztTransformWidget::showsBack(c.angle), c.back) << c.angle;

    // The two pages differ only in a plain background colour, which needs autoFillBackground to be
    // painted at all. A single pixel of a grabbed picture then tells which page was drawn.
    QWidget front, back;
    front.resize(350, 510);
    back.resize(350, 510);
    front.setAutoFillBackground(true);
    back.setAutoFillBackground(true);
    QPalette p = front.palette();
    p.setColor(QPalette::Window, QColor(200, 30, 30));
    front.setPalette(p);
    p.setColor(QPalette::Window, QColor(30, 30, 200));
    back.setPalette(p);
    ztTransformWidget flip;
    flip.setFront(&front);
    flip.setBack(&back);
    // A null page is ignored and does not take the front away, and the widget keeps the 350 by 510
    // size of its pages.
    flip.setFront(nullptr);
    EXPECT_EQ(flip.front(), &front);
    EXPECT_EQ(flip.size(), QSize(350, 510));

    // The spy is connected before the first call so that it can show that setting the angle
    // already held, 0, emits nothing. Only the step to 135 counts.
    QSignalSpy changed(&flip, &ztTransformWidget::tranformYChanged);
    flip.setTranformY(0);
    EXPECT_EQ(changed.count(), 0) << "the angle it holds";
    const QImage atFront = flip.grab().toImage();
    flip.setTranformY(135);
    EXPECT_EQ(changed.count(), 1);
    const QImage atBack = flip.grab().toImage();
    atFront.save(clienttest::outputDir() + QStringLiteral("/attendance-flip-front.png"));
    atBack.save(clienttest::outputDir() + QStringLiteral("/attendance-flip-back.png"));
    EXPECT_NE(atFront, atBack);
    // The pixel (175, 255) is the centre of a 350 by 510 page, so it lies away from the edges,
    // which move when the page is drawn part-way through a turn.
    EXPECT_EQ(QColor(atFront.pixel(175, 255)), QColor(200, 30, 30));
    EXPECT_EQ(QColor(atBack.pixel(175, 255)), QColor(30, 30, 200));

    // Each finished turn reverses the next one.
    flip.setTranformY(0);
    // From 0 the first turn has to end at 360, the second back at 0 and the third at 360 again,
    // without anyone setting a direction in between. The spy is new for each turn and made before
    // start(), so it counts this turn's end alone and cannot miss it.
    for (double end : {360.0, 0.0, 360.0}) {
        QSignalSpy finished(flip.animation(), &QAbstractAnimation::finished);
        flip.start();
        ASSERT_TRUE(clienttest::waitFor([&] { return finished.count() > 0; }, 10000));
        EXPECT_EQ(flip.tranformY(), end);
    }
}

// ------------------------------------------------------------ delegates

TEST(AttendanceDelegates, ButtonsSitWhereTheyAreDrawn)
{
    // Three buttons of 25 pixels with gaps of 5 take 85 pixels and stand centred in the cell. In a
    // cell of 100 by 30 the left edge is (100 - 85) / 2 = 7 and the top (30 - 25) / 2 = 2; the
    // next buttons follow 30 pixels apart at 37 and 67. The last case shows that the cell's own
    // offset is added.
    const struct {
        QRect cell;
        int button;
        QPoint topLeft;
    } personnel[] = {{QRect(0, 0, 100, 30), 0, {7, 2}},
                     {QRect(0, 0, 100, 30), 1, {37, 2}},
                     {QRect(0, 0, 100, 30), 2, {67, 2}},
                     {QRect(50, 40, 121, 31), 0, {50 + 18, 40 + 3}}};
    for (const auto& c : personnel) {
        const QRect r = ZTPersonnelManagementDelegate::buttonRect(c.cell, c.button);
        EXPECT_EQ(r.topLeft(), c.topLeft) << c.button;
        EXPECT_EQ(r.size(), QSize(25, 25));
    }
    // A single button is centred by the same arithmetic: (70 - 25) / 2 = 22 here. In the next
    // check (65 - 25) / 2 = 20 plus the cell's offset of 10 gives 30, and (35 - 25) / 2 = 5 plus
    // 10 gives 15.
    EXPECT_EQ(ztPersonFillCheckDelegate::buttonRect(QRect(0, 0, 70, 30)).topLeft(), QPoint(22, 2));
    EXPECT_EQ(ZTRecordCalculationDelegate::buttonRect(QRect(10, 10, 65, 35)), QRect(30, 15, 25, 25));
}

// ------------------------------------------------------------ personnel

TEST(AttendancePersonnel, HundredsOfPersonsComeInOneRequestAndTheStoreFollowsTheDevice)
{
    AttendanceWorld w(300);
    ASSERT_TRUE(w.rec.ok);
    Attendance_PersonnelManagementWidget page;
    // The size and show() matter for the click further down: visualRect() has to return a laid out
    // rectangle for row 4 that lies inside the visible part of the table.
    page.resize(1000, 500);
    page.show();
    // The device box: online face devices only.
    EXPECT_EQ(page.comDevList->count(), 1);
    EXPECT_EQ(page.comDevList->itemText(0), QStringLiteral("Attendance NVR"));
    EXPECT_EQ(page.comDevList->itemData(0).toULongLong(), 71u);

    page.quickOpenSelectDev(w.rec.device);
    ASSERT_TRUE(w.settled());
    EXPECT_FALSE(page.isWaiting());
    EXPECT_TRUE(Model_ServiceLocator::s_IsGetPersonnelManagement);
    // A load takes two steps: the ids of the persons in the device's groups, then the data of
    // those ids. One request of each kind for 300 persons shows that the second step is not cut
    // into batches.
    const QList<QJsonObject> ids = w.bodies("AI_getAddedFacesId");
    const QList<QJsonObject> faces = w.bodies("AI_getAddedFacesById");
    ASSERT_EQ(ids.size(), 1);
    ASSERT_EQ(faces.size(), 1);
    EXPECT_EQ(ids[0].value("data").toObject().value("GrpId").toArray(), (QJsonArray{1, 2, 3, 4, 5}));
    const QJsonObject asked = faces[0].value("data").toObject();
    EXPECT_EQ(asked.value("FacesId").toArray().size(), 300);
    EXPECT_EQ(asked.value("MsgId").toString(), QStringLiteral("PersonnelManagement_GetAddedFaces_VMS"));
    // The list is read without pictures but with the feature data. A delete sends the feature
    // along with the face id, as the check on the delete request shows, so leaving it out of this
    // load would leave the delete without it.
    EXPECT_EQ(asked.value("WithImage").toInt(), 0);
    EXPECT_EQ(asked.value("WithFeature").toInt(), 1);
    // Rows in the order of the reply.
    ASSERT_EQ(w.people()->rowCount(), 300);
    for (int row : {0, 1, 150, 299})
        EXPECT_EQ(w.people()->getRowPersonInfo(row)->faceId, w.staff[size_t(row)].face_id) << row;
    const QStringList stored = w.storeRows();
    ASSERT_EQ(stored.size(), 300);

    // The flag set: a second opening selects and listens but asks nothing.
    page.quickOpenSelectDev(w.rec.device);
    // The total is still 1 after the second opening, although the device is selected again. The
    // flag checked above after the first load is what holds the second one back.
    EXPECT_EQ(w.bodies("AI_getAddedFacesId").size(), 1);
    EXPECT_EQ(page.currentDevice(), w.rec.device);

    // A row's delete button: the face goes on release over the button, the
    // list is read again and the store loses that row only.
    const int row = 4;
    // The id is copied out now because the delete makes the model fill again, after which the
    // record this pointer leads to can no longer be relied on.
    const qint64 gone = w.people()->getRowPersonInfo(row)->faceId;
    const QRect cell = page.PersonTable->visualRect(w.people()->index(row, 8));
    // Column 8 holds the operation buttons, and index 2 is the delete button of that cell; index 0
    // is the edit button. Going through buttonRect() ties the click to the place where the
    // delegate draws the button.
    clickCell(page.PersonTable, ZTPersonnelManagementDelegate::buttonRect(cell, 2).center());
    ASSERT_TRUE(w.settled());
    const QList<QJsonObject> removes = w.bodies("AI_deleteFaces");
    ASSERT_EQ(removes.size(), 1);
    const QJsonObject removed = removes[0].value("data").toObject();
    EXPECT_EQ(removed.value("Count").toInt(), 1);
    // Read through the variant as a 64-bit integer, so that the comparison does not pass through a
    // double.
    EXPECT_EQ(removed.value("FaceInfo").toArray().at(0).toObject().value("Id").toVariant().toLongLong(), gone);
    EXPECT_TRUE(removed.value("FaceInfo").toArray().at(0).toObject().contains("Feature"));
    EXPECT_EQ(removes[0].value("version").toString(), QStringLiteral("1.0"));
    EXPECT_EQ(w.bodies("AI_getAddedFacesId").size(), 2) << "reloaded";
    EXPECT_EQ(w.people()->rowCount(), 299);
    // The expected store is the earlier reading less the one row whose section 1 is the deleted
    // face id. As the rows also hold the table's ID, a store that was emptied and written anew
    // with fresh IDs would not match.
    QStringList kept = stored;
    for (const QString& s : stored)
        if (s.section('|', 1, 1).toLongLong() == gone)
            kept.removeOne(s);
    EXPECT_EQ(w.storeRows(), kept) << "the others keep their IDs";

    // A refusal shows its message and reloads nothing.
    zt_devsim::set_face_item_failure(w.rec.sim->face_api(), "AI_deleteFaces", 3);
    w.popups.clear();
    // Called directly and not through a click, because only the handling of the device's refusal
    // matters here. The message is there as soon as the call returns, and the id request total
    // stays at 2, so the refused delete started no reload.
    page.deleteInfo(0);
    EXPECT_TRUE(w.popups.showedText(1549));
    EXPECT_EQ(w.bodies("AI_getAddedFacesId").size(), 2);
    EXPECT_EQ(w.people()->rowCount(), 299);
}

// The device's face groups go out by their own ids, all 64 bits of them:
// past 2^53 a double would name a neighbour's group.
TEST(AttendancePersonnel, TheFaceGroupsAreAskedForByTheirWholeIds)
{
    AttendanceWorld w(3);
    ASSERT_TRUE(w.rec.ok);
    // This is 9007199254740993, the first whole number a double cannot hold: it would be rounded
    // to 9007199254740992. One step through a double on the way to the request would change the
    // id.
    const qint64 big = (qint64(1) << 53) + 1;
    w.rec.device->m_FaceGroups.insert(big, QJsonObject{{"Id", big}, {"Name", "Far group"}, {"Policy", 0}});
    Attendance_PersonnelManagementWidget page;
    page.resize(1000, 500);
    page.show();
    page.quickOpenSelectDev(w.rec.device);
    ASSERT_TRUE(w.settled());
    const QList<QJsonObject> asked = w.bodies("AI_getAddedFacesId");
    ASSERT_EQ(asked.size(), 1);
    QList<qint64> sent;
    for (const QJsonValue& v : asked[0].value("data").toObject().value("GrpId").toArray())
        sent << v.toVariant().toLongLong();
    EXPECT_EQ(sent, (QList<qint64>{1, 2, 3, 4, 5, big}));
}

// The test first answers the edit dialog itself with three results, then types into the real
// dialog against the simulator, and last follows the device box through a logout and a login. The
// parts build on each other: the accepted edit of the first part is the name that the refused edit
// of the second must leave alone.
TEST(AttendancePersonnel, AnEditTakesTheDialogsResultAndTheDeviceBoxFollowsLogins)
{
    AttendanceWorld w(5);
    ASSERT_TRUE(w.rec.ok);
    Attendance_PersonnelManagementWidget page;
    page.quickOpenSelectDev(w.rec.device);
    ASSERT_TRUE(w.settled());
    ASSERT_EQ(w.people()->rowCount(), 5);
    // The record is read through this pointer until the last edit has been checked, which works
    // because an edit changes the record in place. The list is emptied only at the end of the
    // test, after the last use.
    ZTPersonData* p = w.people()->getRowPersonInfo(1);
    const QString name = p->name;

    // Confirm has to be reported as a failed edit, Cancel has to stay silent, and only Done takes
    // the edited values over. Done stands last because its change stays: the two cases before it
    // compare with the original name.
    const struct {
        int result;
        bool failedMessage;
        bool changed;
    } cases[] = {{ResultType_Confirm, true, false}, {ResultType_Cancel, false, false}, {ResultType_Done, false, true}};
    for (const auto& c : cases) {
        w.popups.clear();
        QJsonObject shown;
        // The answerer must exist before ModifyInfo(), which opens the dialog. A dialog with some
        // other content is rejected at once, so an unexpected one ends in a failed check and not
        // in a test that hangs.
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            auto* dialog = qobject_cast<ZTFaceConfigAddFaceDialog*>(content);
            if (!dialog) {
                frame->reject();
                return;
            }
            shown = dialog->m_editFace;
            if (c.result == ResultType_Cancel) {
                frame->reject();
                return;
            }
            // The edit starts from the object the dialog was given, so the id and the other fields
            // go back unchanged. The phone text "=1+1" would be a formula to a spreadsheet; the
            // store has to hold it as those four characters.
            QJsonObject edited = shown;
            edited.insert("Name", QStringLiteral("Renamed Person"));
            edited.insert("Age", 52);
            edited.insert("Phone", QStringLiteral("=1+1"));
            dialog->m_faceObj = edited;
            frame->doneResponse(ResultType(c.result), nullptr);
        });
        page.ModifyInfo(1);
        ASSERT_TRUE(clienttest::waitFor([&] { return answer.seen() == 1; }, 20000)) << c.result;
        EXPECT_EQ(answer.titles(), QStringList{LoadStringFromID(1010)});
        EXPECT_EQ(shown.value("Id").toVariant().toLongLong(), p->faceId);
        // The person list was loaded without pictures, so a picture in the dialog's object can
        // only come from a request made for this edit.
        EXPECT_FALSE(shown.value("Image1").toString().isEmpty()) << "the edit asks for the picture";
        // Both sides are truth values, so one line checks both directions: the failure text is
        // there after Confirm, and it is not there after Cancel or Done.
        EXPECT_EQ(w.popups.lastText() == LoadStringFromID(10527), c.failedMessage) << c.result;
        EXPECT_EQ(p->name, c.changed ? QStringLiteral("Renamed Person") : name) << c.result;
    }
    EXPECT_EQ(p->age, 52);
    const QStringList row = attendancetest::rows(
        w.r.dbs(), QStringLiteral("SELECT FACENAME, AGE, PHONE FROM TPersonnelManagement WHERE ID = %1;").arg(p->rowId));
    EXPECT_EQ(row, QStringList{QStringLiteral("Renamed Person|52|=1+1")});

    // Through the real dialog and the device: a refusal says the device's
    // code and changes nothing; an accepted edit says so and shows.
    for (const int refusal : {3, 0}) {
        // A code of 3 makes the simulator refuse the modification, and 0 lifts the refusal again.
        // The refusal comes first, so the name it must leave alone is the one stored by the
        // earlier Done case.
        zt_devsim::set_face_item_failure(w.rec.sim->face_api(), "AI_modifyFaces", refusal);
        w.popups.clear();
        const QString typed = refusal ? QStringLiteral("Refused Name") : QStringLiteral("Typed Name");
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            auto* dialog = qobject_cast<ZTFaceConfigAddFaceDialog*>(content);
            if (!dialog) {
                frame->reject();
                return;
            }
            // The field opens with the person's present name. Without the clear() the typed text
            // would be added to it.
            dialog->m_pLineNameEditPage->clear();
            QTest::keyClicks(dialog->m_pLineNameEditPage, typed);
            QTest::mouseClick(dialog->m_pBtnSaveEditPage, Qt::LeftButton);
        });
        page.ModifyInfo(1);
        ASSERT_TRUE(clienttest::waitFor([&] { return answer.seen() == 1; }, 20000)) << refusal;
        // The dialog being answered does not mean that the device's reply has been handled, so the
        // test waits for the message before it looks at the record.
        ASSERT_TRUE(clienttest::waitFor([&] { return !w.popups.lastText().isEmpty(); }, 20000)) << refusal;
        if (refusal) {
            // The failure text is compared without its last character because the shown message
            // goes on from there with the device's code, "(code 3)" in this case.
            EXPECT_TRUE(w.popups.lastText().startsWith(LoadStringFromID(10527).chopped(1))) << w.popups.lastText().toStdString();
            EXPECT_TRUE(w.popups.lastText().contains(QStringLiteral("(code 3)"))) << w.popups.lastText().toStdString();
            EXPECT_EQ(p->name, QStringLiteral("Renamed Person"));
        } else {
            EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1847));
            EXPECT_EQ(p->name, typed);
            bool shown = false;
            for (int c = 0; c < w.people()->columnCount(); ++c)
                shown = shown || w.people()->index(1, c).data().toString() == typed;
            EXPECT_TRUE(shown) << "the row shows the new name";
        }
    }

    // The box: a device that goes offline leaves it at the next refresh; the
    // choice of the box alone loads nothing.
    const int asked = w.bodies("AI_getAddedFacesId").size();
    // Setting -1 first makes the next line a real change of index. Selecting index 0 while it is
    // already current would emit no change, and the check that the choice alone loads nothing
    // would prove nothing.
    page.comDevList->setCurrentIndex(-1);
    page.comDevList->setCurrentIndex(0);
    EXPECT_EQ(page.selectedDeviceId(), 71u);
    EXPECT_EQ(w.bodies("AI_getAddedFacesId").size(), asked);
    // The field alone tells nobody anything. The status signal that follows makes the page read
    // the device list again, and a device with login status 2 is then left out of the box.
    w.rec.device->m_LoginStatus = 2;
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(71);
    EXPECT_EQ(page.comDevList->count(), 0);
    // With no device in the box a reload still empties the table, so the persons of a device that
    // has gone do not stay on the screen, and no request is sent.
    page.RecvDevFaceInfo();
    EXPECT_EQ(w.people()->rowCount(), 0) << "emptied, nothing sent";
    EXPECT_EQ(w.bodies("AI_getAddedFacesId").size(), asked);
    w.rec.device->m_LoginStatus = 1;
    Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(71);
    EXPECT_EQ(page.comDevList->count(), 1);
}

// The personnel edit, by the row's edit button and the edit dialog's Save,
// against every form of answer the device speaks to the write: what the
// operator is told (once: by the hub where it refuses the reply, else by the
// page), that the dialog ends, what the row shows, and what the device holds.
// One row (the edit), one column per form.
TEST(AttendancePersonnel, TheEditAgainstEveryAnswerForm)
{
    using zt_devsim::AnswerForm;
    // What the operator can be told: the edit was saved, the device did not change it, the reply
    // was refused before the page saw it, or the reply was too large. The switch further down ties
    // each of them to its text.
    enum Said { Saved, NotChanged, Hub, TooLarge };
    // The last field is separate from the message because the two can differ. With Cut, Held and
    // Sized the device carries out the write and only the reply is lost, so the operator reads a
    // failure while the device already has the new name. With Failed or Http500 the write itself
    // does not happen.
    const struct {
        AnswerForm form;
        Said said;
        bool held; // the device keeps the new name
    } columns[] = {
        {AnswerForm::Success, Saved, true},       {AnswerForm::Failed, NotChanged, false},
        {AnswerForm::ScalarResult, Hub, false},   {AnswerForm::ArrayResult, NotChanged, false},
        {AnswerForm::NoResult, NotChanged, false}, {AnswerForm::Http500, Hub, false},
        {AnswerForm::Cut, Hub, true},             {AnswerForm::Held, Hub, true},
        {AnswerForm::Twice, Saved, true},         {AnswerForm::Sized, TooLarge, true},
    };
    // A form added to the simulator without a column here stops the test, so the table cannot
    // silently fall behind.
    ASSERT_EQ(std::size(columns), zt_devsim::all_answer_forms().size()) << "a column per form";
    for (const auto& col : columns) {
        const std::string form = zt_devsim::answer_form_name(col.form);
        // Each form gets its own recorder, page and persons. A name changed by one form, or an
        // answer form still set, cannot reach the next column.
        AttendanceWorld w(3);
        ASSERT_TRUE(w.rec.ok);
        Attendance_PersonnelManagementWidget page;
        page.resize(1200, 700);
        page.show();
        page.quickOpenSelectDev(w.rec.device);
        ASSERT_TRUE(w.settled()) << form;
        ASSERT_EQ(w.people()->rowCount(), 3) << form;
        ZTPersonData* p = w.people()->getRowPersonInfo(1);
        const qint64 id = p->faceId;
        const QString before = p->name;
        const QString typed = QStringLiteral("Edited %1").arg(QString::fromStdString(form));
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        spec.times = 1;
        // Set only after the list has loaded, and for the modify path alone, so the edit is the
        // one step that meets the special answer.
        w.rec.sim->face_api().set_answer_form("/API/AI/Faces/Modify", spec);
        w.popups.clear();
        // The pointer turns null when the dialog is destroyed. Waiting for that proves the dialog
        // really ended, also after answers that failed; it is not enough that it was answered.
        QPointer<Dialog_Base> open;
        clienttest::ModalAnswerer answer([&](Dialog_Base* frame, QWidget* content) {
            auto* dialog = qobject_cast<ZTFaceConfigAddFaceDialog*>(content);
            if (!dialog) {
                frame->reject();
                return;
            }
            open = frame;
            dialog->m_pLineNameEditPage->clear();
            QTest::keyClicks(dialog->m_pLineNameEditPage, typed);
            QTest::mouseClick(dialog->m_pBtnSaveEditPage, Qt::LeftButton);
        });
        // The row's edit button, the first of its operation cell.
        const QRect cell = page.PersonTable->visualRect(w.people()->index(1, 8));
        // Button 0 of the operation cell is the edit button. The click goes through the delegate
        // here, while the earlier edit test calls ModifyInfo() itself.
        clickCell(page.PersonTable, ZTPersonnelManagementDelegate::buttonRect(cell, 0).center());
        ASSERT_TRUE(clienttest::waitFor([&] { return answer.seen() == 1; }, 20000)) << form;
        ASSERT_TRUE(clienttest::waitFor([&] { return w.popups.count() > 0; }, 30000)) << form;
        EXPECT_TRUE(clienttest::waitFor([&] { return open.isNull(); }, 20000)) << "the dialog ends | " << form;
        // With the form Twice the same reply comes again after the first message. The short wait
        // gives it time to arrive, and the count of exactly one message then shows that the copy
        // was ignored.
        QTest::qWait(300); // a second copy would say more
        const std::string said = w.popups.lastText().toStdString() + " | " + form;
        EXPECT_EQ(w.popups.count(), 1) << said;
        switch (col.said) {
        case Saved: EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1847)) << said; break;
        case NotChanged:
            EXPECT_TRUE(w.popups.lastText().startsWith(LoadStringFromID(10527).chopped(1))) << said;
            break;
        case Hub: EXPECT_EQ(w.popups.lastText(), LoadStringFromID(1312)) << said; break;
        case TooLarge: EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10275).arg(w.rec.device->m_Name)) << said; break;
        }
        // The row follows the message and not the device: it takes the typed name only when the
        // operator was told that the edit was saved. After a lost reply it keeps the old name even
        // where the device has the new one.
        EXPECT_EQ(p->name, col.said == Saved ? typed : before) << said;
        // The name is looked up in the simulator's library by face id, so the check does not
        // depend on what the client shows. If the person were gone, the text would stay empty and
        // count as not held.
        QString held;
        for (const zt_devsim::LibraryFace& f : zt_devsim::library_faces(w.rec.sim->face_api()))
            if (f.id == id)
                held = QString::fromStdString(f.name);
        EXPECT_EQ(held == typed, col.held) << said << " (the device holds " << held.toStdString() << ")";
    }
}

// Covers the three ends of an export: nothing is checked and a message comes instead of the file
// dialog, a workbook is written and read back cell by cell, and the target cannot be written.
TEST(AttendancePersonnel, TheExportWritesTheCheckedPersonsNumberedFromOne)
{
    AttendanceWorld w(10);
    ASSERT_TRUE(w.rec.ok);
    Attendance_PersonnelManagementWidget page;
    page.quickOpenSelectDev(w.rec.device);
    ASSERT_TRUE(w.settled());
    ASSERT_EQ(w.people()->rowCount(), 10);
    w.popups.clear();
    page.exportFaceInfo();
    EXPECT_TRUE(w.popups.showedText(1765)) << "nothing checked: no dialog";
    // The 2 is the value of Qt::Checked. The rows are not neighbours, so an export that took a
    // range or the first three rows would be noticed.
    for (int row : {2, 5, 9})
        w.people()->setData(w.people()->index(row, 0), 2, Qt::CheckStateRole);
    // The folder's own name has dots in it on purpose of the check: only the file name may be cut
    // at a dot. "report.2024" inside it has to become "report.xlsx" in the same folder.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/first.last.XXXXXX"));
    // The answer has to be prepared before the export is called, since the call opens the file
    // dialog and waits for it.
    facetest::answerFileDialog({dir.path() + QStringLiteral("/report.2024")});
    page.exportFaceInfo();
    const QString file = dir.path() + QStringLiteral("/report.xlsx");
    ASSERT_TRUE(QFile::exists(file));
    if (!haveOpenpyxl())
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    QStringList want{LoadStringFromID(157) + "|" + LoadStringFromID(761) + "|" + LoadStringFromID(1752) + "|" +
                     LoadStringFromID(1035) + "|" + LoadStringFromID(1036) + "|" + LoadStringFromID(1041) + "|" +
                     LoadStringFromID(1040)};
    int n = 0;
    // The first column counts the exported persons, 1 to 3, and does not repeat the row numbers 2,
    // 5 and 9 of the table. The other columns are built from the model's records, so the sheet is
    // compared with the data and not with the painted texts.
    for (int row : {2, 5, 9}) {
        const ZTPersonData* p = w.people()->getRowPersonInfo(row);
        want << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                    .arg(++n)
                    .arg(p->name)
                    .arg(p->groupId)
                    .arg(LoadStringFromID(p->sex == 0 ? 1017 : 1018))
                    .arg(p->age)
                    .arg(p->idCode, p->phone);
    }
    EXPECT_EQ(runPython(QLatin1String(kSheetRows), file), want.join('\n'));

    // An unwritable folder: the failure text, and a file already there stays whole.
    w.popups.clear();
    // No folder can be created below /proc, whatever rights the test runs with, which makes this a
    // dependable way to let the writing fail.
    facetest::answerFileDialog({QStringLiteral("/proc/no/such/list")});
    page.exportFaceInfo();
    EXPECT_TRUE(w.popups.showedText(481));
}

// The file name is cut at its first dot and gets ".xlsx"; dots in the folder part stay.
// "/data/a.b/report.2024.xlsx" becomes "/data/a.b/report.xlsx", and "/data/a.b.c" becomes
// "/data/a.xlsx". An ending typed by the user, such as ".xls", is therefore replaced and not
// extended.
TEST(AttendanceExports, TheFileNameRule)
{
    const struct {
        const char* chosen;
        const char* path;
    } cases[] = {{"/data/a.b/report.2024.xlsx", "/data/a.b/report.xlsx"},
                 {"/data/a.b/report", "/data/a.b/report.xlsx"},
                 {"/data/report.xlsx", "/data/report.xlsx"},
                 {"/data/list.xls", "/data/list.xlsx"},
                 {"/data/a.b.c", "/data/a.xlsx"}};
    for (const auto& c : cases)
        EXPECT_EQ(ZtXlsxDocument::exportPath(QLatin1String(c.chosen)), QLatin1String(c.path)) << c.chosen;
}

// ------------------------------------------------------------ details

TEST(AttendanceDetails, TheDialogShowsTheLibraryFieldsReadOnly)
{
    AttendanceWorld w(1);
    ZTPersonData p;
    p.name = QStringLiteral("Ann Example");
    p.sex = 2;
    // An age of 0 has to appear as "0" and not as an empty field. The country is left unset to
    // show the other side: a field without a value stays blank.
    p.age = 0;
    p.groupId = 2;
    p.deviceId = 71;
    p.phone = QStringLiteral("555");
    p.remark = QStringLiteral("night shift");
    ZTFaceDetailinfoObj shown(&p, nullptr);
    // The fields are found by name and hold plain text, also the one named as a combo box. The
    // group is stored as a number and shown by the name the device gives it; sex 2 shows text
    // 1017.
    const struct {
        const char* edit;
        QString text;
    } cases[] = {{"m_pLineName", QStringLiteral("Ann Example")},
                 {"m_pLineGroupName", w.rec.device->m_FaceGroups.value(2).value("Name").toString()},
                 {"m_pComboSexEditPage", LoadStringFromID(1017)},
                 {"m_pLineAge", QStringLiteral("0")},
                 {"m_pLinePhone", QStringLiteral("555")},
                 {"m_pTextRemark", QStringLiteral("night shift")},
                 {"m_pLineCountry", QString()}};
    for (const auto& c : cases) {
        QLineEdit* e = shown.field(QLatin1String(c.edit));
        ASSERT_TRUE(e) << c.edit;
        EXPECT_EQ(e->text(), c.text) << c.edit;
        EXPECT_TRUE(e->isReadOnly()) << c.edit;
    }
    // The expected group name above comes from the device's own map, so two empty texts would also
    // have been equal. This line makes sure that a name was really found.
    EXPECT_FALSE(shown.field(QStringLiteral("m_pLineGroupName"))->text().isEmpty());
    p.sex = 1;
    // The group name is looked up through the person's device. With an id that matches no device
    // the dialog still opens, and only the group field is blank.
    p.deviceId = 999; // no longer in the list
    ZTFaceDetailinfoObj gone(&p, nullptr);
    EXPECT_EQ(gone.field(QStringLiteral("m_pComboSexEditPage"))->text(), LoadStringFromID(1018));
    EXPECT_TRUE(gone.field(QStringLiteral("m_pLineGroupName"))->text().isEmpty());
}

// ------------------------------------------------------------ corrections

TEST(AttendanceTables, EachTableIsHeadedWithItsOwnColumnNames)
{
    // No employees are needed, because the headings exist without rows. The world is there for the
    // services the three widgets reach when they are built.
    AttendanceWorld w(0);
    Attendance_PersonnelManagementWidget persons;
    ztAIAttendanceFillCheck corrections;
    ztAttendanceDataAnalysis reports;
    QTableView* const records = reports.recordPage()->AttendanceTable;
    // Each entry gives a view, a column and the id of the text that must head it. Column 0 is not
    // listed. The same column number has different headings from table to table: column 2 is text
    // 761 for persons and 1010 for corrections.
    const struct {
        const char* table;
        QTableView* view;
        int column;
        int text;
    } cases[] = {
        {"persons", persons.PersonTable, 1, 157},         {"persons", persons.PersonTable, 2, 761},
        {"persons", persons.PersonTable, 3, 1752},        {"persons", persons.PersonTable, 4, 1035},
        {"persons", persons.PersonTable, 5, 1036},        {"persons", persons.PersonTable, 6, 1041},
        {"persons", persons.PersonTable, 7, 1040},        {"persons", persons.PersonTable, 8, 817},
        {"corrections", corrections.m_pTableView, 1, 157}, {"corrections", corrections.m_pTableView, 2, 1010},
        {"corrections", corrections.m_pTableView, 3, 1789}, {"corrections", corrections.m_pTableView, 4, 1790},
        {"corrections", corrections.m_pTableView, 5, 798}, {"corrections", corrections.m_pTableView, 6, 799},
        {"corrections", corrections.m_pTableView, 7, 1044}, {"records", records, 1, 157},
        {"records", records, 2, 761},                     {"records", records, 3, 1833},
        {"records", records, 4, 1834},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.view, nullptr) << c.table;
        // The heading is read from the model of the view's own header, so the check also covers
        // that the view was given the right model.
        QHeaderView* header = c.view->horizontalHeader();
        EXPECT_EQ(header->model()->headerData(c.column, Qt::Horizontal, Qt::DisplayRole).toString().toStdString(),
                  LoadStringFromID(c.text).toStdString())
            << c.table << " column " << c.column;
    }
}

// The editor has two states, new and modify. The test walks new to modify, one row to another,
// back, and a delete in either case, and counts the flips all along: the turn belongs to entering
// modify and to the back button, not to changing rows or deleting.
TEST(AttendanceCorrections, NewModifyBackAndDeleteStatesWithTheFlipOnlyInAndOut)
{
    AttendanceWorld w(0);
    if (ztAttendanceConfigTable* rules = Model_ServiceLocator::getAttentanceConfigData()) {
        ASSERT_TRUE(rules->saveLeaveData({QStringLiteral("Leave"), QStringLiteral("Trip")},
                                         {{QStringLiteral("Leave"), {QStringLiteral("Sick"), QStringLiteral("Annual")}},
                                          {QStringLiteral("Trip"), {QStringLiteral("Client")}}}));
    }
    const int person = 42;
    ztAIAttendanceFillCheck editor;
    // The person is set before anything is saved, since the stored correction carries this id: the
    // row read back below begins with 42.
    editor.getPersonFillCheckInfo(person);
    // isVisible() is true only for a widget whose parents are shown too, so the checks on the back
    // button and the flip need the editor on screen.
    editor.show();
    EXPECT_EQ(editor.m_pLabTitle->text(), LoadStringFromID(767));
    EXPECT_FALSE(editor.m_pBtnBack->isVisible());
    EXPECT_EQ(editor.m_pComMainType->count(), 2);
    int turns = 0;
    // Counts only the changes into the running state. The stop at the end of a turn is a state
    // change as well and would otherwise double the number.
    QObject::connect(editor.flip()->animation(), &QAbstractAnimation::stateChanged, &editor,
                     [&](QAbstractAnimation::State now, QAbstractAnimation::State) {
                         turns += now == QAbstractAnimation::Running ? 1 : 0;
                     });
    auto flips = [&] { return turns; };

    // A several-day correction, stored and picked back.
    const QDate d3(2024, 3, 3);
    // Several days with one start and one end time make a single correction: from the first day at
    // the start time to the last day at the end time. 3 to 5 March with 08:00 and 17:00 is stored
    // as 2024-03-03 08:00:00 to 2024-03-05 17:00:00.
    editor.m_pFrameDate->setSelectDates({d3, d3.addDays(1), d3.addDays(2)});
    // The main type is chosen by its text, so the order of the box does not matter. The choice
    // refills the sub type box, which then offers "Client" first.
    editor.m_pComMainType->setCurrentIndex(editor.m_pComMainType->findText(QStringLiteral("Trip")));
    EXPECT_EQ(editor.m_pComSubType->itemText(0), QStringLiteral("Client"));
    editor.m_pTimeStart->setTime(QTime(8, 0));
    editor.m_pTimeEnd->setTime(QTime(17, 0));
    editor.m_pTextRemark->setPlainText(QStringLiteral("fair"));
    QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
    ASSERT_EQ(editor.corrections().size(), 1);
    EXPECT_EQ(attendancetest::rows(w.r.dbs(), QStringLiteral("SELECT personID, StartTime, EndTime, MainType, SubType, "
                                                             "Remark FROM TAttendanceFillCheck;")),
              QStringList{QStringLiteral("42|2024-03-03 08:00:00|2024-03-05 17:00:00|Trip|Client|fair")});

    // End before start: refused, nothing stored.
    w.popups.clear();
    editor.m_pTimeStart->setTime(QTime(10, 0));
    editor.m_pTimeEnd->setTime(QTime(9, 59));
    QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(484));
    EXPECT_EQ(editor.corrections().size(), 1);
    // Only the end is corrected, so the form must have kept the start of 10:00 after the refusal.
    // The second correction has another main type, which later tells the two rows apart.
    editor.m_pTimeEnd->setTime(QTime(18, 0));
    editor.m_pComMainType->setCurrentIndex(editor.m_pComMainType->findText(QStringLiteral("Leave")));
    QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
    ASSERT_EQ(editor.corrections().size(), 2);
    EXPECT_EQ(flips(), 0);

    // Into modify (with the flip), another row (without), back (with).
    const QRect edit0 = editor.m_pTableView->visualRect(editor.model()->index(0, 2));
    // A click in column 2 is the way a user opens a correction for editing; modfiyRow() further
    // down takes the same step without the mouse.
    clickCell(editor.m_pTableView, edit0.center());
    EXPECT_EQ(editor.m_pLabTitle->text(), LoadStringFromID(1010));
    EXPECT_TRUE(editor.m_pBtnBack->isVisible());
    EXPECT_TRUE(editor.flip()->isVisible());
    EXPECT_EQ(flips(), 1);
    // The pointers are compared, not the values: the current correction has to be the very record
    // in the editor's list and not a copy of it.
    EXPECT_EQ(editor.currentCorrection(), editor.corrections().at(0));
    EXPECT_EQ(editor.m_pFrameDate->getSelectDates(), (QList<QDate>{d3, d3.addDays(1), d3.addDays(2)}));
    EXPECT_EQ(editor.m_pTimeStart->time(), QTime(8, 0));
    EXPECT_EQ(editor.m_pTimeEnd->time(), QTime(17, 0));
    EXPECT_EQ(editor.m_pComMainType->currentText(), QStringLiteral("Trip"));
    // Going from one correction to another refills the form in place. The turn count stays at 1,
    // although the fields now show the other record.
    editor.modfiyRow(1);
    EXPECT_EQ(flips(), 1);
    EXPECT_EQ(editor.m_pComMainType->currentText(), QStringLiteral("Leave"));
    // The flip covers the form only while it turns. The test waits until it is hidden before it
    // presses the back button, so the second turn starts from rest and is counted by itself.
    ASSERT_TRUE(clienttest::waitFor([&] { return !editor.flip()->isVisible(); }, 10000)) << "the flip hides again";
    QTest::mouseClick(editor.m_pBtnBack, Qt::LeftButton);
    EXPECT_EQ(flips(), 2);
    EXPECT_EQ(editor.m_pLabTitle->text(), LoadStringFromID(767));
    EXPECT_EQ(editor.currentCorrection(), nullptr);
    // Going back must not leave values of the edited correction in the form, or the next save
    // would store them as a new one. The times return to midnight and the calendar to the current
    // day.
    EXPECT_EQ(editor.m_pTimeStart->time(), QTime(0, 0));
    EXPECT_EQ(editor.m_pTimeEnd->time(), QTime(0, 0));
    EXPECT_EQ(editor.m_pFrameDate->getSelectDates(), QList<QDate>{QDate::currentDate()});

    // Deleting another row keeps the modify state on the re-read record of
    // the same correction, so a save there shows.
    editor.modfiyRow(1);
    // The ID is kept as a number because the delete reads the list again and replaces the records.
    // A pointer taken before it would lead to a record that is gone.
    const int kept = editor.currentCorrection()->ID;
    editor.model()->setData(editor.model()->index(0, 0), 2, Qt::CheckStateRole);
    QTest::mouseClick(editor.m_pBtnDelete, Qt::LeftButton);
    ASSERT_EQ(editor.corrections().size(), 1);
    EXPECT_EQ(editor.m_pLabTitle->text(), LoadStringFromID(1010));
    ASSERT_TRUE(editor.currentCorrection());
    EXPECT_EQ(editor.currentCorrection()->ID, kept);
    // After the list was read again, the correction being edited moved from row 1 to row 0, and
    // the current pointer has to follow it. If it still led to the old record, the save below
    // would change something the table does not show.
    EXPECT_EQ(editor.currentCorrection(), editor.corrections().at(0));
    editor.m_pTextRemark->setPlainText(QStringLiteral("changed"));
    QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
    EXPECT_EQ(editor.model()->index(0, 7).data().toString(), QStringLiteral("changed"));

    // Deleting the current one: back to new without a flip.
    const int before = flips();
    // Now the checked row is the one being edited. There is nothing left to modify, so the editor
    // returns to the new state, and the turn count taken just before must not move.
    editor.model()->setData(editor.model()->index(0, 0), 2, Qt::CheckStateRole);
    QTest::mouseClick(editor.m_pBtnDelete, Qt::LeftButton);
    EXPECT_EQ(flips(), before);
    EXPECT_EQ(editor.m_pLabTitle->text(), LoadStringFromID(767));
    EXPECT_EQ(editor.corrections().size(), 0);
    EXPECT_EQ(attendancetest::rows(w.r.dbs(), QStringLiteral("SELECT COUNT(*) FROM TAttendanceFillCheck;")),
              QStringList{QStringLiteral("0")});

    // An insert the store refuses is not listed, and says so.
    w.r.dbs().sqlcipher(QStringLiteral("ALTER TABLE TAttendanceFillCheck RENAME TO TAttendanceFillCheckAway;"));
    w.popups.clear();
    editor.m_pTimeStart->setTime(QTime(8, 0));
    editor.m_pTimeEnd->setTime(QTime(9, 0));
    QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(9700));
    EXPECT_EQ(editor.corrections().size(), 0);
    EXPECT_EQ(editor.model()->rowCount(), 0);
    w.r.dbs().sqlcipher(QStringLiteral("ALTER TABLE TAttendanceFillCheckAway RENAME TO TAttendanceFillCheck;"));
}

// A correction typed for an hour the local clock skips is stored as typed
// and read back so; the form opens on the client's clock's date; a change
// or a delete the store refuses is said and does not show as done.
TEST(AttendanceCorrections, AnHourAClockChangeSkipsIsKeptAndARefusedChangeIsSaid)
{
    AttendanceWorld w(0);
    // The Berlin start of 02:30 and both Sydney times fall into the hour that the clock jumps
    // over, and in Santiago midnight itself does not exist on that day. A local date-time would
    // move such a time, so the typed value has to travel without being turned into a local moment.
    const struct {
        const char* zone;
        QDate day;
        QTime start, end;
    } cases[] = {
        {"Europe/Berlin", {2024, 3, 31}, {2, 30}, {3, 30}},
        // The form's own default, midnight, on a day that starts at 01:00.
        {"America/Santiago", {2024, 9, 8}, {0, 0}, {0, 0}},
        {"Australia/Sydney", {2024, 10, 6}, {2, 15}, {2, 45}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // The zone is set before the clock is pinned, because the pinned date-time is local and
        // takes its meaning from the zone. Noon lies outside the skipped hour of these days, so
        // the pinned moment itself exists.
        attendancetest::Zone zone(c.zone);
        attendancetest::PinnedClock clock(QDateTime(c.day, QTime(12, 0)));
        // The cases share one store. Emptying the table lets each of them expect exactly one row.
        w.r.dbs().sqlcipher(QStringLiteral("DELETE FROM TAttendanceFillCheck;"));
        ztAIAttendanceFillCheck editor;
        editor.getPersonFillCheckInfo(42);
        editor.show();
        EXPECT_EQ(editor.m_pFrameDate->getSelectDates(), QList<QDate>{c.day});
        editor.m_pTimeStart->setTime(c.start);
        editor.m_pTimeEnd->setTime(c.end);
        QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
        // The expected texts are put together from the date and the time separately. A QDateTime
        // built here from both could shift the skipped hour and make a wrong store look right.
        const QString start = c.day.toString(Qt::ISODate) + c.start.toString(QStringLiteral(" hh:mm:ss"));
        const QString end = c.day.toString(Qt::ISODate) + c.end.toString(QStringLiteral(" hh:mm:ss"));
        EXPECT_EQ(attendancetest::rows(w.r.dbs(), QStringLiteral("SELECT StartTime, EndTime FROM TAttendanceFillCheck;")),
                  QStringList{start + QLatin1Char('|') + end});
        ASSERT_EQ(editor.corrections().size(), 1);
        editor.modfiyRow(0);
        EXPECT_EQ(editor.m_pFrameDate->getSelectDates(), QList<QDate>{c.day});
        EXPECT_EQ(editor.m_pTimeStart->time(), c.start);
        EXPECT_EQ(editor.m_pTimeEnd->time(), c.end);

        // The store refuses the change, then the delete.
        w.r.dbs().sqlcipher(QStringLiteral("ALTER TABLE TAttendanceFillCheck RENAME TO TAttendanceFillCheckAway;"));
        w.popups.clear();
        // The table is renamed at this point, so the save of the new end time is refused. The
        // record in the list has to keep the old end, since the change was not stored.
        editor.m_pTimeEnd->setTime(QTime(23, 0));
        QTest::mouseClick(editor.m_pBtnSave, Qt::LeftButton);
        EXPECT_TRUE(w.popups.showedText(10353));
        ASSERT_EQ(editor.corrections().size(), 1);
        EXPECT_EQ(editor.corrections().at(0)->EndTime, end) << "the refused change does not show";
        editor.model()->setData(editor.model()->index(0, 0), 2, Qt::CheckStateRole);
        w.popups.clear();
        QTest::mouseClick(editor.m_pBtnDelete, Qt::LeftButton);
        // The message names the correction that could not be deleted by its span, start and end
        // joined by " - ", with the skipped hour again as it was typed.
        EXPECT_EQ(w.popups.lastText(), LoadStringFromID(10354).arg(start + QStringLiteral(" - ") + end));
        w.r.dbs().sqlcipher(QStringLiteral("ALTER TABLE TAttendanceFillCheckAway RENAME TO TAttendanceFillCheck;"));
        // Read anew after the table has its name back, so the count comes from the store and not
        // from the list the editor held during the refusal.
        editor.getPersonFillCheckInfo(42);
        EXPECT_EQ(editor.corrections().size(), 1) << "still stored";
    }
}

// ------------------------------------------------------------ reports

namespace {

// Adds 14 days of sightings and the report tab to the shared world. The base class is built first,
// so the employees already exist when their sightings are made. "seen" stays the list of what a
// report may show; the stranger is added only to the copy that goes to the recorder.
struct ReportWorld : AttendanceWorld {
    std::vector<zt_devsim::SnappedFace> seen;
    QDate today = QDate::currentDate();
    ztAttendanceDataAnalysis tab;
    explicit ReportWorld(int employees) : AttendanceWorld(employees)
    {
        // The recorder stores its own clock reading as if it were UTC. The expected times are
        // therefore read with Qt::UTC further down; reading them as local time would move them by
        // the zone's offset.
        const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
        seen = zt_devsim::attendance_sightings(staff, 2, wall, 14);
        // A stranger and someone of another group are not attendance.
        std::vector<zt_devsim::SnappedFace> all = seen;
        zt_devsim::SnappedFace stranger = seen.front();
        stranger.uuid = "stranger";
        stranger.person = -1;
        // The stranger copies a real sighting, time and channel included, and differs in its id
        // and its person of -1. A report that let it through would have one row too many.
        all.push_back(stranger);
        zt_devsim::set_snapped_faces(*rec.sim, all);
        tab.resize(1200, 700);
        tab.show();
    }
    // The sightings a search of these dates finds.
    std::vector<zt_devsim::SnappedFace> within(const QDate& from, const QDate& to) const
    {
        // Stays at midnight when there is no rule table, so the search range then ends exactly
        // with the last day.
        QTime window(0, 0);
        if (ztAttendanceConfigTable* rules = Model_ServiceLocator::getAttentanceConfigData())
            window = rules->getbasic().In_effective_start;
        const int64_t begin = QDateTime(from, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
        // The range reaches into the morning after the last day, up to the start of the arrival
        // window. With a last day of 5 March and a window from 06:00 it ends on 6 March at 06:00,
        // the limit itself included. The expected list has to use the same end as the report.
        const int64_t end = QDateTime(to.addDays(1), window, Qt::UTC).toSecsSinceEpoch();
        std::vector<zt_devsim::SnappedFace> out;
        for (const auto& f : seen)
            if (f.start >= begin && f.start <= end)
                out.push_back(f);
        return out;
    }
};

} // namespace

// Follows one load from choosing the device to the finished table: persons, one search, then pages
// until the count is reached. The requests the recorder received are checked afterwards, then a
// stray reply and the filters are tried on the finished report.
TEST(AttendanceReports, TheRecordReportLoadsThePersonsThenFetchesEveryPage)
{
    ReportWorld w(40);
    ASSERT_TRUE(w.rec.ok);
    ZTAttendanceRecordOrCalculation* page = w.tab.recordPage();
    // Thirteen days back with today included makes 14 days, the full span the sightings were made
    // for.
    page->StartDateTimeEdit->setDate(w.today.addDays(-13));
    // Short pages: the device hands out fewer than asked.
    zt_devsim::set_snapped_page_limit(*w.rec.sim, 37);
    // Another device coming online while pages are fetched cuts nothing.
    bool poked = false;
    // The status change of another device is sent from inside the handling of the first page
    // reply, when more pages are still due. The poked flag limits it to one time and later proves
    // that it happened at all.
    QObject::connect(qobject_cast<FaceOperateObj*>(w.rec.device->m_pFaceObj), &FaceOperateObj::SendRecordObj, page,
                     [&](QJsonObject reply) {
                         if (!poked && reply.value("data").toObject().contains("SnapedFaceInfo")) {
                             poked = true;
                             Model_ServiceLocator::getDevicesModel()->sendDevConnectStatus(12345);
                         }
                     });
    // The tab stands on the calculation page when the device is chosen, so the check on the
    // stacked widget proves that the choice brings the record page up. No wait follows: over HTTP
    // the whole chain has run when setCurDevice() returns.
    w.tab.OnAttendanceDataCalculationClick();
    w.tab.setCurDevice(w.rec.device);
    EXPECT_EQ(w.tab.stackedWidget()->currentWidget(), page);
    EXPECT_FALSE(page->isWaiting());
    EXPECT_FALSE(w.tab.isWaiting());
    EXPECT_TRUE(poked);

    const std::vector<zt_devsim::SnappedFace> want = w.within(page->StartDateTimeEdit->date(), w.today);
    // More than 200 records need more than one page even at the largest page size asked for; at 37
    // a page they take at least six. Without this the paging checks could pass on a single page.
    ASSERT_GT(want.size(), 200u);
    ASSERT_EQ(page->dataModel()->rowCount(), int(want.size()));
    // A multiset ignores the order but keeps the number of equal entries, so a page fetched twice
    // or a record left out both show.
    std::multiset<std::string> got, expected;
    for (const ZTAttendanceRecordObj* r : page->dataModel()->rows())
        got.insert((r->name + r->start.toString(Qt::ISODate)).toStdString());
    for (const auto& f : want) {
        // The seeded persons are numbered from 7000: person 7003 is "Employee 3".
        const QString name = QStringLiteral("Employee %1").arg(f.person - 7000);
        expected.insert((name + QDateTime::fromSecsSinceEpoch(f.start, Qt::UTC).toString(Qt::ISODate)).toStdString());
    }
    EXPECT_EQ(got, expected);

    // The persons were loaded through the tab, then the search and its pages.
    const QList<QJsonObject> loads = w.bodies("AI_getAddedFacesId");
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0].value("data").toObject().value("MsgId").toString(), QStringLiteral("getCurModel_GetAddedFacesId_VMS"));
    const QList<QJsonObject> searches = w.bodies("AI_searchSnapedFaces");
    ASSERT_EQ(searches.size(), 1);
    const QJsonObject s = searches[0].value("data").toObject();
    EXPECT_TRUE(s.value("MsgId").toString().startsWith(QStringLiteral("Clock_SearchSnapedFaces_")));
    EXPECT_TRUE(s.value("MsgId").toString().endsWith(QStringLiteral("_VMS")));
    EXPECT_EQ(s.value("StartTime").toString(), w.today.addDays(-13).toString("yyyy-MM-dd") + " 00:00:00");
    // Over HTTP the search names the face groups and gives a count of 0. Over the face session it
    // names the single persons, as the session test checks.
    EXPECT_EQ(s.value("AlarmGroup").toArray(), (QJsonArray{1, 2, 3, 4, 5}));
    EXPECT_EQ(s.value("count").toInt(), 0);
    EXPECT_EQ(s.value("Chn").toArray(), (QJsonArray{0, 1}));
    // Each page must start where the last reply ended, not where the last request would have
    // ended. With 37 records handed out the starts are 0, 37, 74 and so on; adding the requested
    // count instead would skip the rest of each page. The last page adds only what is left, so the
    // sum is the full number.
    int start = 0;
    for (const QJsonObject& b : w.bodies("AI_getSnapedFaces")) {
        const QJsonObject d = b.value("data").toObject();
        EXPECT_EQ(d.value("StartIndex").toInt(), start);
        EXPECT_LE(d.value("Count").toInt(), 200);
        EXPECT_EQ(d.value("WithFaceImage").toInt(), 0);
        EXPECT_EQ(d.value("MatchedFaces").toInt(), 1);
        start += std::min(37, d.value("Count").toInt());
    }
    EXPECT_EQ(start, int(want.size()));

    // A late page reply, after the chain ended, changes nothing.
    QJsonObject late{{"data", QJsonObject{{"MsgId", "Clock_GetSnapedFaces_VMS"}, {"Count", 1},
                                          {"SnapedFaceInfo", QJsonArray{QJsonObject{{"MatchedFaceId", 7001}}}}}}};
    // This reply names a known person and looks complete, but its MsgId carries no request number
    // and no page is awaited any more. Taking it would add a row.
    page->RecordAnalysisRes(late);
    EXPECT_EQ(page->dataModel()->rowCount(), int(want.size()));

    // The name filter: one person, or nobody (its message, an empty table).
    page->EditName->setText(QStringLiteral("Employee 3"));
    // The 40 employees include "Employee 30" to "Employee 39", so a filter that matched the
    // beginning or a part of the name would return too many rows. Only the sightings of person
    // 7003 may remain.
    QTest::mouseClick(page->btnSearch, Qt::LeftButton);
    int ofThree = 0;
    for (const auto& f : want)
        ofThree += f.person == 7003 ? 1 : 0;
    EXPECT_EQ(page->dataModel()->rowCount(), ofThree);
    w.popups.clear();
    // The filter also tells upper from lower case: "employee 3" finds nobody, which empties the
    // table and says so.
    page->EditName->setText(QStringLiteral("employee 3"));
    QTest::mouseClick(page->btnSearch, Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(1312));
    EXPECT_EQ(page->dataModel()->rowCount(), 0);

    // End before start: its message, nothing sent.
    const int sent = w.bodies("AI_searchSnapedFaces").size();
    // The start is still 13 days back, so an end 20 days back lies before it. The unchanged number
    // of searches shows that the range is checked before anything is sent.
    page->EndDateTimeEdit->setDate(w.today.addDays(-20));
    QTest::mouseClick(page->btnSearch, Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(1349));
    EXPECT_EQ(w.bodies("AI_searchSnapedFaces").size(), sent);
}

// Runs the calculation over whole past days, exports checked rows as a list and as statistics, and
// works out the expected statistics from the same records. Today is handled last and by itself,
// because only there some persons may still be due.
TEST(AttendanceReports, TheCalculationReportHasARowPerPersonAndDayAndExportsItsCheckedRows)
{
    ReportWorld w(6);
    ASSERT_TRUE(w.rec.ok);
    ZTAttendanceRecordOrCalculation* page = w.tab.calculationPage();
    w.tab.OnAttendanceDataCalculationClick();
    EXPECT_TRUE(page->btnReport->isVisibleTo(&w.tab));
    EXPECT_FALSE(w.tab.recordPage()->btnReport->isVisibleTo(&w.tab));
    // Six days back to yesterday are six full days, and six persons make 36 rows: a person gets a
    // row also for a day off or an absence.
    page->StartDateTimeEdit->setDate(w.today.addDays(-6));
    page->EndDateTimeEdit->setDate(w.today.addDays(-1));
    QTest::mouseClick(page->btnSearch, Qt::LeftButton);
    ASSERT_EQ(page->calcModel()->rowCount(), 6 * 6) << w.popups.lastText().toStdString();
    EXPECT_EQ(page->persons().size(), 6);
    const QJsonObject s = w.bodies("AI_searchSnapedFaces").last().value("data").toObject();
    EXPECT_TRUE(numberedId(s.value("MsgId").toString(), "Calculat_SearchSnapedFaces")) << s.value("MsgId").toString().toStdString();

    // Rows checked 5, 2, 9: exported in that order, numbered 1, 2, 3, with
    // the table's own texts.
    w.popups.clear();
    page->exportRecords();
    EXPECT_TRUE(w.popups.showedText(1864));
    ZTAttendanceCalculationModel* m = page->calcModel();
    // The order of ticking is not the order of the table on purpose of the check: the export
    // follows the ticks, so row 5 comes first with number 1, then row 2 and row 9.
    for (int row : {5, 2, 9})
        m->setData(m->index(row, 0), 2, Qt::CheckStateRole);
    QTemporaryDir dir;
    facetest::answerFileDialog({dir.path() + QStringLiteral("/calc")});
    page->exportRecords();
    ASSERT_TRUE(QFile::exists(dir.path() + QStringLiteral("/calc.xlsx")));
    facetest::answerFileDialog({dir.path() + QStringLiteral("/stats")});
    page->exportStatisticsReport();
    ASSERT_TRUE(QFile::exists(dir.path() + QStringLiteral("/stats.xlsx")));
    if (!haveOpenpyxl())
        FAIL() << "python3-openpyxl is not installed (scripts/install-deps installs it)";
    QStringList want;
    QString header;
    // Columns 1 to 10 are the exported ones; column 0 is the check box. The first of them is the
    // running number, which the export counts anew, so the lines below put their own number there
    // and read the table from column 2.
    for (int c = 1; c <= 10; ++c)
        header += (c > 1 ? "|" : "") + m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    want << header;
    int n = 0;
    for (int row : {5, 2, 9}) {
        QString line = QString::number(++n);
        for (int c = 2; c <= 10; ++c)
            line += "|" + m->index(row, c).data().toString();
        want << line;
    }
    EXPECT_EQ(runPython(QLatin1String(kSheetRows), dir.path() + QStringLiteral("/calc.xlsx")), want.join('\n'));
    // "No." a number, the date a date, the clock times times (or empty).
    for (const QString& kinds : runPython(QLatin1String(kSheetKinds), dir.path() + QStringLiteral("/calc.xlsx")).split('\n').mid(1))
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^nsdss[d-][d-][s-]ss$")).match(kinds).hasMatch())
            << kinds.toStdString();

    // The report's counts, made here from the checked rows.
    const QStringList sheet = runPython(QLatin1String(kSheetRows), dir.path() + QStringLiteral("/stats.xlsx")).split('\n');
    // Row 0 holds the title, row 1 the range, row 2 the headings, and the days start at row 3. The
    // title and the range stand in the fifth column, hence section 4.
    ASSERT_GE(sheet.size(), 4);
    EXPECT_EQ(sheet[0].section('|', 4, 4), QStringLiteral("Attendance NVR Attendance statistics report"));
    // The map sorts by date, so its first and last key are the ends of the range in the heading,
    // and its order is the order of the day lines in the sheet.
    QMap<QDate, QList<const ZTAttendanceCalculationObj*>> days;
    for (const ZTAttendanceCalculationObj* r : m->checkedRows())
        days[r->date] << r;
    EXPECT_EQ(sheet[1].section('|', 4, 4), days.firstKey().toString("yyyy-MM-dd") + " - " + days.lastKey().toString("yyyy-MM-dd"));
    ASSERT_EQ(sheet.size(), 3 + days.size());
    EXPECT_EQ(sheet[2], QStringLiteral("Date|Total|Scheduled|Attended|Late|Leave early|Absent|Not arrived yet|Overtime|Leave"));
    // Every count over the ticked rows alone, numbers a spreadsheet adds.
    const QStringList kinds = runPython(QLatin1String(kSheetKinds), dir.path() + QStringLiteral("/stats.xlsx")).split('\n');
    for (int k = 3; k < kinds.size(); ++k)
        EXPECT_EQ(kinds[k], QStringLiteral("dnnnnnnnnn"));
    int line = 3;
    for (auto it = days.constBegin(); it != days.constEnd(); ++it, ++line) {
        int arranged = 0, attended = 0, late = 0, early = 0, absent = 0, notYet = 0, overtime = 0, leave = 0;
        // A set, so that the total counts persons and not rows.
        QSet<qint64> people;
        for (const ZTAttendanceCalculationObj* r : it.value()) {
            people.insert(r->personId);
            arranged += r->arranged ? 1 : 0;
            // Statuses 0, 6 and 7 are absent, rest and still to come; any other counts as
            // attended. Status 4 is both late and early, so one such row adds one to attended, one
            // to late and one to early, and these columns need not add up.
            attended += r->status != 0 && r->status != 6 && r->status != 7;
            late += r->status == 2 || r->status == 4;
            early += r->status == 3 || r->status == 4;
            absent += r->status == 0;
            notYet += r->status == 7;
            overtime += r->overtimeLevel != 0;
            leave += r->leave;
        }
        // The second column is filled by %10, the last argument. arg() replaces the lowest number
        // left each time and reads %10 as ten, so the order of the calls, not the place in the
        // text, decides which value goes where.
        EXPECT_EQ(sheet[line], QStringLiteral("%1|%10|%2|%3|%4|%5|%6|%7|%8|%9")
                                   .arg(it.key().toString("yyyy-MM-dd"))
                                   .arg(arranged)
                                   .arg(attended)
                                   .arg(late)
                                   .arg(early)
                                   .arg(absent)
                                   .arg(notYet)
                                   .arg(overtime)
                                   .arg(leave)
                                   .arg(people.size()));
    }

    // Today: everyone scheduled is attended, absent or still to come, each
    // in its own column, so the row adds up.
    page->StartDateTimeEdit->setDate(w.today);
    page->EndDateTimeEdit->setDate(w.today);
    QTest::mouseClick(page->btnSearch, Qt::LeftButton);
    ASSERT_EQ(page->calcModel()->rowCount(), 6);
    // The search filled the model anew, so the earlier ticks are gone and the rows of today have
    // to be checked before the export.
    for (int row = 0; row < m->rowCount(); ++row)
        m->setData(m->index(row, 0), 2, Qt::CheckStateRole);
    int rest = 0, notYet = 0;
    for (const ZTAttendanceCalculationObj* r : m->checkedRows()) {
        rest += r->status == 6;
        notYet += r->status == 7;
    }
    facetest::answerFileDialog({dir.path() + QStringLiteral("/today")});
    page->exportStatisticsReport();
    const QStringList todaySheet = runPython(QLatin1String(kSheetRows), dir.path() + QStringLiteral("/today.xlsx")).split('\n');
    ASSERT_EQ(todaySheet.size(), 4);
    // The cells are date, total, scheduled, attended, late, early, absent, not arrived, overtime
    // and leave. Attended, absent and not arrived, together with the persons at rest, who have no
    // column, have to give the total: 3 + 1 + 1 with 1 at rest is 6.
    const QStringList cells = todaySheet[3].split('|');
    ASSERT_EQ(cells.size(), 10);
    EXPECT_EQ(cells[7].toInt(), notYet);
    EXPECT_EQ(cells[3].toInt() + cells[6].toInt() + cells[7].toInt() + rest, cells[1].toInt()) << todaySheet[3].toStdString();
}

// Each request of the chain has its own number: a copy of a page's reply,
// and the reply of a search given up on that comes during the next search,
// change nothing; a search on an offline device says so.
TEST(AttendanceReports, ALateOrRepeatedReplyChangesNothingAndAnOfflineDeviceIsSaid)
{
    ReportWorld w(3);
    ASSERT_TRUE(w.rec.ok);
    ZTAttendanceRecordOrCalculation* page = w.tab.recordPage();
    page->StartDateTimeEdit->setDate(w.today.addDays(-13));
    w.tab.setCurDevice(w.rec.device);
    const int rows = page->dataModel()->rowCount();
    ASSERT_GT(rows, 0);
    const QList<QJsonObject> searches = w.bodies("AI_searchSnapedFaces");
    const QList<QJsonObject> pages = w.bodies("AI_getSnapedFaces");
    ASSERT_EQ(searches.size(), 1);
    ASSERT_FALSE(pages.isEmpty());
    const QString searchId = searches[0].value("data").toObject().value("MsgId").toString();
    // The page id is the last one sent, the one whose reply ended the chain. A repeat of it is the
    // hardest case to tell from a valid reply.
    const QString pageId = pages.last().value("data").toObject().value("MsgId").toString();
    EXPECT_NE(searchId, pageId);
    // The record is one the report could show: a known person, a time of today and an existing
    // channel. If it is refused, that rests on the number in its MsgId and not on its content.
    const QJsonObject oneRecord{{"MatchedFaceId", 7001}, {"StartTime", double(std::time(nullptr))}, {"Chn", 0}};

    // The last page's reply once more.
    page->RecordAnalysisRes(QJsonObject{{"data", QJsonObject{{"MsgId", pageId}, {"Result", 0}, {"Count", 1},
                                                            {"SnapedFaceInfo", QJsonArray{oneRecord}}}}});
    EXPECT_EQ(page->dataModel()->rowCount(), rows);

    // The next search waits (the device holds its answer); the first
    // search's reply comes late: not the new count, no page asked for it.
    w.rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::NoAnswer);
    // The recorder holds the answer for three seconds, which leaves the second search open long
    // enough for the old reply to fall into it.
    w.rec.sim->face_api().set_no_answer_ms(3000);
    // The timer fires from the event loop that runs while the search is waiting, so it has to be
    // started before the click. If the count of 999 were taken, the report would go on to ask for
    // pages, which the page total below would show.
    QTimer::singleShot(0, page, [&] {
        page->RecordAnalysisRes(QJsonObject{{"data", QJsonObject{{"MsgId", searchId}, {"Result", 0}, {"Count", 999}}}});
    });
    QTest::mouseClick(page->btnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return !page->isWaiting(); }, 20000));
    EXPECT_EQ(w.bodies("AI_getSnapedFaces").size(), pages.size()) << "no page for a late count";
    const QList<QJsonObject> again = w.bodies("AI_searchSnapedFaces");
    ASSERT_EQ(again.size(), 2);
    EXPECT_NE(again[1].value("data").toObject().value("MsgId").toString(), searchId);
    w.rec.sim->face_api().set_fault("/API/AI/SnapedFaces/Search", zt_devsim::FaceFault::None);

    // Offline: said, nothing sent.
    const int status = w.rec.device->m_LoginStatus;
    w.rec.device->m_LoginStatus = 0;
    w.popups.clear();
    QTest::mouseClick(page->btnSearch, Qt::LeftButton);
    EXPECT_TRUE(w.popups.showedText(984));
    EXPECT_EQ(w.bodies("AI_searchSnapedFaces").size(), 2);
    // The login status is put back so that the recorder is torn down in the state in which it was
    // built.
    w.rec.device->m_LoginStatus = status;
}

// Both play calls end without a player. The second call matters: if the first had left its search
// marked as pending, the one place for a player would stay taken.
TEST(AttendanceReports, OnePlayerAtATimeAndAFailedSearchReleasesIt)
{
    ReportWorld w(3);
    ASSERT_TRUE(w.rec.ok);
    ZTAttendanceRecordOrCalculation* page = w.tab.recordPage();
    page->StartDateTimeEdit->setDate(w.today.addDays(-13));
    w.tab.setCurDevice(w.rec.device);
    ASSERT_GT(page->dataModel()->rowCount(), 0);
    // The channel is not in the tree: nothing starts, nothing is pending.
    page->PlayRecordVideo(0);
    EXPECT_EQ(page->openPlayers(), 0);
    // The same row again, to show that the first attempt gave its hold back when it could not
    // start.
    page->PlayRecordVideo(0);
    EXPECT_EQ(page->openPlayers(), 0) << "an unstartable search holds nothing";
    // The details button only in the calculation table, the play button only in the record table.
    EXPECT_EQ(page->delegate()->kind(), 0);
    // Kind 0 belongs to the record table with the play button, kind 1 to the calculation table
    // with the details button.
    EXPECT_EQ(w.tab.calculationPage()->delegate()->kind(), 1);
}

// Both reports over the face session of a recorder without an HTTP
// connection: the person load, then the search naming the persons (not the
// groups) and its pages, all through the session; every sighting arrives.
TEST(AttendanceReports, BothReportsOverTheFaceSession)
{
    namespace rb = recording_backend;
    facetest::SessionDevice s;
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.d->m_IsHttps, 2);
    // This test does not use the shared world, so the groups, the channel number and further down
    // the flag are set by hand to the same state.
    s.d->m_FaceGroups = zt_fake::standardFaceGroups();
    s.d->m_ChannelNum = 2;
    EXPECT_TRUE(s.d->isOnlineDev());
    zt_fake::PopupSpy popups;
    zt_devsim::DeviceConfig cfg;
    cfg.face_api = true;
    cfg.channels = 2;
    auto sim = std::make_unique<zt_devsim::Device>(cfg);
    const auto staff = zt_devsim::seed_employees(sim->face_api(), 5, std::string());
    const auto seen = zt_devsim::attendance_sightings(staff, 2, zt_devsim::device_wall_now(std::time(nullptr)), 14);
    zt_devsim::set_snapped_faces(*sim, seen);
    // Fewer than asked per page.
    zt_devsim::set_snapped_page_limit(*sim, 9);
    rb::reset();
    // The link answers the device's session out of the simulator's face API. It is made after the
    // backend has been reset and after the simulator exists, and as a later local it is destroyed
    // before the simulator it refers to.
    facetest::SessionLink link(s.d, sim->face_api());
    Model_ServiceLocator::s_IsGetPersonnelManagement = false;
    const QDate today = QDate::currentDate();
    ztAttendanceDataAnalysis tab;
    tab.resize(1200, 700);
    tab.show();
    // Over the session the logged path is the message type itself, so the requests are picked by
    // it. Each one is also checked for its transport, which shows that none of these requests went
    // another way.
    auto bodies = [&](const char* type) {
        QList<QJsonObject> out;
        for (const zt_devsim::FaceRequest& q : sim->face_api().requests())
            if (q.path == type) {
                EXPECT_EQ(q.transport, "session");
                out << bodyOf(q);
            }
        return out;
    };

    // Record mode, the last week.
    ZTAttendanceRecordOrCalculation* records = tab.recordPage();
    records->StartDateTimeEdit->setDate(today.addDays(-6));
    tab.setCurDevice(s.d);
    // Here the replies come through the session, so the end of the wait of both the page and the
    // tab is awaited before the requests are counted.
    ASSERT_TRUE(clienttest::waitFor([&] { return !records->isWaiting() && !tab.isWaiting(); }, 30000));
    const QList<QJsonObject> loads = bodies("AI_getAddedFacesId");
    ASSERT_EQ(loads.size(), 1);
    EXPECT_EQ(loads[0].value("data").toObject().value("MsgId").toString(), "getCurModel_GetAddedFacesId_VMS");
    ASSERT_EQ(bodies("AI_getAddedFacesById").size(), 1);
    const QList<QJsonObject> searches = bodies("AI_searchSnapedFaces");
    ASSERT_EQ(searches.size(), 1);
    const QJsonObject sd = searches[0].value("data").toObject();
    EXPECT_TRUE(numberedId(sd.value("MsgId").toString(), "Clock_SearchSnapedFaces")) << sd.value("MsgId").toString().toStdString();
    QJsonArray named;
    for (const auto& p : staff)
        named.append(QJsonObject{{"Id", double(p.face_id)}});
    // The arrays are compared as a whole, so the persons must be named completely, once each and
    // in the order they were seeded.
    EXPECT_EQ(sd.value("FaceInfo").toArray(), named);
    EXPECT_EQ(sd.value("count").toInt(), int(staff.size()));
    EXPECT_FALSE(sd.contains("AlarmGroup")) << "the session names the persons";
    QTime window(0, 0);
    if (ztAttendanceConfigTable* rules = Model_ServiceLocator::getAttentanceConfigData())
        window = rules->getbasic().In_effective_start;
    const int64_t begin = QDateTime(today.addDays(-6), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const int64_t end = QDateTime(today.addDays(1), window, Qt::UTC).toSecsSinceEpoch();
    std::multiset<std::string> want, got;
    for (const auto& f : seen)
        if (f.start >= begin && f.start <= end)
            want.insert((QStringLiteral("Employee %1").arg(f.person - 7000) +
                         QDateTime::fromSecsSinceEpoch(f.start, Qt::UTC).toString(Qt::ISODate)).toStdString());
    // The recorder hands out at most nine records a page. Without more than nine the loop over the
    // page requests would not test how a second page is asked for.
    ASSERT_GT(want.size(), 9u) << "more than one page";
    for (const ZTAttendanceRecordObj* r : records->dataModel()->rows())
        got.insert((r->name + r->start.toString(Qt::ISODate)).toStdString());
    EXPECT_EQ(got, want);
    // The same rule as over HTTP: the next start is the end of what was received, here 0, 9, 18
    // and on, and the sum must reach the number of expected sightings.
    int start = 0;
    for (const QJsonObject& b : bodies("AI_getSnapedFaces")) {
        const QJsonObject d = b.value("data").toObject();
        EXPECT_TRUE(numberedId(d.value("MsgId").toString(), "Clock_GetSnapedFaces")) << d.value("MsgId").toString().toStdString();
        EXPECT_EQ(d.value("StartIndex").toInt(), start);
        start += std::min(9, d.value("Count").toInt());
    }
    EXPECT_EQ(start, int(want.size()));

    // Calculation mode over the same session: a row per person and day, the
    // persons already loaded.
    ZTAttendanceRecordOrCalculation* calc = tab.calculationPage();
    tab.OnAttendanceDataCalculationClick();
    calc->StartDateTimeEdit->setDate(today.addDays(-6));
    calc->EndDateTimeEdit->setDate(today.addDays(-1));
    QTest::mouseClick(calc->btnSearch, Qt::LeftButton);
    ASSERT_TRUE(clienttest::waitFor([&] { return !calc->isWaiting(); }, 30000));
    // Five persons over the six days up to yesterday give 30 rows.
    EXPECT_EQ(calc->calcModel()->rowCount(), 5 * 6);
    ASSERT_EQ(bodies("AI_searchSnapedFaces").size(), 2);
    const QJsonObject cd = bodies("AI_searchSnapedFaces").last().value("data").toObject();
    EXPECT_TRUE(numberedId(cd.value("MsgId").toString(), "Calculat_SearchSnapedFaces")) << cd.value("MsgId").toString().toStdString();
    EXPECT_EQ(cd.value("FaceInfo").toArray(), named);
    // Both pages share the persons loaded for the record report, so going to the calculation must
    // not ask for them again.
    EXPECT_EQ(bodies("AI_getAddedFacesId").size(), 1) << "no second person load";
    EXPECT_TRUE(popups.shown().isEmpty());
    Model_ServiceLocator::s_IsGetPersonnelManagement = false;
    if (ZTPersonManagementModel* m = Model_ServiceLocator::getPersonModel())
        m->ClearAllFaceInfo();
}

// The face session drops while the record report waits for its search's
// answer (the SDK says "fail" and the answer never comes): the hub fails the
// request it lost, so the report ends its wait with the failure's message
// at once, long before its own time-out; beside it, an answer that comes
// fills the report as before.
TEST(AttendanceReports, ASessionThatDropsFailsTheSearchWaitingOnIt)
{
    namespace rb = recording_backend;
    // The second case is the control: the same set-up with an answer that arrives must fill the
    // report, so the failure in the first case can only come from the drop.
    const struct Case {
        const char* what;
        bool drop;
    } cases[] = {{"session drops while the search waits", true}, {"the answer arrives", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        facetest::SessionDevice s;
        ASSERT_TRUE(s.ok);
        s.d->m_FaceGroups = zt_fake::standardFaceGroups();
        s.d->m_ChannelNum = 2;
        zt_fake::PopupSpy popups;
        zt_devsim::DeviceConfig cfg;
        cfg.face_api = true;
        cfg.channels = 2;
        auto sim = std::make_unique<zt_devsim::Device>(cfg);
        const auto staff = zt_devsim::seed_employees(sim->face_api(), 3, std::string());
        zt_devsim::set_snapped_faces(
            *sim, zt_devsim::attendance_sightings(staff, 2, zt_devsim::device_wall_now(std::time(nullptr)), 3));
        rb::reset();
        int searches = 0;
        // The function stands between the simulator and the client: it gets the request and the
        // answer and returns the messages to deliver. Requests other than the search pass
        // unchanged, so the person load succeeds and the drop meets the search alone.
        facetest::SessionLink link(s.d, sim->face_api(), [&](const std::string& request, const std::string& answer) {
            const QJsonObject q = QJsonDocument::fromJson(QByteArray::fromStdString(request)).object();
            if (q.value("msgType") != "AI_searchSnapedFaces")
                return std::vector<std::string>{answer};
            // Counted before the drop is decided, so the number holds in both cases. Exactly one
            // search means that the failed one was not sent again.
            ++searches;
            // As the SDK reports a drop: the link's status, no answer.
            if (c.drop)
                return std::vector<std::string>{R"({"status":"fail"})"};
            return std::vector<std::string>{answer};
        });
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        ztAttendanceDataAnalysis tab;
        tab.resize(1200, 700);
        tab.show();
        ZTAttendanceRecordOrCalculation* records = tab.recordPage();
        records->StartDateTimeEdit->setDate(QDate::currentDate().addDays(-2));
        QElapsedTimer t;
        t.start();
        tab.setCurDevice(s.d);
        ASSERT_TRUE(clienttest::waitFor([&] { return !records->isWaiting() && !tab.isWaiting(); }, 30000));
        EXPECT_EQ(searches, 1);
        // The shortened time-out is 6 seconds and the limit is 3, so a report that waited for its
        // own time-out would clearly miss it. The time runs from before the device was chosen and
        // includes the person load.
        if (c.drop) {
            // Its time-out is 60 s shortened tenfold.
            EXPECT_LT(t.elapsed(), 3000) << "the report learnt of the drop only by its own time-out";
            EXPECT_TRUE(popups.showedText(1312));
            EXPECT_EQ(records->dataModel()->rows().size(), 0);
        } else {
            EXPECT_TRUE(popups.shown().isEmpty());
            EXPECT_GT(records->dataModel()->rows().size(), 0);
        }
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        if (ZTPersonManagementModel* m = Model_ServiceLocator::getPersonModel())
            m->ClearAllFaceInfo();
    }
}

// The record report's search and its page turn against every form of answer
// the device speaks: what the operator is told (once), what the table then
// holds, and that the busy box has ended by the time the failure is said.
// One row per road, one column per form.
TEST(AttendanceReports, EveryRoadAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    for (AnswerForm form : zt_devsim::all_answer_forms()) {
        const std::string name = zt_devsim::answer_form_name(form);
        // The forms fall into three kinds: an answer that refuses, an exchange that gives no
        // usable reply, and the rest, which must behave like a success. Http500 is taken out here
        // because it is counted among the second kind.
        const bool refused = zt_devsim::answer_form_refuses(form) && form != AnswerForm::Http500;
        const bool transport = form == AnswerForm::Http500 || form == AnswerForm::Cut || form == AnswerForm::Held ||
                               form == AnswerForm::Sized;
        for (const char* road : {"/API/AI/SnapedFaces/Search", "/API/AI/SnapedFaces/GetByIndex"}) {
            // A new world for each pair of form and road, so no answer form or table content
            // carries over from the pair before.
            ReportWorld w(3);
            ASSERT_TRUE(w.rec.ok);
            ZTAttendanceRecordOrCalculation* page = w.tab.recordPage();
            page->StartDateTimeEdit->setDate(w.today.addDays(-13));
            // The first search runs with normal answers. It gives the number of rows a good answer
            // must reach again, and it fills the table, so that an empty one after a failure shows
            // that the old rows were removed.
            w.tab.setCurDevice(w.rec.device);
            const int rows = page->dataModel()->rowCount();
            ASSERT_GT(rows, 0);
            zt_devsim::AnswerFormSpec spec;
            spec.form = form;
            spec.hold_ms = 7000;           // past the client's shortened time-out
            spec.bytes = 9u * 1024 * 1024; // past the reply cap
            w.rec.sim->face_api().set_answer_form(road, spec);
            w.popups.clear();
            // Whether the busy box still stood when the first message came.
            bool waitingWhenSaid = false;
            // The timer looks at the message count whenever the event loop runs and stops at the
            // first message, so the waiting state is taken close to that moment. It is started
            // before the click because the message may already come while the click is being
            // handled.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (w.popups.count() > 0) {
                    watch.stop();
                    waitingWhenSaid = page->isWaiting();
                }
            });
            watch.start(0);
            QTest::mouseClick(page->btnSearch, Qt::LeftButton);
            ASSERT_TRUE(clienttest::waitFor([&] { return !page->isWaiting(); }, 30000)) << name << " " << road;
            // Leaves time for a second message, which the count of one would then reveal, and for
            // the second copy of the form Twice.
            QTest::qWait(100);
            const std::string said = w.popups.lastText().toStdString() + " | " + name + " " + road;
            if (refused || transport) {
                EXPECT_EQ(w.popups.count(), 1) << said;
                // Only the text for the reply that is too large names the device. arg() leaves the
                // other text as it is, since it has no place for a value.
                EXPECT_EQ(w.popups.lastText(), LoadStringFromID(form == AnswerForm::Sized ? 10275 : 1312)
                                                   .arg(w.rec.device->m_Name))
                    << said;
                EXPECT_FALSE(waitingWhenSaid) << said;
                // Nothing of the refused step is shown.
                EXPECT_EQ(page->dataModel()->rowCount(), 0) << said;
            } else {
                EXPECT_EQ(w.popups.count(), 0) << said;
                // A form that is no failure gives the same rows as the first search, without a
                // message. For Twice this also means that the repeated reply added none.
                EXPECT_EQ(page->dataModel()->rowCount(), rows) << said;
            }
        }
    }
}
