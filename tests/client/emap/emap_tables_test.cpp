// The e-map records and tables on a real keyed base.db from the template,
// read back with the sqlcipher tool.
#include "emap_env.h"

#include "client_databases.h"
#include "databasework.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "ztdevevents.h"
#include "ztemap.h"
#include "ztemapobject.h"
#include "ztemapobjecttable.h"
#include "ztemaptable.h"

#include <QCoreApplication>
#include <QThread>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Collects the database-result events posted to it.
class Receiver : public QObject
{
public:
    struct Seen {
        int type;
        int kind;
        bool ok;
    };
    // Qt delivers posted events on the thread the receiver lives in, so the worker never touches
    // this list. The tests clear it before a call and index it only once it is no longer empty.
    QList<Seen> seen;

protected:
    // The cast lets through database results only; any other custom event is dropped without a
    // trace. The event type tells which table answered, the code which operation ended, and the
    // flag whether it worked.
    void customEvent(QEvent* e) override
    {
        if (auto* d = dynamic_cast<QDataBaseEvent*>(e))
            seen.append({int(e->type()), d->GetCode(), d->GetResult()});
    }
};

struct Tables : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so each one opens its own databases. A failed
    // ASSERT here stops the test body from running on a database that did not open.
    void SetUp() override
    {
        dbs.reset(new zt_fake::ClientDatabases(clienttest::appDir()));
        ASSERT_TRUE(dbs->ok());
    }
    QString sql(const QString& s) { return emaptest::sql(*dbs, s); }
    // The record exists in memory only until addEmapObject stores it. ColorName and Reserve4 are
    // left alone here, and a row stored from it reads Black and White in those columns.
    ZTEmapObject hotspot(quint64 map, quint64 channel)
    {
        ZTEmapObject o;
        o.Type = 0;
        o.EmapID = map;
        o.ChannelID = channel;
        o.Name = QStringLiteral("Door");
        o.CoordinateX = 12.5;
        o.CoordinateY = 30;
        o.picType = 1;
        return o;
    }
    std::unique_ptr<zt_fake::ClientDatabases> dbs;
};

} // namespace

