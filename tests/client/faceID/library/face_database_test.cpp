// The face database backup and import against the simulator's face recorder
// on loopback, over its HTTP API: chunk requests of each size, one request
// out at a time across pause and resume, short chunks followed by the rest,
// a relogin, the faults of the device ending visibly, an import
// reassembled byte for byte and followed by a group re-read.
#include "face_test_support.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "face_sim_device.h"
#include "fake_devices.h"
#include "faceoperateobj.h"
#include "inprocess_test.h"
#include "popup_spy.h"
#include "sstoolbutton.h"
#include "ztfaceconfigbackupdatabasedialog.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The largest chunk the tests accept in one request, 512 KiB. A database of 2 * kDbChunk + 1
// bytes, 1048577 in all, is therefore expected as requests for 524288, 524288 and 1 byte.
constexpr int kDbChunk = 524288;

// The maintenance requests the simulator got: OpType, "Pos", "Size".
struct MaintainOp {
    // The tests expect a backup as one request of type 0 followed by a type 1 for each chunk, and
    // an import as type 2, a type 3 for each chunk and a closing type 4. A pos or size of -1
    // stands for a value the request did not carry, which keeps an absent "Pos" apart from
    // position 0.
    int type, pos, size;
    bool operator==(const MaintainOp& o) const { return type == o.type && pos == o.pos && size == o.size; }
};

// Reads the simulator's request log afresh on each call and keeps its order. A call made during a
// transfer gives what has gone out so far, which the stop conditions and the pause test use.
QList<MaintainOp> maintainOps(zt_devsim::Device& sim)
{
    QList<MaintainOp> out;
    for (const zt_devsim::FaceRequest& r : sim.face_api().requests()) {
        // A body that is not JSON parses to an empty object, whose msgType reads as an empty
        // string, so such a request is skipped and does not stop the walk.
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object();
        if (body.value("msgType").toString() != QLatin1String("AI_maintainDB"))
            continue;
        const QJsonObject d = body.value("data").toObject();
        out << MaintainOp{d.value("OpType").toInt(), d.value("Pos").toInt(-1), d.value("Size").toInt(-1)};
    }
    return out;
}

// Keeps the order of the requests, so the result is compared as a sequence and not as a set: {2,
// 3, 3, 4} asked with type 3 gives two sizes, first chunk first.
QList<int> chunkSizes(const QList<MaintainOp>& ops, int type)
{
    QList<int> out;
    for (const MaintainOp& o : ops)
        if (o.type == type)
            out << o.size;
    return out;
}

// A file that cannot be opened reads as empty, exactly like a file of no bytes.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Members are built from top to bottom and torn down in reverse: the registry and the device list
// stand before the simulated device that is built on them, and outlive it. The temporary directory
// goes with the world, so a case made with a new DbWorld starts without files from the one before.
struct DbWorld {
    modeltest::Registry r;
    zt_fake::FakeDevices devices;
    zt_fake::FaceSimDevice face{devices, 61, QStringLiteral("Face NVR")};
    QTemporaryDir dir;
    zt_fake::PopupSpy popups;
    QString dbFile() const { return dir.filePath("device.db"); }
    QString backup() const { return dir.filePath("backup.db"); }
    // The object whose DBOperatRespondProcess signal the pause and failure tests listen to. The
    // cast gives null if the device holds an object of another class.
    FaceOperateObj* hub() const { return qobject_cast<FaceOperateObj*>(face.device->m_pFaceObj); }
};

