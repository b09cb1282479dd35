// The device, group, group channel, tour and view tables on a base.db made
// from the template and keyed by the SQLITECIPHER plugin; what they wrote is
// read back with the sqlcipher tool.
#include "db_test_util.h"

#include "databasework.h"
#include "deviceiteminfo.h"
#include "ztchanneldata.h"
#include "ztcipher.h"
#include "ztcruiseplan.h"
#include "ztcruiseplantable.h"
#include "ztdevevents.h"
#include "ztequipmenttable.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"
#include "ztuser.h"
#include "ztview.h"
#include "ztviewtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <memory>
#include <mutex>
#include <vector>

namespace {

// Exercises the table classes in their blocking and queued forms and compares the objects in
// memory with the rows a separate sqlcipher process reads. Queued calls answer with an event,
// which a Requester stores once waitFor() has pumped the event loop; calls without a receiver are
// awaited with drain(). Objects and containers handed to a queued call have to live, unchanged,
// until its answer is in. Several tests add SQL triggers that abort on one chosen row, to show
// what is rolled back. Answers pile up in one list per Requester, so the tests index them by the
// order of their calls.
const QString kKey = "Kp7!wMz2#Lq9$Tn4&Rb6";

// A copy of the event's values, because Qt deletes a posted event once it has been delivered.
struct Answer {
    int type = 0;
    int code = 0;
    bool ok = false;
    QString text;
    void* user = nullptr;
};

// Keeps the database answers it gets.
class Requester : public QObject
{
public:
    std::vector<Answer> answers;

protected:
    // Runs on the test's own thread from within processEvents(), so the vector needs no lock.
    // Events of other types are ignored.
    void customEvent(QEvent* e) override
    {
        if (auto* d = dynamic_cast<QDataBaseEvent*>(e))
            answers.push_back({int(e->type()), d->GetCode(), d->GetResult(), d->GetText(), d->GetUser()});
    }
};

// Pumps events until the condition holds or the time is up. A condition that holds already returns
// at once, and the final check still counts one that came true in the last round.
bool waitFor(const std::function<bool()>& pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return pred();
}

// Takes over the raw pointers of a loaded list. The list still holds them afterwards, so it must
// not be deleted from again.
template <class T>
std::vector<std::unique_ptr<T>> own(const QList<T*>& list)
{
    std::vector<std::unique_ptr<T>> out;
    for (T* p : list)
        out.emplace_back(p);
    return out;
}

class TablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dbtest::copyTemplate(dir, "base.db");
        DataBaseWrap* w = DataBaseWrap::getSqlDB("base");
        // The flag goes in before the path, because the path opens the file and the plain template
        // has to be keyed then.
        w->setPwdExist(true);
        w->setDBpath(path);
        ASSERT_TRUE(w->isDBOpen());
    }
    void TearDown() override { DataBaseWrap::releaseDB("base"); }

    // Runs statements on the worker's connection (schema changes of a test).
    static void exec(const QString& sql)
    {
        // Stays false if the job never runs. The ASSERT below leaves only this helper; the calling
        // test goes on.
        bool ok = false;
        DataBaseWrap::getSqlDB("base")->sendSqlexec([&](ztDataBase* db) { ok = db->execSql(sql); });
        ASSERT_TRUE(ok) << sql.toStdString();
    }
    // Waits for the queued jobs handed over so far.
    static void drain()
    {
        // An empty blocking job returns after the jobs queued before it, since the worker takes
        // them in order.
        DataBaseWrap::getSqlDB("base")->sendSqlexec([](ztDataBase*) {});
    }

    // Rows as the sqlcipher tool reads them ("|" between columns).
    QStringList rows(const QString& sql) const
    {
        // The tool has its own connection to the file, so it sees committed data only. That makes
        // these checks independent of the worker's view.
        const QByteArray script = "PRAGMA key = '" + kKey.toUtf8() + "';\n" + sql.toUtf8() + ";\n";
        const auto r = dbtest::runTool(QStandardPaths::findExecutable("sqlcipher"), {"-bail", path}, script);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Empty lines are dropped, so a row made of one empty value disappears from the list.
        return r.out.split('\n', Qt::SkipEmptyParts);
    }
    // No row and an empty value both give an empty string, which the check for a cleared password
    // relies on.
    QString scalar(const QString& sql) const
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

    // Fills in valid values but leaves the web port, media port and HTTP check alone, so the tests
    // see the defaults for those.
    static std::unique_ptr<DeviceIteminfo> device(const QString& name, VendorType vendor = VendorType_ZT)
    {
        auto d = std::make_unique<DeviceIteminfo>(false, nullptr);
        d->m_Name = name;
        d->m_Address = "192.168.1.10";
        d->m_Port = 9000;
        d->m_User = "admin";
        d->m_Password = "123456";
        d->m_ChannelNum = 4;
        d->m_FactoryType = vendor;
        return d;
    }
    // Uses the static form, which takes the connection it is given and therefore has to be called
    // inside a job.
    static bool insert(DeviceIteminfo* d)
    {
        bool ok = false;
        DataBaseWrap::getSqlDB("base")->sendSqlexec([&](ztDataBase* db) { ok = ZTEquipmentTable::addDevice(d, db); });
        return ok;
    }
    // Parent 1 is the top group that the template brings along.
    static std::unique_ptr<ztGroupData> group(const QString& name, quint64 parent)
    {
        auto g = std::make_unique<ztGroupData>();
        g->setTreeItemName(name);
        g->m_parentId = parent;
        return g;
    }
    // The device id is a placeholder that need not exist in TDevice; addDevices() later replaces
    // it with the real one.
    static std::unique_ptr<ztChannelData> channel(const QString& name, quint64 groupId, qint64 no)
    {
        auto c = std::make_unique<ztChannelData>();
        c->setTreeItemName(name);
        c->m_groupId = groupId;
        c->m_deviceId = 1;
        c->m_chNo = no;
        return c;
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(TablesTest, DevicesWithAndWithoutP2PIdAndTheirLoad)
{
    auto plain = device("plain");
    auto p2p = device("cloud");
    p2p->m_P2PID = "ZT1234567890";
    p2p->m_LoginType = 2;
    // The value is 8589934597; cut to 32 bits it would come back as 5.
    p2p->m_GroupID = (quint64(1) << 33) + 5; // read back as 64 bits
    ASSERT_TRUE(insert(plain.get()));
    ASSERT_TRUE(insert(p2p.get()));
    // The insert writes the new row id back into the item.
    EXPECT_GT(plain->m_ID, 0);
    EXPECT_EQ(p2p->m_ID, plain->m_ID + 1);
    const auto others = {device("hik", VendorType_HIK), device("dh", VendorType_DH), device("onvif", VendorType_ONVIF)};
    for (const auto& d : others)
        ASSERT_TRUE(insert(d.get()));

    // As stored: P2PID only with an id, credentials in the cipher's form.
    const QStringList stored = rows("SELECT Name, P2PID, User, Password, length(Password), GroupID, WebPort, "
                                    "MediaPort, EnableHttpCheck FROM TDevice ORDER BY ID");
    ASSERT_EQ(stored.size(), 5);
    const QString user = ZTCipher::MEncrypt("admin"), password = ZTCipher::MEncrypt("123456");
    // The empty field after the name is the missing P2P id. The six-character password takes 44
    // characters in its stored form.
    EXPECT_EQ(stored[0], "plain||" + user + "|" + password + "|44|0|80|9000|1");
    EXPECT_EQ(stored[1], "cloud|ZT1234567890|" + user + "|" + password + "|44|" +
                             QString::number((quint64(1) << 33) + 5) + "|80|9000|1");

    // Rewrite the label the load must not trust.
    exec("UPDATE TDevice SET AgreementType = 'stale'");
    Requester requester;
    QList<DeviceIteminfo*> list;
    // Queued: the list is filled on the worker thread and may only be read after the answer has
    // arrived.
    ZTEquipmentTable().getDevices(list, &requester);
    ASSERT_TRUE(waitFor([&] { return !requester.answers.empty(); }));
    const auto loaded = own(list);
    EXPECT_EQ(requester.answers[0].type, DevEvent_DeviceTable);
    EXPECT_EQ(requester.answers[0].code, 3);
    EXPECT_TRUE(requester.answers[0].ok);
    // The user value is the receiver's own address.
    EXPECT_EQ(requester.answers[0].user, &requester);
    ASSERT_EQ(loaded.size(), 5u);
    const DeviceIteminfo& a = *loaded[0];
    EXPECT_EQ(a.m_User, "admin");
    EXPECT_EQ(a.m_Password, "123456");
    // This flag follows from whether the row has an id.
    EXPECT_FALSE(a.m_HasP2PID);
    EXPECT_TRUE(loaded[1]->m_HasP2PID);
    EXPECT_EQ(loaded[1]->m_P2PID, "ZT1234567890");
    EXPECT_EQ(loaded[1]->m_GroupID, (quint64(1) << 33) + 5);
    EXPECT_EQ(loaded[1]->m_LoginType, 2);
    // One label per vendor in the order of insertion: twice ZT, then HIK, DH and ONVIF. None may
    // be the 'stale' text written above.
    const QStringList labels = {LoadStringFromID(584), LoadStringFromID(584), LoadStringFromID(585),
                                LoadStringFromID(586), LoadStringFromID(587)};
    for (size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i]->m_AgreementType, labels[int(i)]);
        EXPECT_EQ(loaded[i]->thread(), requester.thread()); // moved before it saw them
        EXPECT_EQ(loaded[i]->m_WebPort, 80);
        EXPECT_EQ(loaded[i]->m_MediaPort, 9000);
        EXPECT_TRUE(loaded[i]->m_EnableHttpCheck);
    }
}