TEST_F(Tables, AddAndModifyChooseTheirColumnsByType)
{
    const quint64 a = emaptest::addMap(QStringLiteral("Floor 1"), QStringLiteral("/maps/f1.png"));
    const quint64 b = emaptest::addMap(QStringLiteral("Floor 2"), QStringLiteral("/maps/f2.png"));
    ASSERT_GT(a, 0u);
    // Two separate rows with rising IDs are needed below, where the region's link is first b and
    // then a: equal IDs would hide a write that did nothing.
    ASSERT_GT(b, a);

    ZTEmapObject spot = hotspot(a, 77);
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&spot));
    ZTEmapObject region;
    region.Type = 1;
    region.EmapID = a;
    region.LinkMapID = b;
    region.Name = QStringLiteral("To floor 2");
    region.ColorName = QStringLiteral("red");
    region.picType = 1; // a hot region never writes it
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&region));
    // addEmapObject writes the new row's ID back into the record it was given. The queries below
    // find the rows by these IDs, and modifyEmapObject needs them to hit the right row.
    EXPECT_GT(region.ID, spot.ID);

    // Other Types write nothing and answer false.
    ZTEmapObject other = hotspot(a, 78);
    other.Type = 2;
    EXPECT_FALSE(ZTEmapObjectTable().addEmapObject(&other));
    EXPECT_FALSE(ZTEmapObjectTable().modifyEmapObject(&other));
    // Still the two rows of spot and region: the refused add left nothing behind.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM TEmapObject;"), "2");

    // Rows as stored: the hotspot without LinkMapID, the region without
    // ChannelID and picType.
    EXPECT_EQ(sql(QStringLiteral("SELECT Type, EmapID, ChannelID, quote(LinkMapID), Name, ColorName, picType, Reserve4 "
                                 "FROM TEmapObject WHERE ID = %1;").arg(spot.ID)),
              QStringLiteral("0|%1|77|NULL|Door|Black|1|White").arg(a));
    // quote() makes a NULL column print as the word NULL. Without it, the tool's output could not
    // tell a column never written from one holding empty text.
    EXPECT_EQ(sql(QStringLiteral("SELECT Type, quote(ChannelID), LinkMapID, quote(picType), ColorName "
                                 "FROM TEmapObject WHERE ID = %1;").arg(region.ID)),
              QStringLiteral("1|NULL|%1|NULL|red").arg(b));

    // Read back: the region has no channel, the hotspot no link.
    QList<ZTEmapObject*> read;
    ZTEmapObjectTable().getEmapObjectsByEmapID(a, read);
    // The size must be fatal, since the lines below index the list. They expect the order of
    // adding: the hotspot first, the region second.
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0]->ChannelID, 77u);
    // A NULL column comes back as 0, so 0 in LinkMapID or ChannelID means that the object has
    // none.
    EXPECT_EQ(read[0]->LinkMapID, 0u);
    EXPECT_EQ(read[0]->picType, 1);
    EXPECT_DOUBLE_EQ(read[0]->CoordinateX, 12.5);
    EXPECT_EQ(read[1]->ChannelID, 0u);
    EXPECT_EQ(read[1]->LinkMapID, b);
    EXPECT_EQ(read[1]->picType, 0);
    // The records must belong to the calling thread whichever thread ran the query, because the
    // caller owns them and deletes them here.
    EXPECT_EQ(read[1]->thread(), QThread::currentThread());
    qDeleteAll(read);

    // Modify by Type: the hotspot's picType and channel, the region's link.
    spot.picType = 0;
    spot.Name = QStringLiteral("Back door");
    spot.CoordinateX = 100;
    EXPECT_TRUE(ZTEmapObjectTable().modifyEmapObject(&spot));
    region.LinkMapID = a;
    // Set on purpose to show that modifying a region leaves the column out as adding does: it
    // still reads NULL below, while LinkMapID moves from b to a.
    region.picType = 1;
    EXPECT_TRUE(ZTEmapObjectTable().modifyEmapObject(&region));
    EXPECT_EQ(sql(QStringLiteral("SELECT Name, CoordinateX, picType FROM TEmapObject WHERE ID = %1;").arg(spot.ID)),
              "Back door|100.0|0");
    EXPECT_EQ(sql(QStringLiteral("SELECT LinkMapID, quote(picType) FROM TEmapObject WHERE ID = %1;").arg(region.ID)),
              QStringLiteral("%1|NULL").arg(a));
    // The look-up goes from a channel to the map that carries its hotspot; channel 77 was placed
    // once, on map a.
    EXPECT_EQ(ZTEmapObjectTable().getEmapIdFromChannelID(77), a);
}

TEST_F(Tables, QueuedDeletesBindTheIdTakenAtTheCall)
{
    const quint64 map = emaptest::addMap(QStringLiteral("Yard"), QStringLiteral("/maps/yard.png"));
    // Both records are on the heap so that the first can be freed while its delete still waits in
    // the queue.
    auto* first = new ZTEmapObject(hotspot(map, 1));
    auto* second = new ZTEmapObject(hotspot(map, 2));
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(first));
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(second));
    // This ID is the bait: it belongs to the row that has to survive.
    const quint64 kept = second->ID;
    // The worker is held busy so that the delete runs after the record went.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->postSqlexec([](ztDataBase*) { QThread::msleep(200); });
    // The answer comes while the worker still sleeps, so true means that the delete was queued,
    // not that the row is gone.
    EXPECT_TRUE(ZTEmapObjectTable().deleteEmapObject(first));
    delete first;
    // Memory that might take the freed record's place.
    auto* other = new ZTEmapObject(hotspot(map, 3));
    // If the queued statement read the ID through the old pointer and this object now sat at that
    // address, it would delete the row of second. The check below would then find the wrong ID
    // left.
    other->ID = kept;
    // An empty job sent through the same queue serves as a barrier: once it returns, the delete
    // queued before it has run and the table can be read.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](ztDataBase*) {});
    delete other;
    EXPECT_EQ(sql("SELECT ID FROM TEmapObject;"), QString::number(kept));

    ZTEmap* gone = new ZTEmap(QStringLiteral("Gone"), QString());
    ASSERT_TRUE(ZTEmapTable().addEmapForPath(gone));
    // The ID is copied out first because the map object is freed before its row is looked up.
    const quint64 goneId = gone->ID;
    ZTEmapTable().deleteEmap(gone);
    delete gone;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](ztDataBase*) {});
    EXPECT_EQ(sql(QStringLiteral("SELECT COUNT(*) FROM TEmap WHERE ID = %1;").arg(goneId)), "0");
    delete second;
}

