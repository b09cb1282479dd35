// The registry's icons and utilities: icon look-ups by status and shape,
// every resource loads, packed date-times, channel names, file vendors, the
// record size limit and the schema repair run twice.
#include "model_test_env.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"
#include "ztequipmentmodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using modeltest::Registry;

namespace {

// Expected pictures and paths are built with the same call and flag that EveryResourceLoads uses,
// so a name proven to load there is the one compared here.
QString res(const char* name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true);
}

// Compares the rendered pixels at 20 x 20, because two icons built separately from the same file
// differ as objects. Two empty icons also compare equal, so whether the files load is settled in
// EveryResourceLoads.
bool samePicture(const QIcon& a, const char* name)
{
    return a.pixmap(20, 20).toImage() == QIcon(res(name)).pixmap(20, 20).toImage();
}

} // namespace

// Status picks the picture and shape picks the set: shape 0 takes the plain names, the other
// shapes tried take the Ball_machine folder. So {7, 5} gives
// model/Ball_machine/localRec_ch_online. Statuses run from 0 to 10; the values just outside, -1
// and 11, fall back to ch_alarm+play of the same set.
TEST(Icons, ChannelAndGroupLookups)
{
    Registry r;
    struct Case {
        int status, shape;
        const char* name;
    } cases[] = {
        {0, 0, "model/ch_offline"},
        {1, 0, "model/ch_online"},
        {2, 0, "model/ch_online+play"},
        {3, 0, "model/ch_offline+play"},
        {4, 0, "model/ch_alarm"},
        {5, 0, "model/ch_alarm+play"},
        {6, 0, "model/ch_sleep"},
        {7, 0, "model/localRec_ch_online"},
        {8, 0, "model/localRec_ch_offline"},
        {9, 0, "model/ch_online+map"},
        {10, 0, "model/ch_offline+map"},
        {-1, 0, "model/ch_alarm+play"},
        {11, 0, "model/ch_alarm+play"},
        {0, 1, "model/Ball_machine/ch_offline"},
        {2, 1, "model/Ball_machine/ch_online+play"},
        {7, 5, "model/Ball_machine/localRec_ch_online"},
        {10, 1, "model/Ball_machine/ch_offline+map"},
        {-1, 1, "model/Ball_machine/ch_alarm+play"},
        {11, 1, "model/Ball_machine/ch_alarm+play"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(samePicture(Model_ServiceLocator::getChIconForStatus(c.status, c.shape), c.name))
            << c.status << "/" << c.shape;
    // Group statuses are numbered differently from channel statuses: 0 is online for a group but
    // offline for a channel.
    EXPECT_TRUE(samePicture(Model_ServiceLocator::getGrpIconForStatus(0), "model/grp_online"));
    EXPECT_TRUE(samePicture(Model_ServiceLocator::getGrpIconForStatus(2), "model/grp_offline"));
    // getChIcon takes an online flag in place of a status, yet follows the same shape rule: shape
    // 3 still leads to the Ball_machine set.
    EXPECT_TRUE(samePicture(Model_ServiceLocator::getChIcon(true, 0), "model/ch_online"));
    EXPECT_TRUE(samePicture(Model_ServiceLocator::getChIcon(false, 3), "model/Ball_machine/ch_offline"));
    const char* colours[] = {"emap/red-color", "emap/green-color", "emap/gray-color", "emap/black-color",
                             "emap/yellow-color", "emap/blue-color", "emap/white-color"};
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(samePicture(Model_ServiceLocator::getColorIcon(i), colours[i])) << i;
    // Colours have no fallback picture. An index on either side of 0 to 6 gives a null icon, which
    // a caller has to expect.
    EXPECT_TRUE(Model_ServiceLocator::getColorIcon(-1).isNull());
    EXPECT_TRUE(Model_ServiceLocator::getColorIcon(7).isNull());
}

// Only path strings are compared, so no Registry is needed. One index has to select the same
// layout in both families, for example 6 gives layout10_1 and Cruise_10-1. The valid range is 0 to
// 18; -1 and 19 give an empty string.
TEST(Icons, LayoutPaths)
{
    struct Case {
        int index;
        QString view, tour;
    } cases[] = {
        {0, res("view/layout1_2"), res("cruise/Cruise_1")},
        {1, res("view/layout4_2"), res("cruise/Cruise_4")},
        {6, res("view/layout10_1"), res("cruise/Cruise_10-1")},
        {8, res("view/layout13_1"), res("cruise/Cruise_13-1")},
        {16, res("view/layout48"), res("cruise/Cruise_48")},
        {18, res("view/layout128"), res("cruise/Cruise_128")},
        {19, QString(), QString()},
        {-1, QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Model_ServiceLocator::getViewPicPath(c.index), c.view) << c.index;
        EXPECT_EQ(Model_ServiceLocator::getViewPicPathEx(c.index), c.tour) << c.index;
    }
}

TEST(Icons, EveryResourceLoads)
{
    Registry r;
    const QStringList names = Model_ServiceLocator::iconResourceNames();
    // The sum is 91, kept as one term per family so that a new resource changes just its own term.
    // The 12 and the 9 are also the sizes that CreateServicesTwiceChangesNothing expects of the
    // two picture lists.
    EXPECT_EQ(names.size(), 31 + 12 + 9 + 19 + 19 + 1);
    for (const QString& n : names) {
        const QImage img(ResFun::GetPngResUrlByName(n, true));
        EXPECT_FALSE(img.isNull()) << n.toStdString();
    }
    // Both lists hold decoded images, so a picture that failed to load would show up as a null
    // entry. The format is fixed as well, whatever pixel format the image file itself has.
    for (const QImage& img : Model_ServiceLocator::getPicList() + Model_ServiceLocator::getVanticPicList()) {
        EXPECT_FALSE(img.isNull());
        EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    }
}

// Packs a text into an integer and unpacks it again. 29 February separates a real calendar check
// from a mere range check: it is accepted in 2024 and refused in 2023.
TEST(Utilities, DateTimeRoundTrips)
{
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"2024-02-29 23:59:58", true}, {"1999-12-31 00:00:00", true}, {"2023-02-29 10:00:00", false},
                 {"garbage", false}};
    for (const Case& c : cases) {
        const DateTime v = Model_ServiceLocator::getDateTime(QString::fromLatin1(c.text));
        // The fields fill the low 56 bits. The top byte stays 0 even for invalid text, so the 0xFF
        // bytes of a bad time must not spill into it.
        EXPECT_EQ(v >> 56, 0u) << c.text;
        const QDateTime back = Model_ServiceLocator::getQDateTime(v);
        EXPECT_EQ(back.isValid(), c.valid) << c.text;
        if (c.valid)
            EXPECT_EQ(back.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), QString::fromLatin1(c.text));
        else
            EXPECT_EQ(v & 0xFFFFFFFFu, 0u) << c.text; // year, month and day 0
    }
    // The year takes the low 16 bits, then month, day, hour, minute and second take one byte each.
    // This moment is therefore 0x003A3B171D0207E8: 0x07E8 is 2024, 0x02 the month, 0x1D the day,
    // 0x17 the hour, 0x3B the minute and 0x3A the second.
    const DateTime leap = Model_ServiceLocator::getDateTime(QStringLiteral("2024-02-29 23:59:58"));
    EXPECT_EQ(leap & 0xFFFF, 2024u);
    EXPECT_EQ((leap >> 16) & 0xFF, 2u);
    EXPECT_EQ((leap >> 24) & 0xFF, 29u);
    EXPECT_EQ((leap >> 32) & 0xFF, 23u);
    EXPECT_EQ((leap >> 40) & 0xFF, 59u);
    EXPECT_EQ((leap >> 48) & 0xFF, 58u);
    // An invalid QTime reports -1 for hour, minute and second, which leaves 0xFF in each of the
    // three time bytes, while the date half is 0. The packed value is thus not 0, and comparing it
    // with 0 does not detect bad text.
    const DateTime bad = Model_ServiceLocator::getDateTime(QStringLiteral("garbage"));
    EXPECT_EQ((bad >> 32) & 0xFFFFFF, 0xFFFFFFu);
}

