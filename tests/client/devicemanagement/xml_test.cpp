// The device list file: the export read by xmllint (a schema of its own, its
// counts), a round trip into an empty setup compared by sqlcipher dumps, the
// import's cases over a configuration, hostile files refused whole with the
// dump unchanged, exports that cannot be written leaving no file, and the
// table's two buttons with their file dialogs.
#include "devmgmt_env.h"
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "devicelistfile.h"
#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "qt_sdk_wrapper.h"
#include "recording_backend.h"
#include "widget_device_table.h"
#include "ztchanneldata.h"
#include "ztcipher.h"
#include "ztequipmentmanagement.h"
#include "ztequipmentmodel.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sched.h>
#include <unistd.h>

using modeltest::Registry;

namespace {

// The length matters: 32 bytes encipher to one 44-character text, while a 33rd byte leaves the
// credential empty, as ExportFormAndNames checks. The first seven characters include both kinds of
// quote and the XML specials, so an escaping mistake in SQL or in an attribute shows up as a
// changed password.
const QString kPassword32 = QStringLiteral("p\"w<&>'0123456789abcdefghijklmno"); // 32 bytes

// One client setup per instance: databases written by the Registry, the models loaded from them
// and the page shown on top. Tests read the result either through the models or, with sql() and
// dump(), straight from the database.
struct Page {
    MainWindow* window = modeltest::mainWindow();
    Registry registry;
    ZTEquipmentModel* model = nullptr;
    ztTreeModel* tree = nullptr;
    // Declared last, so it is destroyed first, while the registry it was built over still exists.
    std::unique_ptr<ZTEquipmentmanagement> page;

    // devices > 0: the fixture's devices ("Device i" at 10.0.i.1:9000, two
    // channels each) and extra statements run before the load.
    explicit Page(int devices, const QString& extra = QString())
    {
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = devices;
        spec.channelsPerDevice = 2;
        spec.user = QStringLiteral("admin");
        spec.password = QStringLiteral("123456");
        spec.users = QStringList{QStringLiteral("admin")};
        // The lists cover the first device alone. Device 1 gets the 32-byte password and the later
        // ones fall back to spec.password, which is why a test can expect 123456 from device 2.
        spec.passwords = QStringList{kPassword32};
        // With zero devices no fixture is written, so the setup stays empty apart from whatever
        // the extra statements insert.
        if (devices > 0) {
            EXPECT_TRUE(registry.write(spec));
        }
        // Run after the fixture is written, so that the statements can refer to its devices, and
        // before load(), so that the models pick the new rows up.
        if (!extra.isEmpty())
            registry.dbs().sqlcipher(extra);
        EXPECT_TRUE(registry.load());
        model = Model_ServiceLocator::getDevicesModel();
        tree = Model_ServiceLocator::getGroupModel();
        page.reset(new ZTEquipmentmanagement(nullptr));
        page->show();
    }
    widget_device_table* table() const { return page->deviceTable(); }
    QString sql(const QString& statements)
    {
        // The flush has to come before the query, since sqlcipher reads the database from outside
        // the client's own connection.
        zt_fake::ClientDatabases::flush();
        return registry.dbs().sqlcipher(statements).trimmed();
    }
    // Devices, groups and channels named by their relations, not their ids.
    QString dump()
    {
        // No row carries an ID of its own, so two setups that hold the same things under different
        // IDs give the same text. The left joins keep rows whose group, parent or device is
        // missing: such a loss appears as an empty column or a dash instead of a row silently
        // gone. Each query is sorted, because the insertion order may differ after an import.
        return sql(QStringLiteral(
            "SELECT d.Name, d.Address, d.Port, d.User, d.Password, d.ChannelNum, d.FactoryType, d.AgreementType,"
            " d.EquipmentType, d.LoginType, d.P2PID, g.Name, g.parentID FROM TDevice d LEFT JOIN TGroup g ON g.ID = d.GroupID"
            " ORDER BY d.Name;"
            "SELECT g.Name, coalesce(p.Name, '-') FROM TGroup g LEFT JOIN TGroup p ON p.ID = g.parentID ORDER BY 1, 2;"
            "SELECT c.Name, g.Name, d.Name, c.NO, c.StreamType FROM TGroupChannel c LEFT JOIN TGroup g ON g.ID = c.GroupID"
            " LEFT JOIN TDevice d ON d.ID = c.DeviceID ORDER BY 1, 2, 3;"));
    }
    // Imports the file and waits until the tree has taken what was stored.
    bool import(const QString& path)
    {
        // A refused file returns false here without waiting. An accepted one is still being stored
        // when importFile returns, so a dump taken before importRunning() turns false could miss
        // rows. False can therefore mean a refusal or a minute without an end.
        if (!table()->importFile(path))
            return false;
        return clienttest::waitFor([&] { return !tree->importRunning(); }, 60000);
    }
};

QString run(const QStringList& args, int* code = nullptr)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), args);
    p.waitForFinished(60000);
    if (code)
        *code = p.exitCode();
    // Standard error is appended so that a failed check can print xmllint's own words, and the
    // text is trimmed so that a count compares equal to QString::number without its line end.
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed ASSERT leaves this helper, not the test that called it; the test goes on and
    // reports its own failures too. Truncating matters because several cases write to the same
    // path one after another, and a longer earlier file would leave its tail behind.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Builds one Devices element. With encode set, user and password are enciphered first and escaped