// Runs a transfer in its frame: the path button is clicked with the file
// dialog answered, then `started` runs; the run ends with the frame's
// result, or -2 when `stop` holds first (the frame is closed then), or -3
// after the deadline.
int runTransfer(DbWorld& w, int mode, const QStringList& files, const std::function<void(ZTFaceConfigBackupDataBaseDialog*)>& started,
                const std::function<bool()>& stop, ZTFaceConfigBackupDataBaseDialog** shown = nullptr)
{
    auto* content = new ZTFaceConfigBackupDataBaseDialog(w.face.device, nullptr);
    // Mode 1 is a backup and mode 2 an import; the same number picks the title of the frame below.
    content->setOperateModel(mode);
    // Handed out before the event loop runs, so that started and stop can use the dialog. The
    // callers touch it from those callbacks and not after the run, when the frame has gone.
    if (shown)
        *shown = content;
    Dialog_Base frame(content, LoadStringFromID(mode == 1 ? 1362 : 1361), nullptr, true, 0);
    QTimer poll;
    // The frame is the context object, so the connection ends with it. Without a stop function the
    // run is left to the transfer's own end or to the deadline.
    QObject::connect(&poll, &QTimer::timeout, &frame, [&] {
        if (stop && stop())
            frame.closeDialog(-2);
    });
    QTimer::singleShot(60000, &frame, [&] { frame.closeDialog(-3); });
    // Queued, so that it runs once exec() is turning its event loop. The answer to the file dialog
    // has to be arranged before the click, because the click is what opens that dialog.
    QTimer::singleShot(0, &frame, [&] {
        facetest::answerFileDialog(files);
        content->m_pBtnSelPath->click();
        if (started)
            started(content);
        // Polling begins after started has returned, so a pointer that started fills in, such as
        // dlg in the pause test, is set by the time stop first reads it.
        poll.start(20);
    });
    return frame.exec();
}

// Answers the file dialog's question whether an existing file is to be
// replaced with yes, while it lives.
struct ReplaceAnswer {
    // Polling is needed because the question runs an event loop of its own inside the file dialog:
    // code after the click cannot reach it, while timer events still arrive. The timer is a
    // member, so the answering stops when the object goes out of scope.
    QTimer timer;
    ReplaceAnswer()
    {
        QObject::connect(&timer, &QTimer::timeout, [] {
            // A box is clicked when it is visible and has a Yes button; a message box with other
            // buttons is left as it is.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w))
                    if (box->isVisible())
                        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                            yes->click();
        });
        timer.start(20);
    }
};

} // namespace

// Covers no chunk at all, one partial chunk, an exact multiple of the chunk and one byte beyond
// it. The exact multiple must not be followed by a request for nothing, and the empty database
// must still end as a finished backup after the opening request alone.
TEST(FaceDatabase, BackupsOfEachSizeAreTheDevicesFileByteForByte)
{
    const struct {
        int size;
        QList<int> chunks;
    } cases[] = {{0, {}}, {1000, {1000}}, {2 * kDbChunk, {kDbChunk, kDbChunk}}, {2 * kDbChunk + 1, {kDbChunk, kDbChunk, 1}}};
    for (const auto& c : cases) {
        DbWorld w;
        ASSERT_TRUE(w.face.ok);
        ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), c.size, 7));
        ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
        const int result = runTransfer(w, 1, {w.backup()}, nullptr, nullptr, &dlg);
        // 1 is the dialog's own end of a finished transfer; -2 and -3 would come from runTransfer.
        EXPECT_EQ(result, 1) << c.size;
        const QList<MaintainOp> ops = maintainOps(*w.face.sim);
        ASSERT_FALSE(ops.isEmpty());
        EXPECT_EQ(ops.at(0).type, 0);
        EXPECT_EQ(chunkSizes(ops, 1), c.chunks) << c.size;
        QList<int> positions;
        for (const MaintainOp& o : ops)
            if (o.type == 1)
                positions << o.pos;
        // With full chunks the k-th position is a plain multiple: 0, 524288 and 1048576 for the
        // largest case.
        for (int k = 0; k < positions.size(); ++k)
            EXPECT_EQ(positions.at(k), k * kDbChunk);
        EXPECT_EQ(fileBytes(w.backup()), fileBytes(w.dbFile())) << c.size;
        // cmp also ends non-zero when a file is missing, which tells an empty backup from none at
        // all: for size 0 the two reads above would be equal either way. The tool has to be on the
        // path, since execute() gives a negative value when it cannot start it.
        EXPECT_EQ(QProcess::execute("cmp", {w.backup(), w.dbFile()}), 0) << c.size;
        EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
    }
}