TEST_F(Tables, AMapsRowTakesItsObjects)
{
    const quint64 a = emaptest::addMap(QStringLiteral("A"), QString());
    const quint64 b = emaptest::addMap(QStringLiteral("B"), QString());
    ZTEmapObject onA = hotspot(a, 5), onB = hotspot(b, 5);
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&onA));
    ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&onB));
    // A map carrying nothing but its ID is enough for deleteEmap to find the row.
    ZTEmap map;
    map.ID = a;
    ZTEmapTable().deleteEmap(&map);
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](ztDataBase*) {});
    // Both hotspots use channel 5, so only the map can decide which goes: the one on a disappears
    // with its map and the one on b stays.
    EXPECT_EQ(sql("SELECT EmapID FROM TEmapObject;"), QString::number(b));
    // An object of a map that does not exist is refused.
    ZTEmapObject orphan = hotspot(a, 6);
    EXPECT_FALSE(ZTEmapObjectTable().addEmapObject(&orphan));
}

TEST_F(Tables, LinkedMapsAndQueuedLoadsPostTheirEvents)
{
    const quint64 a = emaptest::addMap(QStringLiteral("A"), QString());
    const quint64 b = emaptest::addMap(QStringLiteral("B"), QString());
    const quint64 c = emaptest::addMap(QStringLiteral("C"), QString());
    Receiver r;
    auto names = [](const QList<ZTEmap*>& l) {
        QStringList n;
        for (ZTEmap* m : l)
            n << m->Name;
        return n;
    };
    // The cases run in order on one database. The link from a to b added by the second case is
    // still there in the third, which is what shows that it hides nothing from c. The map asked
    // about is never in its own list.
    struct Case {
        const char* what;
        std::function<void()> before;
        quint64 map;
        QStringList expected;
    } cases[] = {
        {"no links: every other map", [] {}, a, {"B", "C"}},
        {"a link to B hides B", [&] {
             ZTEmapObject link;
             link.Type = 1;
             link.EmapID = a;
             link.LinkMapID = b;
             // A failed ASSERT inside a lambda leaves the lambda only; the case then goes on and
             // fails at the list comparison.
             ASSERT_TRUE(ZTEmapObjectTable().addEmapObject(&link));
         }, a, {"C"}},
        {"another map's links do not count", [] {}, c, {"A", "B"}},
    };
    for (Case& k : cases) {
        k.before();
        QList<ZTEmap*> list;
        r.seen.clear();
        ZTEmapTable().getLinkedEmaps(int(k.map), list, &r);
        // The list is filled by a queued job, so it may be read only after the event has arrived.
        ASSERT_TRUE(clienttest::waitFor([&] { return !r.seen.isEmpty(); })) << k.what;
        EXPECT_EQ(r.seen[0].type, DevEvent_EmapTable) << k.what;
        EXPECT_EQ(r.seen[0].kind, 3) << k.what;
        EXPECT_TRUE(r.seen[0].ok) << k.what;
        EXPECT_EQ(names(list), k.expected) << k.what;
        qDeleteAll(list);
    }

    // The load of all objects takes hotspots only; an empty result still
    // reports success.
    QList<ZTEmapObject*> objects;
    // The table is not empty here: it holds the link from a to b, of Type 1. The empty list
    // therefore shows the filter at work.
    r.seen.clear();
    ZTEmapObjectTable().getALlEmapObjects(objects, &r);
    ASSERT_TRUE(clienttest::waitFor([&] { return !r.seen.isEmpty(); }));
    EXPECT_EQ(r.seen[0].type, DevEvent_EmapObjectTable);
    EXPECT_EQ(r.seen[0].kind, 3);
    EXPECT_TRUE(r.seen[0].ok);
    EXPECT_TRUE(objects.isEmpty());

    // A failing load posts its event with false.
    dbs->sqlcipher("DROP TABLE TEmapObject;");
    r.seen.clear();
    ZTEmapObjectTable().getALlEmapObjects(objects, &r);
    ASSERT_TRUE(clienttest::waitFor([&] { return !r.seen.isEmpty(); }));
    EXPECT_FALSE(r.seen[0].ok);
}

