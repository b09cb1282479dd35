// The attendance picture picker against the simulator's face library over
// the device's HTTP API: which groups are listed, the first group's chain
// under its busy indicator with the bodies compared whole, pages (buttons,
// an out-of-range page box, Return), a choice across pages and groups, the
// page's select-all box, the name filter, OK and the strip's remove button,
// a group without faces, the watchdog and a refused request.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "dialog_base.h"
#include "faceengineflag.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "selattendancepicdialog.h"
#include "sstoolbutton.h"
#include "ztfaceimagewidget.h"
#include "ztpicselwidget.h"
#include "ztsearchpicwidget.h"
#include "ztwaitbox.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace {

QJsonObject dataOf(const zt_devsim::FaceRequest& r)
{
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("data").toObject();
}

QJsonArray idRange(qint64 from, qint64 to)
{
    QJsonArray out;
    for (qint64 i = from; i <= to; ++i)
        out.append(double(i));
    return out;
}

using Dialog = SelAttendancePicDialog;

class AttendancePicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zt_devsim::DeviceConfig cfg;
        cfg.face_api = true;
        cfg.channels = 2;
        cfg.name = "attpicksim";
        sim = std::make_unique<zt_devsim::Device>(cfg);
        // Group 2: 45 persons (Anna, Jordan, Bob, then Staff 4...); group 3: exactly 20; group 5: none.
        const char* first[] = {"Anna", "Jordan", "Bob"};
        for (int i = 1; i <= 45; ++i)
            addFace(1000 + i, 2, i <= 3 ? QString::fromLatin1(first[i - 1]) : QStringLiteral("Staff %1").arg(i));
        for (int i = 1; i <= 20; ++i)
            addFace(2000 + i, 3, QStringLiteral("Guard %1").arg(i));
        zt_fake::DeviceSpec s;
        s.id = 93;
        s.name = QStringLiteral("Attendance NVR");
        s.face = true;
        s.isHttps = 0;
        // The stranger group by id and by name, the internal group and a group
        // of policy 2 are never listed; the name test is case-sensitive.
        const struct {
            qint64 id;
            const char* name;
            int policy;
        } groups[] = {{1, "Stranger", 0}, {2, "Allow list", 0}, {3, "Block list", 0}, {4, "Internal", 0},
                      {5, "Visitors", 0},  {6, "Stranger", 0},   {7, "stranger", 0},   {8, "Guests", 2}};
        for (const auto& g : groups)
            s.faceGroups.insert(g.id, QJsonObject{{"Id", double(g.id)}, {"Name", g.name}, {"Policy", g.policy}});
        d = devices.addDevice(s);
        d->m_LinkState = 0;
        d->m_HttpIp = QStringLiteral("127.0.0.1");
        d->m_HttpPort = sim->port();
        d->httpClient();
        ASSERT_TRUE(facetest::httpSession(d));
        if (!DeviceIteminfo::s_host) {
            DeviceIteminfo::s_host = registryDeviceHost();
            hostSet = true;
        }
    }
    void TearDown() override
    {
        if (hostSet)
            DeviceIteminfo::s_host = nullptr;
    }
    void addFace(qint64 id, qint64 group, const QString& name)
    {
        zt_devsim::LibraryFace f;
        f.id = id;
        f.group = group;
        f.name = name.toStdString();
        f.image = facetest::picture(QColor(int(id * 37 % 200) + 30, 140, 90), "JPG", 48, 56).toStdString();
        zt_devsim::add_library_face(sim->face_api(), f);
    }
    QList<zt_devsim::FaceRequest> requests(const char* path) const
    {
        QList<zt_devsim::FaceRequest> out;
        for (const auto& r : sim->face_api().requests())
            if (r.path == path)
                out << r;
        return out;
    }
    int total() const { return int(sim->face_api().requests().size()); }
    QJsonArray lastPageIds() const
    {
        return dataOf(requests("/API/AI/AddedFaces/GetById").last()).value("FacesId").toArray();
    }
    static void settle(Dialog& w)
    {
        ASSERT_TRUE(clienttest::waitFor([&] { return !w.m_pWaitBox->isOpen(); }, 30000));
    }
    static QStringList names(Dialog& w)
    {
        QStringList out;
        for (ZTFaceImageWidget* t : w.m_pSearchPic->tiles())
            out << t->getTitleText();
        return out;
    }
    static ZTFaceImageWidget* tileNamed(Dialog& w, const QString& name)
    {
        for (ZTFaceImageWidget* t : w.m_pSearchPic->tiles())
            if (t->getTitleText() == name)
                return t;
        return nullptr;
    }
    // A real click on the tile's check box.
    static void tick(Dialog& w, const QString& name)
    {
        ZTFaceImageWidget* t = tileNamed(w, name);
        ASSERT_NE(t, nullptr) << name.toStdString();
        auto* box = t->findChild<QCheckBox*>("m_pChkSel");
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    }
    static QList<qint64> chosen(const QList<QJsonObject>& records)
    {
        QList<qint64> out;
        for (const QJsonObject& r : records)
            out << r.value("Id").toVariant().toLongLong();
        return out;
    }
    static QList<qint64> stripIds(Dialog& w)
    {
        QList<QJsonObject> all;
        const auto map = w.facePicWidget->picMap();
        QList<qint64> out;
        for (int row = 0; row < w.facePicWidget->list()->count(); ++row) {
            auto* t = qobject_cast<ZTFaceImageWidget*>(w.facePicWidget->list()->itemWidget(w.facePicWidget->list()->item(row)));
            if (t)
                out << map.value(t).value("Id").toVariant().toLongLong();
        }
        return out;
    }
    static void clickRow(Dialog& w, int row)
    {
        const QRect r = w.m_pListGrp->visualItemRect(w.m_pListGrp->item(row));
        QTest::mouseClick(w.m_pListGrp->viewport(), Qt::LeftButton, {}, r.center());
    }
    static void pressReturn(Dialog& w)
    {
        QTest::keyClick(w.m_pEditPage, Qt::Key_Return);
    }

    std::unique_ptr<zt_devsim::Device> sim;
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* d = nullptr;
    bool hostSet = false;
};

} // namespace