// Every transfer answer sent twice: each copy is dropped by the number of
// the request it answered, so no chunk is written twice and the backup is
// the device's file byte for byte, without a word to the operator.
TEST(FaceDatabase, ADoubledChunkAnswerIsTakenOnce)
{
    DbWorld w;
    ASSERT_TRUE(w.face.ok);
    ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), 2 * kDbChunk + 1, 7));
    zt_devsim::AnswerFormSpec spec;
    spec.form = zt_devsim::AnswerForm::Twice;
    w.face.sim->face_api().set_answer_form("/API/AI/MaintainDB/Config", spec);
    EXPECT_EQ(runTransfer(w, 1, {w.backup()}, nullptr, nullptr), 1);
    // A copy taken as the answer to the following request would move the position on without its
    // bytes or bring a request more, so the sequence has to be exactly these three.
    EXPECT_EQ(chunkSizes(maintainOps(*w.face.sim), 1), (QList<int>{kDbChunk, kDbChunk, 1}));
    EXPECT_EQ(fileBytes(w.backup()), fileBytes(w.dbFile()));
    EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
}

// The two faults stand for devices that still deliver: one sends fewer bytes than asked, the other
// leaves out the result. Both runs must end as finished, with the request sizes recomputed here
// from what the backup holds at each step.
TEST(FaceDatabase, ShortChunksAreFollowedByTheRestAndAMissingResultPasses)
{
    const struct {
        zt_devsim::FaceDbFault fault;
        int size;
    } cases[] = {{zt_devsim::FaceDbFault::ShortChunk, kDbChunk + 75000}, {zt_devsim::FaceDbFault::MissingResult, 3000}};
    for (const auto& c : cases) {
        DbWorld w;
        ASSERT_TRUE(w.face.ok);
        ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), c.size, 3));
        w.face.sim->face_api().database().set_fault(c.fault);
        EXPECT_EQ(runTransfer(w, 1, {w.backup()}, nullptr, nullptr), 1);
        const QList<int> sizes = chunkSizes(maintainOps(*w.face.sim), 1);
        ASSERT_FALSE(sizes.isEmpty());
        int asked = 0;
        for (int s : sizes) {
            EXPECT_GT(s, 0) << "never a request for nothing";
            EXPECT_LE(s, kDbChunk);
        }
        // Each request asks for all that is still missing, up to a chunk.
        int held = 0;
        // With the missing result the first request covers all 3000 bytes. A second one would have
        // to ask for 0, which the check above refuses.
        for (int s : sizes) {
            EXPECT_EQ(s, qMin(kDbChunk, c.size - held));
            // A short chunk brings half of what was asked, rounded up. Of 599288 bytes the first
            // request asks 524288 and gets 262144, the next asks the 337144 missing and gets
            // 168572, and so on. Rounding up is what lets it end: a request for 1 byte brings that
            // byte.
            held += c.fault == zt_devsim::FaceDbFault::ShortChunk ? (s + 1) / 2 : s;
            asked += s;
        }
        EXPECT_EQ(held, c.size);
        EXPECT_EQ(fileBytes(w.backup()), fileBytes(w.dbFile()));
    }
}