TEST_F(TablesTest, CredentialsTooLongForTheStoredFormAreRefused)
{
    // Only 11 characters long, so a limit counted in characters rather than bytes would judge it
    // differently.
    const QString tooLong = QString(11, QChar(0x4e2d)); // 33 UTF-8 bytes
    auto d = device("long");
    d->m_Password = tooLong;
    EXPECT_FALSE(insert(d.get()));
    // A refused insert leaves neither an id in the item nor a row in the table.
    EXPECT_EQ(d->m_ID, 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM TDevice"), "0");

    auto ok = device("ok");
    ok->m_Password.clear(); // no password is stored as none
    ASSERT_TRUE(insert(ok.get()));
    EXPECT_EQ(scalar("SELECT Password FROM TDevice"), "");
    ok->m_Password = "secret";
    ASSERT_TRUE(ZTEquipmentTable().modifyDevice(ok.get()));
    const QString stored = scalar("SELECT Password FROM TDevice");
    EXPECT_EQ(stored, ZTCipher::MEncrypt("secret"));

    ok->m_User = tooLong;
    // The blocking form reports the refusal as its return value; the queued form below reports it
    // in the event.
    EXPECT_FALSE(ZTEquipmentTable().modifyDevice(ok.get()));
    Requester requester;
    ZTEquipmentTable().modifyDevice(ok.get(), &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 1; }));
    ok->m_User = "admin"; // only once the job has answered
    EXPECT_EQ(requester.answers[0].code, 1);
    EXPECT_FALSE(requester.answers[0].ok); // the queued modify answers its real result
    // Both refused changes left the row alone: still the user "admin" and the password "secret"
    // from the earlier modify.
    EXPECT_EQ(scalar("SELECT User || ' ' || Password FROM TDevice"), ZTCipher::MEncrypt("admin") + " " + stored);

    // The same item goes through once its user name fits again.
    ZTEquipmentTable().modifyDevice(ok.get(), &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 2; }));
    EXPECT_TRUE(requester.answers[1].ok);
}

