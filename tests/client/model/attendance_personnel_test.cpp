// The personnel of the attendance features on a real "base": the personnel
// model's fills synchronised with TPersonnelManagement (first fill, one face
// fewer, repeated ids, failing read and write), the correction and board
// theme stores, the person record, and the correction and attendance record
// table models.
#include "attendance_test_env.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "model_servicelocator.h"
#include "ztattendancedatamodel.h"
#include "ztattentdancescenetable.h"
#include "ztdevevents.h"
#include "ztpersondata.h"
#include "ztpersonelfillchecktable.h"
#include "ztpersonfillcheckmodel.h"
#include "ztpersonmanagementmodel.h"
#include "ztpersonnelmanagementtable.h"
#include "ztsqlstatement.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QJsonArray>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

using attendancetest::rows;

namespace {

// Beyond 32 bits, as the device's ids may be.
constexpr quint64 kDevice = 0x100000007ULL;
// Cut to 32 bits this id would become 3 and the device id 7, so a narrowing conversion on the way
// to or from the database shows up as a wrong id.
constexpr qint64 kBigFace = 0x200000003LL;

// Apart from id, name and sex the faces differ just in IdCode, which is built from the name, so a
// change between two fills comes from the arguments.
QJsonObject face(qint64 id, const QString& name, int sex = 1)
{
    return QJsonObject{{"Id", id},       {"Name", name},         {"GrpId", 2},      {"Sex", sex},
                       {"Age", 30},      {"IdCode", "ID" + name}, {"Phone", "555"}, {"Feature", "f"},
                       {"FtVersion", 3}, {"Job", "Guard"}};
}

// Fills the model and waits for the end of the fill.
bool fill(ZTPersonManagementModel& m, const QList<QJsonObject>& faces, quint64 device = kDevice)
{
    // The spy has to exist before the call so that the end signal can't be missed. A true result
    // means that the fill ended, not that it succeeded: a failed fill ends with the same signal
    // and is told apart by fillFailed().
    QSignalSpy done(&m, &ZTPersonManagementModel::SaveFaceInfoFinished);
    m.AddPersonInfo(faces, device);
    return clienttest::waitFor([&] { return done.count() == 1; });
}

// The member order matters: the databases are created before the model that uses them and
// destroyed after it, while the tester and the view go before the model they point to.
struct Fixture {
    std::unique_ptr<zt_fake::ClientDatabases> dbs = attendancetest::freshDatabases();
    ZTPersonManagementModel model;
    // Every fill under the model tester and painted by a view.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QTableView view;
    Fixture()
    {
        view.setModel(&model);
        view.resize(800, 300);
        view.show();
    }
    // One text per row, its columns joined with bars. Sorting by ID makes two lists comparable
    // before and after a fill.
    QStringList stored() const
    {
        return rows(*dbs, "SELECT ID, FACENAME, DeviceID, FACEID FROM TPersonnelManagement ORDER BY ID;");
    }
    // Rendering the view makes it read the visible cells at once, so a stale row or pointer left
    // by a fill comes out here and not in some later paint event.
    void paint() { view.grab(); }
};

// The stored name and device of a face ("" when it has no row).
QString byFace(const Fixture& f, qint64 faceId)
{
    // The query does not filter by device. If a face had several rows, they would be joined with
    // ";" and the comparison with a single row would fail.
    return rows(*f.dbs, QStringLiteral("SELECT FACENAME, DeviceID FROM TPersonnelManagement WHERE FACEID = %1;")
                            .arg(faceId))
        .join(QLatin1Char(';'));
}

} // namespace