// The file of kDbChunk + 10 bytes needs two chunks, so the number of chunk requests shows where a
// backup ended: 0 when the opening answer was refused, 1 when the first chunk was, 2 when the
// failure came with the second chunk or with the digest, which can be compared only once all bytes
// are there.
TEST(FaceDatabase, EachFaultEndsVisiblyAndLeavesTheEarlierBackupAsItWas)
{
    struct Case {
        const char* what;
        zt_devsim::FaceDbFault dbFault;
        bool hubFault;
        // The string id of the message that must show; the run is stopped as soon as it does.
        int text;
        int chunkRequests;
    } cases[] = {
        {"size beyond 31 bits", zt_devsim::FaceDbFault::HugeSize, false, 9150, 0},
        // Not rounded to a byte more, whose chunk the device never sends.
        {"size with half a byte", zt_devsim::FaceDbFault::FractionalSize, false, 9150, 0},
        {"chunk longer than asked", zt_devsim::FaceDbFault::LongChunk, false, 9151, 1},
        {"wrong digest", zt_devsim::FaceDbFault::WrongDigest, false, 9153, 2},
        {"plain non-zero result", zt_devsim::FaceDbFault::None, true, 1312, 0},
        // Result 0 without a byte: ends at once instead of asking again and again.
        {"empty chunk", zt_devsim::FaceDbFault::EmptyChunk, false, 10250, 1},
        {"stops after the first chunk", zt_devsim::FaceDbFault::StopAfterFirstChunk, false, 9152, 2},
    };
    for (const Case& c : cases) {
        DbWorld w;
        ASSERT_TRUE(w.face.ok);
        ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), kDbChunk + 10, 5));
        // An earlier backup under the name chosen.
        ReplaceAnswer replace;
        // Longer than the new backup, so cutting the earlier file short would show as well as
        // writing over its start.
        const QByteArray earlier(4 * kDbChunk, 'E');
        {
            QFile f(w.backup());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(earlier), earlier.size());
        }
        // Two separate places for a fault: the database's own transfer, or the general answer to
        // the AI_maintainDB message. The case with hubFault leaves the first at None.
        w.face.sim->face_api().database().set_fault(c.dbFault);
        if (c.hubFault)
            w.face.sim->face_api().set_fault("AI_maintainDB", zt_devsim::FaceFault::ResultError);
        ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
        int bar = -1;
        const int result = runTransfer(w, 1, {w.backup()}, nullptr, [&] {
            if (!w.popups.showedText(c.text))
                return false;
            // Read while the frame is still open, as the dialog is not used after it. For the
            // device that stops after one chunk the value is 524288 * 100 / 524298, which is 99 in
            // whole numbers.
            bar = dlg->m_ProgressBar->value();
            return true;
        }, &dlg);
        EXPECT_EQ(result, -2) << c.what << ": the dialog stays open, its text shown";
        EXPECT_EQ(chunkSizes(maintainOps(*w.face.sim), 1).size(), c.chunkRequests) << c.what;
        EXPECT_TRUE(fileBytes(w.backup()) == earlier) << c.what << ": the earlier backup is untouched";
        // The bar shows what the partial file held: the first chunk of a
        // device that stopped, nothing of a backup that was dropped.
        EXPECT_EQ(bar, c.dbFault == zt_devsim::FaceDbFault::StopAfterFirstChunk ? int(qint64(kDbChunk) * 100 / (kDbChunk + 10)) : 0)
            << c.what;
        // The dialog closed: no partial file is left beside it.
        EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files), (QStringList{"backup.db", "device.db"})) << c.what;
        // One failure, one message: a second popup from another place that noticed the same
        // failure would be counted here.
        EXPECT_EQ(w.popups.count(), 1) << c.what;
    }
}

TEST(FaceDatabase, ADigestInLowerCaseIsTheSameDigestAndTheEarlierBackupIsReplacedWhole)
{
    DbWorld w;
    ASSERT_TRUE(w.face.ok);
    ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), kDbChunk + 300, 11));
    w.face.sim->face_api().database().set_fault(zt_devsim::FaceDbFault::LowerCaseDigest);
    // The chosen name already exists, so the file dialog asks before it accepts it; without an
    // answer the run would wait at that question.
    ReplaceAnswer replace;
    {
        QFile f(w.backup());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4 * kDbChunk, 'E'));
    }
    // While chunks come in, the name chosen still holds the earlier backup
    // and the bar what the new one holds.
    QList<QPair<int, qint64>> seen;
    ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
    const int result = runTransfer(w, 1, {w.backup()}, [&](ZTFaceConfigBackupDataBaseDialog* d) {
        // Pairs each step of the bar with the size of the file under the chosen name at that
        // moment, which shows whether new bytes go into that file or somewhere else until the
        // backup is whole.
        QObject::connect(d->m_ProgressBar, &QProgressBar::valueChanged, [&](int v) { seen << qMakePair(v, QFileInfo(w.backup()).size()); });
    }, nullptr, &dlg);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(QProcess::execute("cmp", {w.backup(), w.dbFile()}), 0);
    EXPECT_EQ(w.popups.count(), 0) << w.popups.lastText().toStdString();
    ASSERT_FALSE(seen.isEmpty());
    // After the first chunk the bar stands at 524288 * 100 / 524588 = 99, while the chosen name
    // still has the earlier 2097152 bytes.
    EXPECT_EQ(seen.first(), qMakePair(int(qint64(kDbChunk) * 100 / (kDbChunk + 300)), qint64(4 * kDbChunk)));
    EXPECT_EQ(seen.last().first, 100);
    EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files), (QStringList{"backup.db", "device.db"}));
}