TEST_F(TablesTest, ModifyFormsWithAndWithoutP2PId)
{
    auto d = device("cam");
    d->m_P2PID = "ID-1";
    d->m_GroupID = 7;
    ASSERT_TRUE(insert(d.get()));
    d->m_DeviceID = "dev-text";
    d->m_GroupID = 8; // not written by the P2P form
    d->m_P2PID = "ID-2";
    ASSERT_TRUE(ZTEquipmentTable().modifyDevice(d.get()));
    // The item says group 8 but the row still says 7, while the new P2P id and the device text
    // were stored.
    EXPECT_EQ(scalar("SELECT P2PID || ' ' || DeviceID || ' ' || GroupID FROM TDevice"), "ID-2 dev-text 7");
    EXPECT_EQ(d->m_AgreementType, LoadStringFromID(584));

    // An emptied P2P id takes the other form: the stored id stays, GroupID is written.
    d->m_P2PID.clear();
    ASSERT_TRUE(ZTEquipmentTable().modifyDevice(d.get()));
    // The 8 set earlier on the item is written now, and "ID-2" survives because this form leaves
    // the P2P column out.
    EXPECT_EQ(scalar("SELECT P2PID || ' ' || GroupID FROM TDevice"), "ID-2 8");

    // ONVIF devices are reached by address: their P2P id is cleared.
    d->m_FactoryType = VendorType_ONVIF;
    d->m_P2PID = "ID-3";
    ASSERT_TRUE(ZTEquipmentTable().modifyDevice(d.get()));
    EXPECT_TRUE(d->m_P2PID.isEmpty());
    // The brackets make an empty id visible. They also tell it from NULL, since joining NULL to
    // text in SQL gives NULL and the row would read as blank.
    EXPECT_EQ(scalar("SELECT '[' || P2PID || '] ' || FactoryType FROM TDevice"), "[] 3");
    EXPECT_EQ(d->m_AgreementType, LoadStringFromID(587));
}