TEST(AttendancePersonnel, FillsKeepRowIdsAndCorrections)
{
    Fixture f;
    ASSERT_TRUE(f.dbs->ok());
    // The model keeps the order of arrival: Ann is row 0, Bo row 1, Cy row 2. The map further down
    // is sorted by face id instead, which puts Cy (5) before Bo.
    ASSERT_TRUE(fill(f.model, {face(1, "Ann", 0), face(kBigFace, "Bo"), face(5, "Cy")}));
    f.paint();
    EXPECT_FALSE(f.model.fillFailed());
    ASSERT_EQ(f.model.rowCount(), 3);
    const QStringList first = f.stored();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(byFace(f, kBigFace), QStringLiteral("Bo|%1").arg(kDevice));
    const QMap<qint64, ZTPersonData*> all = f.model.getPersonMap(QString());
    EXPECT_EQ(all.keys(), (QList<qint64>{1, 5, kBigFace}));
    for (ZTPersonData* p : all)
        EXPECT_NE(p->rowId, 0);
    // Column 4 shows the sex as text: Ann's 0 gives string 1017 and Bo's 1 gives 1018.
    EXPECT_EQ(f.model.data(f.model.index(0, 4), Qt::DisplayRole).toString(), LoadStringFromID(1017));
    EXPECT_EQ(f.model.data(f.model.index(1, 4), Qt::DisplayRole).toString(), LoadStringFromID(1018));
    EXPECT_EQ(f.model.data(f.model.index(2, 2), Qt::DisplayRole).toString(), QStringLiteral("Cy"));
    EXPECT_EQ(f.model.getFaceInfo(5).value("Job").toString(), QStringLiteral("Guard"));
    EXPECT_TRUE(f.model.getFaceInfo(99).isEmpty());
    EXPECT_EQ(f.model.getPersonInfo(99), nullptr);

    // rowId is the ID of the person's database row and is unrelated to the face id that the device
    // assigns. The query below confirms that it leads to Bo's row.
    const int boRow = f.model.getPersonInfo(kBigFace)->rowId;
    EXPECT_EQ(rows(*f.dbs, QStringLiteral("SELECT FACEID FROM TPersonnelManagement WHERE ID = %1;").arg(boRow)),
              QStringList{QString::number(kBigFace)});
    // A correction for Cy, kept across the next fill.
    const int cyRow = f.model.getPersonInfo(5)->rowId;
    ztPersonelFillCheckTable corrections;
    FillCheckInfo c;
    // A correction refers to the row id, not the face id. If a fill deleted and reinserted Cy's
    // row, the new id would cut him off from his corrections.
    c.personID = cyRow;
    c.MainType = "Paid";
    c.SubType = "Sick";
    c.StartTime = "2025-03-03 09:00:00";
    c.EndTime = "2025-03-03 18:00:00";
    corrections.addFillCheckInfos(&c);
    // The insert writes the new row's ID back into the record; 0 would mean that it was not
    // stored.
    ASSERT_NE(c.ID, 0);

    // One face fewer: only Ann's row goes; the others keep their ids.
    ASSERT_TRUE(fill(f.model, {face(kBigFace, "Bo renamed"), face(5, "Cy")}));
    f.paint();
    EXPECT_EQ(f.stored().size(), 2);
    EXPECT_EQ(byFace(f, 1), QString());
    EXPECT_EQ(byFace(f, kBigFace), QStringLiteral("Bo renamed|%1").arg(kDevice));
    // The changed name was written into the existing row, so Bo is updated in place and keeps his
    // id.
    EXPECT_EQ(f.model.getPersonInfo(kBigFace)->rowId, boRow);
    ZTPersonData* cy = f.model.getPersonInfo(5);
    ASSERT_NE(cy, nullptr);
    EXPECT_EQ(cy->rowId, cyRow);
    // The fill also reads the corrections belonging to each person's row, so Cy's record comes
    // with his one entry attached.
    ASSERT_EQ(cy->corrections.size(), 1);
    EXPECT_EQ(cy->corrections.first()->SubType, QStringLiteral("Sick"));

    // Another device's faces leave this device's rows alone.
    ASSERT_TRUE(fill(f.model, {face(5, "Other Cy")}, 42));
    // Face 5 of device 42 gets its own row beside Cy's: 2 + 1 = 3. Faces are matched within one
    // device, not by face id alone.
    EXPECT_EQ(f.stored().size(), 3);
    // The model now holds the person of device 42, who has another row id, so Cy's correction must
    // not appear on him.
    EXPECT_TRUE(f.model.getPersonInfo(5)->corrections.isEmpty());

    // Every stored person of all devices, without a synchronisation.
    QSignalSpy done(&f.model, &ZTPersonManagementModel::SaveFaceInfoFinished);
    // This read ends with the same signal as a fill, so the spy can wait for it. Both persons with
    // face id 5 show up as rows, and the stored count stays at 3 because nothing is written.
    f.model.getAllPersonInfo();
    ASSERT_TRUE(clienttest::waitFor([&] { return done.count() == 1; }));
    EXPECT_EQ(f.model.rowCount(), 3);
    EXPECT_EQ(f.stored().size(), 3);
    f.paint();

    f.model.ClearAllFaceInfo();
    EXPECT_TRUE(f.model.getPersonMap(QString()).isEmpty());
    EXPECT_EQ(f.model.getPersonInfo(5), nullptr);
    EXPECT_EQ(f.model.rowCount(), 0);
}

