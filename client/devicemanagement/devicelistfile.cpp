/*
 * Moves the device list between memory and an XML file, and plans what an import adds. Reading
 * runs from read into parse, which checks each entry before keeping it and empties the result on a
 * refusal, so a caller gets the whole list or nothing. The way out is toXml for the text,
 * exportPath for the name and write for the file. DeviceListImport::plan then builds new device,
 * group and channel objects from an accepted file, leaving out devices already configured, and
 * owns whatever its maps still hold.
 */
#include "devicelistfile.h"

#include "deviceiteminfo.h"
#include "ztchanneldata.h"
#include "ztcipher.h"
#include "ztgroupdata.h"
#include "ztxmltext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

using namespace DeviceListLimits;

namespace {

// Reads the attributes of one element; the first bad number is kept.
class Attributes
{
public:
    explicit Attributes(const QXmlStreamAttributes& a) : m_a(a) {}

    // An absent attribute and an empty one both give an empty text, so callers cannot tell them
    // apart.
    QString text(const char* name) const { return m_a.value(QLatin1String(name)).toString(); }

    // A missing or empty value is 0; a present one must be a decimal number
    // of the range.
    qint64 number(const char* name, qint64 lo, qint64 hi)
    {
        // A bad value also returns 0, so the caller has to ask failed() before keeping the entry.
        // With a range of 0 to 3, " 3 " gives 3, while "4" and "0x1" are recorded as bad.
        const QString t = text(name).trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const qint64 v = t.toLongLong(&ok, 10);
        if (!ok || v < lo || v > hi) {
            fail(name, t);
            return 0;
        }
        return v;
    }
    quint64 id(const char* name)
    {
        // Ids use the full unsigned 64-bit range, which number could not return. A leading sign is
        // refused even when valid digits follow it.
        const QString t = text(name).trimmed();
        if (t.isEmpty())
            return 0;
        bool ok = false;
        const quint64 v = t.toULongLong(&ok, 10);
        if (!ok || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
            fail(name, t);
            return 0;
        }
        return v;
    }
    bool failed() const { return !m_bad.isEmpty(); }
    QString bad() const { return m_bad; }

private:
    void fail(const char* name, const QString& value)
    {
        // Later failures do not replace the first, and the value is cut to 40 characters so that a
        // huge attribute cannot fill the message.
        if (m_bad.isEmpty())
            m_bad = QStringLiteral("%1=\"%2\"").arg(QLatin1String(name), value.left(40));
    }
    const QXmlStreamAttributes m_a;
    QString m_bad;
};

constexpr qint64 kInt32Max = std::numeric_limits<qint32>::max();
constexpr qint64 kInt32Min = std::numeric_limits<qint32>::min();
// Vendor types 0 to 3 and login types 0 to 18 are all there are.
constexpr int kMaxVendor = 3;
constexpr int kMaxLoginType = 18;

// what is taken by value: it may be a part of out.
int refuse(DeviceListFile& out, QString* detail, int why, QString what)
{
    // Emptying out here lets each check refuse in a single statement without leaving a half-read
    // list behind. The detail is optional.
    out = DeviceListFile();
    if (detail)
        *detail = what;
    return why;
}

QString decipher(const QString& text, bool encoded)
{
    // Credentials in a file without encode="1" are plain text and are taken as they stand.
    return encoded ? ZTCipher::MDecrypt(text) : text;
}

// The most attributes any element of data can have, counted without the
// reader: an attribute value cannot hold '<' and each attribute has its
// '=', so every start tag's attributes lie between one '<' and the next,
// whatever the reader makes of the markup. Comments and text count too,
// which only ever counts more.
int mostAttributes(const QByteArray& data)
{
    // For <a x="1" y="2"><b z="3"> the run reaches 2, starts again at the second '<' and ends at
    // 1, so the result is 2.
    int most = 0, run = 0;
    for (const char ch : data) {
        if (ch == '<')
            run = 0;
        else if (ch == '=' && ++run > most)
            most = run;
    }
    return most;
}

} // namespace

