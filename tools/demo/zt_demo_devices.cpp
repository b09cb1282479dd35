// zt_demo_devices: puts the simulator's recorders into a client's base
// database as configured devices (one group each under the top group),
// through the client's own database layer, so the program's first start
// logs them in. Makes the database from the template when it is missing,
// keyed as the program keys a fresh copy; adds nothing when it already
// holds devices. With an ONVIF port (0: none) it also adds the simulated
// ONVIF camera of that port (protocol ONVIF) in a group of its own. With the
// last three arguments it also gives the first recorder's first two channels
// a week-long local record strategy in the "Local" database (made from its
// template when missing), switched on, and makes the save folder the current
// local record folder of the settings ("-" for the three: no local
// recording). With the two after them the first recorder's first channel
// has its motion linked to pop-up video, recording and sound in the "Alarm"
// database (made from its template when missing; every channel made here
// gets its six linkage rows) and the settings switch pop-ups on. The first
// start also gets an e-map: a drawn floor plan in the "E-Map" folder beside
// the settings file with hotspots of the first recorder's channels (the
// second with the dome picture), and the attendance rules of a day shift.
//
//   zt_demo_devices <settings file> <base.db> <template base.db> <first port> <count> <user> <password>
//                   [<onvif port> [<Local.db> <template Local.db> <record folder> [<Alarm.db> <template Alarm.db>]]]
#include "databasework.h"
#include "deviceiteminfo.h"
#include "ztdatabase.h"
#include "ztdbsettings.h"
#include "ztequipmenttable.h"
#include "ztchanneldata.h"
#include "ztgroupchtable.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"
#include "ztsqlstatement.h"
#include "zt_demo_attendance.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

// The demo strategy: every half hour of the week, the sub stream, files of
// five minutes (the shortest the page offers); its channels checked and switched on; the record folder
// current with a 1 GB reserve.
int demoLocalRecording(const QString& settings, const QString& localPath, const QString& localTemplate,
                       const QString& folder, const QList<quint64>& channels)
{
    if (!QFileInfo::exists(localPath) && !QFile::copy(localTemplate, localPath)) {
        std::fprintf(stderr, "zt_demo_devices: cannot copy the Local template to %s\n", qPrintable(localPath));
        return 1;
    }
    QFile::setPermissions(localPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataBaseWrap* local = DataBaseWrap::getSqlDB(QStringLiteral("Local"));
    local->setDBpath(localPath);
    bool ok = false;
    local->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        QSqlQuery q(db->getDB());
        QString day;
        for (int i = 0; i < 48; ++i)
            day += QStringLiteral("1,");
        q.prepare(QStringLiteral("INSERT INTO TLocalRecordStrategy (Name, LocalRecordStreamType, RecordType, "
                                 "TemplateType, SundayPlan, MondayPlan, TuesdayPlan, WednesdayPlan, ThursdayPlan, "
                                 "FridayPlan, SaturdayPlan, switchFileTime) VALUES (?,1,0,0,?,?,?,?,?,?,?,5)"));
        q.addBindValue(QStringLiteral("Plan-1"));
        for (int d = 0; d < 7; ++d)
            q.addBindValue(day);
        if (!q.exec())
            return;
        const QVariant strategy = q.lastInsertId();
        ok = true;
        for (quint64 ch : channels) {
            QSqlQuery row(db->getDB());
            row.prepare(QStringLiteral("INSERT INTO TLocalRecordSchedule (ChannelID, StrategyID, IsChecked, IsStart) "
                                       "VALUES (?,?,1,1)"));
            row.addBindValue(qulonglong(ch));
            row.addBindValue(strategy);
            ok = row.exec() && ok;
        }
    });
    DataBaseWrap::releaseDB(QStringLiteral("Local"));
    QDir().mkpath(folder);
    QSettings ini(settings, QSettings::IniFormat);
    ini.remove(QStringLiteral("LocalRecordSaveMng"));
    ini.beginWriteArray(QStringLiteral("LocalRecordSaveMng"), 1);
    ini.setArrayIndex(0);
    ini.setValue(QStringLiteral("Filepath"), folder);
    ini.setValue(QStringLiteral("status"), 2);
    ini.setValue(QStringLiteral("reservedSize"), quint64(1024));
    ini.setValue(QStringLiteral("retainSize"), QStringLiteral("1.000"));
    ini.endArray();
    ini.setValue(QStringLiteral("LocalRecordSaveMng/curSavePathInfoIndex"), 0);
    ini.sync();
    std::printf("zt_demo_devices: local recording of %d channel(s) into %s\n", int(channels.size()), qPrintable(folder));
    return ok ? 0 : 1;
}

