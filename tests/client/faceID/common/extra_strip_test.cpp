// The strip as the extra face pictures of a library face, against the
// simulator's face library over the device's HTTP API: the fill's modes, the
// local files checked before anything is sent, the confirmations, the add
// and delete requests and the device's answers (a refused delete brings the
// tile back, a refused add leaves the add tile answering), the waiting
// dialog ended by the answer, a failure or the watchdog.
#include "face_test_support.h"

#include "face_session_device.h"

#include "addoptiondialog.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "dialog_base.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "waitingdialog.h"
#include "ztdevevents.h"
#include "ztfaceimagewidget.h"
#include "ztfacepicwidget.h"
#include "ztpicselwidget.h"
#include "ztrepeatselsnapedfacepicdialog.h"
#include "ztsearchpicwidget.h"
#include "sstoolbutton.h"
#include "ztrepeatvisitorsfaceimage.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_snapped.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace {

QJsonObject json(const std::string& text) { return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object(); }

// Answers the modal windows that open while it lives, one kind each.
struct Answers {
    // The picture source: 0 local files, 1 device snapshot, -1 close.
    int source = 0;
    QStringList files;                              // chosen in the file dialog (none: cancel)
    QList<QMessageBox::StandardButton> confirms;    // the confirmations, in turn
    QStringList confirmTexts;
    int sources = 0, fileDialogs = 0;
    // Any other frame (the snapshot picker).
    std::function<void(Dialog_Base*)> onFrame;
    QTimer timer;
    Answers()
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start();
    }
    void poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            confirmTexts << box->text();
            const auto answer = confirms.isEmpty() ? QMessageBox::Cancel : confirms.takeFirst();
            box->button(answer)->click();
        } else if (auto* files = qobject_cast<QFileDialog*>(w)) {
            ++fileDialogs;
            if (this->files.isEmpty()) {
                files->reject();
                return;
            }
            QStringList quoted;
            for (const QString& f : this->files)
                quoted << QLatin1Char('"') + QFileInfo(f).fileName() + QLatin1Char('"');
            files->setDirectory(QFileInfo(this->files.first()).absolutePath());
            files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(quoted.join(QLatin1Char(' ')));
            static_cast<QDialog*>(files)->accept();
        } else if (auto* frame = qobject_cast<Dialog_Base*>(w)) {
            auto* choice = frame->findChild<AddOptionDialog*>();
            if (!choice) {
                if (onFrame)
                    onFrame(frame);
                return;
            }
            ++sources;
            if (source == 0)
                choice->m_pBtnLocal->click();
            else if (source == 1)
                choice->m_pBtnCaptrue->click();
            else
                frame->reject();
        }
    }
};

// Asks `check` about each waiting dialog the moment it is shown.
struct WaitingShown : QObject {
    explicit WaitingShown(std::function<bool(WaitingDialog*)> check) : check(std::move(check)) { qApp->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && qobject_cast<WaitingDialog*>(o)) {
            ++times;
            held = check(static_cast<WaitingDialog*>(o));
        }
        return false;
    }
    std::function<bool(WaitingDialog*)> check;
    int times = 0;
    bool held = false;
};

class ExtraStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        zt_devsim::DeviceConfig cfg;
        cfg.face_api = true;
        cfg.name = "facesim";
        sim = std::make_unique<zt_devsim::Device>(cfg);
        zt_devsim::seed_face_library(sim->face_api(), 2, std::string()); // pictures from the test cache
        const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
        // All six show library face 1001 (the face whose pictures the strip shows).
        std::vector<zt_devsim::SnappedFace> snapped =
            zt_devsim::make_snapped_faces(2, 6, {{wall - wall % 86400, wall - wall % 86400 + 86400}});
        zt_devsim::assign_people(snapped, {{1001, 2}}, 1);
        zt_devsim::set_snapped_faces(*sim, std::move(snapped));
        // Pictures made now: the picker's watchdog is a tenth of 15 s here.
        zt_devsim::warm_snapped_pictures(*sim);
        zt_fake::DeviceSpec s;
        s.id = 71;
        s.name = QStringLiteral("Face NVR");
        s.face = true;
        s.isHttps = 0;
        s.faceGroups = zt_fake::standardFaceGroups();
        d = devices.addDevice(s);
        d->m_LinkState = 0; // logged in: the picker's tree lists it
        for (int ch = 0; ch < 2; ++ch)
            devices.addChannel(7100 + ch, d, ch);
        d->m_HttpIp = QStringLiteral("127.0.0.1");
        d->m_HttpPort = sim->port();
        d->httpClient();
        ASSERT_TRUE(facetest::httpSession(d));
        if (!DeviceIteminfo::s_host) {
            DeviceIteminfo::s_host = registryDeviceHost();
            hostSet = true;
        }
        face = QJsonObject{{"Id", 1001}, {"Name", "Staff 1"}, {"GrpId", 2}};
        strip.resize(800, 220);
        strip.show();
        // The owner's part: refill from its list on each finish.
        QObject::connect(&strip, &ztPicSelwidget::AddPicFinish, [this] {
            extras = deviceExtras();
            strip.m_listAddExtraFaces.clear();
            strip.FaceConfigAddEtrFace(extras, d, face);
        });
        QObject::connect(&strip, &ztPicSelwidget::DelPicFinish, [this] {
            extras.removeOne(strip.m_delExtraFace);
            strip.FaceConfigAddEtrFace(extras, d, face);
            strip.stopWaitForDialg();
        });
    }
    void TearDown() override
    {
        if (hostSet)
            DeviceIteminfo::s_host = nullptr;
    }
    // The extra pictures the device holds for face 1001, as it lists them.
    QList<QJsonObject> deviceExtras() const
    {
        QList<QJsonObject> out;
        for (const zt_devsim::ExtraFace& e : zt_devsim::extra_faces(sim->face_api(), 1001))
            out << QJsonObject{{"Id", double(e.id)}, {"FaceId", double(e.face_id)}, {"Image", QString::fromStdString(e.image)}};
        return out;
    }
    QList<zt_devsim::FaceRequest> requests(const char* path) const
    {
        QList<zt_devsim::FaceRequest> out;
        for (const auto& r : sim->face_api().requests())
            if (r.path == path)
                out << r;
        return out;
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    QStringList jpegs(int n)
    {
        QStringList out;
        for (int i = 0; i < n; ++i)
            out << file(QStringLiteral("p%1.jpg").arg(i),
                        QByteArray::fromBase64(facetest::picture(QColor(10 + i * 7, 90, 160)).toLatin1()));
        return out;
    }
    void pressAddTile()
    {
        ASSERT_TRUE(strip.addTile());
        // Pressed and let go as a user does; the dialogs it opens may refill the strip meanwhile.
        QPointer<ZTRepeatVisitorsFaceImage> tile(strip.addTile());
        QTest::mousePress(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        if (tile)
            QTest::mouseRelease(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    }

    QTemporaryDir dir;
    std::unique_ptr<zt_devsim::Device> sim;
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    DeviceIteminfo* d = nullptr;
    bool hostSet = false;
    QJsonObject face;
    QList<QJsonObject> extras;
    ztPicSelwidget strip;
};

} // namespace

TEST_F(ExtraStrip, FillModesAndTheAddTile)
{
    extras = deviceExtras();
    ASSERT_EQ(extras.size(), 1);
    struct Case {
        const char* what;
        bool withPictures;
        int mode;
        int tiles;        // extra tiles shown, the add tile included
        bool addTile, deleteButtons, arrows;
    } const cases[] = {
        {"empty, editable", false, 2, 1, true, false, false},
        {"empty, read-only", false, 1, 0, false, false, false},
        {"pictures, read-only", true, 1, 1, false, false, true},
        {"pictures, editable", true, 2, 2, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        strip.RepeatAddPicWidget(c.withPictures ? extras : QList<QJsonObject>(), c.mode, d, nullptr);
        const QList<ZTRepeatVisitorsFaceImage*> tiles = strip.extraTiles();
        ASSERT_EQ(tiles.size(), c.tiles);
        EXPECT_EQ(strip.list()->count(), c.tiles) << "the refill leaves no old tile";
        EXPECT_EQ(strip.addTile() != nullptr, c.addTile);
        if (c.addTile) {
            EXPECT_EQ(tiles.last(), strip.addTile());
            EXPECT_EQ(strip.addTile()->m_nPicId, -1);
            EXPECT_TRUE(strip.addTile()->m_bClickable);
            EXPECT_FALSE(strip.addTile()->pictureWidget()->picture().isNull()) << "the add picture";
        }
        if (c.withPictures) {
            EXPECT_EQ(tiles.first()->m_nPicId, extras.first().value("Id").toInt());
            EXPECT_FALSE(tiles.first()->m_bClickable);
            EXPECT_EQ(tiles.first()->deleteButton()->isVisibleTo(tiles.first()), c.deleteButtons);
            EXPECT_FALSE(tiles.first()->pictureWidget()->picture().isNull()) << "the device's JPEG";
        }
        EXPECT_EQ(strip.forwardButton()->isEnabled(), c.arrows);
        EXPECT_EQ(strip.backwardButton()->isEnabled(), c.arrows);
    }
    // A press on a picture's tile asks nothing; on the add tile it asks for the source.
    strip.FaceConfigAddEtrFace(extras, d, face);
    Answers a;
    a.source = -1;
    QTest::mousePress(strip.extraTiles().first(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    QTest::qWait(100);
    EXPECT_EQ(a.sources, 0);
    pressAddTile();
    EXPECT_EQ(a.sources, 1);
    EXPECT_TRUE(requests("/API/AI/ExtraFaces/Add").isEmpty());
}

TEST_F(ExtraStrip, LocalFilesAreCheckedThenSentInOneRequest)
{
    extras = deviceExtras();
    strip.FaceConfigAddEtrFace(extras, d, face);
    zt_fake::PopupSpy pops;
    Answers a;
    // 31 files, none, a file that is no picture, a cancelled confirmation: nothing goes out.
    a.files = jpegs(31);
    pressAddTile();
    EXPECT_TRUE(pops.showedText(9100));
    a.files.clear();
    pops.clear();
    pressAddTile();
    EXPECT_TRUE(pops.showedText(9100));
    pops.clear();
    a.files = jpegs(2) << file(QStringLiteral("notes.jpg"), "not a picture at all");
    pressAddTile();
    EXPECT_TRUE(pops.lastText().contains(QStringLiteral("notes.jpg"))) << pops.lastText().toStdString();
    // A PNG whose header declares 20000 x 20000 pixels.
    QByteArray huge = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200004e2000004e200802000000");
    huge += QByteArray(4, '\0') + QByteArray(64, 'x');
    a.files = jpegs(1) << file(QStringLiteral("huge.png"), huge);
    pops.clear();
    pressAddTile();
    EXPECT_TRUE(pops.lastText().contains(QStringLiteral("huge.png")));
    a.files = jpegs(2);
    a.confirms = {QMessageBox::Cancel};
    pressAddTile();
    EXPECT_EQ(a.confirmTexts.value(0), LoadStringFromID(1388));
    EXPECT_TRUE(requests("/API/AI/ExtraFaces/Add").isEmpty());
    EXPECT_TRUE(strip.addTile()->m_bClickable) << "a cancel leaves the add tile answering";

    // 30 files: one request with all, then the device's answer and the refill.
    a.files = jpegs(30);
    a.confirms = {QMessageBox::Yes};
    const int had = extras.size();
    QSignalSpy added(&strip, &ztPicSelwidget::AddPicFinish);
    pressAddTile();
    ASSERT_TRUE(clienttest::waitFor([&] { return added.count() == 1; }, 20000));
    const auto sent = requests("/API/AI/ExtraFaces/Add");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().transport, "http");
    const QJsonObject body = json(sent.first().body);
    EXPECT_EQ(body.value("msgType").toString(), QStringLiteral("AI_addExtraFaces"));
    const QJsonObject data = body.value("data").toObject();
    EXPECT_EQ(data.value("MsgId").toString(), QStringLiteral("RepeatDetail_AddExtraFaces_VMS"));
    EXPECT_EQ(data.value("Count").toInt(), 30);
    ASSERT_EQ(data.value("ExtFaceInfo").toArray().size(), 30);
    const QJsonObject first = data.value("ExtFaceInfo").toArray().at(0).toObject();
    EXPECT_EQ(first.value("Id").toInt(), -1);
    EXPECT_EQ(first.value("FaceId").toInt(), 1001);
    EXPECT_EQ(QByteArray::fromBase64(first.value("Image").toString().toLatin1()),
              QByteArray::fromBase64(facetest::picture(QColor(10, 90, 160)).toLatin1()))
        << "the file's bytes as they are";
    // The device keeps ten extra pictures a face and refuses the rest: said
    // by their count; the refill shows the ten and a working add tile.
    EXPECT_EQ(pops.lastText(), LoadStringFromID(10460).arg(zt_devsim::kMaxExtraFaces - had).arg(30));
    EXPECT_FALSE(pops.showedText(1429));
    EXPECT_EQ(deviceExtras().size(), size_t(zt_devsim::kMaxExtraFaces));
    EXPECT_EQ(strip.extraTiles().size(), zt_devsim::kMaxExtraFaces + 1);
    EXPECT_TRUE(strip.addTile()->m_bClickable);
    EXPECT_TRUE(strip.m_listAddExtraFaces.isEmpty());
}

// A library face id past 2^53 (more than a double holds), as the device's
// text gives it: the new picture goes to that face, not a neighbour's id.
TEST_F(ExtraStrip, APictureOfAFaceIdPastTwoToTheFiftyThirdGoesToThatFace)
{
    const qint64 kBig = (qint64(1) << 53) + 1;
    zt_devsim::LibraryFace f;
    f.id = kBig;
    f.group = 2;
    f.name = "Far";
    f.image = facetest::picture(QColor(40, 120, 200)).toStdString();
    ASSERT_EQ(zt_devsim::add_library_face(sim->face_api(), f), kBig);
    face = QJsonDocument::fromJson("{\"Id\":" + QByteArray::number(kBig) + ",\"Name\":\"Far\",\"GrpId\":2}").object();
    extras.clear();
    strip.FaceConfigAddEtrFace(extras, d, face);
    Answers a;
    a.files = jpegs(1);
    a.confirms = {QMessageBox::Yes};
    pressAddTile();
    ASSERT_TRUE(clienttest::waitFor([&] { return !requests("/API/AI/ExtraFaces/Add").isEmpty(); }, 20000));
    const QJsonObject first =
        json(requests("/API/AI/ExtraFaces/Add").first().body).value("data").toObject().value("ExtFaceInfo").toArray().at(0).toObject();
    EXPECT_EQ(first.value("FaceId").toVariant().toLongLong(), kBig);
    EXPECT_TRUE(clienttest::waitFor([&] { return zt_devsim::extra_faces(sim->face_api(), kBig).size() == 1; }))
        << "the device holds it under that face";
}

TEST_F(ExtraStrip, RefusedAddsAndDeletesLeaveTheStripAsTheDeviceIs)
{
    extras = deviceExtras();
    strip.FaceConfigAddEtrFace(extras, d, face);
    zt_fake::PopupSpy pops;
    Answers a;

    // A refused add: its message with the device's code, the pending records
    // dropped, the add tile answers again.
    zt_devsim::set_face_item_failure(sim->face_api(), "/API/AI/ExtraFaces/Add", 7);
    a.files = jpegs(2);
    a.confirms = {QMessageBox::Yes};
    pressAddTile();
    ASSERT_TRUE(clienttest::waitFor([&] { return pops.lastText() == LoadStringFromID(1430) + " (7)"; }, 20000));
    EXPECT_TRUE(strip.m_listAddExtraFaces.isEmpty());
    EXPECT_TRUE(strip.addTile()->m_bClickable);
    a.confirms = {QMessageBox::Cancel};
    const int before = a.sources;
    pressAddTile();
    EXPECT_EQ(a.sources, before + 1) << "it answers";
    zt_devsim::set_face_item_failure(sim->face_api(), "/API/AI/ExtraFaces/Add", 0);

    // A cancelled delete sends nothing and keeps the tile.
    ZTRepeatVisitorsFaceImage* tile = strip.extraTiles().first();
    a.confirms = {QMessageBox::Cancel};
    tile->deleteButton()->click();
    EXPECT_EQ(a.confirmTexts.last(), LoadStringFromID(1387));
    EXPECT_TRUE(requests("/API/AI/ExtraFaces/Remove").isEmpty());
    EXPECT_EQ(strip.extraTiles().size(), 2);

    // A refused delete: the tile goes while the device answers, and comes back.
    zt_devsim::set_face_item_failure(sim->face_api(), "AI_deleteExtraFaces", 7);
    a.confirms = {QMessageBox::Yes};
    // Looked at as the waiting dialog comes up: the answer may end it in the
    // first turn of its loop, before any timer of the test.
    WaitingShown shown([&](WaitingDialog* w) { return strip.waitDialog() == w && !strip.extraTiles().contains(tile); });
    tile->deleteButton()->click(); // returns when the waiting dialog ends
    EXPECT_EQ(shown.times, 1);
    EXPECT_TRUE(shown.held) << "the tile is gone while the device answers";
    EXPECT_EQ(pops.lastText(), LoadStringFromID(1427) + " (7)") << "with the device's code";
    EXPECT_EQ(strip.waitDialog(), nullptr);
    EXPECT_FALSE(strip.waitTimer()->isActive());
    EXPECT_TRUE(strip.extraTiles().contains(tile)) << "the picture is still on the device";
    EXPECT_EQ(deviceExtras().size(), 1u);
    ASSERT_EQ(requests("/API/AI/ExtraFaces/Remove").size(), 1);
    const QJsonObject del = json(requests("/API/AI/ExtraFaces/Remove").first().body);
    EXPECT_EQ(del.value("msgType").toString(), QStringLiteral("AI_deleteExtraFaces"));
    EXPECT_EQ(del.value("data").toObject().value("MsgId").toString(), QStringLiteral("Repeat_DeleteExtraFaces_VMS"));
    EXPECT_EQ(del.value("data").toObject().value("ExtFaceInfo").toArray(), QJsonArray{extras.first()});
    zt_devsim::set_face_item_failure(sim->face_api(), "AI_deleteExtraFaces", 0);

    // Accepted: the message, the owner's refill without it, the device without it.
    QSignalSpy deleted(&strip, &ztPicSelwidget::DelPicFinish);
    a.confirms = {QMessageBox::Yes};
    strip.extraTiles().first()->deleteButton()->click();
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_TRUE(pops.showedText(1428));
    EXPECT_EQ(strip.waitDialog(), nullptr);
    EXPECT_TRUE(deviceExtras().empty());
    EXPECT_EQ(strip.extraTiles().size(), 1) << "the add tile alone";

    // No answer over HTTP: the client's request time-out fails it at the hub
    // (its message), which ends the wait; the tile comes back.
    strip.FaceConfigAddEtrFace({QJsonObject{{"Id", 77}, {"FaceId", 1001}, {"Image", facetest::picture(Qt::red)}}}, d, face);
    sim->face_api().set_no_answer_ms(8000);
    sim->face_api().set_fault("/API/AI/ExtraFaces/Remove", zt_devsim::FaceFault::NoAnswer);
    pops.clear();
    a.confirms = {QMessageBox::Yes};
    tile = strip.extraTiles().first();
    tile->deleteButton()->click();
    EXPECT_TRUE(pops.showedText(1312));
    EXPECT_EQ(strip.waitDialog(), nullptr);
    EXPECT_TRUE(strip.extraTiles().contains(tile));

    // A request that goes nowhere (no HTTP API, no face session): the
    // watchdog, a tenth of 60 s here, ends the wait without a message.
    d->m_IsHttps = 2;
    pops.clear();
    a.confirms = {QMessageBox::Yes};
    QElapsedTimer t;
    t.start();
    strip.extraTiles().first()->deleteButton()->click();
    EXPECT_GE(t.elapsed(), 5500);
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_EQ(strip.waitDialog(), nullptr);
    EXPECT_EQ(pops.count(), 0);
}

// The face editor's extra pictures (one added from a file, one deleted by
// its tile) against every form of answer the device speaks: what the
// operator is told (once, never "added" or "deleted" for what the device
// refused), that the wait ends, and that the strip shows what the device
// then holds. One row per road, one column per form.
TEST_F(ExtraStrip, EveryAddAndDeleteAgainstEveryForm)
{
    using zt_devsim::AnswerForm;
    const QString unread = LoadStringFromID(1312);
    const struct {
        AnswerForm form;
        QString add, remove; // empty: the road's own success text
        bool carriedOut;
    } columns[] = {
        {AnswerForm::Success, QString(), QString(), true},
        {AnswerForm::Failed, "refused", "refused", false},
        {AnswerForm::ScalarResult, unread, unread, false},
        {AnswerForm::ArrayResult, LoadStringFromID(1430) + " (1)", LoadStringFromID(1427) + " (1)", false},
        {AnswerForm::NoResult, LoadStringFromID(1430), LoadStringFromID(1427), false},
        {AnswerForm::Http500, unread, unread, false},
        {AnswerForm::Cut, unread, unread, true},
        {AnswerForm::Held, unread, unread, true},
        {AnswerForm::Twice, QString(), QString(), true},
        {AnswerForm::Sized, LoadStringFromID(10275).arg("Face NVR"), LoadStringFromID(10275).arg("Face NVR"), true},
    };
    ASSERT_EQ(std::size(columns), zt_devsim::all_answer_forms().size()) << "a column per form";
    zt_fake::PopupSpy pops;
    Answers a;
    a.files = jpegs(1);
    for (const auto& col : columns) {
        const std::string form = zt_devsim::answer_form_name(col.form);
        SCOPED_TRACE(form);
        zt_devsim::AnswerFormSpec spec;
        spec.form = col.form;
        spec.hold_ms = 7000;           // past the client's shortened time-out
        spec.bytes = 9u * 1024 * 1024; // past the reply cap
        extras = deviceExtras();
        strip.FaceConfigAddEtrFace(extras, d, face);

        // Row: one picture added from a file.
        const size_t before = extras.size();
        sim->face_api().set_answer_form("/API/AI/ExtraFaces/Add", spec);
        pops.clear();
        a.confirms = {QMessageBox::Yes};
        pressAddTile();
        EXPECT_TRUE(clienttest::waitFor([&] { return pops.count() > 0; }, 20000)) << "add: nothing said";
        QTest::qWait(300);
        EXPECT_EQ(pops.count(), 1) << "add said once: " << pops.lastText().toStdString();
        EXPECT_EQ(pops.lastText().toStdString(), (col.add.isEmpty() ? LoadStringFromID(1429) : col.add).toStdString()) << "add";
        EXPECT_EQ(deviceExtras().size(), before + (col.carriedOut ? 1 : 0)) << "add: what the device holds";
        EXPECT_TRUE(strip.addTile() && strip.addTile()->m_bClickable) << "add: the add tile answers again";
        sim->face_api().clear_answer_forms();

        // Row: one picture deleted by its tile.
        extras = deviceExtras();
        strip.FaceConfigAddEtrFace(extras, d, face);
        ASSERT_FALSE(strip.extraTiles().isEmpty());
        const int tiles = strip.extraTiles().size();
        const size_t held = deviceExtras().size();
        sim->face_api().set_answer_form("/API/AI/ExtraFaces/Remove", spec);
        pops.clear();
        a.confirms = {QMessageBox::Yes};
        strip.extraTiles().first()->deleteButton()->click(); // returns when the wait ends
        EXPECT_TRUE(clienttest::waitFor([&] { return pops.count() > 0; }, 20000)) << "delete: nothing said";
        QTest::qWait(300);
        EXPECT_EQ(strip.waitDialog(), nullptr) << "delete: the wait ended";
        EXPECT_EQ(pops.count(), 1) << "delete said once: " << pops.lastText().toStdString();
        EXPECT_EQ(pops.lastText().toStdString(), (col.remove.isEmpty() ? LoadStringFromID(1428) : col.remove).toStdString()) << "delete";
        const bool deleted = size_t(deviceExtras().size()) + 1 == held;
        EXPECT_EQ(deleted, col.carriedOut) << "delete: what the device holds";
        // Refused, the tile is back; a reply that could not be read leaves the
        // tile as the device was before, to be read again.
        if (!col.carriedOut) {
            EXPECT_EQ(strip.extraTiles().size(), tiles) << "delete: the tile of a picture still there";
        }
        sim->face_api().clear_answer_forms();
    }
}

TEST_F(ExtraStrip, DeviceSnapshotsPickedInThePickerBecomeOneAddRequest)
{
    extras = deviceExtras();
    strip.FaceConfigAddEtrFace(extras, d, face);
    Answers a;
    a.source = 1;
    // First the picker is closed: nothing is sent and the engine flag is back to 0.
    int pickers = 0;
    a.onFrame = [&](Dialog_Base* frame) {
        ++pickers;
        frame->reject();
    };
    pressAddTile();
    EXPECT_EQ(pickers, 1);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    EXPECT_TRUE(requests("/API/AI/ExtraFaces/Add").isEmpty());
    EXPECT_TRUE(requests("/API/AI/SnapedFaces/Search").isEmpty()) << "the picker searches only when asked";

    // Then a search for the face's snapshots, two of them ticked and taken.
    QStringList picked;
    int engineSeen = -1;
    bool searched = false;
    a.onFrame = [&](Dialog_Base* frame) {
        auto* picker = frame->findChild<ZTRepeatSelSnapedFacePicDialog*>();
        if (!picker)
            return;
        if (!searched) {
            searched = true;
            engineSeen = FaceOperateObj::s_EngineType;
            EXPECT_EQ(picker->m_nSelMode, 2);
            EXPECT_TRUE(picker->m_pChkSelectAll->isVisibleTo(picker)) << "hideChk(true) shows it";
            EXPECT_EQ(picker->m_pHeadPic->picMap().values(), QList<QJsonObject>{face}) << "the face as head picture";
            QTimer::singleShot(0, picker->m_pBtnSearch, &QPushButton::click);
            return;
        }
        if (picker->m_pWidSelPic->tiles().size() < 2)
            return;
        for (int i = 0; i < 2; ++i) {
            ZTFaceImageWidget* tile = picker->m_pWidSelPic->tiles().at(i);
            tile->findChild<QCheckBox*>("m_pChkSel")->click();
            picked << picker->m_pWidSelPic->picMap().value(tile).value("FaceImage").toString();
        }
        picker->m_pBtnOk->click();
    };
    a.confirms = {QMessageBox::Yes};
    QSignalSpy added(&strip, &ztPicSelwidget::AddPicFinish);
    pressAddTile();
    ASSERT_TRUE(clienttest::waitFor([&] { return added.count() == 1; }, 20000));
    EXPECT_EQ(engineSeen, 1);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    EXPECT_EQ(json(requests("/API/AI/SnapedFaces/Search").last().body).value("data").toObject().value("FaceInfo").toArray(),
              (QJsonArray{QJsonObject{{"Id", 1001}}}));
    ASSERT_EQ(requests("/API/AI/ExtraFaces/Add").size(), 1);
    const QJsonObject data = json(requests("/API/AI/ExtraFaces/Add").first().body).value("data").toObject();
    EXPECT_EQ(data.value("Count").toInt(), 2);
    const QJsonArray items = data.value("ExtFaceInfo").toArray();
    ASSERT_EQ(items.size(), 2);
    ASSERT_EQ(picked.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items.at(i).toObject().value("FaceId").toInt(), 1001);
        EXPECT_EQ(items.at(i).toObject().value("Image").toString(), picked.at(i)) << "the snapshot's face picture";
        EXPECT_FALSE(picked.at(i).isEmpty());
    }
    EXPECT_EQ(deviceExtras().size(), 3u);
}

// Over the face session of a device logged in over its own protocol: the
// same requests go out as session texts, and the simulator's answers to
// those texts, coming back as face-session events, end the add and the
// delete as over HTTP (a refused delete brings the tile back).
TEST(ExtraStripSession, AddAndDeleteTravelOverTheFaceSession)
{
    namespace rb = recording_backend;
    facetest::SessionDevice s;
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.d->m_IsHttps, 2);
    QTemporaryDir dir;
    zt_devsim::FaceApi device;
    zt_devsim::LibraryFace f;
    f.id = 1001;
    f.name = "Staff 1";
    f.image = facetest::picture(Qt::green).toStdString();
    zt_devsim::add_library_face(device, f);
    const int64_t extraId = zt_devsim::add_extra_face(device, 1001, facetest::picture(Qt::blue).toStdString());
    // The device's side of the session: every text sent is answered.
    size_t answered = 0;
    QTimer link;
    QObject::connect(&link, &QTimer::timeout, [&] {
        const auto sent = rb::calls("zt_send_human_face_param");
        for (; answered < sent.size(); ++answered) {
            const std::string text = zt_devsim::face_session_answer(device, "session-nvr", sent.at(answered).args.at(1));
            if (text.empty())
                continue;
            QDevDataEvent e(DevEvent_FaceParam, text.c_str(), int(text.size()), s.d);
            QCoreApplication::sendEvent(s.d, &e);
        }
    });
    link.start(10);
    rb::reset();
    ztPicSelwidget strip;
    strip.show();
    const QJsonObject face{{"Id", 1001}, {"Name", "Staff 1"}};
    QList<QJsonObject> extras{QJsonObject{{"Id", double(extraId)}, {"FaceId", 1001}, {"Image", facetest::picture(Qt::blue)}}};
    QObject::connect(&strip, &ztPicSelwidget::DelPicFinish, [&] {
        extras.removeOne(strip.m_delExtraFace);
        strip.FaceConfigAddEtrFace(extras, s.d, face);
        strip.stopWaitForDialg();
    });
    strip.FaceConfigAddEtrFace(extras, s.d, face);
    zt_fake::PopupSpy pops;
    Answers a;

    // A refused delete, then an accepted one.
    zt_devsim::set_face_item_failure(device, "AI_deleteExtraFaces", 9);
    a.confirms = {QMessageBox::Yes};
    ZTRepeatVisitorsFaceImage* tile = strip.extraTiles().first();
    tile->deleteButton()->click();
    EXPECT_EQ(pops.lastText(), LoadStringFromID(1427) + " (9)");
    EXPECT_TRUE(strip.extraTiles().contains(tile));
    zt_devsim::set_face_item_failure(device, "AI_deleteExtraFaces", 0);
    a.confirms = {QMessageBox::Yes};
    QSignalSpy deleted(&strip, &ztPicSelwidget::DelPicFinish);
    strip.extraTiles().first()->deleteButton()->click();
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_TRUE(zt_devsim::extra_faces(device, 1001).empty());

    // An add from two local files.
    a.files.clear();
    for (int i = 0; i < 2; ++i) {
        const QString path = dir.filePath(QStringLiteral("s%1.png").arg(i));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(QByteArray::fromBase64(facetest::picture(QColor(40 * i, 200, 90), "PNG").toLatin1()));
        out.close();
        a.files << path;
    }
    a.confirms = {QMessageBox::Yes};
    QSignalSpy added(&strip, &ztPicSelwidget::AddPicFinish);
    QTest::mousePress(strip.addTile(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    ASSERT_TRUE(clienttest::waitFor([&] { return added.count() == 1; }, 10000));
    EXPECT_EQ(zt_devsim::extra_faces(device, 1001).size(), 2u);

    // The simulator's log: every request came over the session, by its msgType.
    QStringList seen;
    for (const auto& r : device.requests()) {
        EXPECT_EQ(r.transport, "session");
        seen << QString::fromStdString(r.path);
    }
    EXPECT_EQ(seen, (QStringList{"AI_deleteExtraFaces", "AI_deleteExtraFaces", "AI_addExtraFaces"}));
}