// second, as the importer undoes them in the opposite order; without it they are written as they
// are. IP and P2PID are inserted unescaped, so callers pass plain values there.
QString device(quint64 id, quint64 group, const QString& name, const QString& ip, int port = 9000,
               const QString& p2p = QString(), int login = 0, const QString& user = QStringLiteral("admin"),
               const QString& password = QStringLiteral("123456"), bool encode = true)
{
    auto esc = [](const QString& s) { return s.toHtmlEscaped(); };
    // The arg calls fill the lowest numbered marker left, so their order must follow the
    // numbering: name and ip take 1 and 2, port takes 3, and the last call takes 9 and 10. A name
    // with a marker such as %3 in it would be filled by the later calls.
    return QStringLiteral("<Devices DeviceName=\"%1\" IP=\"%2\" DeviceType=\"NVR\" Protocol=\"0\" AgreementType=\"Private\""
                          " MediaPort=\"%3\" ChannelNum=\"1\" P2PID=\"%4\" m_nLoginType=\"%5\" nID=\"%6\" GroupID=\"%7\""
                          " encode=\"%8\" UserName=\"%9\" Password=\"%10\"/>\n")
        .arg(esc(name), ip)
        .arg(port)
        .arg(p2p)
        .arg(login)
        .arg(id)
        .arg(group)
        .arg(encode ? 1 : 0)
        .arg(esc(encode ? ZTCipher::MEncrypt(user) : user), esc(encode ? ZTCipher::MEncrypt(password) : password));
}

QString group(quint64 id, quint64 parent, const QString& name)
{
    return QStringLiteral("<Groups GroupName=\"%1\" ID=\"%2\" ParentID=\"%3\"/>\n").arg(name.toHtmlEscaped()).arg(id).arg(parent);
}

QString channel(quint64 id, quint64 group, quint64 dev, int no, const QString& name)
{
    return QStringLiteral("<Channels ID=\"%1\" GroupID=\"%2\" DeviceID=\"%3\" ChannelName=\"%4\" number=\"%5\" StreamType=\"1\"/>\n")
        .arg(id)
        .arg(group)
        .arg(dev)
        .arg(name.toHtmlEscaped())
        .arg(no);
}

// A device with its own group and one channel.
QString withGroup(quint64 id, const QString& name, const QString& ip, int port = 9000, const QString& p2p = QString(),
                  int login = 0)
{
    // The IDs are derived so that devices with different small ids do not collide: id 1 gives
    // group 501 and channel 5001 named "ch 1", id 2 gives 502 and 5002. The elements of several
    // devices end up mixed, Devices after Channels, an order the import takes although the
    // export's schema would not.
    return device(id, 500 + id, name, ip, port, p2p, login) + group(500 + id, 1, name)
        + channel(5000 + id, 500 + id, id, 0, QStringLiteral("ch %1").arg(id));
}

QByteArray tree(const QString& body)
{
    // The body goes in as it is, so ill-formed or out-of-range elements reach the importer
    // untouched.
    return QStringLiteral("<tree>\n%1</tree>\n").arg(body).toUtf8();
}

// The export's form, kept apart from the code that writes it.
const char* const kSchema = R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:simpleType name="secret"><xs:restriction base="xs:string"><xs:pattern value="([A-Za-z0-9+/]{43}=)?"/></xs:restriction></xs:simpleType>
  <xs:element name="tree"><xs:complexType><xs:sequence>
    <xs:element name="Devices" minOccurs="0" maxOccurs="unbounded"><xs:complexType>
      <xs:attribute name="DeviceName" type="xs:string" use="required"/>
      <xs:attribute name="IP" type="xs:string" use="required"/>
      <xs:attribute name="DeviceType" type="xs:string" use="required"/>
      <xs:attribute name="Protocol" type="xs:int" use="required"/>
      <xs:attribute name="AgreementType" type="xs:string" use="required"/>
      <xs:attribute name="MediaPort" type="xs:unsignedShort" use="required"/>
      <xs:attribute name="ChannelNum" type="xs:unsignedInt" use="required"/>
      <xs:attribute name="P2PID" type="xs:string" use="required"/>
      <xs:attribute name="m_nLoginType" type="xs:int" use="required"/>
      <xs:attribute name="nID" type="xs:unsignedLong" use="required"/>
      <xs:attribute name="GroupID" type="xs:unsignedLong" use="required"/>
      <xs:attribute name="encode" type="xs:string" fixed="1" use="required"/>
      <xs:attribute name="Password" type="secret" use="required"/>
      <xs:attribute name="UserName" type="secret" use="required"/>
    </xs:complexType></xs:element>
    <xs:element name="Groups" minOccurs="0" maxOccurs="unbounded"><xs:complexType>
      <xs:attribute name="GroupName" type="xs:string" use="required"/>
      <xs:attribute name="ID" type="xs:unsignedLong" use="required"/>
      <xs:attribute name="ParentID" type="xs:unsignedLong" use="required"/>
    </xs:complexType></xs:element>
    <xs:element name="Channels" minOccurs="0" maxOccurs="unbounded"><xs:complexType>
      <xs:attribute name="ID" type="xs:unsignedLong" use="required"/>
      <xs:attribute name="GroupID" type="xs:unsignedLong" use="required"/>
      <xs:attribute name="DeviceID" type="xs:unsignedLong" use="required"/>
      <xs:attribute name="ChannelName" type="xs:string" use="required"/>
      <xs:attribute name="number" type="xs:int" use="required"/>
      <xs:attribute name="StreamType" type="xs:int" use="required"/>
    </xs:complexType></xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>
)";