TEST_F(AttendancePicker, ListsTheGroupsAllowedAndRunsTheFirstGroupsChain)
{
    FaceEngineFlag engine;
    zt_fake::PopupSpy pops;
    Dialog w(d, nullptr);
    // The constructor returned after the first group's pictures.
    EXPECT_FALSE(w.m_pWaitBox->isOpen());
    EXPECT_FALSE(w.m_pWaitBox->watchdog()->isActive());
    QStringList listed;
    for (int i = 0; i < w.m_pListGrp->count(); ++i)
        listed << w.m_pListGrp->item(i)->text();
    EXPECT_EQ(listed, (QStringList{"Allow list", "Block list", "Visitors", "stranger"}));
    EXPECT_EQ(w.m_pListGrp->currentRow(), 0);
    EXPECT_EQ(w.m_pRightStack->currentWidget(), w.m_pGrpFacePage);

    ASSERT_EQ(requests("/API/AI/AddedFaces/GetId").size(), 1);
    EXPECT_EQ(requests("/API/AI/AddedFaces/GetId").first().transport, "http");
    EXPECT_EQ(dataOf(requests("/API/AI/AddedFaces/GetId").first()),
              (QJsonObject{{"MsgId", "AttendanceDialog_GetAddedFacesId_VMS"}, {"GrpId", QJsonArray{2}}}));
    ASSERT_EQ(requests("/API/AI/AddedFaces/GetById").size(), 1);
    EXPECT_EQ(dataOf(requests("/API/AI/AddedFaces/GetById").first()),
              (QJsonObject{{"MsgId", "AttendanceDialog_GetAddedFacesById_VMS"}, {"FacesId", idRange(1001, 1020)},
                           {"SimpleInfo", 0}, {"WithImage", 1}, {"WithFeature", 0}, {"NeedMD5", 0}}));
    EXPECT_EQ(total(), 2);
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/3"));
    EXPECT_EQ(w.m_pEditPage->text(), QStringLiteral("1"));
    EXPECT_EQ(names(w).size(), 20);
    EXPECT_EQ(names(w).mid(0, 3), (QStringList{"Anna", "Jordan", "Bob"}));
    EXPECT_FALSE(w.m_pChkAll->isHidden()) << "shown with the first page";
    EXPECT_EQ(w.m_pChkAll->checkState(), Qt::Unchecked);
    EXPECT_EQ(pops.count(), 0);
    // Texts of the form.
    EXPECT_EQ(w.m_pLabSelPic->text(), LoadStringFromID(1360));
    EXPECT_FALSE(w.m_pLabSelPic->text().startsWith('['));
    EXPECT_EQ(w.m_pBtnOK->text(), LoadStringFromID(224));
    EXPECT_EQ(w.m_pBtnCancel->text(), LoadStringFromID(54));
    EXPECT_EQ(w.m_pBtnOK->objectName(), QStringLiteral("tablebtn"));

    // A screenshot where a person would look: the grid painted with the
    // library's pictures, two persons in the strip.
    w.resize(1130, 760);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    tick(w, "Anna");
    tick(w, "Bob");
    QCoreApplication::processEvents();
    const QImage shot = w.grab().toImage();
    shot.save(clienttest::outputDir() + QStringLiteral("/attendance_picker.png"));
    ZTFaceImageWidget* anna = tileNamed(w, "Anna");
    const QImage tile = anna->grab().toImage();
    bool coloured = false;
    for (int y = 0; y < tile.height() && !coloured; y += 3)
        for (int x = 0; x < tile.width() && !coloured; x += 3) {
            const QColor c = tile.pixelColor(x, y);
            coloured = c.saturation() > 60 && qAbs(c.green() - 140) < 20 && qAbs(c.blue() - 90) < 20;
        }
    EXPECT_TRUE(coloured) << "the library picture is painted";
    EXPECT_EQ(stripIds(w), (QList<qint64>{1001, 1003}));
}