int DeviceListFile::read(const QString& path, DeviceListFile& out, QString* detail)
{
    out = DeviceListFile();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(out, detail, RefusedUnreadable, f.errorString());
    // Asking the size first refuses a huge file before any of it is loaded.
    if (f.size() > kMaxFileBytes)
        return refuse(out, detail, RefusedSize, QString::number(kMaxFileBytes / (1024 * 1024)));
    // A file that grows meanwhile is read no further than the limit.
    const QByteArray data = f.read(kMaxFileBytes + 1);
    // A failed read can return fewer bytes and look like a short file, so the error is asked
    // before the data is used.
    if (f.error() != QFileDevice::NoError)
        return refuse(out, detail, RefusedUnreadable, f.errorString());
    // The read asked for one byte beyond the limit: a file exactly at the limit passes, and a
    // longer one shows itself here.
    if (data.size() > kMaxFileBytes)
        return refuse(out, detail, RefusedSize, QString::number(kMaxFileBytes / (1024 * 1024)));
    return parse(data, out, detail);
}

int DeviceListFile::parse(const QByteArray& data, DeviceListFile& out, QString* detail)
{
    out = DeviceListFile();
    // The size is checked again because parse can be called with bytes that did not come through
    // read.
    if (data.size() > kMaxFileBytes)
        return refuse(out, detail, RefusedSize, QString::number(kMaxFileBytes / (1024 * 1024)));
    // This has to come before the reader runs, since by the time it reports an element it has
    // already worked through all its attributes.
    if (mostAttributes(data) > kMaxAttributesPerElement)
        return refuse(out, detail, RefusedAttributes, QString::number(kMaxAttributesPerElement));
    QXmlStreamReader xml(data);
    QHash<quint64, int> perDevice;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // The exported format uses neither, and stopping at the declaration means no entity
        // defined there is ever expanded. Predefined ones such as &amp; arrive as ordinary text
        // and still work.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return refuse(out, detail, RefusedDeclarations, QString());
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        // Depth 1 is the root, whose name is not checked, and entries are its direct children. In
        // <tree><Devices/><x><Devices/></x></tree> the first Devices is read and the second, at
        // depth 3, is skipped.
        if (depth != 2)
            continue;
        // Set for an element of any name, so a file with unknown content can be told from one with
        // an empty root even though both give empty lists.
        out.hasChildren = true;
        Attributes a(xml.attributes());
        const QStringRef tag = xml.name();
        if (tag == QLatin1String("Devices")) {
            // Checked before the entry is added: exactly kMaxDevices devices pass and the next one
            // refuses the whole file.
            if (out.devices.size() >= kMaxDevices)
                return refuse(out, detail, RefusedCounts, QString::number(kMaxDevices));
            Device d;
            d.name = a.text("DeviceName");
            d.address = a.text("IP");
            d.kind = a.text("DeviceType");
            d.vendor = int(a.number("Protocol", 0, kMaxVendor));
            d.protocolName = a.text("AgreementType");
            d.port = quint16(a.number("MediaPort", 0, 65535));
            // The full 32-bit range is allowed here so that too large a count is refused below
            // with the device's name and not as a bad number.
            d.channelCount = quint32(a.number("ChannelNum", 0, std::numeric_limits<quint32>::max()));
            d.p2pId = a.text("P2PID");
            d.loginType = int(a.number("m_nLoginType", 0, kMaxLoginType));
            d.id = a.id("nID");
            d.groupId = a.id("GroupID");
            const bool encoded = a.number("encode", kInt32Min, kInt32Max) == 1;
            d.user = decipher(a.text("UserName"), encoded);
            d.password = decipher(a.text("Password"), encoded);
            // Failed numbers read as 0, so the entry must not be added before this check. A port
            // of 70000, for example, refuses the file with MediaPort="70000" as the detail.
            if (a.failed())
                return refuse(out, detail, RefusedNumber, a.bad());
            if (d.channelCount > quint32(kMaxChannelsPerDevice))
                return refuse(out, detail, RefusedDeviceChannels, d.name);
            out.devices << d;
        } else if (tag == QLatin1String("Groups")) {
            if (out.groups.size() >= kMaxGroups)
                return refuse(out, detail, RefusedCounts, QString::number(kMaxGroups));
            Group g;
            g.name = a.text("GroupName");
            g.id = a.id("ID");
            g.parentId = a.id("ParentID");
            if (a.failed())
                return refuse(out, detail, RefusedNumber, a.bad());
            out.groups << g;
        } else if (tag == QLatin1String("Channels")) {
            if (out.channels.size() >= kMaxChannels)
                return refuse(out, detail, RefusedCounts, QString::number(kMaxChannels));
            Channel c;
            c.id = a.id("ID");
            c.groupId = a.id("GroupID");
            c.deviceId = a.id("DeviceID");
            c.name = a.text("ChannelName");
            c.number = int(a.number("number", 0, kMaxChannelsPerDevice - 1));
            c.streamType = int(a.number("StreamType", kInt32Min, kInt32Max));
            if (a.failed())
                return refuse(out, detail, RefusedNumber, a.bad());
            // The count goes by the device id the channel names, whether or not such a device is
            // in the file. Channels without a DeviceID share the count of id 0.
            if (++perDevice[c.deviceId] > kMaxChannelsPerDevice)
                return refuse(out, detail, RefusedDeviceChannels, QString::number(c.deviceId));
            out.channels << c;
        }
    }
    // The loop also ends at a markup error, so entries may have been collected by now; refuse
    // discards them.
    if (xml.hasError())
        return refuse(out, detail, RefusedIllFormed,
                      QStringLiteral("%1: %2").arg(xml.lineNumber()).arg(xml.errorString()));
    // Parents must lead to the top group or out of the file, never round.
    QHash<quint64, quint64> parentOf;
    // Of several groups with one id the last parent counts, just as plan keeps the last entry.
    for (const Group& g : out.groups)
        parentOf.insert(g.id, g.parentId);
    for (const Group& g : out.groups) {
        QSet<quint64> seen;
        quint64 at = g.id;
        // The walk ends at the top group 1 or at an id the file does not define. With group 5
        // under 6 and 6 under 5, it starts at 5, goes to 6 and comes back to 5, which is already
        // in seen, so the file is refused. A group that is its own parent is caught the same way.
        while (at != 1 && parentOf.contains(at)) {
            if (seen.contains(at))
                return refuse(out, detail, RefusedCycle, g.name);
            seen.insert(at);
            at = parentOf.value(at);
        }
    }
    return Accepted;
}

