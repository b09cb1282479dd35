// Settings file and settings object: defaults, conversions, the edition
// switch and the data folders.
#include "shell_test_env.h"

#include "globalarg.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

// The settings object is shared by the whole process, so what one test stores the next one sees
// unless it is removed.
ZTAppSettings* s()
{
    return ZTAppSettings::instance();
}

// Takes the key out of the shared store. The items look there when they are read, so the next read
// gives the default.
void forget(const QString& key)
{
    ZTAppSettingItemBase::settings()->remove(key);
}

} // namespace

TEST(Settings, KeysNeverWrittenReadAsTheirDefaults)
{
    struct Row {
        QString key;
        // A function and not a value, because the setting has to be read after its key was removed
        // in the loop.
        std::function<QVariant()> read;
        QVariant expected;
    };
    // The default sound is found through the folder of the running program, so the expected path
    // is built in the same way and not written out.
    const QString sound = QCoreApplication::applicationDirPath() + QStringLiteral("/Alarm.WAV");
    // The device default is 2^64 - 1, the largest unsigned 64-bit number. An int cannot hold it,
    // so both sides are wrapped as qulonglong. The folder defaults lie below the private home that
    // main() set up.
    const std::vector<Row> rows = {
        {"gen/liveviewstatus", [] { return QVariant(s()->liveViewStatus.value()); }, true},
        {"file/DiskFree", [] { return QVariant(s()->diskFree.value()); }, 600},
        {"hotkey/LockScreen", [] { return QVariant(s()->hotkeyLockScreen.value()); }, 32},
        {"deviceid/sceneAttendance", [] { return QVariant::fromValue<qulonglong>(s()->sceneAttendanceDevice.value()); },
         QVariant::fromValue<qulonglong>(18446744073709551615ull)},
        {"gen/logkeepingtime", [] { return QVariant(s()->logKeepingTime.value()); }, 0},
        {"gen/liveDefaultStream", [] { return QVariant(s()->liveDefaultStream.value()); }, 1},
        {"gen/autoswitch", [] { return QVariant(s()->autoSwitch.value()); }, true},
        {"file/RecordType", [] { return QVariant(s()->recordType.value()); }, 2},
        {"file/CaptureType", [] { return QVariant(s()->captureType.value()); }, 2},
        {"file/IsSetDiskFree", [] { return QVariant(s()->isSetDiskFree.value()); }, true},
        {"function-customize/LanguageCurrent", [] { return QVariant(s()->languageCurrent.value()); }, 1u},
        {"function-customize/complete_version", [] { return QVariant(s()->completeVersionItem.value()); }, false},
        {"hotkey/OpenEquipment", [] { return QVariant(s()->hotkeyOpenEquipment.value()); }, 18},
        {"Login/LastLoginType", [] { return QVariant(s()->lastLoginType.value()); }, false},
        {"sound/persondetection", [] { return QVariant(s()->soundPerson.value()); }, sound},
        {"file/picture", [] { return QVariant(s()->picturePath.value()); },
         shelltest::home() + QStringLiteral("/zentor/picture")},
        {"file-device/video", [] { return QVariant(s()->deviceVideoPath.value()); },
         shelltest::home() + QStringLiteral("/zentor/device/video")},
    };
    for (const Row& r : rows) {
        // An earlier test or the start of the program may have written the key, and then the
        // stored value would be compared instead of the default.
        forget(r.key);
        EXPECT_EQ(r.read(), r.expected) << r.key.toStdString();
    }
}

TEST(Settings, StoredTextsOfAnotherTypeAreConvertedOrReadAsZero)
{
    struct Row {
        QString key;
        // Values are stored as text, the form in which an ini file holds them.
        QString stored;
        std::function<QVariant()> read;
        QVariant expected;
    };
    // A stored text that does not convert gives 0 or false, not the default: "12x" reads as 0,
    // neither 12 nor the default 600, and "maybe" reads as false where the default is true. "-1"
    // for an unsigned item is 0 as well. An empty path stays empty and is not replaced by the
    // default folder.
    const std::vector<Row> rows = {
        // Not a number: 0, so live view asks for the main stream.
        {"gen/liveDefaultStream", "sub", [] { return QVariant(s()->liveDefaultStream.value()); }, 0},
        {"file/DiskFree", "12x", [] { return QVariant(s()->diskFree.value()); }, 0},
        {"file/DiskFree", "700", [] { return QVariant(s()->diskFree.value()); }, 700},
        {"gen/liveviewstatus", "maybe", [] { return QVariant(s()->liveViewStatus.value()); }, false},
        {"gen/liveviewstatus", "false", [] { return QVariant(s()->liveViewStatus.value()); }, false},
        {"gen/autolive", "TRUE", [] { return QVariant(s()->autoLive.value()); }, true},
        {"gen/autolive", "1", [] { return QVariant(s()->autoLive.value()); }, true},
        {"function-customize/LanguageCurrent", "-1", [] { return QVariant(s()->languageCurrent.value()); }, 0u},
        {"deviceid/sceneAttendance", "none",
         [] { return QVariant::fromValue<qulonglong>(s()->sceneAttendanceDevice.value()); },
         QVariant::fromValue<qulonglong>(0)},
        {"deviceid/sceneAttendance", "42",
         [] { return QVariant::fromValue<qulonglong>(s()->sceneAttendanceDevice.value()); },
         QVariant::fromValue<qulonglong>(42)},
        {"gen/logkeepingtime", "5", [] { return QVariant(s()->logKeepingTime.value()); }, 5},
        {"file/video", "", [] { return QVariant(s()->videoPath.value()); }, QString("")},
    };
    for (const Row& r : rows) {
        ZTAppSettingItemBase::settings()->setValue(r.key, r.stored);
        EXPECT_EQ(r.read(), r.expected) << r.key.toStdString() << " = " << r.stored.toStdString();
        // Several rows use the same key and later tests expect the defaults, so nothing may stay
        // behind.
        forget(r.key);
    }
}