TEST(AttendancePersonnel, RepeatedIdsNamesAndChecks)
{
    Fixture f;
    ASSERT_TRUE(f.dbs->ok());
    // Four faces with three ids: 3 comes twice, and the names of 4 and 6 differ from "Ann" just in
    // case and in a trailing space.
    ASSERT_TRUE(fill(f.model, {face(3, "Ann"), face(3, "Ann again"), face(4, "ann"), face(6, "Ann ")}));
    ASSERT_EQ(f.model.rowCount(), 4);
    // Both are rows; the index, the faces and the table hold the second.
    EXPECT_EQ(f.model.getRowPersonInfo(0)->rowId, 0);
    // A rowId of 0 marks a person without a database row. The first face 3 stays visible but is
    // neither stored nor found by its id.
    EXPECT_NE(f.model.getRowPersonInfo(1)->rowId, 0);
    EXPECT_EQ(f.model.getPersonInfo(3), f.model.getRowPersonInfo(1));
    EXPECT_EQ(f.model.getFaceInfo(3).value("Name").toString(), QStringLiteral("Ann again"));
    // Four rows are shown but three are stored, one for each of the ids 3, 4 and 6.
    EXPECT_EQ(f.stored().size(), 3);
    // The name filter compares exactly. "Ann" finds nobody, since id 3 now stands for "Ann again"
    // and the other two differ by a letter's case or a space.
    EXPECT_EQ(f.model.getPersonMap("Ann again").keys(), QList<qint64>{3});
    EXPECT_TRUE(f.model.getPersonMap("Ann").isEmpty());
    EXPECT_EQ(f.model.getPersonMap("ann").keys(), QList<qint64>{4});

    QSignalSpy header(&f.model, &ZTPersonManagementModel::checkstatetoheadview);
    for (int r = 0; r < 4; ++r)
        EXPECT_TRUE(f.model.setData(f.model.index(r, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(header.last().at(0).toInt(), 2);
    f.model.setData(f.model.index(2, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    EXPECT_EQ(f.model.getCheckPersonInfo().size(), 3);
    // The underscore is needed: with Qt's keywords enabled, signals is a macro and can't name a
    // variable.
    const int signals_ = header.count();
    // This slot takes the state coming from the header, so it must not signal the header again;
    // the unchanged count proves that it doesn't.
    f.model.oncheckstatechange(0);
    EXPECT_EQ(header.count(), signals_);
    EXPECT_TRUE(f.model.getCheckPersonInfo().isEmpty());
    // 49 is 1 + 16 + 32: selectable, user checkable and enabled, but not editable.
    EXPECT_EQ(int(f.model.flags(f.model.index(0, 0))), 49);
    EXPECT_EQ(f.model.columnCount(), 9);
}

TEST(AttendancePersonnel, FailingReadAndWriteEndTheFillWithTheFlag)
{
    Fixture f;
    ASSERT_TRUE(f.dbs->ok());
    ASSERT_TRUE(fill(f.model, {face(1, "Ann"), face(2, "Bo")}));
    const QStringList before = f.stored();

    int code = -1;
    // The trigger refuses one name and lets the others in, so the failure comes in the middle of a
    // batch. ABORT undoes just the failing statement; the rows inserted before it vanish only if
    // the surrounding transaction is rolled back.
    f.dbs->sqlcipher("CREATE TRIGGER refuse_person BEFORE INSERT ON TPersonnelManagement WHEN NEW.FACENAME = 'Bad' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                     &code);
    ASSERT_EQ(code, 0);
    // The write: Bo goes, Cy and Bad come; Bad is refused, so nothing changes.
    ASSERT_TRUE(fill(f.model, {face(1, "Ann"), face(3, "Cy"), face(4, "Bad")}));
    f.paint();
    // The fill still ends with its signal. The failure is reported through the flag, and the model
    // is left empty instead of half filled.
    EXPECT_TRUE(f.model.fillFailed());
    EXPECT_EQ(f.model.rowCount(), 0);
    // Bo is still stored and Cy is not, although neither of them was refused: deletions and
    // insertions succeed or fail together.
    EXPECT_EQ(f.stored(), before);

    // The read: the table is gone.
    f.dbs->sqlcipher("ALTER TABLE TPersonnelManagement RENAME TO TPersonnelAway;", &code);
    ASSERT_EQ(code, 0);
    // With the table renamed, reading already fails. Renaming rather than dropping keeps the rows,
    // so the table can be put back below.
    ASSERT_TRUE(fill(f.model, {face(1, "Ann")}));
    f.paint();
    EXPECT_TRUE(f.model.fillFailed());
    EXPECT_EQ(f.model.rowCount(), 0);
    f.dbs->sqlcipher("ALTER TABLE TPersonnelAway RENAME TO TPersonnelManagement;", &code);
    ASSERT_TRUE(fill(f.model, {face(1, "Ann")}));
    // The flag describes the latest fill; a successful one clears it.
    EXPECT_FALSE(f.model.fillFailed());
    EXPECT_EQ(f.model.rowCount(), 1);
}

TEST(AttendancePersonnel, ANewFillDropsTheReadOnItsWay)
{
    Fixture f;
    ASSERT_TRUE(f.dbs->ok());
    QSignalSpy done(&f.model, &ZTPersonManagementModel::SaveFaceInfoFinished);
    // Both calls run without a return to the event loop, so the second comes while the first fill
    // is still under way. The fill helper can't be used here, as it would wait for the first to
    // end.
    f.model.AddPersonInfo({face(1, "Ann")}, kDevice);
    f.model.AddPersonInfo({face(2, "Bo"), face(3, "Cy")}, kDevice);
    // Waiting for the end of the running fill as well gives a second signal the chance to arrive
    // before the count is checked.
    ASSERT_TRUE(clienttest::waitFor([&] { return done.count() >= 1 && !f.model.fillRunning(); }));
    EXPECT_EQ(done.count(), 1);
    // Just Bo and Cy are shown and stored; Ann's fill left no trace in either place.
    EXPECT_EQ(f.model.rowCount(), 2);
    EXPECT_EQ(f.stored().size(), 2);
}

TEST(AttendancePersonnel, StoreReadsAndWrites)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    ZTPersonnelManagementTable store;
    // Parent of every record made by the person helper, so those are deleted with it. Records read
    // from the store have no such owner here and are deleted by hand.
    QObject owner;
    auto person = [&](qint64 faceId, const QString& name, quint64 device) {
        auto* p = new ZTPersonData(&owner);
        p->fillFromFace(face(faceId, name), device);
        return p;
    };
    // Empty lists: true, nothing written.
    EXPECT_TRUE(store.updataPerSonnelInfo({}, {}, {}));
    ZTPersonData* a = person(1, "A", kDevice);
    ZTPersonData* b = person(1, "B", kDevice); // the same face id
    ZTPersonData* c = person(2, "C", 9);
    // The three lists are the rows to insert, to modify and to remove. The store itself does not
    // merge repeated face ids: A and B both get a row.
    ASSERT_TRUE(store.updataPerSonnelInfo({a, b, c}, {}, {}));
    EXPECT_NE(a->rowId, 0);
    EXPECT_NE(b->rowId, a->rowId);

    // Results of the asynchronous calls come back as events posted to this object, so they arrive
    // while waitFor runs the event loop. The code tells the kind of operation, 3 for a read and 4
    // for the batch insert.
    struct Receiver : QObject {
        QList<std::pair<int, bool>> events;
        void customEvent(QEvent* e) override
        {
            if (auto* d = dynamic_cast<QDataBaseEvent*>(e))
                events.append({d->GetCode(), d->GetResult()});
        }
    } receiver;
    // The map is filled through a reference before the event arrives, so it must stay alive until
    // then and be read afterwards.
    QMap<qint64, ZTPersonData*> byDevice;
    store.getAllPerSonnelsByDevID(byDevice, &receiver, kDevice);
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 1; }));
    EXPECT_EQ(receiver.events.first(), std::make_pair(3, true));
    // The map is keyed by face id, so the two rows with face id 1 collapse into one entry.
    ASSERT_EQ(byDevice.size(), 1);
    EXPECT_EQ(byDevice.value(1)->name, QStringLiteral("B")); // the later row
    EXPECT_EQ(byDevice.value(1)->deviceId, kDevice);
    qDeleteAll(byDevice);

    // A device without rows still gets its event, hence three in all: one from before and two from
    // these calls.
    QMap<qint64, ZTPersonData*> none;
    store.getAllPerSonnelsByDevID(none, &receiver, 12345);
    // The null entry shows that the read appends to the list instead of replacing it: 1 + 3 = 4.
    QList<ZTPersonData*> all{nullptr};
    store.getAllPerSonnels(all, &receiver);
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 3; }));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(all.size(), 4);
    all.removeFirst();
    qDeleteAll(all);

    // A single update, and the batch insert with one refused row.
    c->name = "C2";
    // This update is synchronous: it returns the result, and the new name can be read from the
    // database right away.
    EXPECT_TRUE(store.modifyPersonnel(c));
    EXPECT_EQ(rows(*dbs, QStringLiteral("SELECT FACENAME FROM TPersonnelManagement WHERE ID = %1;").arg(c->rowId)),
              QStringList{"C2"});
    int code = -1;
    dbs->sqlcipher("CREATE TRIGGER refuse_person BEFORE INSERT ON TPersonnelManagement WHEN NEW.FACENAME = 'Bad' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                   &code);
    // A synchronisation whose insert is refused writes nothing: the removed
    // row stays, the modified one keeps its values, no one gets a row id.
    ZTPersonData* fresh = person(8, "Fresh", kDevice);
    // The refused record comes second, so Fresh was already inserted when the failure occurs and
    // has to be taken back, its row id included.
    ZTPersonData* refused = person(9, "Bad", kDevice);
    c->name = "C3";
    EXPECT_FALSE(store.updataPerSonnelInfo({fresh, refused}, {c}, {a}));
    EXPECT_EQ(fresh->rowId, 0);
    EXPECT_EQ(rows(*dbs, "SELECT FACENAME FROM TPersonnelManagement ORDER BY ID;"), (QStringList{"A", "B", "C2"}));
    ZTPersonData* d = person(3, "D", kDevice);
    ZTPersonData* bad = person(4, "Bad", kDevice);
    ZTPersonData* e = person(5, "E", kDevice);
    // Unlike the synchronisation, the batch insert carries on after a refused row. D and E are
    // stored, Bad is not, and the event reports false because one row failed: 3 + 2 = 5 rows.
    store.addPersonnels({d, bad, e}, &receiver);
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events.size() == 4; }));
    EXPECT_EQ(receiver.events.last(), std::make_pair(4, false));
    EXPECT_NE(d->rowId, 0);
    EXPECT_EQ(bad->rowId, 0);
    EXPECT_NE(e->rowId, 0);
    EXPECT_EQ(rows(*dbs, "SELECT count(*) FROM TPersonnelManagement;"), QStringList{"5"});
    EXPECT_TRUE(store.delAllPerSonnels());
    EXPECT_EQ(rows(*dbs, "SELECT count(*) FROM TPersonnelManagement;"), QStringList{"0"});
}