// Channel numbers count from 0 and run through the analog channels first. With m_AnalogNum 4,
// number 3 is below the limit and shows as text 1161 with 4; number 4 is the first beyond it and
// shows as text 1162 with 1. Device 2 sets no analog count, so its number 5 shows as text 1162
// with 6.
TEST(Utilities, ChannelNamesAndVendors)
{
    Registry r;
    auto* d = new DeviceIteminfo(false, nullptr);
    d->m_ID = 1;
    d->m_AnalogNum = 4;
    d->m_FactoryType = VendorType_DH;
    auto* ipc = new DeviceIteminfo(false, nullptr);
    ipc->m_ID = 2;
    ipc->m_FactoryType = VendorType_ONVIF;
    // The channel look-ups go by m_deviceId, so both devices have to be in the list before a name
    // or vendor is asked for.
    Model_ServiceLocator::getDevicesModel()->addDevice(d);
    Model_ServiceLocator::getDevicesModel()->addDevice(ipc);
    struct Case {
        quint64 device;
        qint64 number;
        int text, shown;
    } cases[] = {{1, 3, 1161, 4}, {1, 4, 1162, 1}, {1, 0, 1161, 1}, {2, 0, 1162, 1}, {2, 5, 1162, 6}};
    for (const Case& c : cases) {
        ztChannelData ch;
        ch.m_deviceId = c.device;
        ch.m_chNo = c.number;
        EXPECT_EQ(Model_ServiceLocator::getChName(&ch), LoadStringFromID(c.text) + QString::number(c.shown))
            << c.device << "/" << c.number;
    }
    // The vendor comes from the device behind the channel. Id 77 matches no device, and that case
    // gives 4, the same answer as a null channel.
    ztChannelData ofDh;
    ofDh.m_deviceId = 1;
    ztChannelData orphan;
    orphan.m_deviceId = 77;
    EXPECT_EQ(Model_ServiceLocator::getChFactoryType(&ofDh), 2);
    EXPECT_EQ(Model_ServiceLocator::getChFactoryType(&orphan), 4);
    EXPECT_EQ(Model_ServiceLocator::getChFactoryType(nullptr), 4);
    EXPECT_FALSE(Model_ServiceLocator::isSupportVideoZoom(nullptr));
    EXPECT_FALSE(Model_ServiceLocator::isSupportVideoZoom(&ofDh));
    // The same channel object now points at the ONVIF device and the answer changes, so the vendor
    // is looked up at each call and not kept in the channel.
    ofDh.m_deviceId = 2;
    EXPECT_TRUE(Model_ServiceLocator::isSupportVideoZoom(&ofDh));
}

