/*
 * Reads and writes the client's settings through one locked QSettings object and works out the
 * defaults that depend on the machine. A read goes from an item's value() to the shared store,
 * with the item's default as fallback, and then through a converter that turns INI text into the
 * item's type. The first use of the settings object creates the data folders and sets path and
 * sound defaults in memory only. InitCampany then applies the edition and writes some keys to the
 * store. The record folder list is read and replaced as a whole inside a single lock.
 */
#include "ztappsettings.h"

#include "globalarg.h"

#include <QCoreApplication>
#include <QDir>

#include <limits>

const char* const ZTAppSettings::kVanticCompany = "vantic";
const char* const ZTAppSettings::kAltLookCompany = "altlook";

// --- store ---------------------------------------------------------------

ZtSettingsStore::ZtSettingsStore(const QString& path) : m_settings(path, QSettings::IniFormat) {}

QVariant ZtSettingsStore::value(const QString& key, const QVariant& fallback) const
{
    // A single QSettings object may not be used from several threads at once, so even reads lock.
    // The mutex is not recursive: code already running under it must not call back into the store.
    QMutexLocker l(&m_lock);
    return m_settings.value(key, fallback);
}

void ZtSettingsStore::setValue(const QString& key, const QVariant& value)
{
    QMutexLocker l(&m_lock);
    m_settings.setValue(key, value);
}

void ZtSettingsStore::remove(const QString& key)
{
    QMutexLocker l(&m_lock);
    m_settings.remove(key);
}

bool ZtSettingsStore::contains(const QString& key) const
{
    QMutexLocker l(&m_lock);
    return m_settings.contains(key);
}

QStringList ZtSettingsStore::allKeys() const
{
    QMutexLocker l(&m_lock);
    return m_settings.allKeys();
}

void ZtSettingsStore::sync()
{
    // The lock is held during the file access, so readers in other threads wait until it ends.
    QMutexLocker l(&m_lock);
    m_settings.sync();
}

QString ZtSettingsStore::fileName() const
{
    QMutexLocker l(&m_lock);
    return m_settings.fileName();
}

ZtSettingsStore* ZTAppSettingItemBase::settings()
{
    // The path is taken once, on the first call; a later change of settingConfigPath does not move
    // the store.
    static ZtSettingsStore store(GlobalArg::settingConfigPath());
    return &store;
}

// --- conversions -----------------------------------------------------------