// The queued writes take the records as they were at the call: the
// interface may change or delete them before the database worker runs.
TEST(AttendancePersonnel, QueuedWritesTakeTheRecordsAsTheyWereAtTheCall)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    ZTPersonnelManagementTable store;
    auto* kept = new ZTPersonData;
    kept->fillFromFace(face(1, "Kept"), kDevice);
    // Kept needs a row id first, since the later modification updates an existing row.
    ASSERT_TRUE(store.updataPerSonnelInfo({kept}, {}, {}));
    struct Receiver : QObject {
        int events = 0;
        void customEvent(QEvent* e) override
        {
            if (dynamic_cast<QDataBaseEvent*>(e))
                ++events;
        }
    } receiver;
    // The worker held until the records below have changed and gone.
    QSemaphore hold, holding;
    // Occupies the database worker: it reports through holding that it has started and then waits
    // on hold. The writes posted meanwhile pile up behind it, which makes the order of events
    // certain instead of a matter of timing.
    ztBaseDB()->postSqlexec([&](ztDataBase*) {
        holding.release();
        hold.acquire();
    });
    ASSERT_TRUE(holding.tryAcquire(1, 10000));
    auto* added = new ZTPersonData;
    added->fillFromFace(face(2, "Added"), kDevice);
    // QPointer becomes null when the object is deleted, so the test itself keeps no dangling
    // pointer to this record.
    QPointer<ZTPersonData> gone = new ZTPersonData;
    gone->fillFromFace(face(3, "Gone"), kDevice);
    store.addPersonnels({added, gone}, &receiver);
    // Changed before the call, so this name must be written. The later "Changed later" must not
    // reach the table.
    kept->name = QStringLiteral("Renamed");
    store.modifyPersonnels({kept});
    added->name = QStringLiteral("Changed later");
    kept->name = QStringLiteral("Changed later");
    // The record is deleted while its insert is still queued. The worker can store "Gone" just
    // from values copied during the call.
    delete gone.data();
    hold.release();
    // One event is expected for two queued writes, because modifyPersonnels was given no receiver.
    ASSERT_TRUE(clienttest::waitFor([&] { return receiver.events == 1; }, 10000));
    EXPECT_EQ(rows(*dbs, "SELECT FACENAME FROM TPersonnelManagement ORDER BY ID;"),
              (QStringList{"Renamed", "Added", "Gone"}));
    // The row id is waited for separately, as it may reach the record after the event. The record
    // must therefore live until here and is deleted afterwards.
    EXPECT_TRUE(clienttest::waitFor([&] { return added->rowId != 0; }, 10000)) << "the new row id on the record";
    delete added;
    delete kept;
}