// A group is asked for by its own id, all 64 bits of it: past 2^53 a double
// would ask for its neighbour's faces.
TEST_F(AttendancePicker, AGroupIsAskedForByItsWholeId)
{
    const qint64 big = (qint64(1) << 53) + 1;
    d->m_FaceGroups.insert(big - 1, QJsonObject{{"Id", big - 1}, {"Name", "Near group"}, {"Policy", 0}});
    d->m_FaceGroups.insert(big, QJsonObject{{"Id", big}, {"Name", "Far group"}, {"Policy", 0}});
    addFace(3001, big - 1, QStringLiteral("Near one"));
    addFace(3002, big, QStringLiteral("Far one"));
    FaceEngineFlag engine;
    Dialog w(d, nullptr);
    const struct {
        const char* group;
        qint64 id;
        const char* face;
    } cases[] = {{"Block list", 3, "Guard 1"}, {"Far group", big, "Far one"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        const auto rows = w.m_pListGrp->findItems(QLatin1String(c.group), Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        clickRow(w, w.m_pListGrp->row(rows[0]));
        settle(w);
        const QJsonArray sent = dataOf(requests("/API/AI/AddedFaces/GetId").last()).value("GrpId").toArray();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].toVariant().toLongLong(), c.id);
        ASSERT_FALSE(names(w).isEmpty());
        EXPECT_EQ(names(w).first(), QLatin1String(c.face));
    }
}