TEST_F(TablesTest, RepairOfAnOldSchemaIsIdempotent)
{
    // Builds a table of 18 columns that lacks the four the repair has to add: AnalogNum, WebPort,
    // MediaPort and EnableHttpCheck.
    exec("DROP TABLE TDevice");
    exec("CREATE TABLE TDevice (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT, Address TEXT, DeviceID TEXT, "
         "IDType INTEGER, Port INTEGER, User TEXT, Password TEXT, ChannelNum INTEGER, IsVirtualDevice INTEGER, "
         "FactoryType INTEGER, encode INTEGER, AgreementType TEXT, EquipmentType TEXT, LoginType INTEGER, "
         "P2PID TEXT, GroupID INTEGER, SupportFaceOP INTEGER)");
    exec("INSERT INTO TDevice (Name) VALUES ('old one')");
    exec("INSERT INTO TDevice (Name) VALUES ('old two')");
    // Runs the repair inside a job and a transaction, and commits only what it began itself.
    auto repair = [] {
        DataBaseWrap::getSqlDB("base")->sendSqlexec([](ztDataBase* db) {
            const bool begun = ztDataBase::beginTransaction(db);
            QSqlQuery query(db->getDB());
            ZTEquipmentTable::repairDeviceColumns(&query);
            if (begun)
                ztDataBase::commitTransaction(db);
        });
    };
    repair();
    // Rows that existed before the columns were added read the defaults.
    EXPECT_EQ(rows("SELECT Name, AnalogNum, WebPort, MediaPort, EnableHttpCheck FROM TDevice ORDER BY ID"),
              QStringList({"old one|0|80|9000|1", "old two|0|80|9000|1"}));
    // A value other than the default, so a second repair that overwrote existing data would be
    // noticed.
    exec("UPDATE TDevice SET WebPort = 8080 WHERE Name = 'old one'");
    const int columns = rows("PRAGMA table_info(TDevice)").size();
    // The 18 old columns plus the four added ones.
    EXPECT_EQ(columns, 22);
    repair();
    EXPECT_EQ(rows("PRAGMA table_info(TDevice)").size(), columns);
    EXPECT_EQ(rows("SELECT WebPort FROM TDevice ORDER BY ID"), QStringList({"8080", "80"}));

    // The template already has the columns: the repair changes nothing there.
    auto d = device("new");
    ASSERT_TRUE(insert(d.get()));
    repair();
    EXPECT_EQ(scalar("SELECT WebPort FROM TDevice WHERE Name = 'new'"), "80");
}