TEST(FaceDatabase, PauseAndResumeKeepOneRequestOutAndARelogin)
{
    const int K = kDbChunk;
    const struct {
        const char* how;
        QList<int> positions;
    } cases[] = {
        // A resume while the second chunk is out asks for nothing more.
        {"resume at once", {0, K, 2 * K}},
        // Paused with nothing out: two presses ask for exactly one chunk.
        {"paused, then two presses", {0, K, 2 * K}},
        // A new login loses the request out: the answer to it is not taken,
        // and the resume asks again from the bytes the file holds.
        {"relogin", {0, K, K, 2 * K}},
    };
    for (const auto& c : cases) {
        const QByteArray how(c.how);
        DbWorld w;
        ASSERT_TRUE(w.face.ok);
        ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), 3 * K, 9));
        // Counts the replies that reach the hub, whether or not the dialog takes them. In the
        // relogin case the second reply is counted here although its bytes are dropped, and that
        // is what triggers the resume.
        int chunkReplies = 0;
        bool pressedLater = false;
        ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
        QMetaObject::Connection watch;
        const int result = runTransfer(
            w, 1, {w.backup()},
            [&](ZTFaceConfigBackupDataBaseDialog* d) {
                dlg = d;
                // After the dialog's own handling of each reply.
                watch = QObject::connect(w.hub(), &FaceOperateObj::DBOperatRespondProcess, d, [&](QJsonObject reply) {
                    // The signal also carries replies to other requests; those with this MsgId
                    // answer a chunk request.
                    if (reply.value("data").toObject().value("MsgId").toString() != "DataBase_Backup_VMS")
                        return;
                    if (++chunkReplies != 1)
                        return;
                    // The dialog has handled the first chunk by now and sent the request for the
                    // second, so the pause below falls while an answer is still due.
                    EXPECT_TRUE(dlg->awaitingAnswer()) << "the second chunk is asked for";
                    dlg->m_pBtnCancel->click(); // pause
                    // The one button pauses and resumes, so a second click at once takes the pause
                    // back with the request still out.
                    if (how == "resume at once")
                        dlg->m_pBtnCancel->click();
                    else if (how == "relogin")
                        emit w.face.device->sendConnectStatus(1, true, 0);
                });
            },
            [&] {
                // The stop function serves as a hook here: it acts once, when the second reply is
                // in, and returns false so that the transfer ends the run itself.
                if (how != "resume at once" && chunkReplies == 2 && !pressedLater) {
                    pressedLater = true;
                    EXPECT_FALSE(dlg->awaitingAnswer());
                    // The pause let the second answer come in and asked for nothing after it, so
                    // two chunk requests are logged.
                    EXPECT_EQ(chunkSizes(maintainOps(*w.face.sim), 1).size(), 2) << c.how;
                    dlg->m_pBtnCancel->click();
                    // The first press resumes and asks for the chunk at 2 * K, the second pauses
                    // again while that is out. The last chunk is still taken when it comes, so the
                    // run ends with 1. After the relogin a single press is enough.
                    if (how != "relogin")
                        dlg->m_pBtnCancel->click();
                }
                return false;
            });
        QObject::disconnect(watch);
        EXPECT_EQ(result, 1) << c.how;
        QList<int> positions;
        for (const MaintainOp& o : maintainOps(*w.face.sim))
            if (o.type == 1)
                positions << o.pos;
        EXPECT_EQ(positions, c.positions) << c.how;
        EXPECT_TRUE(fileBytes(w.backup()) == fileBytes(w.dbFile())) << c.how;
        // The message belongs to the relogin; a pause made by hand says nothing.
        EXPECT_EQ(w.popups.showedText(1320), how == "relogin") << c.how;
    }
}