TEST(AttendancePersonnel, PersonFromAFace)
{
    ZTPersonData p;
    // Values of the wrong JSON type are not converted but fall back to defaults: the number 5
    // gives an empty name, "old" gives age 0, and 1.5 gives 0 because it isn't a whole number.
    p.fillFromFace(QJsonObject{{"Id", 12}, {"Name", 5}, {"Age", "old"}, {"Sex", 1.5}, {"Email", "a@b"}}, kDevice);
    EXPECT_EQ(p.faceId, 12);
    EXPECT_EQ(p.name, QString());
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(p.sex, 0);
    EXPECT_EQ(p.email, QStringLiteral("a@b"));
    EXPECT_EQ(p.deviceId, kDevice);
    EXPECT_EQ(p.rowId, 0);
}

TEST(AttendanceCorrections, StoreAndTable)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    ztPersonelFillCheckTable store;
    // The test keeps ownership and hands out plain pointers. Moving a unique_ptr into the vector
    // leaves the record's address unchanged.
    std::vector<std::unique_ptr<FillCheckInfo>> mine;
    for (int i = 0; i < 3; ++i) {
        auto c = std::make_unique<FillCheckInfo>();
        c->personID = 7;
        c->MainType = "Paid";
        c->SubType = QStringLiteral("Type %1").arg(i);
        c->StartTime = "2025-03-0" + QString::number(i + 1) + " 09:00:00";
        c->EndTime = "2025-03-0" + QString::number(i + 1) + " 18:00:00";
        store.addFillCheckInfos(c.get());
        EXPECT_NE(c->ID, 0);
        mine.push_back(std::move(c));
    }
    QList<FillCheckInfo*> none;
    store.getFillCheckInfos(none, 8);
    EXPECT_TRUE(none.isEmpty());

    mine[1]->Remark = "changed";
    const int id = mine[1]->ID;
    store.modifyFillCheckInfo({mine[1].get()});
    // Types 1 and 2 remain after the deletion, so the first row read is the modified one.
    store.deleteFillCheckInfo({mine[0].get()});
    QList<FillCheckInfo*> read;
    store.getFillCheckInfos(read, 7);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.at(0)->ID, id);
    EXPECT_EQ(read.at(0)->Remark, QStringLiteral("changed"));
    // Reading into the same list appends new records: 2 + 2 = 4.
    store.getFillCheckInfos(read, 7);
    EXPECT_EQ(read.size(), 4);

    ZTPersonFillCheckModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy header(&model, &ZTPersonFillCheckModel::checkstatetoheadview);
    // Three of the four records, types 1, 2 and 1 again. The model works on the caller's pointers
    // and does not own them.
    model.getFillCheckInfo(read.mid(0, 3));
    EXPECT_EQ(model.columnCount(), 8);
    EXPECT_EQ(model.data(model.index(0, 5), Qt::DisplayRole).toString(), QStringLiteral("2025-03-02 09:00:00"));
    // Columns 0 and 2 give no display value at all, which is checked with isValid because an empty
    // text would look the same to toString.
    EXPECT_FALSE(model.data(model.index(0, 2), Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
    EXPECT_EQ(model.data(model.index(1, 7), Qt::DisplayRole).toString(), QString());
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    model.setData(model.index(2, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(header.last().at(0).toInt(), 2);
    model.oncheckstatechange(0);
    EXPECT_TRUE(model.getCheckPersonInfo().isEmpty());
    model.oncheckstatechange(2);
    // Checking all through the header lists the records in row order, although they were checked
    // in the order 0, 2, 1 before.
    EXPECT_EQ(model.getCheckPersonInfo(), read.mid(0, 3));
    // The model has to let go of the records before qDeleteAll frees them, since it is still alive
    // at that point.
    model.getFillCheckInfo({});
    EXPECT_EQ(model.rowCount(), 0);
    qDeleteAll(read);
}

TEST(AttendanceThemes, StoreRoundTripsAndIdLists)
{
    auto dbs = attendancetest::freshDatabases();
    ASSERT_TRUE(dbs->ok());
    // Uses the shared store if the locator has one and a local one otherwise; the local object is
    // declared first so that it outlives every use of the pointer.
    ztAttentdanceSceneTable* store = Model_ServiceLocator::getAttentanceSceneData();
    ztAttentdanceSceneTable own;
    if (!store)
        store = &own;
    // A device without a theme yields an empty record rather than null. The caller owns the
    // result, hence the unique_ptr around each read.
    std::unique_ptr<attendanceScene> none(store->getAttendanceScene(kDevice));
    EXPECT_TRUE(none->ThemeName.isEmpty());
    EXPECT_TRUE(none->GroupIDList.isEmpty());

    attendanceScene s;
    // The field is signed, but the device id is far below the signed 64 bit limit, so the cast
    // keeps its value.
    s.DeviceID = qint64(kDevice);
    s.ThemeName = "Front door";
    s.GroupIDList = attendanceScene::encodeIds({3, 7, 12});
    s.ChannelIDList = attendanceScene::encodeIds({});
    store->addAttendanceScene(&s);
    EXPECT_NE(s.ID, 0);
    s.ChannelIDList = attendanceScene::encodeIds({1, 2});
    store->ModifyAttendanceScene(&s);
    std::unique_ptr<attendanceScene> read(store->getAttendanceScene(kDevice));
    EXPECT_EQ(read->ID, s.ID);
    EXPECT_EQ(read->ThemeName, QStringLiteral("Front door"));
    EXPECT_EQ(read->GroupIDList, QStringLiteral("3-7-12"));
    EXPECT_EQ(attendanceScene::decodeIds(read->ChannelIDList), (QList<qint64>{1, 2}));
    // A single row proves that ModifyAttendanceScene changed the existing theme instead of adding
    // one, and that the full device id was stored.
    EXPECT_EQ(rows(*dbs, "SELECT DeviceID FROM TAttendanceScene;"), QStringList{QString::number(kDevice)});

    // Each pair is checked in both directions. Empty text must give an empty list and not a zero
    // id, and 8589934592 is 2 to the power 33, too large for 32 bits.
    struct Ids {
        const char* text;
        QList<qint64> ids;
    } lists[] = {{"", {}}, {"5", {5}}, {"1-2-8589934592", {1, 2, 8589934592LL}}};
    for (const Ids& l : lists) {
        EXPECT_EQ(attendanceScene::decodeIds(QString::fromLatin1(l.text)), l.ids) << l.text;
        EXPECT_EQ(attendanceScene::encodeIds(l.ids), QString::fromLatin1(l.text));
    }

    // Two rows for one device: the last returned wins.
    attendanceScene second = s;
    second.ThemeName = "Back door";
    store->addAttendanceScene(&second);
    std::unique_ptr<attendanceScene> last(store->getAttendanceScene(kDevice));
    EXPECT_EQ(last->ThemeName, QStringLiteral("Back door"));
}

TEST(AttendanceRecords, MatchedNamedFacesInUtc)
{
    ZTAttendanceDataModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QMap<qint64, QString> names{{7, "Ann"}, {kBigFace, "Bo"}};
    auto record = [](qint64 face, qint64 start, qint64 end, int chn) {
        return QJsonObject{{"MatchedFaceId", face}, {"StartTime", start}, {"EndTime", end}, {"Chn", chn}};
    };
    // Two of the four records become rows: face 0 and face 8 have no entry in names and are left
    // out.
    model.SetAttendanceRecord({record(7, 0, 86400, 1), record(0, 5, 6, 1), record(8, 5, 6, 1),
                               record(kBigFace, 1741000000, 1741000010, 3)},
                              names);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 6);
    // Second 0 and second 86400 are one day apart and must show midnight of 1 and 2 January 1970,
    // which holds just in UTC. Likewise 1741000000 is 40000 seconds, or 11:06:40, into 3 March
    // 2025.
    EXPECT_EQ(model.data(model.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("1970-01-01 00:00:00"));
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("1970-01-02 00:00:00"));
    EXPECT_EQ(model.data(model.index(1, 3), Qt::DisplayRole).toString(), QStringLiteral("2025-03-03 11:06:40"));
    EXPECT_EQ(model.rows().at(1)->channel, 3);
    EXPECT_EQ(model.rows().at(1)->name, QStringLiteral("Bo"));
    EXPECT_EQ(model.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString(), LoadStringFromID(9531));

    // A second call adds to the rows already there: 2 + 2 = 4.
    model.SetAttendanceRecord({record(7, 60, 61, 2), record(7, 120, 121, 2)}, names);
    ASSERT_EQ(model.rowCount(), 4);
    QSignalSpy header(&model, &ZTAttendanceDataModel::checkstatetoheadview);
    model.setData(model.index(3, 0), Qt::Checked, Qt::CheckStateRole);
    model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole);
    // Checked records are kept in the order of checking, row 3 before row 1, not in row order.
    EXPECT_EQ(model.checkedRecords(), (QList<ZTAttendanceRecordObj*>{model.rows().at(3), model.rows().at(1)}));
    // A partial state does not count as checked, so row 2 stays out of the list.
    model.setData(model.index(2, 0), Qt::PartiallyChecked, Qt::CheckStateRole);
    EXPECT_EQ(model.checkedRecords().size(), 2);
    model.setData(model.index(3, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(model.checkedRecords(), QList<ZTAttendanceRecordObj*>{model.rows().at(1)});
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    const int count = header.count();
    model.oncheckstatechange(2);
    // Checking all through the header rebuilds the list in row order. As with the other models,
    // the header is not signalled back, which the count below confirms.
    EXPECT_EQ(model.checkedRecords(), model.rows());
    model.oncheckstatechange(0);
    EXPECT_TRUE(model.checkedRecords().isEmpty());
    EXPECT_EQ(header.count(), count);
    model.ClearCurRecord();
    EXPECT_EQ(model.rowCount(), 0);
}