TEST_F(TablesTest, GroupHierarchyThroughThePath)
{
    ztgroupTable table;
    // 1 > a > b > c > d, a > f, 1 > e
    auto a = group("a", 1);
    // Parents have to be stored before their children, because a child needs the id that
    // addGroup() writes into the parent.
    ASSERT_TRUE(table.addGroup(*a));
    auto b = group("b", a->m_id);
    ASSERT_TRUE(table.addGroup(*b));
    auto c = group("c", b->m_id);
    ASSERT_TRUE(table.addGroup(*c));
    auto d = group("d", c->m_id);
    ASSERT_TRUE(table.addGroup(*d));
    auto e = group("e", 1);
    ASSERT_TRUE(table.addGroup(*e));
    auto f = group("f", a->m_id);
    ASSERT_TRUE(table.addGroup(*f));

    Requester requester;
    // Loads a group with everything below it and returns the sorted names. The answer count is
    // taken before the call, so that waitFor() waits for this load and not for an earlier one. The
    // loaded nodes belong to the caller and are deleted here.
    auto subtree = [&](quint64 id) {
        QMap<quint64, ztGroupData*> map;
        const size_t before = requester.answers.size();
        table.getGroup(map, &requester, id);
        EXPECT_TRUE(waitFor([&] { return requester.answers.size() == before + 1; }));
        EXPECT_EQ(requester.answers.back().type, DevEvent_GroupTable);
        EXPECT_EQ(requester.answers.back().code, 3);
        EXPECT_TRUE(requester.answers.back().ok);
        QStringList names;
        for (ztGroupData* g : map) {
            EXPECT_EQ(g->thread(), requester.thread());
            // The map has to be keyed by the id of the node it holds.
            EXPECT_EQ(g->m_id, map.key(g));
            names << g->itemName();
            delete g;
        }
        names.sort();
        return names;
    };
    EXPECT_EQ(subtree(a->m_id), QStringList({"a", "b", "c", "d", "f"}));
    EXPECT_EQ(subtree(c->m_id), QStringList({"c", "d"}));
    EXPECT_EQ(subtree(d->m_id), QStringList({"d"}));
    // Id 0 asks for the whole table, the template's top group included.
    EXPECT_EQ(subtree(0), QStringList({"Root", "a", "b", "c", "d", "e", "f"}));
    // An id that does not exist yields an empty map, yet the answer still reports success.
    EXPECT_EQ(subtree(999), QStringList());

    // Moving c below e takes d along.
    c->m_parentId = e->m_id;
    // Changing the parent has to rewrite the path of the group and of its descendants, or d would
    // still be found below a.
    ASSERT_TRUE(table.modGroup(*c));
    EXPECT_EQ(subtree(e->m_id), QStringList({"c", "d", "e"}));
    EXPECT_EQ(subtree(a->m_id), QStringList({"a", "b", "f"}));
    // A group cannot move below itself.
    e->m_parentId = d->m_id;
    // d lies below e at this point, so the move would close a circle. It is refused and the stored
    // paths stay as they were.
    EXPECT_FALSE(table.modGroup(*e));
    EXPECT_EQ(subtree(e->m_id), QStringList({"c", "d", "e"}));
    // The path lists the ids from the top group down to the group itself. With ids 6, 4 and 5 for
    // e, c and d it reads 1/6/4/5/.
    EXPECT_EQ(scalar("SELECT Path FROM TGroup WHERE Name = 'd'"),
              QString("1/%1/%2/%3/").arg(e->m_id).arg(c->m_id).arg(d->m_id));

    // Deleting a group deletes its row only.
    table.delGroup(c->m_id);
    drain();
    // d is still found below e because the search goes by path, which keeps the id of the deleted
    // c.
    EXPECT_EQ(subtree(e->m_id), QStringList({"d", "e"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM TGroup WHERE Name = 'd'"), "1");

    QMap<quint64, ztGroupData*> map;
    table.getGroup(map, nullptr, a->m_id); // no receiver: filled, nothing posted
    // Without a receiver there is no event to wait for, so the empty job marks the point where the
    // map is complete.
    drain();
    EXPECT_EQ(map.size(), 3);
    qDeleteAll(map);
}

// Rows copied from another base.db (as the start-up's merge of a backup does,
// in whatever order) keep their ids and places; their top group takes the
// place of the template's.
TEST_F(TablesTest, CopiedGroupRowsKeepTheirPlace)
{
    // The child arrives before its parents, so its path cannot be derived from them and has to be
    // kept as given.
    exec("INSERT INTO TGroup (ID, Name, parentID, Path) VALUES (3, 'c', 2, '1/2/3/')");
    // The template already has a group with id 1, and this insert has to take its place instead of
    // failing on the duplicate id.
    exec("INSERT INTO TGroup (ID, Name, parentID, Path) VALUES (1, 'mine', 0, '1/')");
    exec("INSERT INTO TGroup (ID, Name, parentID, Path) VALUES (2, 'b', 1, '1/2/')");
    EXPECT_EQ(rows("SELECT ID, Name, Path FROM TGroup ORDER BY ID"), QStringList({"1|mine|1/", "2|b|1/2/", "3|c|1/2/3/"}));
    auto d = group("d", 3);
    ASSERT_TRUE(ztgroupTable().addGroup(*d));
    EXPECT_EQ(d->m_id, 4u);
    // The new id is appended to the parent's stored path: 1/2/3/ and 4 give 1/2/3/4/.
    EXPECT_EQ(scalar("SELECT Path FROM TGroup WHERE ID = 4"), "1/2/3/4/");
}

TEST_F(TablesTest, ChannelAnswersAndKinds)
{
    ztgroupChTable table;
    Requester requester;
    auto c1 = channel("one", 5, 0);
    auto c2 = channel("two", 6, 1);
    c2->m_nShape = 5;
    // The list only borrows the nodes. The worker writes the new ids into them, so they are read
    // after the answer.
    table.addChannels({c1.get(), c2.get()}, &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 1; }));
    EXPECT_EQ(requester.answers[0].type, DevEvent_GroupChannelTable);
    EXPECT_EQ(requester.answers[0].code, 4);
    EXPECT_TRUE(requester.answers[0].ok);
    EXPECT_EQ(requester.answers[0].text, "5"); // the first node's group
    EXPECT_GT(c1->m_id, 0u);
    EXPECT_EQ(c2->m_id, c1->m_id + 1);

    c2->m_groupId = 9;
    c2->setTreeItemName("renamed");
    // c2 stands first and now belongs to group 9, which is why the answer carries "9" and not the
    // 5 of c1.
    table.modChannels({c2.get(), c1.get()}, &requester);
    // Three calls are queued without waiting in between. Their answers are expected in the same
    // order, and the load has to see the result of the change and of the delete.
    table.delChannels({c1->m_id, 12345}, &requester);
    QMap<quint64, ztChannelData*> map;
    table.getChannel(map, &requester, 0);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 4; }));
    EXPECT_EQ(requester.answers[1].code, 1);
    EXPECT_EQ(requester.answers[1].text, "9");
    EXPECT_EQ(requester.answers[2].code, 2);
    EXPECT_TRUE(requester.answers[2].ok); // an id that does not exist is no failure
    EXPECT_TRUE(requester.answers[2].text.isEmpty());
    EXPECT_EQ(requester.answers[3].code, 3);
    // c1 was deleted, so only the changed c2 is left.
    ASSERT_EQ(map.size(), 1);
    const ztChannelData* loaded = map.value(c2->m_id);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->itemName(), "renamed");
    EXPECT_EQ(loaded->m_groupId, 9u);
    EXPECT_EQ(loaded->m_chNo, 1);
    EXPECT_EQ(loaded->m_nShape, 5);
    EXPECT_EQ(loaded->thread(), requester.thread());
    qDeleteAll(map);

    // A list insert is all or nothing: no row stays and no node keeps an id.
    exec("CREATE TRIGGER fail_channel BEFORE INSERT ON TGroupChannel WHEN NEW.Name = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // The good node comes first, so its insert has already succeeded when the trigger stops the
    // second one. Its row and its id both have to be taken back.
    auto good = channel("good", 3, 0);
    auto bad = channel("bad", 3, 1);
    const QString before = scalar("SELECT count(*) FROM TGroupChannel");
    table.addChannels({good.get(), bad.get()}, &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 5; }));
    EXPECT_FALSE(requester.answers[4].ok);
    EXPECT_EQ(good->m_id, 0u);
    EXPECT_EQ(scalar("SELECT count(*) FROM TGroupChannel"), before);
    // The blocking list form has to undo the same way and says so in its return value.
    QList<ztChannelData*> blocking{good.get(), bad.get()};
    EXPECT_FALSE(table.addChannel(blocking));
    EXPECT_EQ(good->m_id, 0u);

    ztgroupTable::notifyUI(DevEvent_GroupTable, 2, true, nullptr); // no receiver: nothing
    ztgroupTable::notifyUI(DevEvent_GroupTable, 2, true, &requester, nullptr);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 6; }));
    // A null text pointer arrives as an empty text.
    EXPECT_TRUE(requester.answers[5].text.isEmpty());
}