QByteArray DeviceListFile::toXml(const QList<DeviceIteminfo*>& devices, const QMap<quint64, ztGroupData*>& groups,
                                 const QMap<quint64, ztChannelData*>& channels)
{
    // Device texts (a name from an HTTP-API device may hold a lone UTF-16
    // surrogate) lose the characters XML cannot carry.
    QByteArray data;
    QXmlStreamWriter w(&data);
    w.setAutoFormatting(true);
    w.writeStartElement(QStringLiteral("tree"));
    for (const DeviceIteminfo* d : devices) {
        if (!d)
            continue;
        w.writeEmptyElement(QStringLiteral("Devices"));
        w.writeAttribute(QStringLiteral("DeviceName"), ztXmlText(d->m_Name));
        w.writeAttribute(QStringLiteral("IP"), ztXmlText(d->m_Address));
        w.writeAttribute(QStringLiteral("DeviceType"), ztXmlText(d->m_EquipmentType));
        w.writeAttribute(QStringLiteral("Protocol"), QString::number(int(d->m_FactoryType)));
        w.writeAttribute(QStringLiteral("AgreementType"), ztXmlText(d->m_AgreementType));
        w.writeAttribute(QStringLiteral("MediaPort"), QString::number(d->m_Port));
        w.writeAttribute(QStringLiteral("ChannelNum"), QString::number(quint32(d->m_ChannelNum)));
        w.writeAttribute(QStringLiteral("P2PID"), ztXmlText(d->m_P2PID));
        w.writeAttribute(QStringLiteral("m_nLoginType"), QString::number(d->m_LoginType));
        // Written unsigned, as parse reads ids without a sign; plan casts the value back to the
        // same signed id.
        w.writeAttribute(QStringLiteral("nID"), QString::number(quint64(d->m_ID)));
        w.writeAttribute(QStringLiteral("GroupID"), QString::number(d->m_GroupID));
        // This has to agree with the two MEncrypt calls below: parse deciphers the user name and
        // password only when encode is 1.
        w.writeAttribute(QStringLiteral("encode"), QStringLiteral("1"));
        w.writeAttribute(QStringLiteral("Password"), ZTCipher::MEncrypt(d->m_Password));
        w.writeAttribute(QStringLiteral("UserName"), ZTCipher::MEncrypt(d->m_User));
    }
    for (const ztGroupData* g : groups) {
        if (!g)
            continue;
        w.writeEmptyElement(QStringLiteral("Groups"));
        w.writeAttribute(QStringLiteral("GroupName"), ztXmlText(g->m_name));
        w.writeAttribute(QStringLiteral("ID"), QString::number(g->m_id));
        w.writeAttribute(QStringLiteral("ParentID"), QString::number(g->m_parentId));
    }
    for (const ztChannelData* c : channels) {
        if (!c)
            continue;
        w.writeEmptyElement(QStringLiteral("Channels"));
        w.writeAttribute(QStringLiteral("ID"), QString::number(c->m_id));
        w.writeAttribute(QStringLiteral("GroupID"), QString::number(c->m_groupId));
        w.writeAttribute(QStringLiteral("DeviceID"), QString::number(c->m_deviceId));
        w.writeAttribute(QStringLiteral("ChannelName"), ztXmlText(c->m_name));
        w.writeAttribute(QStringLiteral("number"), QString::number(c->m_chNo));
        w.writeAttribute(QStringLiteral("StreamType"), QString::number(c->m_streamType));
    }
    // The root must be closed before the error check, so that a failure in this last write is seen
    // too.
    w.writeEndElement();
    // A writer that failed once writes nothing more: never a half document.
    if (w.hasError())
        return QByteArray();
    data.append('\n');
    return data;
}