// A user group with a subgroup holding a copy of device 1's first channel.
const QString kUserGroups = QStringLiteral(
    "INSERT INTO TGroup (Name, parentID) VALUES ('Site \"North\" & <B>', 1);"
    "INSERT INTO TGroup (Name, parentID) SELECT 'Floor 2', ID FROM TGroup WHERE Name LIKE 'Site%';"
    "INSERT INTO TGroupChannel (Name, GroupID, DeviceID, NO, StreamType) SELECT 'Lobby', ID, 1, 0, 1 FROM TGroup"
    " WHERE Name = 'Floor 2';");

// Returns the message up to its first place marker. The popup shows the text with its values
// filled in, so only this fixed beginning can be compared.
QString messagePrefix(int number)
{
    const QString t = LoadStringFromID(number);
    const int arg = t.indexOf(QLatin1Char('%'));
    return arg < 0 ? t : t.left(arg);
}

} // namespace

// Exports a full setup, checks the file with a tool that shares no code with the client, then
// imports it into a setup without devices and compares the two dumps.
TEST(DeviceListFile, TheExportIsValidAndComesBackWholeIntoAnEmptySetup)
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("devices.backup"));
    const QString path = dir.filePath(QStringLiteral("devices.xml"));
    QString before;
    int devices = 0, groups = 0, channels = 0;
    {
        // The loaded devices name their protocol; so do their rows here.
        Page p(3, kUserGroups + QStringLiteral("UPDATE TDevice SET AgreementType = 'Private';"));
        // The counts are kept outside the block because they are compared with xmllint's answers
        // after this Page is gone.
        devices = p.model->rowCount();
        groups = p.tree->groups().size();
        channels = p.tree->channels().size();
        ASSERT_EQ(devices, 3);
        ASSERT_EQ(channels, 7);
        zt_fake::PopupSpy popups;
        // The chosen name ends in .backup, yet the file is written as devices.xml; the popup has
        // to name the path that was really used.
        ASSERT_TRUE(p.table()->exportTo(chosen));
        EXPECT_EQ(popups.lastText(), QDir::toNativeSeparators(path)) << "the written path is shown";
        EXPECT_FALSE(QFile::exists(chosen));
        // Taken before this Page goes out of scope, since the Page built further down has a
        // registry of its own.
        before = p.dump();
    }
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the devices' credentials";
    // Checked before list.xsd is written to the same folder. Any other file found at this point
    // would be one the export left behind, such as a temporary copy.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("devices.xml")});

    const QString schema = dir.filePath(QStringLiteral("list.xsd"));
    writeFile(schema, kSchema);
    int code = -1;
    const QString lint = run({QStringLiteral("--noout"), QStringLiteral("--schema"), schema, path}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().startsWith("<?xml")) << "no declaration";
    // The last count closes a gap in the schema, which accepts an empty password. 32 bytes become
    // 44 base64 characters, so each of the three devices must have come out with an enciphered
    // password.
    const struct {
        const char* xpath;
        int expected;
    } counts[] = {{"count(/tree/Devices)", devices},
                  {"count(/tree/Groups)", groups},
                  {"count(/tree/Channels)", channels},
                  {"count(/tree/Devices[string-length(@Password) = 44])", devices}};
    for (const auto& c : counts)
        EXPECT_EQ(run({QStringLiteral("--xpath"), QLatin1String(c.xpath), path}), QString::number(c.expected)) << c.xpath;

    // The extra user gives the import somebody besides the admin to grant channel rights to, which
    // the query on TChannelRight below looks at.
    Page empty(0, QStringLiteral("INSERT INTO TUser (Name, Password, Type) VALUES ('op1', 'x', 1);"));
    ASSERT_EQ(empty.model->rowCount(), 0);
    ASSERT_TRUE(empty.import(path));
    EXPECT_EQ(empty.model->rowCount(), 3);
    EXPECT_EQ(empty.dump().toStdString(), before.toStdString());
    EXPECT_EQ(empty.sql(QStringLiteral("SELECT count(*) FROM TGroupChannel c WHERE NOT EXISTS (SELECT 1 FROM TChannelRight r"
                                       " WHERE r.GroupChannelID = c.ID); SELECT count(*) FROM TChannelRight WHERE GroupChannelID = 0;")),
              QStringLiteral("0\n0"))
        << "every imported channel has its rights, none lacks its id";
    // The 32-byte password came through intact.
    DeviceIteminfo* first = nullptr;
    for (DeviceIteminfo* d : empty.model->m_listParam)
        if (d->m_Name == QStringLiteral("Device 1"))
            first = d;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->m_Password, kPassword32);
    EXPECT_EQ(first->m_User, QStringLiteral("admin"));
}