// The failure comes from the device's own signal and not from a transfer reply. It is raised after
// the first of two chunks, and the dialog must stop running, disable the pause button and stay
// open until the test closes it.
TEST(FaceDatabase, AFailedFaceRequestOfTheDevicePausesTheBackup)
{
    DbWorld w;
    ASSERT_TRUE(w.face.ok);
    ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), 2 * kDbChunk, 4));
    ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
    int replies = 0;
    const int result = runTransfer(
        w, 1, {w.backup()},
        [&](ZTFaceConfigBackupDataBaseDialog* d) {
            dlg = d;
            QObject::connect(w.hub(), &FaceOperateObj::DBOperatRespondProcess, d, [&](QJsonObject reply) {
                // The count stands behind the &&, so other replies do not use it up and the
                // failure is raised once.
                if (reply.value("data").toObject().value("MsgId").toString() == "DataBase_Backup_VMS" && ++replies == 1)
                    emit w.face.device->AttendanceSearchFail();
            });
        },
        [&] {
            if (!w.popups.showedText(1319))
                return false;
            EXPECT_FALSE(dlg->m_pBtnCancel->isEnabled());
            EXPECT_EQ(dlg->m_bRunning, 0);
            return true;
        });
    EXPECT_EQ(result, -2);
}

// One byte more than a chunk gives the types {2, 3, 3, 4} with sizes 524288 and 1; ten bytes give
// {2, 3, 4}. The file compared at the end is the simulator's own database, which held 4000 other
// bytes before.
TEST(FaceDatabase, ImportsAreReassembledByteForByteThenTheGroupsReadAgain)
{
    for (int size : {kDbChunk + 1, 10}) {
        DbWorld w;
        ASSERT_TRUE(w.face.ok);
        ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), 4000, 1));
        const QString source = w.dir.filePath("import.db");
        {
            // The inner block closes the file, so its bytes are written out before the dialog
            // reads it.
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray bytes(size, '\0');
            // The factor is odd, so the bytes 7, 138, 13 and so on run through all 256 values
            // before they repeat, and a lost or doubled byte shifts what follows.
            for (int i = 0; i < size; ++i)
                bytes[i] = char((i * 131 + 7) & 0xFF);
            f.write(bytes);
        }
        ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
        QList<int> bar;
        const int result = runTransfer(w, 2, {source}, [&](ZTFaceConfigBackupDataBaseDialog* d) {
            QObject::connect(d->m_ProgressBar, &QProgressBar::valueChanged, [&](int v) { bar << v; });
        }, nullptr, &dlg);
        EXPECT_EQ(result, 1) << size;
        EXPECT_EQ(w.face.sim->face_api().database().imports_done(), 1);
        EXPECT_EQ(QProcess::execute("cmp", {source, w.dbFile()}), 0) << size;
        const QList<MaintainOp> ops = maintainOps(*w.face.sim);
        QList<int> types;
        for (const MaintainOp& o : ops)
            types << o.type;
        EXPECT_EQ(types, size > kDbChunk ? (QList<int>{2, 3, 3, 4}) : (QList<int>{2, 3, 4})) << size;
        EXPECT_EQ(chunkSizes(ops, 3), size > kDbChunk ? (QList<int>{kDbChunk, 1}) : QList<int>{10});
        if (size < 1024)
            EXPECT_TRUE(bar.isEmpty()) << "below 1 KiB the bar stays";
        else
            EXPECT_FALSE(bar.isEmpty());
        // The re-read can still be under way when the frame has ended, so it is waited for instead
        // of being checked once.
        EXPECT_TRUE(clienttest::waitFor([&] {
            for (const zt_devsim::FaceRequest& r : w.face.sim->face_api().requests())
                if (r.body.find("FDGroup_getGroupConfig_VMS") != std::string::npos)
                    return true;
            return false;
        }));
    }
}