TEST_F(AttendancePicker, PagesByButtonsAnOutOfRangePageBoxAndReturn)
{
    FaceEngineFlag engine;
    zt_fake::PopupSpy pops;
    Dialog w(d, nullptr);
    w.show();
    struct Step {
        const char* typed; // the page box before the click (nullptr: as it is)
        SSToolButton* Dialog::*button;
        const char* page;
        int tiles;
        qint64 firstId; // 0: nothing sent
    } const steps[] = {
        {nullptr, &Dialog::m_pBtnNext, "2", 20, 1021},
        {nullptr, &Dialog::m_pBtnLast, "3", 5, 1041},
        {nullptr, &Dialog::m_pBtnNext, "3", 5, 0},
        {nullptr, &Dialog::m_pBtnFirst, "1", 20, 1001},
        {nullptr, &Dialog::m_pBtnPrev, "1", 20, 0},
        // An empty or out-of-range box comes into range first, then the button acts.
        {"", &Dialog::m_pBtnNext, "2", 20, 1021},
        {"99", &Dialog::m_pBtnPrev, "2", 20, 1021},
        {"0", &Dialog::m_pBtnPrev, "1", 20, 1001},
        {"", &Dialog::m_pBtnPrev, "1", 20, 1001},
        {"7", &Dialog::m_pBtnNext, "3", 5, 1041},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.typed ? s.typed : "-") + " -> " + s.page);
        if (s.typed)
            w.m_pEditPage->setText(QString::fromLatin1(s.typed));
        const int before = total();
        QTest::mouseClick(w.*s.button, Qt::LeftButton);
        settle(w);
        EXPECT_EQ(w.m_pEditPage->text(), QString::fromLatin1(s.page));
        EXPECT_EQ(names(w).size(), s.tiles);
        ASSERT_EQ(total() - before, s.firstId ? 1 : 0);
        if (s.firstId) {
            const QJsonArray ids = lastPageIds();
            EXPECT_EQ(ids, idRange(s.firstId, s.firstId + s.tiles - 1)) << "only ids of the group";
        }
    }
    EXPECT_EQ(pops.count(), 0) << "buttons never complain";

    // Return: a page outside 1..3 is refused, a valid one loads and is consumed.
    for (const char* bad : {"0", "4", ""}) {
        SCOPED_TRACE(bad);
        pops.clear();
        w.m_pEditPage->setText(QString::fromLatin1(bad));
        const int before = total();
        pressReturn(w);
        EXPECT_TRUE(pops.showedText(195));
        EXPECT_EQ(total(), before);
    }
    w.m_pEditPage->setText(QStringLiteral("2"));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    ret.ignore();
    QApplication::sendEvent(&w, &ret);
    EXPECT_TRUE(ret.isAccepted());
    settle(w);
    EXPECT_EQ(lastPageIds(), idRange(1021, 1040));
    EXPECT_EQ(names(w).size(), 20);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&w, &other);
    EXPECT_FALSE(other.isAccepted()) << "other keys go on to the frame";

    // A group of exactly 20: one page. A group without faces: its message,
    // the grid and paging stay as they were.
    clickRow(w, 1);
    settle(w);
    EXPECT_EQ(dataOf(requests("/API/AI/AddedFaces/GetId").last()).value("GrpId").toArray(), (QJsonArray{3}));
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/1"));
    EXPECT_EQ(lastPageIds(), idRange(2001, 2020));
    EXPECT_EQ(names(w).first(), QStringLiteral("Guard 1"));
    pops.clear();
    const int before = total();
    clickRow(w, 2);
    settle(w);
    EXPECT_EQ(total() - before, 1) << "the face ids only";
    EXPECT_TRUE(pops.showedText(1312));
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/1"));
    EXPECT_EQ(names(w).size(), 20);
    // Nothing of the empty group to page to.
    const int quiet = total();
    for (SSToolButton* b : {w.m_pBtnFirst, w.m_pBtnLast, w.m_pBtnNext})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(total(), quiet);
}