namespace ZtSettingConvert {

bool toBool(const QVariant& v)
{
    // A real bool is the item's default or a value set during this run; what is loaded from the
    // INI file arrives as text and takes the path below.
    if (v.type() == QVariant::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    // Any non-zero whole number counts as true: "1" and "-2" give true, while "0", "yes", "1.5"
    // and an empty text give false.
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    return ok && n != 0;
}

int toInt(const QVariant& v)
{
    // The item's default serves only an absent key: with a default of 30, a stored "abc" still
    // gives 0.
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

unsigned int toUInt(const QVariant& v)
{
    bool ok = false;
    const unsigned int n = v.toUInt(&ok);
    return ok ? n : 0u;
}

quint64 toUInt64(const QVariant& v)
{
    bool ok = false;
    const quint64 n = v.toULongLong(&ok);
    return ok ? n : 0u;
}

QString toText(const QVariant& v)
{
    return v.toString();
}

} // namespace ZtSettingConvert

// The header only declares value(), so an item of a further type needs its own specialisation
// here, or the program does not link.
template <>
bool SettingItem<bool>::value() const
{
    return ZtSettingConvert::toBool(settings()->value(m_key, m_default));
}

template <>
int SettingItem<int>::value() const
{
    return ZtSettingConvert::toInt(settings()->value(m_key, m_default));
}

template <>
unsigned int SettingItem<unsigned int>::value() const
{
    return ZtSettingConvert::toUInt(settings()->value(m_key, m_default));
}

template <>
quint64 SettingItem<quint64>::value() const
{
    // The unsigned 64-bit type is kept all the way, as a default can be ~0, which no signed type
    // of that width holds.
    return ZtSettingConvert::toUInt64(settings()->value(m_key, QVariant::fromValue<qulonglong>(m_default)));
}

template <>
QString SettingItem<QString>::value() const
{
    return ZtSettingConvert::toText(settings()->value(m_key, m_default));
}

// --- settings object -------------------------------------------------------

namespace {

// A folder and, when it is created here, its subfolders; an existing folder
// gets none. Failures are not reported: the path stays the default anyway.
void makeFolder(const QDir& parent, const QString& name, const QStringList& subfolders)
{
    // A subfolder the user has deleted from an existing folder is therefore not created again.
    if (parent.exists(name))
        return;
    parent.mkpath(name);
    QDir folder(parent.filePath(name));
    for (const QString& sub : subfolders)
        folder.mkpath(sub);
}

} // namespace

ZTAppSettings* ZTAppSettings::instance()
{
    // Construction creates folders on disk, so GlobalArg::programName has to be set before the
    // first call.
    static ZTAppSettings object;
    return &object;
}

QString ZTAppSettings::makeDataFolders(const QString& homePath, const QString& programName)
{
    const QStringList captures{QStringLiteral("Manual Capture"), QStringLiteral("Alarm Capture"),
                               QStringLiteral("Download Capture")};
    const QStringList records{QStringLiteral("Manual Record"), QStringLiteral("Alarm Record"),
                              QStringLiteral("Download Record")};
    QDir home(homePath);
    if (!home.exists(programName))
        home.mkpath(programName);
    const QDir data(home.absoluteFilePath(programName));
    makeFolder(data, QStringLiteral("picture"), captures);
    makeFolder(data, QStringLiteral("video"), records);
    for (const char* name : {"report", "config", "log", "alarmConfig", "facePicChche"})
        makeFolder(data, QString::fromLatin1(name), {});
    // Made without subfolders because its two folders have their own. Each is checked separately,
    // so an existing "device" without "picture" still gets that folder with its three capture
    // folders.
    makeFolder(data, QStringLiteral("device"), {});
    const QDir device(data.absoluteFilePath(QStringLiteral("device")));
    makeFolder(device, QStringLiteral("picture"), captures);
    makeFolder(device, QStringLiteral("video"), records);
    return data.absolutePath();
}

ZTAppSettings::Edition ZTAppSettings::editionOf(const QString& companyName)
{
    if (companyName == QLatin1String(kVanticCompany))
        return VanticEdition;
    if (companyName == QLatin1String(kAltLookCompany))
        return AltLookEdition;
    return StandardEdition;
}

ZTAppSettings::ZTAppSettings()
{
    m_dataPath = makeDataFolders(QDir::homePath(), GlobalArg::programName());
    const QDir data(m_dataPath);
    const QDir device(data.absoluteFilePath(QStringLiteral("device")));

    // The members start with empty defaults because these paths are known only at run time.
    // Nothing is stored here, so a path already in the file still wins.
    picturePath.setDefault(data.absoluteFilePath(QStringLiteral("picture")));
    videoPath.setDefault(data.absoluteFilePath(QStringLiteral("video")));
    reportPath.setDefault(data.absoluteFilePath(QStringLiteral("report")));
    devicePicturePath.setDefault(device.absoluteFilePath(QStringLiteral("picture")));
    deviceVideoPath.setDefault(device.absoluteFilePath(QStringLiteral("video")));
    m_facePicPath = data.absoluteFilePath(QStringLiteral("facePicChche"));

    QString exe = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    // The text up to and including the last slash is kept: "/opt/app/client" gives
    // "/opt/app/Alarm.WAV". Without an application object the path is empty, lastIndexOf gives -1,
    // left(0) keeps nothing and the result is the bare "Alarm.WAV".
    const QString sound = exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("Alarm.WAV");
    for (SettingItem<QString>* item :
         {&soundMotion, &soundAlarmInput, &soundVideoLoss, &soundPerimeter, &soundLineCrossing, &soundStationary,
          &soundPir, &soundPedestrian, &soundFace, &soundCrossCounting, &soundPerson, &soundOffline,
          &soundDeviceException})
        item->setDefault(sound);
}

void ZTAppSettings::InitCampany(const QString& companyName, const QString& versionText, bool alarmSound,
                                bool completeVersion)
{
    // The editions this build knows; any other name is the standard edition.
    const Edition edition = editionOf(companyName);
    if (edition == VanticEdition) {
        m_vanticEdition = true;
        GlobalArg::supportPlayBackWnd() = 4;
    } else if (edition == AltLookEdition) {
        m_altLookEdition = true;
        // The new default covers reads in this run. The stored value also replaces what the file
        // held and stays there for later runs.
        languageDefault.setDefault(4096u);
        settings()->setValue(languageDefault.key(), 4096u);
    }
    m_companyName = companyName;
    m_versionText = versionText;
    // The parameter hides the member of the same name, hence this->. Each call overwrites the
    // stored alarm sound choice.
    settings()->setValue(this->alarmSound.key(), alarmSound);
    m_completeVersion = completeVersion;
    m_initialised = true;
}

QString ZTAppSettings::fileName() const
{
    return settings()->fileName();
}

void ZTAppSettings::sync()
{
    settings()->sync();
}

QString ZTAppSettings::getCapturePath() const
{
    return GlobalArg::loginType() != 0 ? devicePicturePath.value() : picturePath.value();
}

QString ZTAppSettings::getRecordPath() const
{
    return GlobalArg::loginType() != 0 ? deviceVideoPath.value() : videoPath.value();
}

QList<ZtSavePathSetting> ZTAppSettings::localRecordSavePaths() const
{
    QList<ZtSavePathSetting> entries;
    // The array calls change the key prefix of the shared QSettings, so the lock must cover the
    // whole loop; otherwise another thread's read would look up its key inside the array. A
    // missing section has size 0 and gives an empty list.
    settings()->withSettings([&](QSettings& s) {
        const int n = s.beginReadArray(QStringLiteral("LocalRecordSaveMng"));
        for (int i = 0; i < n; ++i) {
            s.setArrayIndex(i);
            ZtSavePathSetting e;
            e.path = s.value(QStringLiteral("Filepath")).toString();
            e.status = ZtSettingConvert::toInt(s.value(QStringLiteral("status"), 0));
            // The fallbacks agree with each other: 3072 MB is 3 GB, and 3.0 turns into the text
            // "3".
            e.reservedSize = ZtSettingConvert::toUInt64(s.value(QStringLiteral("reservedSize"), quint64(3072)));
            e.retainSize = s.value(QStringLiteral("retainSize"), 3.0).toString();
            entries.append(e);
        }
        s.endArray();
    });
    return entries;
}

void ZTAppSettings::setLocalRecordSavePaths(const QList<ZtSavePathSetting>& entries, int curIndex)
{
    settings()->withSettings([&](QSettings& s) {
        // Without this, going from three entries to one would leave the keys of entries 2 and 3 in
        // the file.
        s.remove(QStringLiteral("LocalRecordSaveMng"));
        s.beginWriteArray(QStringLiteral("LocalRecordSaveMng"), entries.size());
        for (int i = 0; i < entries.size(); ++i) {
            // Indexes count from 0 here but from 1 in the file: the first entry's path is stored
            // as "LocalRecordSaveMng/1/Filepath".
            s.setArrayIndex(i);
            s.setValue(QStringLiteral("Filepath"), entries.at(i).path);
            s.setValue(QStringLiteral("status"), entries.at(i).status);
            s.setValue(QStringLiteral("reservedSize"), entries.at(i).reservedSize);
            s.setValue(QStringLiteral("retainSize"), entries.at(i).retainSize);
        }
        s.endArray();
        // Written after endArray, since inside the array the key would get the entry's prefix. The
        // removal above deleted the old index too, so it has to be written each time.
        s.setValue(QStringLiteral("LocalRecordSaveMng/curSavePathInfoIndex"), curIndex);
        // Called on s directly because the store's own sync() would wait for the lock held here.
        s.sync();
    });
}