TEST_F(TablesTest, CruisePlans)
{
    ZTCruisePlanTable table;
    ZTCruisePlan first, second, third;
    first.Name = "tour 0";
    first.bDefault = true;
    second.Name = "b";
    third.Name = "a";
    ASSERT_TRUE(table.addCruisePlan(first));
    ASSERT_TRUE(table.addCruisePlan(second));
    ASSERT_TRUE(table.addCruisePlan(third));
    // Ids rise in the order of insertion; the load below returns the plans in that order and not
    // by name.
    EXPECT_LT(first.ID, second.ID);
    EXPECT_LT(second.ID, third.ID);

    first.Name = "renamed";
    first.bDefault = false; // the flag is written once, at the insert
    ASSERT_TRUE(table.modCruisePlan(first));

    // The list already holds one plan, to show that the load appends and does not clear.
    QList<ZTCruisePlan*> plans{new ZTCruisePlan};
    table.getCruisePlans(plans);
    const auto owned = own(plans);
    ASSERT_EQ(owned.size(), 4u);
    EXPECT_EQ(owned[0]->ID, 0); // kept in front
    EXPECT_EQ(owned[1]->ID, first.ID);
    EXPECT_EQ(owned[1]->Name, "renamed");
    // Still true although the change above carried false.
    EXPECT_TRUE(owned[1]->bDefault);
    EXPECT_EQ(owned[2]->Name, "b");
    EXPECT_EQ(owned[3]->Name, "a");
    // Qt objects belong to the thread that created them; after a blocking load they have to belong
    // to the caller's.
    for (const auto& p : owned)
        EXPECT_EQ(p->thread(), QThread::currentThread());

    ZTCruisePlan copy(*owned[1]);
    // A copied plan is a separate object that takes no parent over from the original.
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.Name, "renamed");

    table.delCruisePlan(second.ID);
    drain();
    EXPECT_EQ(rows("SELECT Name FROM TCruisePlan ORDER BY ID"), QStringList({"renamed", "a"}));
}