// The demo's linkage: six default rows per channel, the first channel's
// motion with pop-up, recording and sound; pop-ups switched on.
int demoAlarmLinkage(const QString& settings, const QString& alarmPath, const QString& alarmTemplate,
                     const QList<quint64>& channels)
{
    if (!QFileInfo::exists(alarmPath) && !QFile::copy(alarmTemplate, alarmPath)) {
        std::fprintf(stderr, "zt_demo_devices: cannot copy the Alarm template to %s\n", qPrintable(alarmPath));
        return 1;
    }
    QFile::setPermissions(alarmPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    DataBaseWrap* alarm = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
    alarm->setDBpath(alarmPath);
    bool ok = false;
    alarm->sendSqlexec([&](ztDataBase* db) {
        if (!db || !db->isOpen())
            return;
        // The rows the client writes for a new channel (the template has the
        // table), with the first channel's motion linked.
        const bool began = ztDataBase::beginTransaction(db);
        ok = true;
        for (int i = 0; i < channels.size(); ++i) {
            for (int type : {0, 1, 2, 8, 4, 17}) {
                const bool linked = i == 0 && type == 0;
                QSqlQuery q(db->getDB());
                q.prepare(QStringLiteral("INSERT INTO TChannelAlarmConfig (ChannelID, TriggerCapture, TriggerRecord, "
                                         "TriggerPopup, TriggerSound, AlarmType, IntelligentBit) VALUES (?,0,?,?,?,?,0)"));
                q.addBindValue(qulonglong(channels.at(i)));
                q.addBindValue(linked ? 1 : 0);
                q.addBindValue(linked ? 1 : 0);
                q.addBindValue(linked || type == 17 ? 1 : 0);
                q.addBindValue(type);
                ok = q.exec() && ok;
            }
        }
        if (began)
            ok = ztDataBase::commitTransaction(db) && ok;
    });
    DataBaseWrap::releaseDB(QStringLiteral("Alarm"));
    QSettings ini(settings, QSettings::IniFormat);
    ini.setValue(QStringLiteral("function-customize/AlarmPopup"), true);
    ini.sync();
    std::printf("zt_demo_devices: motion of channel %llu linked to pop-up, recording and sound\n",
                qulonglong(channels.value(0)));
    return ok ? 0 : 1;
}

// A floor plan of rooms, corridors and doors, without text (no fonts in a
// console program).
QString drawFloorPlan(const QString& settings)
{
    const QString dir = QFileInfo(settings).absolutePath() + QStringLiteral("/E-Map/");
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("Ground floor.png");
    QImage plan(1600, 1000, QImage::Format_RGB32);
    plan.fill(QColor(247, 245, 238));
    QPainter p(&plan);
    p.setRenderHint(QPainter::Antialiasing);
    const struct {
        QRect room;
        QColor fill;
    } rooms[] = {
        {{60, 60, 420, 360}, QColor(214, 232, 246)},   {{480, 60, 380, 360}, QColor(226, 240, 214)},
        {{860, 60, 680, 360}, QColor(250, 230, 205)},  {{60, 560, 560, 380}, QColor(236, 222, 244)},
        {{620, 560, 420, 380}, QColor(214, 232, 246)}, {{1040, 560, 500, 380}, QColor(226, 240, 214)},
    };
    for (const auto& r : rooms)
        p.fillRect(r.room, r.fill);
    p.fillRect(QRect(60, 420, 1480, 140), QColor(232, 232, 226));
    p.setPen(QPen(QColor(60, 66, 72), 10, Qt::SolidLine, Qt::SquareCap));
    p.drawRect(QRect(60, 60, 1480, 880));
    for (const auto& r : rooms)
        p.drawRect(r.room);
    // Doors into the corridor.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(232, 232, 226));
    for (const QRect& door : {QRect(220, 412, 80, 16), QRect(640, 412, 80, 16), QRect(1150, 412, 80, 16),
                              QRect(300, 552, 80, 16), QRect(780, 552, 80, 16), QRect(1250, 552, 80, 16)})
        p.drawRect(door);
    p.setBrush(QColor(247, 245, 238));
    p.drawRect(QRect(52, 460, 16, 60));
    p.setPen(QPen(QColor(150, 150, 140), 2, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i)
        p.drawArc(QRect(1100 + 60 * i, 140, 50, 50), 0, 16 * 360);
    p.end();
    return plan.save(path, "PNG") ? path : QString();
}

int demoEmap(const QString& settings, const QList<quint64>& channels)
{
    const QString path = drawFloorPlan(settings);
    if (path.isEmpty()) {
        std::fprintf(stderr, "zt_demo_devices: cannot write the floor plan\n");
        return 1;
    }
    bool ok = false;
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        ztSqlStatement map(db, QStringLiteral("INSERT INTO TEmap(Name, Path)VALUES(:Name, :Path)"));
        map.bind(QStringLiteral("Ground floor")).bind(path);
        if (!map.exec())
            return;
        const qint64 mapId = map.lastInsertId();
        ok = true;
        // Frame units of the 210 x 180 overview: the first room and the
        // corridor's end.
        const double places[][2] = {{40, 60}, {150, 80}};
        for (int i = 0; i < channels.size() && i < 2; ++i)
            ok = ztSqlStatement::run(db,
                                     QStringLiteral("INSERT INTO TEmapObject(CoordinateX, CoordinateY, Type, EmapID, "
                                                    "ChannelID,Name,ColorName,picType,Reserve4) VALUES(?, ?, 0, ?, ?, "
                                                    "?, 'black', ?, 'white')"),
                                     {places[i][0], places[i][1], mapId, qulonglong(channels.at(i)),
                                      QStringLiteral("CH%1").arg(i + 1), i}) && ok;
    });
    std::printf("zt_demo_devices: e-map \"Ground floor\" with %d hotspot(s) in %s\n", int(qMin(2, channels.size())),
                qPrintable(path));
    return ok ? 0 : 1;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8 && a.size() != 9 && a.size() != 12 && a.size() != 14) {
        std::fprintf(stderr, "usage: zt_demo_devices <settings> <base.db> <template> <first port> <count> <user> <password> "
                             "[<onvif port> [<Local.db> <template Local.db> <record folder> [<Alarm.db> <template Alarm.db>]]]\n");
        return 2;
    }
    const bool localRecording = a.size() >= 12 && a.at(9) != QLatin1String("-");
    const bool alarmLinkage = a.size() == 14;
    bool okOnvif = true;
    const int onvifPort = a.size() >= 9 ? a.at(8).toInt(&okOnvif) : 0;
    if (!okOnvif || onvifPort < 0 || onvifPort > 65535) {
        std::fprintf(stderr, "zt_demo_devices: bad ONVIF port\n");
        return 2;
    }
    bool okPort = false, okCount = false;
    const int port = a.at(4).toInt(&okPort), count = a.at(5).toInt(&okCount);
    if (!okPort || !okCount || port <= 0 || port + count > 65535 || count < 0) {
        std::fprintf(stderr, "zt_demo_devices: bad port or count\n");
        return 2;
    }
    ZTDbSettings::setFileName(a.at(1));
    const QString path = a.at(2);
    DataBaseWrap* base = DataBaseWrap::getSqlDB(QStringLiteral("base"));
    if (!QFileInfo::exists(path)) {
        if (!QFile::copy(a.at(3), path)) {
            std::fprintf(stderr, "zt_demo_devices: cannot copy the template to %s\n", qPrintable(path));
            return 1;
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        base->setPwdExist(true);
    }
    base->setDBpath(path);
    int added = -1;
    QList<quint64> demoChannels;
    base->sendSqlexec([&](ztDataBase* db) {
        if (!db)
            return;
        QSqlQuery q(db->getDB());
        if (q.exec(QStringLiteral("SELECT count(*) FROM TDevice")) && q.next() && q.value(0).toInt() > 0) {
            added = 0;
            return;
        }
        const bool began = ztDataBase::beginTransaction(db);
        added = 0;
        // The simulator's camera over the HTTP API, when it plays one.
        const int httpCamera = qEnvironmentVariableIntValue("ZT_DEMO_HTTP_CAMERA");
        // And an IP camera on the private protocol.
        const int ipCamera = qEnvironmentVariableIntValue("ZT_DEMO_CAMERA");
        // And a recorder over its HTTP API (HTTPS), whose settings are its own web page.
        const int httpsRecorder = qEnvironmentVariableIntValue("ZT_DEMO_HTTPS_RECORDER");
        // And a second AI recorder over its HTTP API, where the AI setup tab copies to.
        // A list ("2,3") makes several, each named by its number after the first.
        QList<int> aiRecorders;
        for (const QString& n : qEnvironmentVariable("ZT_DEMO_AI_RECORDER").split(QLatin1Char(','), Qt::SkipEmptyParts))
            aiRecorders << n.toInt();
        const int aiRecorder = aiRecorders.value(0);
        for (int i = 0; i < count; ++i) {
            const bool camera = i + 1 == httpCamera;
            const bool httpApi = camera || i + 1 == httpsRecorder || aiRecorders.contains(i + 1);
            ztGroupData group;
            group.m_name = camera                    ? QStringLiteral("PTZ camera")
                           : i + 1 == ipCamera       ? QStringLiteral("Camera")
                           : i + 1 == httpsRecorder  ? QStringLiteral("HTTPS recorder")
                           : i + 1 == aiRecorder     ? QStringLiteral("AI recorder")
                           : aiRecorders.contains(i + 1) ? QStringLiteral("AI recorder %1").arg(i + 1)
                                                     : QStringLiteral("Recorder %1").arg(i + 1);
            group.m_parentId = 1;
            if (!ztgroupTable::addGroup(group, db))
                continue;
            DeviceIteminfo d(false, nullptr);
            d.m_Name = group.m_name;
            d.m_Address = QStringLiteral("127.0.0.1");
            d.m_Port = quint16(port + i);
            d.m_User = a.at(6);
            d.m_Password = a.at(7);
            d.m_GroupID = group.m_id;
            d.m_EquipmentType = camera || i + 1 == ipCamera ? QStringLiteral("IPC") : QStringLiteral("NVR");
            d.m_EnableHttpCheck = httpApi;
            if (httpApi)
                d.m_WebPort = quint16(port + i); // its HTTP API shares the device port
            if (!ZTEquipmentTable::addDevice(&d, db))
                continue;
            ++added;
            // The first recorder's first two channels, so a local record
            // strategy can name them before the first login.
            for (int n = 0; i == 0 && (localRecording || alarmLinkage) && n < 2; ++n) {
                ztChannelData ch;
                ch.m_name = QStringLiteral("CH%1_%2").arg(n + 1).arg(d.m_Name);
                ch.m_groupId = group.m_id;
                ch.m_deviceId = quint64(d.m_ID);
                ch.m_chNo = n;
                ch.m_streamType = 1;
                if (ztgroupChTable::addChannel(ch, db))
                    demoChannels << ch.m_id;
            }
        }
        if (onvifPort > 0) {
            ztGroupData group;
            group.m_name = QStringLiteral("ONVIF camera");
            group.m_parentId = 1;
            if (ztgroupTable::addGroup(group, db)) {
                DeviceIteminfo d(false, nullptr);
                d.m_Name = group.m_name;
                d.m_Address = QStringLiteral("127.0.0.1");
                d.m_Port = quint16(onvifPort);
                d.m_User = a.at(6);
                d.m_Password = a.at(7);
                d.m_GroupID = group.m_id;
                d.m_FactoryType = VendorType_ONVIF;
                if (ZTEquipmentTable::addDevice(&d, db))
                    ++added;
            }
        }
        if (began)
            ztDataBase::commitTransaction(db);
    });
    int emapResult = 0;
    if (added > 0 && !demoChannels.isEmpty())
        emapResult = demoEmap(a.at(1), demoChannels);
    if (added > 0)
        emapResult = demoAttendance(QDate::currentDate()) || emapResult;
    DataBaseWrap::releaseDB(QStringLiteral("base"));
    if (added < 0) {
        std::fprintf(stderr, "zt_demo_devices: cannot open %s\n", qPrintable(path));
        return 1;
    }
    std::printf("zt_demo_devices: %d device(s) added\n", added);
    int result = 0;
    if (localRecording && !demoChannels.isEmpty())
        result = demoLocalRecording(a.at(1), a.at(9), a.at(10), a.at(11), demoChannels);
    if (alarmLinkage && !demoChannels.isEmpty())
        result = demoAlarmLinkage(a.at(1), a.at(12), a.at(13), demoChannels) || result;
    return result || emapResult;
}