TEST(DeviceListFile, ExportFormAndNames)
{
    // The name is cut at its first dot, so list.tar.gz becomes list.xml, but a dot in a folder's
    // name is left alone: /tmp/a.b/list.backup stays in /tmp/a.b.
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {{"/tmp/a.b/list.backup", "/tmp/a.b/list.xml"},
                 {"/tmp/list", "/tmp/list.xml"},
                 {"/tmp/list.txt", "/tmp/list.xml"},
                 {"/tmp/list.tar.gz", "/tmp/list.xml"}};
    for (const auto& n : names)
        EXPECT_EQ(DeviceListFile::exportPath(QLatin1String(n.chosen)), QLatin1String(n.written));

    DeviceIteminfo d32(false, nullptr), d33(false, nullptr);
    d32.m_Name = QStringLiteral("a \"quoted\" <name> & more");
    d32.m_Password = kPassword32;
    // One byte more than the longest password that can be enciphered. The export still succeeds
    // and the device keeps its user, but its password comes back empty.
    d33.m_Password = kPassword32 + QLatin1Char('x');
    d33.m_User = QStringLiteral("admin");
    DeviceListFile file;
    // No groups or channels are passed, and parsing accepts that. A device without its group is
    // dealt with later, when the parsed list is imported, as the Homeless case in ImportCases
    // shows.
    ASSERT_EQ(DeviceListFile::parse(DeviceListFile::toXml({&d32, &d33}, {}, {}), file, nullptr), DeviceListFile::Accepted);
    ASSERT_EQ(file.devices.size(), 2);
    EXPECT_EQ(file.devices[0].name, d32.m_Name);
    EXPECT_EQ(file.devices[0].password, kPassword32);
    EXPECT_EQ(file.devices[0].user, QString());
    EXPECT_EQ(file.devices[1].password, QString()) << "33 bytes have no enciphered form";
    EXPECT_EQ(file.devices[1].user, QStringLiteral("admin"));
}

// Device texts may hold characters XML cannot carry (a lone UTF-16
// surrogate from an HTTP-API device's JSON, U+FFFE, U+FFFF, controls): the
// export leaves them out, every element after them is written whole, and
// xmllint and our own import read the file.
TEST(DeviceListFile, TextsXmlCannotCarryAreLeftOutOfAWholeReadableExport)
{
    // Builds a string from raw UTF-16 units, since a lone surrogate cannot be written in an
    // ordinary string literal.
    auto units = [](std::initializer_list<ushort> u) {
        QString t;
        for (ushort c : u)
            t.append(QChar(c));
        return t;
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("texts.xml"));
    {
        Page p(2);
        ASSERT_EQ(p.model->rowCount(), 2);
        DeviceIteminfo* first = p.model->m_listParam.at(0);
        // The texts are changed in the loaded objects, not in the database, so the export meets
        // them exactly as built here. Taking out the bad unit joins the halves to "Device A", and
        // the type below, with two bad units between its letters, becomes "NVR".
        first->m_Name = QStringLiteral("Dev") + units({0xD800}) + QStringLiteral("ice A");
        first->m_EquipmentType = units({'N', 0xFFFE, 'V', 0x1, 'R'});
        for (ztGroupData* g : p.tree->groups())
            if (g && g->m_name == QStringLiteral("Device 2"))
                g->m_name += units({0xFFFF, 0xDC00});
        // The first two units form a valid pair, the third is a high surrogate with nothing after
        // it. Dropping surrogates one by one would lose the pair as well, which the last check of
        // this test would notice.
        for (ztChannelData* c : p.tree->channels())
            if (c)
                c->m_name += units({0xD83D, 0xDE00, 0xDBFF});
        ASSERT_TRUE(p.table()->exportTo(path));
    }
    int code = -1;
    // Run without the schema: the question here is whether the file is well-formed at all, because
    // one forbidden character makes an XML parser reject the whole file.
    const QString lint = run({QStringLiteral("--noout"), path}, &code);
    EXPECT_EQ(code, 0) << lint.toStdString();
    EXPECT_EQ(run({QStringLiteral("--xpath"), QStringLiteral("string(/tree/Devices[1]/@DeviceName)"), path}),
              QStringLiteral("Device A"));
    EXPECT_EQ(run({QStringLiteral("--xpath"), QStringLiteral("string(/tree/Devices[1]/@DeviceType)"), path}),
              QStringLiteral("NVR"));
    EXPECT_EQ(run({QStringLiteral("--xpath"), QStringLiteral("string(/tree/Devices[2]/@DeviceName)"), path}),
              QStringLiteral("Device 2"))
        << "the element after the bad text is whole";
    // Two devices with two channels each. Fewer would mean that writing stopped or broke at one of
    // the altered names.
    EXPECT_EQ(run({QStringLiteral("--xpath"), QStringLiteral("count(/tree/Channels[@DeviceID > 0])"), path}),
              QStringLiteral("4"));
    // The same file goes through the client's own reader, which might be stricter or laxer than
    // xmllint.
    DeviceListFile file;
    QString detail;
    ASSERT_EQ(DeviceListFile::read(path, file, &detail), DeviceListFile::Accepted) << detail.toStdString();
    ASSERT_EQ(file.devices.size(), 2);
    EXPECT_EQ(file.devices[0].name, QStringLiteral("Device A"));
    EXPECT_EQ(file.devices[1].password, QStringLiteral("123456"));
    bool groupSeen = false;
    for (const DeviceListFile::Group& g : file.groups)
        groupSeen = groupSeen || g.name == QStringLiteral("Device 2");
    EXPECT_TRUE(groupSeen);
    for (const DeviceListFile::Channel& c : file.channels)
        EXPECT_TRUE(c.name.endsWith(units({0xD83D, 0xDE00}))) << "a pair stays, its broken neighbour goes";
}