TEST_F(AttendancePicker, AChoiceAcrossPagesAndGroupsTheSelectAllBoxesAndTheNameFilter)
{
    FaceEngineFlag engine;
    Dialog w(d, nullptr);
    w.resize(1130, 760);
    w.show();
    tick(w, "Anna");
    tick(w, "Jordan");
    EXPECT_EQ(chosen(w.m_selFaces), (QList<qint64>{1001, 1002}));
    EXPECT_EQ(stripIds(w), (QList<qint64>{1001, 1002}));
    EXPECT_EQ(w.m_pChkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(w.m_pChkSelAll->checkState(), Qt::Checked);

    // Page 2: its own box starts unchecked; one there; back to page 1: shown ticked, not chosen twice.
    QTest::mouseClick(w.m_pBtnNext, Qt::LeftButton);
    settle(w);
    EXPECT_EQ(w.m_pChkAll->checkState(), Qt::Unchecked) << "the page's own pictures count";
    tick(w, "Staff 21");
    QTest::mouseClick(w.m_pBtnFirst, Qt::LeftButton);
    settle(w);
    EXPECT_TRUE(tileNamed(w, "Anna")->isSel());
    EXPECT_TRUE(tileNamed(w, "Jordan")->isSel());
    EXPECT_FALSE(tileNamed(w, "Bob")->isSel());
    EXPECT_EQ(w.m_pChkAll->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(chosen(w.m_selFaces), (QList<qint64>{1001, 1002, 1021}));
    EXPECT_EQ(w.m_selFaceIds, (QList<qint64>{1001, 1002, 1021}));

    // Another group adds to the same choice.
    clickRow(w, 1);
    settle(w);
    tick(w, "Guard 2");
    EXPECT_EQ(stripIds(w), (QList<qint64>{1001, 1002, 1021, 2002}));
    clickRow(w, 0);
    settle(w);
    // Unticking drops the person from the strip; ticking again puts it last.
    tick(w, "Jordan");
    EXPECT_EQ(stripIds(w), (QList<qint64>{1001, 1021, 2002}));
    EXPECT_EQ(w.m_selFaceIds, (QList<qint64>{1001, 1021, 2002}));
    tick(w, "Jordan");
    EXPECT_EQ(stripIds(w), (QList<qint64>{1001, 1021, 2002, 1002}));

    // The page's box checks every picture of the page, one by one into the choice, and unchecks them.
    QTest::mouseClick(w.m_pChkAll, Qt::LeftButton, {}, QPoint(8, w.m_pChkAll->height() / 2));
    EXPECT_EQ(w.m_pChkAll->checkState(), Qt::Checked);
    EXPECT_EQ(w.m_selFaces.size(), 22) << "the page's 20 and the two of other pages";
    EXPECT_EQ(w.facePicWidget->picMap().size(), 22);
    QTest::mouseClick(w.m_pChkAll, Qt::LeftButton, {}, QPoint(8, w.m_pChkAll->height() / 2));
    EXPECT_EQ(w.m_pChkAll->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.m_selFaceIds, (QList<qint64>{1021, 2002}));

    // The strip's box: unticking one makes it partly checked; the box ticks all again.
    tick(w, "Anna");
    auto stripBox = [&](int row) {
        auto* t = qobject_cast<ZTFaceImageWidget*>(w.facePicWidget->list()->itemWidget(w.facePicWidget->list()->item(row)));
        return t->findChild<QCheckBox*>("m_pChkSel");
    };
    stripBox(0)->click();
    EXPECT_EQ(w.m_pChkSelAll->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(w.m_pChkSelAll, Qt::LeftButton, {}, QPoint(8, w.m_pChkSelAll->height() / 2));
    EXPECT_EQ(w.m_pChkSelAll->checkState(), Qt::Checked);
    QList<QJsonObject> out;
    w.getSelPic(out);
    EXPECT_EQ(chosen(out), (QList<qint64>{1021, 2002, 1001}));

    // The name filter, ignoring case, on this page and on every page shown later.
    w.m_pEditName->clear();
    QTest::keyClicks(w.m_pEditName, "AN");
    EXPECT_FALSE(tileNamed(w, "Anna")->isHidden());
    EXPECT_FALSE(tileNamed(w, "Jordan")->isHidden());
    EXPECT_TRUE(tileNamed(w, "Bob")->isHidden());
    EXPECT_TRUE(tileNamed(w, "Staff 4")->isHidden());
    QTest::mouseClick(w.m_pBtnNext, Qt::LeftButton);
    settle(w);
    for (ZTFaceImageWidget* t : w.m_pSearchPic->tiles())
        EXPECT_TRUE(t->isHidden()) << t->getTitleText().toStdString();
    w.m_pEditName->setText(QStringLiteral("staff 2"));
    int shown = 0;
    for (ZTFaceImageWidget* t : w.m_pSearchPic->tiles())
        shown += t->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 9) << "Staff 21 to Staff 29; Staff 20 is on page 1";
    EXPECT_EQ(total(), int(sim->face_api().requests().size())) << "filtering asks nothing";
    w.m_pEditName->clear();
    for (ZTFaceImageWidget* t : w.m_pSearchPic->tiles())
        EXPECT_FALSE(t->isHidden());
}

TEST_F(AttendancePicker, OkEndsTheFrameWithTheTickedAndRemoveThinsTheChoice)
{
    FaceEngineFlag engine;
    zt_fake::PopupSpy pops;
    {
        Dialog w(d, nullptr);
        w.show();
        QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
        QTest::mouseClick(w.m_pBtnOK, Qt::LeftButton);
        QTest::mouseClick(w.m_pBtnCancel, Qt::LeftButton);
        EXPECT_EQ(done.count(), 0) << "nothing chosen: OK does nothing";
        EXPECT_EQ(pops.count(), 0);

        for (const char* n : {"Anna", "Jordan", "Bob"})
            tick(w, n);
        // Untick Jordan in the strip, remove the ticked (Anna, Bob): they leave the
        // choice and their pictures on the page are unticked.
        auto* jordan = qobject_cast<ZTFaceImageWidget*>(w.facePicWidget->list()->itemWidget(w.facePicWidget->list()->item(1)));
        jordan->findChild<QCheckBox*>("m_pChkSel")->click();
        QTest::mouseClick(w.m_pBtnCancel, Qt::LeftButton);
        EXPECT_EQ(stripIds(w), (QList<qint64>{1002}));
        EXPECT_EQ(w.m_selFaceIds, (QList<qint64>{1002}));
        EXPECT_FALSE(tileNamed(w, "Anna")->isSel());
        EXPECT_FALSE(tileNamed(w, "Bob")->isSel());
        EXPECT_TRUE(tileNamed(w, "Jordan")->isSel());
        EXPECT_EQ(w.m_pChkSelAll->checkState(), Qt::Unchecked);
        EXPECT_EQ(done.count(), 0) << "remove keeps the dialog open";
        QTest::mouseClick(w.m_pBtnOK, Qt::LeftButton);
        EXPECT_EQ(done.count(), 0) << "nothing ticked in the strip";
        // The next tick rebuilds the strip from the choice: the removed stay out.
        tick(w, "Staff 4");
        EXPECT_EQ(stripIds(w), (QList<qint64>{1002, 1004}));
        QTest::mouseClick(w.m_pBtnOK, Qt::LeftButton);
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType_Done);
    }

    // The page's own run: in a frame, OK ends it with 1 and the records come back whole.
    Dialog* content = nullptr;
    clienttest::ModalAnswerer answer([&](Dialog_Base*, QWidget* c) {
        content = qobject_cast<Dialog*>(c);
        if (!content)
            return;
        tick(*content, "Bob");
        tick(*content, "Anna");
        QTest::mouseClick(content->m_pBtnOK, Qt::LeftButton);
    });
    auto* picker = new Dialog(d, nullptr);
    Dialog_Base frame(picker, LoadStringFromID(631), nullptr, true, 0);
    EXPECT_EQ(frame.exec(), 1);
    ASSERT_EQ(content, picker);
    QList<QJsonObject> out{QJsonObject{{"Id", 1}}};
    picker->getSelPic(out);
    ASSERT_EQ(chosen(out), (QList<qint64>{1003, 1001}));
    EXPECT_EQ(out.at(0).value("Name").toString(), QStringLiteral("Bob"));
    EXPECT_EQ(out.at(0).value("GrpId").toInt(), 2);
    EXPECT_FALSE(out.at(0).value("Image1").toString().isEmpty());
}

TEST_F(AttendancePicker, TheWatchdogEndsASilentWaitAndAFailureEndsItAtOnce)
{
    FaceEngineFlag engine;
    zt_fake::PopupSpy pops;
    sim->face_api().set_no_answer_ms(4000);
    sim->face_api().set_fault("/API/AI/AddedFaces/GetById", zt_devsim::FaceFault::NoAnswer);
    QElapsedTimer t;
    t.start();
    {
        Dialog w(d, nullptr);
        // A tenth of 15 s here, covering the chain from the face ids on;
        // the request's own time-out and its message come later.
        EXPECT_GE(t.elapsed(), 1400);
        EXPECT_LT(t.elapsed(), 3500);
        EXPECT_FALSE(pops.showedText(1312)) << "ended by the watchdog";
        EXPECT_FALSE(w.m_pWaitBox->isOpen());
        EXPECT_FALSE(w.m_pWaitBox->watchdog()->isActive());
        EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/3")) << "the ids arrived";
        EXPECT_TRUE(names(w).isEmpty());
        EXPECT_TRUE(w.m_pChkAll->isHidden());
        // The silent request fails later: its message, nothing else changes.
        EXPECT_TRUE(clienttest::waitFor([&] { return pops.showedText(1312); }, 20000));
        EXPECT_FALSE(w.m_pWaitBox->isOpen());
    }

    // A refusal ("Result" not 0) ends the indicator at once, with the hub's message.
    sim->face_api().set_fault("/API/AI/AddedFaces/GetById", zt_devsim::FaceFault::None);
    sim->face_api().set_fault("/API/AI/AddedFaces/GetId", zt_devsim::FaceFault::ResultError);
    pops.clear();
    t.restart();
    Dialog w(d, nullptr);
    EXPECT_LT(t.elapsed(), 1400);
    EXPECT_TRUE(pops.showedText(1312));
    EXPECT_FALSE(w.m_pWaitBox->isOpen());
    EXPECT_FALSE(w.m_pWaitBox->watchdog()->isActive());
    EXPECT_EQ(w.m_pLabPage->text(), QStringLiteral("/999999"));
    EXPECT_TRUE(w.m_pEditPage->text().isEmpty());
    EXPECT_TRUE(names(w).isEmpty());
}