TEST_F(TablesTest, ViewsAndTheirChannels)
{
    ZTViewTable table;
    ZTView plain, step1, step2;
    EXPECT_EQ(plain.ID, 0);
    // A new view belongs to no tour, which is marked by -1.
    EXPECT_EQ(plain.CruisePlanID, -1);
    plain.Name = "four";
    plain.ScreenIndex = 1;
    // The map key is the window and the value holds channel and stream, so this entry becomes the
    // row 31|3|1. The entries are set out of order, but the map sorts its keys and the rows follow
    // as windows 0, 3 and 7.
    plain.Channels[3] = {31, 1};
    plain.Channels[0] = {10, 0};
    plain.Channels[7] = {77, 2};
    step1.Name = "step 1";
    step1.CruisePlanID = 4;
    step1.Time = 15;
    step2.Name = "step 2";
    step2.CruisePlanID = 4;
    ASSERT_TRUE(table.addView(plain));
    ASSERT_TRUE(table.addView(step1));
    ASSERT_TRUE(table.addView(step2));
    ASSERT_TRUE(table.addViewChs(plain));
    ASSERT_TRUE(table.addViewChs(step1)); // no channels: nothing written
    EXPECT_EQ(rows("SELECT ChID, VideoIndex, ViewChStream FROM TViewChannel ORDER BY ID"),
              QStringList({"10|0|0", "31|3|1", "77|7|2"}));

    const auto views = own(table.getViews());
    ASSERT_EQ(views.size(), 1u); // tour steps are not saved views
    EXPECT_EQ(views[0]->Name, "four");
    EXPECT_EQ(views[0]->ScreenIndex, 1);
    // This load leaves the channels out; they are fetched separately with getViewChs().
    EXPECT_TRUE(views[0]->Channels.isEmpty());
    EXPECT_EQ(views[0]->thread(), QThread::currentThread());

    // The two entries already present stay in front, so the steps of tour 4 appear at index 2 and
    // 3.
    QList<ZTView*> steps{new ZTView, new ZTView};
    table.getViewsEx(steps, 4);
    const auto ownedSteps = own(steps);
    ASSERT_EQ(ownedSteps.size(), 4u);
    EXPECT_EQ(ownedSteps[2]->Name, "step 1");
    EXPECT_EQ(ownedSteps[2]->Time, 15);
    EXPECT_EQ(ownedSteps[3]->Name, "step 2");

    // Of two rows for one window the later wins.
    exec(QString("INSERT INTO TViewChannel (ChID, VideoIndex, ViewChStream, ViewID) VALUES (55, 3, 2, %1)").arg(plain.ID));
    // Starts with an entry for window 99, which has to be gone afterwards: the load replaces the
    // content of the map. Windows 0, 3 and 7 are left.
    QMap<qint64, ViewChInfo> channels{{99, {1, 1}}};
    table.getViewChs(channels, plain.ID);
    ASSERT_EQ(channels.size(), 3);
    EXPECT_EQ(channels[0].ChID, 10u);
    EXPECT_EQ(channels[3].ChID, 55u);
    EXPECT_EQ(channels[3].ViewChStream, 2u);

    ZTView copy(plain);
    // The names in use are helper data of one object: assigning a view carries its channels over
    // but not this list.
    plain.NamesInUse << "four";
    ZTView assigned;
    assigned = plain;
    EXPECT_EQ(copy.Channels.size(), 3);
    EXPECT_TRUE(assigned.NamesInUse.isEmpty());

    // Replacing the channels; a view without channels keeps none.
    plain.Channels.clear();
    plain.Channels[1] = {11, 0};
    // The rows of the view, the second one for window 3 included, are replaced by a single row.
    ASSERT_TRUE(table.modViewChs(plain));
    EXPECT_EQ(rows(QString("SELECT ChID, VideoIndex FROM TViewChannel WHERE ViewID = %1").arg(plain.ID)),
              QStringList({"11|1"}));
    plain.Name = "renamed";
    ASSERT_TRUE(table.modView(plain));

    // Channels go with their view; a tour's steps go together, saved views stay.
    table.delView(plain.ID);
    ZTView other;
    other.Name = "other";
    ASSERT_TRUE(table.addView(other));
    // Both deletes are queued, so the one drain() below covers them. The blocking insert in
    // between has to survive the removal of the tour steps.
    table.delViewEx(4);
    drain();
    EXPECT_EQ(scalar("SELECT count(*) FROM TViewChannel"), "0");
    EXPECT_EQ(rows("SELECT Name FROM TView"), QStringList({"other"}));
}