// One element of 80 000 attributes (under 1 MiB; the XML reader would check
// each against all before it for minutes) is refused at once with its
// message, and a file that takes the reader a while is read on a thread of
// its own: the event loop answers within a second throughout both.
TEST(DeviceListFile, ManyAttributesAreRefusedAndTheEventLoopAnswersWhileAFileIsRead)
{
    Page p(2, kUserGroups);
    const QString before = p.dump();
    QTemporaryDir dir;
    QByteArray many = "<tree><Devices";
    // The names a0 to a79999 all differ, so the element is well-formed and repeated attributes
    // cannot be the reason for the refusal.
    for (int i = 0; i < 80000; ++i)
        many += " a" + QByteArray::number(i) + "=\"\"";
    many += "/></tree>";
    // The file has 788,913 bytes, well under the size limit, so the refusal must come from the
    // number of attributes and not from the size.
    ASSERT_LT(many.size(), 1 << 20);
    // Elements of 60 attributes (allowed) up to the size limit, cut at the
    // end: seconds of reading, then refused.
    QByteArray big = "<tree>";
    QByteArray element = "<Other";
    for (int i = 0; i < 60; ++i)
        element += " a" + QByteArray::number(i) + "=\"\"";
    element += "/>\n";
    // The 16 bytes held back leave room for the unfinished "<Other" added below, which is 6 bytes
    // long. The file so stays under the limit and is refused as ill-formed (7916) after being
    // read, not as oversize (7910) before it.
    while (big.size() + element.size() < DeviceListLimits::kMaxFileBytes - 16)
        big += element;
    big += "<Other";
    const struct {
        const char* label;
        QByteArray file;
        int message;
    } cases[] = {{"80 000 attributes", many, 9900}, {"16 MiB cut at the end", big, 7916}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QStringLiteral("slow.xml"));
        writeFile(path, c.file);
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        tick.setInterval(20);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // restart() returns the time since the previous tick and starts anew, so longest holds
            // the widest gap between two ticks. With a free event loop that is close to the 20 ms
            // interval.
            longest = qMax(longest, sinceTick.restart());
        });
        zt_fake::PopupSpy popups;
        sinceTick.start();
        tick.start();
        EXPECT_FALSE(p.table()->importFile(path));
        // Adds the stretch from the last tick to the return. If the call had blocked the event
        // loop, no tick would have come and this would be the whole duration.
        longest = qMax(longest, sinceTick.elapsed());
        tick.stop();
        EXPECT_TRUE(popups.lastText().startsWith(messagePrefix(c.message))) << popups.lastText().toStdString();
        EXPECT_LT(longest, 1000) << "the event loop did not answer for " << longest << " ms";
    }
    EXPECT_EQ(p.dump(), before);
}