// The files are created empty, so the vendor can come only from the path: 1 for _hik, 2 for _dh, 0
// for no mark and 4 for a file that does not exist, even if its name carries a mark.
TEST(Utilities, FileVendor)
{
    QTemporaryDir dir;
    // QFile creates files but not folders, so the folder of the last case must exist first. There
    // the file name is plain and the folder name alone gives vendor 1.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("rec_hikvision")));
    struct Case {
        QString path;
        bool create;
        int want;
    } cases[] = {
        {dir.filePath("a_b_hik.avi"), true, 1},
        {dir.filePath("a_b_dh.avi"), true, 2},
        {dir.filePath("plain.avi"), true, 0},
        {dir.filePath("a_HIK.avi"), true, 0}, // case-sensitive
        {dir.filePath("missing_hik.avi"), false, 4},
        {dir.filePath("rec_hikvision/plain.avi"), true, 1},
    };
    for (const Case& c : cases) {
        if (c.create) {
            QFile f(c.path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(Model_ServiceLocator::getFileFactoryType(c.path), c.want) << c.path.toStdString();
    }
}

// Settings 0 to 3 give (setting + 1) * 1024, so 2 gives 3072. Values on either side of that range,
// here -1 and 4, give 512.
TEST(Utilities, VideoMaxSize)
{
    Registry r;
    struct Case {
        int setting, want;
    } cases[] = {{0, 1024}, {1, 2048}, {2, 3072}, {3, 4096}, {4, 512}, {-1, 512}};
    ZtSettingsStore* store = ZTAppSettingItemBase::settings();
    for (const Case& c : cases) {
        store->setValue(QStringLiteral("file/MaxSize"), c.setting);
        EXPECT_EQ(Model_ServiceLocator::getVideoMaxSize(), c.want) << c.setting;
    }
    // The store comes from a static accessor and not from this test's Registry, so the value is
    // put back to 0 for whatever reads it next.
    store->setValue(QStringLiteral("file/MaxSize"), 0);
}

TEST(Utilities, RepairTwiceChangesNothing)
{
    Registry r;
    ASSERT_TRUE(r.ok());
    // A device table of an older version: without the four later columns.
    int code = -1;
    // CREATE TABLE AS SELECT copies the listed columns without their defaults or constraints. The
    // row is inserted before the repair, so the test also covers what an existing record receives
    // in the added columns.
    r.dbs().sqlcipher(QStringLiteral(
                          "CREATE TABLE TDeviceOld AS SELECT ID, Name, Address, DeviceID, IDType, Port, User, Password, "
                          "ChannelNum, IsVirtualDevice, FactoryType, encode, AgreementType, EquipmentType, LoginType, "
                          "P2PID, GroupID, SupportFaceOP FROM TDevice; DROP TABLE TDevice; "
                          "ALTER TABLE TDeviceOld RENAME TO TDevice; INSERT INTO TDevice (ID, Name) VALUES (1, 'old');"),
                      &code);
    ASSERT_EQ(code, 0);
    Model_ServiceLocator::repairDB();
    zt_fake::ClientDatabases::flush();
    const QString once = r.dbs().sqlcipher(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'TDevice';"));
    EXPECT_TRUE(once.contains(QLatin1String("AnalogNum"))) << once.toStdString();
    EXPECT_TRUE(once.contains(QLatin1String("EnableHttpCheck")));
    // The values follow the order of the SELECT: AnalogNum 0, WebPort 80, MediaPort 9000 and
    // EnableHttpCheck 1. The old row must hold these defaults and not NULL.
    const QString row = r.dbs().sqlcipher(QStringLiteral("SELECT AnalogNum, WebPort, MediaPort, EnableHttpCheck FROM TDevice;"));
    EXPECT_TRUE(row.contains(QLatin1String("0|80|9000|1"))) << row.toStdString();
    // Sorting by name makes the two dumps comparable as text. The dump covers the whole schema, so
    // a table or index added by the second repair would be noticed too.
    const QString schema = QStringLiteral("SELECT name, sql FROM sqlite_master ORDER BY name;");
    const QString all = r.dbs().sqlcipher(schema);
    Model_ServiceLocator::repairDB();
    zt_fake::ClientDatabases::flush();
    EXPECT_EQ(r.dbs().sqlcipher(schema), all);
    // Only the last character of the trimmed output is compared. It shows that the old row
    // survived both repairs and was not copied.
    EXPECT_EQ(r.dbs().sqlcipher(QStringLiteral("SELECT count(*) FROM TDevice;")).trimmed().right(1), QStringLiteral("1"));
}

TEST(Utilities, NameByIdTakesOnlyPlainTableNames)
{
    Registry r;
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Model_ServiceLocator::getNameByID(QStringLiteral("TGroup"), 1), QStringLiteral("Root"));
    EXPECT_EQ(Model_ServiceLocator::getNameByID(QStringLiteral("TGroup"), 999), QString());
    // Id 1 does exist in TGroup, so the empty result comes from the table name being refused and
    // not from a missing row.
    EXPECT_EQ(Model_ServiceLocator::getNameByID(QStringLiteral("TGroup' WHERE 1=1 --"), 1), QString());
    // Version parts compare as numbers: 10 is newer than 9, although the text "10" sorts before
    // "9". Equal versions give false, so the test is strictly newer.
    EXPECT_TRUE(Model_ServiceLocator::compareSoftVer(QStringLiteral("V1.2.10"), QStringLiteral("V1.2.9")));
    EXPECT_FALSE(Model_ServiceLocator::compareSoftVer(QStringLiteral("V1.2.3"), QStringLiteral("V1.2.3")));
}