// Each step damages the file with the outside tool, runs the repair on it and compares what the
// file then holds.
TEST_F(Tables, RepairOfOlderFiles)
{
    auto repairAgain = [] { Model_ServiceLocator::repairDB(); };
    // Line breaks become spaces and double spaces are removed, so two schemas that differ only in
    // such layout compare equal.
    const QString schema = QStringLiteral(
        "SELECT group_concat(replace(replace(sql, char(10), ' '), '  ', ''), ';') FROM sqlite_master "
        "WHERE tbl_name IN ('TEmap', 'TEmapObject') ORDER BY name;");
    const QString templ = sql(schema);
    // This also proves that the query returned real statements; otherwise the comparison after the
    // repair could pass on two empty strings.
    ASSERT_TRUE(templ.contains("ON DELETE CASCADE")) << qPrintable(templ);

    // A file without the tables gets them with the template's statements.
    dbs->sqlcipher("DROP TABLE TEmapObject; DROP TABLE TEmap;");
    repairAgain();
    EXPECT_EQ(sql(schema), templ);

    // A file whose TEmapObject lacks picType gains it, every row reading 0.
    dbs->sqlcipher(
        "DROP TABLE TEmapObject; CREATE TABLE TEmapObject (ID INTEGER PRIMARY KEY AUTOINCREMENT, CoordinateX REAL, "
        "CoordinateY REAL, Type INTEGER, EmapID INTEGER, ChannelID INTEGER, LinkMapID INTEGER, Name TEXT, "
        "ColorName TEXT, Reserve4 TEXT); INSERT INTO TEmap (Name) VALUES ('old'); "
        "INSERT INTO TEmapObject (Type, EmapID, ChannelID) VALUES (0, 1, 4), (0, 1, 5);");
    // Makes sure the column is really missing first, so that finding it afterwards is the work of
    // the repair.
    EXPECT_FALSE(sql("PRAGMA table_info(TEmapObject);").contains("|picType|"));
    repairAgain();
    EXPECT_TRUE(sql("PRAGMA table_info(TEmapObject);").contains("|picType|"));
    EXPECT_EQ(sql("SELECT group_concat(picType) FROM TEmapObject;"), "0,0");

    // A second start changes nothing.
    const QString before = sql("SELECT group_concat(sql) FROM sqlite_master;") + sql("SELECT * FROM TEmapObject;");
    repairAgain();
    // Schema and rows are joined into one string, so a changed statement, a lost row or a doubled
    // one would all show.
    EXPECT_EQ(sql("SELECT group_concat(sql) FROM sqlite_master;") + sql("SELECT * FROM TEmapObject;"), before);
}