// Each case loads a fresh setup of two devices with the user groups, imports one file and checks
// three things: the database's answer to a query, whether the left-out message appeared, and how
// many new devices logged in.
TEST(DeviceListFile, ImportCases)
{
    const QString many = [] {
        QString s;
        for (int i = 0; i < 31; ++i)
            s += withGroup(100 + quint64(i), QStringLiteral("Many %1").arg(i), QStringLiteral("172.18.0.%1").arg(i + 1));
        return s;
    }();
    // Some expected values follow from the setup. The same file again keeps 2 devices and 2 x 2 +
    // 1 = 5 channels, while the user group returns with a number in brackets. Two clashing devices
    // next to the two configured ones give 4 distinct names out of 4. The cloud devices share an
    // empty address and port 6800, so their P2PID alone keeps them apart.
    const struct {
        const char* label;
        QString body;          // empty: the configuration's own export
        bool twice;            // imported a second time
        const char* query;
        const char* expected;  // a pattern of the whole answer
        int leftOutPopup;      // 1: the left-out message is shown
        int logins;            // logins the new devices made
    } cases[] = {
        {"the same file again", QString(), false,
         "SELECT count(*) FROM TDevice; SELECT count(*) FROM TGroupChannel; SELECT Name FROM TGroup WHERE Name LIKE 'Site%' ORDER BY ID;",
         R"(2\n5\nSite "North" & <B>\nSite "North" & <B>\(\d{1,4}\))", 0, 0},
        {"name clashes with configured and imported devices",
         withGroup(1, QStringLiteral("Device 1"), QStringLiteral("172.16.0.1"))
             + withGroup(2, QStringLiteral("Device 1"), QStringLiteral("172.16.0.2")),
         false,
         "SELECT d.Name = g.Name FROM TDevice d JOIN TGroup g ON g.ID = d.GroupID WHERE d.Address LIKE '172.16.%';"
         "SELECT count(DISTINCT Name), count(*) FROM TDevice;"
         "SELECT c.Name || '@' || d.Name FROM TGroupChannel c JOIN TDevice d ON d.ID = c.DeviceID WHERE d.Address LIKE '172.16.%' ORDER BY c.Name;",
         R"(1\n1\n4\|4\nch 1@Device 1\(\d{1,4}\)\nch 2@Device 1\(\d{1,4}\))", 0, 2},
        {"P2P devices on one port, then one of them again",
         withGroup(1, QStringLiteral("Cloud A"), QString(), 6800, QStringLiteral("P2PAAA"), 18)
             + withGroup(2, QStringLiteral("Cloud B"), QString(), 6800, QStringLiteral("P2PBBB"), 18),
         true, "SELECT Name, Address, Port, P2PID, LoginType FROM TDevice WHERE P2PID <> '' ORDER BY Name;",
         R"(Cloud A\|\|6800\|P2PAAA\|18\nCloud B\|\|6800\|P2PBBB\|18)", 0, 2},
        {"encode 0 takes the credentials as written",
         device(7, 507, QStringLiteral("Plain"), QStringLiteral("172.16.1.7"), 9000, QString(), 0,
                QStringLiteral("plain user"), QStringLiteral("pl<ain>"), false)
             + group(507, 1, QStringLiteral("Plain")),
         false, "SELECT User = '%1', Password = '%2' FROM TDevice WHERE Name = 'Plain';", R"(1\|1)", 0, 1},
        {"a device whose group is missing is left out and named",
         device(8, 999, QStringLiteral("Homeless"), QStringLiteral("172.16.1.8"))
             + withGroup(9, QStringLiteral("Housed"), QStringLiteral("172.16.1.9")),
         false, "SELECT Name FROM TDevice WHERE Address LIKE '172.16.1.%';", R"(Housed)", 1, 1},
        {"a quote in a name", withGroup(3, QStringLiteral("Cam \"5\" & <x> 'y'"), QStringLiteral("172.16.2.1")), false,
         "SELECT Name FROM TDevice WHERE Address = '172.16.2.1'; SELECT Name FROM TGroupChannel WHERE Name = 'ch 3';",
         R"(Cam "5" & <x> 'y'\nch 3)", 0, 1},
        {"many new devices log in staggered", many, false, "SELECT count(*) FROM TDevice WHERE Address LIKE '172.18.%';",
         R"(31)", 0, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.xml"));
        Page p(2, kUserGroups);
        if (c.body.isEmpty())
            ASSERT_TRUE(p.table()->exportTo(path));
        else
            writeFile(path, tree(c.body));
        // Set up after the export above, which shows a popup with its path; the spy is meant to
        // see what the import shows.
        zt_fake::PopupSpy popups;
        recording_backend::reset();
        // Logins may be reported from other threads, so the set is guarded here, in the callback
        // and wherever it is read.
        QMutex lock;
        QSet<QString> logged;
        recording_backend::onCall("zt_device_login_ex", [&](const recording_backend::Call& call, void*) {
            const auto* param = reinterpret_cast<const device_login_param*>(call.raw.at(0));
            // This field carries the address, or the P2P ID for a device without one. A set is
            // used so that a device logging in twice counts once.
            const QString at = QJsonDocument::fromJson(QByteArray(param->json)).object().value("ip or id").toString();
            QMutexLocker l(&lock);
            logged << at;
        });
        // The fixture's two devices may log in as well; they are subtracted so that the count
        // covers the imported ones.
        const QSet<QString> configured = {QStringLiteral("10.0.1.1"), QStringLiteral("10.0.2.1")};
        ASSERT_TRUE(p.import(path));
        if (c.twice) {
            // The dump after the second import must equal the one after the first, groups and
            // channels included, not just the number of devices.
            const QString once = p.dump();
            ASSERT_TRUE(p.import(path));
            EXPECT_EQ(p.dump(), once) << "already configured: nothing added";
        }
        QString query = QLatin1String(c.query);
        // Filled in at run time because the database holds enciphered credentials even when the
        // file gave them plain. The other queries have no marker and are left as they are.
        if (query.contains(QLatin1String("%1")))
            query = query.arg(ZTCipher::MEncrypt(QStringLiteral("plain user")), ZTCipher::MEncrypt(QStringLiteral("pl<ain>")));
        const QString answer = p.sql(query);
        // The pattern is anchored at both ends, so an additional row in the answer fails the case.
        // Bars are escaped in the patterns because sqlcipher puts one between columns.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(%1)$").arg(QLatin1String(c.expected))).match(answer).hasMatch())
            << answer.toStdString();
        // Compared both ways: the message must appear in the case with a missing group and must
        // not appear in the others.
        EXPECT_EQ(popups.showedText(7251) || popups.lastText().startsWith(messagePrefix(7251)), c.leftOutPopup == 1);
        // Waits for at least the expected number, since logins are spread over time; the exact
        // comparison below then catches a surplus.
        EXPECT_TRUE(clienttest::waitFor([&] {
            QMutexLocker l(&lock);
            return (logged - configured).size() >= c.logins;
        }, 60000));
        QMutexLocker l(&lock);
        EXPECT_EQ((logged - configured).size(), c.logins);
    }
}

TEST(DeviceListFile, HostileFilesAreRefusedWholeAndChangeNothing)
{
    // A good device placed ahead of the fault in most cases. If the importer stored elements while
    // reading, this one would turn up in the dump.
    const QString ok = withGroup(1, QStringLiteral("Fine"), QStringLiteral("172.16.0.1"));
    auto repeat = [](int n, const std::function<QString(int)>& f) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += f(i);
        return s;
    };
    // Starts as one byte more than the limit, all spaces. Replacing the first six with the six
    // characters of the root tag keeps that size.
    QByteArray huge(DeviceListLimits::kMaxFileBytes + 1, ' ');
    huge.replace(0, 6, "<tree>");
    // Values sit just past a limit where there is one: 257 channels, port 65536, channel number
    // 256, and 2 to the power of 64 as an ID. The generated lists avoid tripping another rule
    // first. With too many channels, i = 450 belongs to device 2 as number 50, so no device gets
    // more than 200 and the total is what is refused.
    const struct {
        const char* label;
        QByteArray file;
        int message;
    } cases[] = {
        {"entity expansion",
         "<!DOCTYPE tree [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]><tree>" + ok.toUtf8() + "<Devices DeviceName=\"&c;\"/></tree>",
         7909},
        {"external entity",
         "<!DOCTYPE tree [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><tree>" + ok.toUtf8() + "<Devices DeviceName=\"&x;\"/></tree>",
         7909},
        {"document type", "<!DOCTYPE tree SYSTEM \"list.dtd\"><tree>" + ok.toUtf8() + "</tree>", 7909},
        {"oversize", huge, 7910},
        {"too many devices",
         tree(repeat(DeviceListLimits::kMaxDevices + 1, [](int i) { return device(quint64(i) + 10, 2, QStringLiteral("d"), QStringLiteral("172.20.%1.%2").arg(i / 250).arg(i % 250)); })),
         7911},
        {"too many groups", tree(repeat(DeviceListLimits::kMaxGroups + 1, [](int i) { return group(quint64(i) + 10, 1, QStringLiteral("g")); })),
         7911},
        {"too many channels",
         tree(repeat(DeviceListLimits::kMaxChannels + 1, [](int i) { return channel(quint64(i) + 1, 2, quint64(i / 200), i % 200, QString()); })),
         7911},
        {"a device counting too many channels", tree(ok + QStringLiteral("<Devices DeviceName=\"x\" ChannelNum=\"257\"/>")), 7912},
        {"a device given too many channels", tree(ok + repeat(257, [](int i) { return channel(quint64(i) + 100, 501, 1, i % 256, QString()); })),
         7912},
        {"a word for a port", tree(ok + QStringLiteral("<Devices DeviceName=\"x\" MediaPort=\"abc\"/>")), 7913},
        {"a port out of range", tree(ok + QStringLiteral("<Devices DeviceName=\"x\" MediaPort=\"65536\"/>")), 7913},
        {"an unknown vendor", tree(ok + QStringLiteral("<Devices DeviceName=\"x\" Protocol=\"7\"/>")), 7913},
        {"a negative login type", tree(ok + QStringLiteral("<Devices DeviceName=\"x\" m_nLoginType=\"-1\"/>")), 7913},
        {"a negative id", tree(ok + QStringLiteral("<Devices DeviceName=\"x\" nID=\"-5\"/>")), 7913},
        {"an id beyond 64 bits", tree(ok + QStringLiteral("<Groups GroupName=\"g\" ID=\"18446744073709551616\" ParentID=\"1\"/>")), 7913},
        {"a channel count with letters", tree(ok + QStringLiteral("<Devices DeviceName=\"x\" ChannelNum=\"4x\"/>")), 7913},
        {"a channel number out of range", tree(ok + QStringLiteral("<Channels ID=\"9\" number=\"256\"/>")), 7913},
        {"groups containing one another", tree(ok + group(20, 21, QStringLiteral("a")) + group(21, 22, QStringLiteral("b")) + group(22, 20, QStringLiteral("c"))),
         7914},
        {"a group its own parent", tree(ok + group(30, 30, QStringLiteral("self"))), 7914},
        {"ill-formed", "<tree>" + ok.toUtf8() + "<Devices DeviceName=\"x\"", 7916},
        {"not XML", "hello", 7916},
    };
    // One setup serves all the files, since none of them may alter it. A row that did get in would
    // fail its own case and the ones after it.
    Page p(2, kUserGroups);
    const QString before = p.dump();
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString path = dir.filePath(QStringLiteral("hostile.xml"));
        writeFile(path, c.file);
        zt_fake::PopupSpy popups;
        EXPECT_FALSE(p.table()->importFile(path));
        EXPECT_TRUE(popups.lastText().startsWith(messagePrefix(c.message))) << popups.lastText().toStdString();
        // Checked without waiting: a refused file must not have started the tree's part of the
        // import at all.
        EXPECT_FALSE(p.tree->importRunning());
        EXPECT_EQ(p.dump(), before);
    }
    // Files that cannot be read say so too.
    for (const QString& path : {dir.path(), dir.filePath(QStringLiteral("missing.xml"))}) {
        // The first path is a folder and the second does not exist; both give the message for an
        // unreadable file, not the one for ill-formed XML.
        zt_fake::PopupSpy popups;
        EXPECT_FALSE(p.table()->importFile(path));
        EXPECT_TRUE(popups.lastText().startsWith(messagePrefix(7915))) << popups.lastText().toStdString();
    }
    EXPECT_EQ(p.dump(), before);
}