// The first three cases are refused before the device hears of them, the last by the device
// itself, and the announced field keeps the two apart. The size 1 << 31 is 2147483648, one more
// than a signed 32-bit number holds.
TEST(FaceDatabase, ImportRefusals)
{
    struct Case {
        const char* what;
        int files;
        qint64 size;
        bool refuse;
        int text;
        bool announced;
    } cases[] = {
        {"two files", 2, 100, false, 1317, false},
        {"no file", 0, 100, false, 1317, false},
        {"beyond 31 bits", 1, (qint64(1) << 31), false, 9154, false},
        {"device refuses", 1, 100, true, 9155, true},
    };
    for (const Case& c : cases) {
        DbWorld w;
        ASSERT_TRUE(w.face.ok);
        ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), 100, 1));
        if (c.refuse)
            w.face.sim->face_api().database().set_fault(zt_devsim::FaceDbFault::RefuseImport);
        QStringList files;
        // At least one file is made even for the case that chooses none, while files stays empty
        // there, so the choice is cancelled in a folder that has a file to offer.
        for (int i = 0; i < qMax(c.files, 1); ++i) {
            const QString p = w.dir.filePath(QStringLiteral("in%1.db").arg(i));
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_TRUE(f.resize(c.size)); // sparse where it is large
            if (i < c.files)
                files << p;
        }
        ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
        const int result = runTransfer(w, 2, files, nullptr, [&] {
            if (!w.popups.showedText(c.text))
                return false;
            // After a wrong choice the path button has to stay usable for another try.
            if (c.text == 1317)
                EXPECT_TRUE(dlg->m_pBtnSelPath->isEnabled()) << c.what;
            return true;
        }, &dlg);
        EXPECT_EQ(result, -2) << c.what;
        EXPECT_EQ(!maintainOps(*w.face.sim).isEmpty(), c.announced) << c.what;
    }
}

// The import follows the device's "Pos" only forward and inside the file: a
// device that asks for every chunk in turn gets the file whole, one that
// answers a position past the file's end or one that does not move ends the
// import as failed, said, with the device's database as it was.
TEST(FaceDatabase, AnImportFollowsThePositionOnlyForwardInsideTheFile)
{
    // Two and a half chunks, 1310720 bytes, so a whole import takes three requests with the last
    // one of 262144 bytes.
    const int size = 2 * kDbChunk + kDbChunk / 2;
    const struct {
        const char* what;
        zt_devsim::FaceDbFault fault;
        int result; // the dialog's end: 1 done, -2 stopped on the text
        int text;
        QList<int> types;
    } cases[] = {
        {"every chunk in turn", zt_devsim::FaceDbFault::None, 1, 0, {2, 3, 3, 3, 4}},
        {"a position past the end", zt_devsim::FaceDbFault::PosPastEnd, -2, 10624, {2, 3}},
        {"a position that does not move", zt_devsim::FaceDbFault::PosStays, -2, 10624, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DbWorld w;
        ASSERT_TRUE(w.face.ok);
        ASSERT_TRUE(w.face.sim->face_api().database().make_file(w.dbFile().toStdString(), 4000, 1));
        // Taken before the run, as the failed cases compare the device's database against it
        // afterwards.
        const QByteArray stored = fileBytes(w.dbFile());
        w.face.sim->face_api().database().set_fault(c.fault);
        const QString source = w.dir.filePath("import.db");
        {
            QFile f(source);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray bytes(size, '\0');
            for (int i = 0; i < size; ++i)
                bytes[i] = char((i * 131 + 7) & 0xFF);
            f.write(bytes);
        }
        ZTFaceConfigBackupDataBaseDialog* dlg = nullptr;
        const int result = runTransfer(w, 2, {source}, nullptr, [&] {
            // The count of 20 ends a run in which the same chunk is asked over and over without a
            // message; the comparison of the types then fails with that list. The good case has
            // text 0, so nothing here stops it.
            return c.text && (w.popups.showedText(c.text) || maintainOps(*w.face.sim).size() > 20);
        }, &dlg);
        EXPECT_EQ(result, c.result);
        QList<int> types;
        for (const MaintainOp& o : maintainOps(*w.face.sim))
            types << o.type;
        // A failed import ends after the chunk whose answer was wrong: no further type 3 and no
        // closing type 4.
        EXPECT_EQ(types, c.types);
        if (c.text) {
            EXPECT_TRUE(w.popups.showedText(c.text)) << w.popups.lastText().toStdString();
            EXPECT_EQ(w.popups.count(), 1) << w.popups.lastText().toStdString();
            EXPECT_EQ(w.face.sim->face_api().database().imports_done(), 0);
            EXPECT_EQ(fileBytes(w.dbFile()), stored) << "the device's database stays as it was";
        } else {
            EXPECT_EQ(w.face.sim->face_api().database().imports_done(), 1);
            EXPECT_EQ(QProcess::execute("cmp", {source, w.dbFile()}), 0);
            EXPECT_EQ(chunkSizes(maintainOps(*w.face.sim), 3), (QList<int>{kDbChunk, kDbChunk, kDbChunk / 2}));
        }
    }
}
