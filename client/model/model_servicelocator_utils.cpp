// The registry's conversions and look-ups: packed date-times, channel names,
// vendors, the record file size limit, the device-login objects' fields and
// a name by id.
#include "model_servicelocator.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "deviceiteminfo.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

// Packs the year into the low 16 bits and then one byte each for month, day, hour, minute and
// second. "2024-03-05 06:07:08" becomes 0x00080706050307E8. As the seconds sit highest, comparing
// two packed values as numbers does not order them by time.
DateTime Model_ServiceLocator::getDateTime(const QString& text)
{
    const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QDate d = t.date();
    const QTime h = t.time();
    // An invalid text gives year, month and day 0 and 255 in the time
    // fields (QTime's -1, cut to a byte).
    const uint64_t year = uint64_t(d.isValid() ? d.year() : 0) & 0xFFFF;
    const uint64_t month = uint64_t(d.isValid() ? d.month() : 0) & 0xFF;
    const uint64_t day = uint64_t(d.isValid() ? d.day() : 0) & 0xFF;
    const uint64_t hour = uint64_t(h.hour()) & 0xFF;
    const uint64_t minute = uint64_t(h.minute()) & 0xFF;
    const uint64_t second = uint64_t(h.second()) & 0xFF;
    return year | month << 16 | day << 24 | hour << 32 | minute << 40 | second << 48;
}

// Unpacks by writing the fields as text and parsing it again, so the parser does the range checks:
// a value of 0, or one packed from an invalid text, comes back as an invalid QDateTime.
QDateTime Model_ServiceLocator::getQDateTime(DateTime v)
{
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(v & 0xFFFF), int((v >> 16) & 0xFF),
                                           int((v >> 24) & 0xFF), int((v >> 32) & 0xFF), int((v >> 40) & 0xFF),
                                           int((v >> 48) & 0xFF));
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The device numbers its analog channels first and the others after them, and each kind is counted
// from 1. With 4 analog channels, m_chNo 3 is text 1161 with 4, and m_chNo 4 is text 1162 with 1.
// Without a device the analog count is 0, so text 1162 is used.
QString Model_ServiceLocator::getChName(ztChannelData* channel)
{
    if (!channel)
        return QString();
    DeviceIteminfo* d = channel->getDevice();
    const qint64 analog = d ? d->m_AnalogNum : 0;
    const qint64 n = channel->m_chNo;
    if (n < analog)
        return QStringLiteral("%1%2").arg(LoadStringFromID(1161)).arg(n + 1);
    return QStringLiteral("%1%2").arg(LoadStringFromID(1162)).arg(n - analog + 1);
}

int Model_ServiceLocator::getChFactoryType(ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    // 4 stands for no channel or no device; getFileFactoryType gives the same value for a file
    // that does not exist.
    return d ? int(d->m_FactoryType) : 4;
}

bool Model_ServiceLocator::isSupportVideoZoom(ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    return d && d->isSupportVideoZoom();
}

int Model_ServiceLocator::getFileFactoryType(const QString& path)
{
    if (!QFileInfo::exists(path))
        return 4;
    // Only the piece after the last underscore counts: "ch1_0800_hik.mp4" leaves "hik.mp4" and
    // gives 1. The match is case-sensitive, and a path without an underscore is searched whole,
    // folders included.
    const QString last = path.split(QLatin1Char('_')).last();
    if (last.contains(QLatin1String("hik")))
        return 1;
    if (last.contains(QLatin1String("dh")))
        return 2;
    return 0;
}

int Model_ServiceLocator::getVideoMaxSize()
{
    const int v = ZTAppSettings::instance()->maxSize.value();
    // Settings 0 to 3 give 1024, 2048, 3072 and 4096; any other value falls back to 512.
    return v >= 0 && v <= 3 ? 1024 * (v + 1) : 512;
}

// True only when the first version is strictly newer. Parts compare as numbers, so V1.10 is above
// V1.9, and missing parts count as 0, so V1.2 and V1.2.0 are equal and give false. The first
// character is dropped whatever it is, so both texts need their letter.
bool Model_ServiceLocator::compareSoftVer(const QString& first, const QString& second)
{
    // "V1.2.3": the leading letter dropped, then part by part from the left.
    const QStringList a = first.mid(1).split(QLatin1Char('.'));
    const QStringList b = second.mid(1).split(QLatin1Char('.'));
    for (int i = 0; i < qMax(a.size(), b.size()); ++i) {
        const int x = i < a.size() ? a.at(i).toInt() : 0;
        const int y = i < b.size() ? b.at(i).toInt() : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QString Model_ServiceLocator::getNameByID(const QString& table, qint64 id)
{
    // The table name goes into the statement: only a plain name is taken.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(table).hasMatch())
        return QString();
    QString name;
    // The callback writes to the local name by reference, so it has to finish before sendSqlexec
    // returns. A closed database, a failed query or an unknown id leaves the name empty.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        QSqlQuery q(db->getDB());
        // A placeholder can stand only for a value, so the table name is put into the text while
        // the id is bound.
        q.prepare(QStringLiteral("SELECT Name FROM '%1' WHERE ID = :id").arg(table));
        q.bindValue(QStringLiteral(":id"), id);
        if (q.exec() && q.next())
            name = q.value(0).toString();
    });
    return name;
}

void Model_ServiceLocator::fillDevParam(const QString& address, int port, const QString& user,
                                        const QString& password)
{
    QString addr = address;
    addr.remove(QRegularExpression(QStringLiteral("\\s")));
    // Addresses only: the P2P forms of the address come with the device
    // add page.
    const int loginType = 0;
    // Both login objects get the same values, and either may be absent. The port is cut to 16
    // bits, so callers should pass 0-65535.
    auto fill = [&](DeviceIteminfo* d) {
        d->m_Address = addr;
        d->m_P2PID = addr;
        d->m_Port = quint16(port);
        d->m_User = user;
        d->m_Password = password;
        d->m_LoginType = loginType;
        d->m_FactoryType = VendorType_ZT;
    };
    if (DeviceIteminfo* second = getDevForDevLoginEx())
        fill(second);
    if (DeviceIteminfo* first = getDevForDevLogin())
        fill(first);
}