TEST(DeviceListFile, AnExportThatCannotBeWrittenSaysSoAndLeavesNoFile)
{
    Page p(2);
    {
        zt_fake::PopupSpy popups;
        // This part needs no privileges, so it runs before the checks that may skip the rest of
        // the test.
        EXPECT_FALSE(p.table()->exportTo(QStringLiteral("/nonexistent-folder/list.xml")));
        EXPECT_TRUE(popups.lastText().startsWith(messagePrefix(7917))) << popups.lastText().toStdString();
    }
    if (geteuid() != 0)
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The mounts below must not reach the rest of the system. unshare gives the calling thread a
    // mount namespace of its own, and marking everything under the root private stops mounts from
    // spreading back to the namespace it came from.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no private mount namespace here";
    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("full")), readOnly = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(full);
    QDir().mkpath(readOnly);
    ASSERT_EQ(mount("tmpfs", QFile::encodeName(full).constData(), "tmpfs", 0, "size=64k"), 0);
    // A read-only mount is used instead of folder permissions, because root, which this part
    // requires, may write regardless of permission bits.
    ASSERT_EQ(mount("tmpfs", QFile::encodeName(readOnly).constData(), "tmpfs", MS_RDONLY, "size=64k"), 0);
    {
        // Fill the small disk to its last block.
        QFile filler(full + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // The flush belongs to the condition: QFile buffers writes, so a full disk may show only
        // when the buffer is handed to the system. At 64 KiB in blocks of 4 KiB the loop ends
        // after about 16 rounds.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    for (const QString& folder : {full, readOnly}) {
        SCOPED_TRACE(folder.toStdString());
        zt_fake::PopupSpy popups;
        EXPECT_FALSE(p.table()->exportTo(folder + QStringLiteral("/list.xml")));
        EXPECT_TRUE(popups.lastText().startsWith(messagePrefix(7917))) << popups.lastText().toStdString();
        // Hidden files are listed too, so a temporary file with a leading dot would be found. The
        // filler is then taken off the list; the read-only folder has none.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("filler"));
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
    // Detached before the temporary folder is removed at the end of the test, as a folder that is
    // still a mount point cannot be deleted. MNT_DETACH works even if something still has a file
    // open there.
    umount2(QFile::encodeName(full).constData(), MNT_DETACH);
    umount2(QFile::encodeName(readOnly).constData(), MNT_DETACH);
}

TEST(DeviceListFile, TheTablesButtonsExportAndImportThroughTheirFileDialogs)
{
    QTemporaryDir dir;
    Page p(2, kUserGroups);
    // Finds a button by the text of its tooltip, looked up by number so that the language in use
    // does not matter. Returns null if none matches, which is asserted before the first click.
    auto button = [&](int tip) -> QPushButton* {
        for (QPushButton* b : p.table()->findChildren<QPushButton*>())
            if (b->toolTip() == LoadStringFromID(tip))
                return b;
        return nullptr;
    };
    // Answers the next file dialog with path.
    auto answer = [](const QString& path, QString* filter) {
        // Has to be queued before the click, because click() does not return until the dialog is
        // closed. The timer fires inside the dialog's own event loop and waits there until the
        // dialog is visible.
        QTimer::singleShot(0, [path, filter] {
            QFileDialog* shown = nullptr;
            EXPECT_TRUE(clienttest::waitFor([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* d = qobject_cast<QFileDialog*>(w))
                        if (d->isVisible())
                            shown = d;
                return shown != nullptr;
            }, 10000));
            if (!shown)
                return;
            *filter = shown->nameFilters().join(QLatin1Char(';'));
            shown->selectFile(path);
            // Called by name because accept() is protected in QFileDialog.
            QMetaObject::invokeMethod(shown, "accept");
        });
    };
    QPushButton* exportButton = button(612);
    QPushButton* importButton = button(611);
    ASSERT_TRUE(exportButton && importButton);
    EXPECT_TRUE(exportButton->isVisible() && importButton->isVisible());
    QString filter;
    // Chosen with .txt on purpose: the button must apply the same renaming as a direct exportTo,
    // so the file appears with .xml.
    answer(dir.filePath(QStringLiteral("from the button.txt")), &filter);
    exportButton->click();
    const QString written = dir.filePath(QStringLiteral("from the button.xml"));
    EXPECT_TRUE(QFile::exists(written));
    EXPECT_EQ(filter, QStringLiteral("xml(*.xml)"));

    // The groups come back under new names; the devices are there already.
    answer(written, &filter);
    importButton->click();
    EXPECT_EQ(filter, QStringLiteral("*.xml"));
    // The click ends once the file has been accepted; storing it goes on, so the rows are counted
    // after the tree has finished.
    ASSERT_TRUE(clienttest::waitFor([&] { return !p.tree->importRunning(); }, 60000));
    // Two Site groups are the original and its renamed copy, and the device count stays at two.
    EXPECT_EQ(p.sql(QStringLiteral("SELECT count(*) FROM TGroup WHERE Name LIKE 'Site%'; SELECT count(*) FROM TDevice;")),
              QStringLiteral("2\n2"));
}