QString DeviceListFile::exportPath(const QString& chosen)
{
    const QFileInfo fi(chosen);
    QString name = fi.fileName();
    // The name is cut at its first dot, so "site.old.txt" becomes "site.xml" and "site" gets the
    // ending added. Dots in the directory are left alone, since only the file name is cut.
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return QDir(fi.path()).filePath(name + QStringLiteral(".xml"));
}

bool DeviceListFile::write(const QString& path, const QByteArray& data, QString* error)
{
    // The credentials in it are under the client's own key: owner only.
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target at commit, so an existing
    // export stays whole until the new one is complete.
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // Set before the first byte is written, so the credentials are never in the file under wider
    // rights.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as a failure, and flush brings out errors that buffering would hold
    // back.
    if (f.write(data) != data.size() || !f.flush()) {
        // The message is taken before cancelWriting, which sets an error of its own.
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        // After cancelWriting, commit only discards the temporary file and leaves the target as it
        // was.
        f.commit();
        return false;
    }
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// --- the import's plan ----------------------------------------------------------

DeviceListImport::~DeviceListImport()
{
    // Objects the caller wants to keep must be out of the maps by now.
    clear();
}

void DeviceListImport::clear()
{
    // The maps have to be emptied after the deletes, because plan and the destructor both come
    // through here and would otherwise free the same objects twice.
    qDeleteAll(devices);
    qDeleteAll(groups);
    qDeleteAll(channels);
    devices.clear();
    groups.clear();
    channels.clear();
    leftOutGroups.clear();
    newNames.clear();
}

QString DeviceListImport::uniqueName(const QString& name, const QSet<QString>& taken)
{
    // A free name stays as it is. If "Gate" is taken, the result is a form such as "Gate(4821)".
    if (!taken.contains(name))
        return name;
    auto candidate = [&](int n) { return QStringLiteral("%1(%2)").arg(name).arg(n); };
    for (int tries = 0; tries < 64; ++tries) {
        const QString c = candidate(int(QRandomGenerator::global()->bounded(10000)));
        if (!taken.contains(c))
            return c;
    }
    // After 64 random misses the numbers are tried in order, so a free one is found as long as any
    // of the 10000 is left.
    for (int n = 0; n < 10000; ++n)
        if (!taken.contains(candidate(n)))
            return candidate(n);
    return candidate(int(QRandomGenerator::global()->bounded(10000)));
}

void DeviceListImport::plan(const DeviceListFile& file, const QList<DeviceIteminfo*>& configured,
                            const QStringList& groupNames)
{
    clear();
    QSet<QString> deviceNames;
    for (const DeviceIteminfo* c : configured)
        if (c)
            deviceNames.insert(c->m_Name);
    QSet<quint64> leftOutDevices;
    for (const DeviceListFile::Device& d : file.devices) {
        bool already = false;
        for (const DeviceIteminfo* c : configured) {
            if (!c)
                continue;
            // The same address on another port is a different device. Empty addresses and empty
            // P2P ids never match, and the P2P id counts only for an entry whose login type is not
            // 0.
            if ((!d.address.isEmpty() && c->m_Address == d.address && c->m_Port == d.port)
                || (d.loginType != 0 && !d.p2pId.isEmpty() && c->m_P2PID == d.p2pId)) {
                already = true;
                break;
            }
        }
        if (already) {
            // The group and the device id are both noted, because the group loop, the channel loop
            // and impDelGroup each leave out what belongs to this device.
            leftOutGroups.insert(d.groupId, d.id);
            leftOutDevices.insert(d.id);
            continue;
        }
        // A later entry of the same id replaces the earlier one.
        if (DeviceIteminfo* earlier = devices.take(d.id)) {
            // Releasing the earlier name first lets the replacement have it: two entries with id 7
            // both called "Gate" end as one "Gate", not as "Gate(12)".
            deviceNames.remove(earlier->m_Name);
            newNames.remove(d.id);
            delete earlier;
        }
        const QString name = uniqueName(d.name, deviceNames);
        deviceNames.insert(name);
        // Only renamed devices are listed here, by id with the new name.
        if (name != d.name)
            newNames.insert(d.id, name);
        auto* o = new DeviceIteminfo(true, nullptr);
        o->m_Name = name;
        o->m_Address = d.address;
        o->m_Port = d.port;
        o->m_User = d.user;
        o->m_Password = d.password;
        o->m_ChannelNum = int(d.channelCount);
        o->m_FactoryType = VendorType(d.vendor);
        o->m_AgreementType = d.protocolName;
        o->m_P2PID = d.p2pId;
        o->m_HasP2PID = !d.p2pId.isEmpty();
        o->m_EquipmentType = d.kind;
        o->m_LoginType = d.loginType;
        o->m_GroupID = d.groupId;
        o->m_ID = qint64(d.id);
        devices.insert(d.id, o);
    }
    // A device's own group carries the device's final name.
    QHash<quint64, QString> ownGroupName;
    // Built after the device loop, when renaming and replacing are over and the names are final.
    for (const DeviceIteminfo* o : devices)
        ownGroupName.insert(o->m_GroupID, o->m_Name);
    QSet<QString> taken(groupNames.begin(), groupNames.end());
    for (const DeviceListFile::Group& g : file.groups) {
        // Group 1 is the top group and is never created from a file; the other groups skipped
        // belong to devices left out above.
        if (g.id == 1 || leftOutGroups.contains(g.id))
            continue;
        if (ztGroupData* earlier = groups.take(g.id)) {
            taken.remove(earlier->m_name);
            delete earlier;
        }
        // A device's own group skips uniqueName on purpose: if the device became "Gate(12)", its
        // group must read "Gate(12)" as well.
        const QString name = ownGroupName.contains(g.id) ? ownGroupName.value(g.id) : uniqueName(g.name, taken);
        taken.insert(name);
        auto* o = new ztGroupData;
        o->m_name = name;
        o->m_id = g.id;
        o->m_parentId = g.parentId;
        groups.insert(g.id, o);
    }
    for (const DeviceListFile::Channel& c : file.channels) {
        if (leftOutDevices.contains(c.deviceId))
            continue;
        // A later channel with the same id replaces the earlier one; with no earlier one, take
        // gives null and the delete does nothing.
        delete channels.take(c.id);
        auto* o = new ztChannelData;
        o->m_id = c.id;
        o->m_groupId = c.groupId;
        o->m_deviceId = c.deviceId;
        o->m_name = c.name;
        o->m_chNo = c.number;
        o->m_streamType = c.streamType;
        // A channel whose device is not among the new ones is still kept, only without a device
        // name set here.
        if (const DeviceIteminfo* d = devices.value(c.deviceId, nullptr))
            o->m_deviceName = d->m_Name;
        channels.insert(c.id, o);
    }
    // Runs last because it needs all new groups and devices in place to see which groups have lost
    // their parent.
    impDelGroup();
}

void DeviceListImport::impDelGroup()
{
    // Groups that hold a newly imported device must survive the clean-up below.
    QSet<quint64> deviceGroups;
    for (const DeviceIteminfo* d : devices)
        deviceGroups.insert(d->m_GroupID);
    // Removing a group can orphan one already visited, so passes repeat until one removes nothing.
    // Say group 9 was left out, 8 lies under 9 and 5 under 8: if 5 is visited before 8, the first
    // pass removes 8, the second removes 5 and the third ends the loop.
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = groups.begin(); it != groups.end();) {
            ztGroupData* g = it.value();
            if (!leftOutGroups.contains(g->m_parentId)) {
                ++it;
                continue;
            }
            // Such a group moves to the top group, so its device keeps a place in the tree. Its
            // own id is not marked as left out, so the groups under it stay too.
            if (deviceGroups.contains(g->m_id)) {
                g->m_parentId = 1;
                ++it;
                continue;
            }
            // Marking the removed group is what makes its children go in turn; the 0 stands where
            // a device id would be, as no device caused this entry.
            leftOutGroups.insert(g->m_id, 0);
            delete g;
            it = groups.erase(it);
            changed = true;
        }
    }
}