// A failure injected on one row: deletes and channel replacement leave every
// table as it was; an add of several devices keeps its good entries whole.
TEST_F(TablesTest, FailedStepsLeaveNothingHalfDone)
{
    // Device 1 with its group and two channels.
    auto g = group("dev group", 1);
    ASSERT_TRUE(ztgroupTable().addGroup(*g));
    auto d = device("dev");
    d->m_GroupID = g->m_id;
    ASSERT_TRUE(insert(d.get()));
    auto c1 = channel("c1", g->m_id, 0), c2 = channel("c2", g->m_id, 1);
    ASSERT_TRUE(ztgroupChTable().addChannel(*c1));
    ASSERT_TRUE(ztgroupChTable().addChannel(*c2));
    // One snapshot of three tables, with a letter telling them apart, so a half-done delete shows
    // up as a difference in the list.
    auto dump = [&] {
        return rows("SELECT 'D', ID, Name FROM TDevice UNION ALL SELECT 'G', ID, Path FROM TGroup "
                    "UNION ALL SELECT 'C', ID, GroupID FROM TGroupChannel");
    };
    const QStringList before = dump();
    exec(QString("CREATE TRIGGER fail_device_delete BEFORE DELETE ON TDevice WHEN OLD.ID = %1 "
                 "BEGIN SELECT RAISE(ABORT, 'injected'); END").arg(d->m_ID));
    Requester requester;
    // The trigger blocks only the device row. The group and the channels could be deleted without
    // trouble, so their survival proves the rollback.
    ZTEquipmentTable().deleteDevice(quint64(d->m_ID), {g->m_id}, {c1->m_id, c2->m_id}, &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 1; }));
    EXPECT_EQ(requester.answers[0].code, 2);
    EXPECT_FALSE(requester.answers[0].ok);
    EXPECT_EQ(dump(), before);
    ZTEquipmentTable().deleteDevices({g->m_id}, {quint64(d->m_ID)}, {c1->m_id}, &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 2; }));
    EXPECT_FALSE(requester.answers[1].ok);
    EXPECT_EQ(dump(), before);
    exec("DROP TRIGGER fail_device_delete");
    // The same call without the trigger shows that nothing else stood in its way.
    ZTEquipmentTable().deleteDevice(quint64(d->m_ID), {g->m_id}, {c1->m_id, c2->m_id}, &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 3; }));
    EXPECT_TRUE(requester.answers[2].ok);
    // Only the template's top group is left.
    EXPECT_EQ(dump(), QStringList({"G|1|1/"}));

    // A view keeps its channels when the new ones cannot be written.
    ZTViewTable views;
    ZTView view;
    view.Name = "v";
    view.Channels[0] = {1, 0};
    view.Channels[1] = {2, 0};
    ASSERT_TRUE(views.addView(view));
    ASSERT_TRUE(views.addViewChs(view));
    exec("CREATE TRIGGER fail_view_channel BEFORE INSERT ON TViewChannel WHEN NEW.ChID = 999 "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // Channel 1 could be written again but 999 cannot. The removal of the old rows has to be
    // undone as well, so channel 2 is back in the table.
    view.Channels[1] = {999, 0};
    EXPECT_FALSE(views.modViewChs(view));
    EXPECT_EQ(rows("SELECT ChID FROM TViewChannel ORDER BY ID"), QStringList({"1", "2"}));

    // Three devices, the second cannot be stored.
    exec("CREATE TRIGGER fail_second BEFORE INSERT ON TDevice WHEN NEW.Name = 'second' "
         "BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // These vectors own the objects, while the entries below only point to them. They therefore
    // have to outlive the queued job.
    std::vector<std::unique_ptr<DeviceIteminfo>> devices;
    std::vector<std::unique_ptr<ztGroupData>> groups;
    std::vector<std::unique_ptr<ztChannelData>> chans;
    QMap<quint32, ztDeviceInfos> entries;
    for (const char* name : {"first", "second", "third"}) {
        devices.push_back(device(name));
        groups.push_back(group(QString(name) + " group", 1));
        chans.push_back(channel(QString(name) + " ch", 0, 0));
        ztDeviceInfos e;
        e.device = devices.back().get();
        e.group = groups.back().get();
        e.channels = {chans.back().get()};
        // The keys run 1, 2, 3, so the failing entry sits between two good ones.
        entries.insert(quint32(entries.size() + 1), e);
    }
    ZTEquipmentTable().addDevices(entries, &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 4; }));
    EXPECT_EQ(requester.answers[3].code, 4);
    // One failed entry makes the whole answer negative, even though the first and third are stored
    // completely.
    EXPECT_FALSE(requester.answers[3].ok);
    EXPECT_EQ(rows("SELECT Name FROM TDevice ORDER BY ID"), QStringList({"first", "third"}));
    EXPECT_EQ(rows("SELECT Name FROM TGroup WHERE ID > 1 ORDER BY ID"), QStringList({"first group", "third group"}));
    EXPECT_EQ(rows("SELECT Name FROM TGroupChannel ORDER BY ID"), QStringList({"first ch", "third ch"}));
    // Ids of the failed entry are back to 0, so its objects do not look stored.
    EXPECT_EQ(devices[1]->m_ID, 0);
    EXPECT_EQ(groups[1]->m_id, 0u);
    EXPECT_EQ(chans[1]->m_id, 0u);
    // The good entries have to be linked to each other: device to group, and channel to both. The
    // channels were created with group 0 and device 1, which had to be replaced by the new ids.
    for (int i : {0, 2}) {
        EXPECT_EQ(scalar(QString("SELECT GroupID FROM TDevice WHERE ID = %1").arg(devices[size_t(i)]->m_ID)),
                  QString::number(groups[size_t(i)]->m_id));
        EXPECT_EQ(scalar(QString("SELECT DeviceID || ' ' || GroupID FROM TGroupChannel WHERE ID = %1")
                             .arg(chans[size_t(i)]->m_id)),
                  QString("%1 %2").arg(devices[size_t(i)]->m_ID).arg(groups[size_t(i)]->m_id));
    }

    // One device with its group, queued: the group goes when the device fails.
    auto lone = device("second");
    auto loneGroup = group("lone group", 1);
    ZTEquipmentTable().addDevice(lone.get(), loneGroup.get(), &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 5; }));
    EXPECT_EQ(requester.answers[4].code, 0);
    EXPECT_FALSE(requester.answers[4].ok);
    EXPECT_EQ(loneGroup->m_id, 0u);
    EXPECT_EQ(scalar("SELECT count(*) FROM TGroup WHERE Name = 'lone group'"), "0");
    auto good = device("fourth");
    auto goodGroup = group("fourth group", 1);
    ZTEquipmentTable().addDevice(good.get(), goodGroup.get(), &requester);
    ASSERT_TRUE(waitFor([&] { return requester.answers.size() == 6; }));
    EXPECT_TRUE(requester.answers[5].ok);
    // The id of the new group is entered in the device item as well as in its row.
    EXPECT_EQ(good->m_GroupID, goodGroup->m_id);
    EXPECT_EQ(scalar(QString("SELECT GroupID FROM TDevice WHERE ID = %1").arg(good->m_ID)),
              QString::number(goodGroup->m_id));
}