TEST(Settings, OnlyTheExactCompanyNamesPickAnEdition)
{
    struct Row {
        const char* company;
        ZTAppSettings::Edition edition;
    };
    // The comparison is exact: "Vantic" with a capital and "vantic " with a trailing space are not
    // "vantic". Whatever matches neither special name, the empty text included, falls back to the
    // standard edition, so a misspelt name gives no error.
    const Row rows[] = {
        {"zentor", ZTAppSettings::StandardEdition},   {"Zentor", ZTAppSettings::StandardEdition},
        {"", ZTAppSettings::StandardEdition},         {"vantic", ZTAppSettings::VanticEdition},
        {"Vantic", ZTAppSettings::StandardEdition},   {"vantic ", ZTAppSettings::StandardEdition},
        {"altlook", ZTAppSettings::AltLookEdition},   {"ALTLOOK", ZTAppSettings::StandardEdition},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ZTAppSettings::editionOf(QString::fromLatin1(r.company)), r.edition) << r.company;
}

TEST(Settings, TheEditionSwitchKeepsItsArgumentsAndWritesTheAlarmSound)
{
    // Set beforehand so that the check after the call shows the number of playback windows
    // unchanged.
    GlobalArg::supportPlayBackWnd() = 16;
    s()->InitCampany(QStringLiteral("Zentor"), QStringLiteral("2.0.1"), true, true);
    EXPECT_TRUE(s()->isInitialised());
    EXPECT_FALSE(s()->isVanticEdition());
    EXPECT_FALSE(s()->isAltLookEdition());
    EXPECT_EQ(GlobalArg::supportPlayBackWnd(), 16);
    EXPECT_EQ(s()->companyName(), QStringLiteral("Zentor"));
    EXPECT_EQ(s()->versionText(), QStringLiteral("2.0.1"));
    EXPECT_TRUE(s()->completeVersion());
    // Pending values are written out before the file is opened a second time below.
    s()->sync();
    QSettings file(shelltest::settingsFile(), QSettings::IniFormat);
    EXPECT_TRUE(file.contains(QStringLiteral("function-customize/AlarmSound")));
    EXPECT_TRUE(file.value(QStringLiteral("function-customize/AlarmSound")).toBool());
    // The settings object has to work on the path that main() put into GlobalArg, not on a file
    // beside the program.
    EXPECT_EQ(s()->fileName(), shelltest::settingsFile());
}

TEST(Settings, DataFoldersAreMadeOnceWithTheirSubfolders)
{
    // A folder of its own, because the settings object may already have made the tree in the
    // test's home, and then nothing would be left to create.
    const QString home = shelltest::freshDir(QStringLiteral("data"));
    // A picture folder that exists already gets no subfolders.
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/zentor/picture")));
    const QString data = ZTAppSettings::makeDataFolders(home, QStringLiteral("zentor"));
    EXPECT_EQ(data, home + QStringLiteral("/zentor"));
    // Subfolders are made together with their parent and not added later, so a user who deleted
    // one does not get it back. Each parent is judged by itself: picture stays empty, while video
    // and device/picture, which were missing, are filled.
    EXPECT_TRUE(QDir(data + QStringLiteral("/picture")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    // These are names on disk, blanks and spelling included. The exit scripts' tests use
    // facePicChche in the same spelling, and delfile.sh leaves a folder named otherwise alone, so
    // a change here has to be made there too.
    for (const char* sub : {"video/Manual Record", "video/Alarm Record", "video/Download Record", "report", "config",
                            "log", "alarmConfig", "facePicChche", "device/picture/Manual Capture",
                            "device/picture/Alarm Capture", "device/picture/Download Capture",
                            "device/video/Manual Record"})
        EXPECT_TRUE(QFileInfo(data + QLatin1Char('/') + sub).isDir()) << sub;
    // The settings object makes the same tree in the test's home.
    EXPECT_EQ(s()->facePicPath(), shelltest::home() + QStringLiteral("/zentor/facePicChche"));
    // Here the picture folder did not exist beforehand, so unlike the one above it has its
    // subfolders.
    EXPECT_TRUE(QFileInfo(shelltest::home() + QStringLiteral("/zentor/picture/Manual Capture")).isDir());
}

TEST(Settings, DeviceLoginModeTakesTheDeviceFolders)
{
    // A path that no default could produce, so the next check shows that the stored value is used.
    ZTAppSettingItemBase::settings()->setValue(QStringLiteral("file/picture"), QStringLiteral("/elsewhere/pictures"));
    EXPECT_EQ(s()->getCapturePath(), QStringLiteral("/elsewhere/pictures"));
    // The login type is looked at on each call: the same object now answers with the device
    // folder, although file/picture is still stored.
    Model_ServiceLocator::zt_nLoginType = 1;
    EXPECT_EQ(s()->getCapturePath(), shelltest::home() + QStringLiteral("/zentor/device/picture"));
    EXPECT_EQ(s()->getRecordPath(), shelltest::home() + QStringLiteral("/zentor/device/video"));
    // The login type is static and would carry over into other tests; the last check below also
    // needs account login.
    Model_ServiceLocator::zt_nLoginType = 0;
    forget(QStringLiteral("file/picture"));
    // With account login and nothing stored, the path is the default video folder in the home.
    EXPECT_EQ(s()->getRecordPath(), shelltest::home() + QStringLiteral("/zentor/video"));
}
