// zt_demo_devices: puts the simulator's recorders into a client's base
// database as configured devices (one group each under the top group),
// through the client's own database layer, so the program's first start
// logs them in. Makes the database from the template when it is missing,
// keyed as the program keys a fresh copy; adds nothing when it already
// holds devices. With an ONVIF port it also adds the simulated ONVIF camera
// of that port (protocol ONVIF) in a group of its own.
//
//   zt_demo_devices <settings file> <base.db> <template base.db> <first port> <count> <user> <password> [<onvif port>]
#include "databasework.h"
#include "deviceiteminfo.h"
#include "ztdatabase.h"
#include "ztdbsettings.h"
#include "ztequipmenttable.h"
#include "ztgroupdata.h"
#include "ztgrouptable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 8 && a.size() != 9) {
        std::fprintf(stderr,
                     "usage: zt_demo_devices <settings> <base.db> <template> <first port> <count> <user> <password> [<onvif port>]\n");
        return 2;
    }
    bool okOnvif = true;
    const int onvifPort = a.size() == 9 ? a.at(8).toInt(&okOnvif) : 0;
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
        for (int i = 0; i < count; ++i) {
            ztGroupData group;
            group.m_name = QStringLiteral("Recorder %1").arg(i + 1);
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
            d.m_EquipmentType = QStringLiteral("NVR");
            if (ZTEquipmentTable::addDevice(&d, db))
                ++added;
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
    DataBaseWrap::releaseDB(QStringLiteral("base"));
    if (added < 0) {
        std::fprintf(stderr, "zt_demo_devices: cannot open %s\n", qPrintable(path));
        return 1;
    }
    std::printf("zt_demo_devices: %d device(s) added\n", added);
    return 0;
}
