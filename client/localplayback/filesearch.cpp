#include "filesearch.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztchanneldata.h"

#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>

int FileSearch::select_type = 0;
int FileSearch::searchFileWidget = 0;
QList<quint64> FileSearch::channelIDLs;
QTime FileSearch::lastTime;
int FileSearch::suffixNumber = 0;
QMutex FileSearch::numberMutex;
QMutex FileSearch::timeMutex;
int FileSearch::fileType = 0;

namespace {

struct TypeRow {
    int type;
    const char* folder;
    int number;
};

const TypeRow kTypes[] = {
    {FileSearch::MainViewCapture, "Manual Capture", 0}, {FileSearch::MainViewRecord, "Manual Record", 1},
    {FileSearch::PlaybackCapture, "Manual Capture", 2}, {FileSearch::PlaybackRecord, "Manual Record", 3},
    {FileSearch::TimeCapture, "Manual Capture", 4},     {FileSearch::TimeRecord, "Manual Record", 5},
    {FileSearch::AlarmRecord, "Alarm Record", 6},       {FileSearch::DownloadedRecord, "Download Record", 8},
    {FileSearch::VideoCapture, "Manual Capture", 9},    {FileSearch::VideoRecord, "Manual Record", 10},
    {FileSearch::LocalCapture, "Manual Capture", 11},   {FileSearch::AlarmCapture, "Alarm Capture", 7},
};

const char* const kLabels[] = {"MainView Capture", "MainView Record", "Playback Capture", "Playback Record",
                               "Time Capture",     "Time Record",     "Alarm Record",     "Alarm Capture",
                               "Download Record",  "Video Capture",   "Video Record",     "Local Captrue"};

const QString kNameTime = QStringLiteral("yyyyMMddhhmmss");

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString replaceUnsafe(QString name)
{
    for (QChar c : {QChar('/'), QChar(':'), QChar('\\'), QChar('*'), QChar('<'), QChar('>'), QChar('|'), QChar('"'),
                    QChar('\n')})
        name.replace(c, QLatin1Char('_'));
    return name;
}

// The base name without its last suffix, split at "_".
QStringList nameParts(const QString& fileName)
{
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.left(dot)).split(QLatin1Char('_'));
}

QDateTime nameTime(QString last)
{
    if (last.contains(QLatin1Char('-')))
        last.remove(QLatin1Char('-'));
    return QDateTime::fromString(last, kNameTime);
}

// The time of a name: its last part, or for a name of the collision-free
// form (a three-digit counter after the time) the part before.
QDateTime partsTime(const QStringList& parts)
{
    static const QRegularExpression counter(QStringLiteral("^[0-9]{3}$"));
    QDateTime t = nameTime(parts.last());
    if (!t.isValid() && parts.size() > 2 && counter.match(parts.last()).hasMatch())
        t = nameTime(parts.at(parts.size() - 2));
    return t;
}

QString recordSuffix()
{
    switch (ZTAppSettings::instance()->recordType.value()) {
    case 0:
        // No edition of this build asks for ".lf".
        return QStringLiteral(".rf");
    case 1:
        return QStringLiteral(".avi");
    case 2:
        return QStringLiteral(".mp4");
    default:
        return QStringLiteral(".rf");
    }
}

QString suffixOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? name : name.mid(dot + 1)).toLower();
}

} // namespace

QString FileSearch::generateFilePath(const QDateTime& time, FileType type, int& typeNumber, bool chosenFolder)
{
    ZTAppSettings* settings = ZTAppSettings::instance();
    const QString root = (int(type) & 1) ? settings->getRecordPath() : settings->getCapturePath();
    QString folder;
    for (const TypeRow& row : kTypes)
        if (row.type == int(type)) {
            folder = QString::fromLatin1(row.folder);
            typeNumber = row.number;
        }
    QString path;
    const QString chosen = Model_ServiceLocator::getPlaybackVideoPath();
    if (chosenFolder && type == DownloadedRecord && !chosen.isNull() && chosen != root) {
        if (chosen.isEmpty()) {
            Msg().warning(LoadStringFromID(637));
            return QString();
        }
        path = chosen;
    } else {
        path = withSlash(root + QLatin1Char('/') + folder) + time.toString(QStringLiteral("yyyyMMdd"));
    }
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return QString();
    return path;
}

QString FileSearch::generateFileName(const QDateTime& time, ztChannelData* channel, FileType type, bool general,
                                     bool chosenFolder)
{
    if (!channel)
        return QString();
    int typeNumber = 0;
    const QString folder = generateFilePath(time, type, typeNumber, chosenFolder);
    if (folder.isEmpty())
        return QString();
    const QString name = QString::number(channel->m_id) + QLatin1Char('_') + QString::number(typeNumber) +
                         QLatin1Char('_') + channel->itemName() +
                         (general ? createGeneralFileName(time) : createFileName(time));
    return withSlash(folder) + replaceUnsafe(name);
}

QString FileSearch::createFileName(const QDateTime& time)
{
    return QLatin1Char('_') + time.toString(kNameTime);
}

QString FileSearch::createGeneralFileName(const QDateTime& time)
{
    QTime t = time.time();
    t = QTime(t.hour(), t.minute(), t.second(), 0);
    QDateTime when = time;
    QTime last;
    {
        QMutexLocker lock(&timeMutex);
        last = lastTime;
    }
    if (suffixNumber >= 999 && t == last) {
        {
            QMutexLocker lock(&numberMutex);
            suffixNumber = -1;
        }
        t = t.addSecs(1);
        QMutexLocker lock(&timeMutex);
        lastTime = lastTime.addSecs(1);
        last = lastTime;
    }
    QString text;
    if (t == last) {
        int n;
        {
            QMutexLocker lock(&numberMutex);
            n = ++suffixNumber;
        }
        when.setTime(QTime(t.hour(), t.minute(), t.second(), n));
        text = when.toString(n != 0 ? QStringLiteral("yyyyMMddhhmmss_zzz") : kNameTime);
    } else {
        {
            QMutexLocker lock(&numberMutex);
            suffixNumber = 0;
        }
        when.setTime(t);
        text = when.toString(kNameTime);
        QMutexLocker lock(&timeMutex);
        lastTime = t;
    }
    return QLatin1Char('_') + text;
}

QString FileSearch::freeName(const QDateTime& time, ztChannelData* channel, FileType type, bool general,
                             const QString& suffix, bool chosenFolder)
{
    QString name = generateFileName(time, channel, type, general, chosenFolder);
    if (name.isEmpty() || !QFileInfo::exists(name + suffix))
        return name;
    // A second file within the same second would overwrite the first: the
    // general form's counter gives a free name (it may take a few calls to
    // leave names given before).
    for (int i = 0; i < 2002; ++i) {
        name = generateFileName(time, channel, type, true, chosenFolder);
        if (name.isEmpty() || !QFileInfo::exists(name + suffix))
            return name;
    }
    return QString();
}

QString FileSearch::getLocalCaptureFileType()
{
    switch (ZTAppSettings::instance()->captureType.value()) {
    case 0:
        return QStringLiteral(".jpg");
    case 1:
        return QStringLiteral(".bmp");
    default:
        return QStringLiteral(".png");
    }
}

QString FileSearch::getCaptureFileName(const QDateTime& time, ztChannelData* channel, FileType type, bool,
                                       bool general)
{
    if (!channel)
        return QString();
    QString suffix = getLocalCaptureFileType();
    DeviceIteminfo* device = channel->getDevice();
    if (type == AlarmCapture || (device && device->m_FactoryType == VendorType(1)))
        suffix = QStringLiteral(".jpg");
    const QString name = freeName(time, channel, type, general, suffix);
    return name.isEmpty() ? QString() : name + suffix;
}

QString FileSearch::getRecordFileName(const QDateTime& time, ztChannelData* channel, FileType type, bool general,
                                      bool chosenFolder)
{
    const QString suffix = recordSuffix();
    QString name = freeName(time, channel, type, general, suffix, chosenFolder);
    if (name.isEmpty())
        return QString();
    if (QDir::separator() == QLatin1Char('\\'))
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return name + suffix;
}

QString FileSearch::getLocalCaptureFileName(const QString& recordFile, const QString& time)
{
    if (!QFileInfo::exists(recordFile))
        return QString();
    const QStringList parts = nameParts(QFileInfo(recordFile).fileName());
    int n = parts.size();
    if (parts.last().contains(QLatin1Char('-')))
        --n;
    QString name;
    for (int i = 0; i < n; ++i)
        name += (i == 1 ? QString::number(fileType) : parts.at(i)) + QLatin1Char('_');
    const QDateTime t = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    int typeNumber = 0;
    const QString folder = generateFilePath(t, LocalCapture, typeNumber);
    if (folder.isEmpty())
        return QString();
    const QString path = withSlash(folder) + name + t.toString(kNameTime);
    QString result = path + QStringLiteral(".png");
    // Two snapshots at one play second would overwrite each other.
    for (int i = 1; QFileInfo::exists(result) && i < 1000; ++i)
        result = path + QStringLiteral("_%1.png").arg(i, 3, 10, QLatin1Char('0'));
    return result;
}

QString FileSearch::getRecordSnapName(const QString& recordFile, bool jpg)
{
    return recordFile.left(recordFile.lastIndexOf(QLatin1Char('.')) + 1) +
           (jpg ? QStringLiteral("jpg") : QStringLiteral("png"));
}

QString FileSearch::getFileInfo(const QString& file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return QString();
    const QStringList parts = nameParts(info.fileName());
    const QDateTime t = partsTime(parts);
    const QString time = t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
    bool ok = false;
    const int number = parts.size() > 1 ? parts.at(1).toInt(&ok) : -1;
    const QString label = ok && number >= 0 && number <= 11 ? QString::fromLatin1(kLabels[number])
                                                            : QStringLiteral("UNKNOWN_TYPE");
    return QStringLiteral("Type:") + label + QLatin1Char('\n') + QStringLiteral("Time:") + time + QLatin1Char('\n') +
           QStringLiteral("Path:") + info.absolutePath() + QLatin1Char('\n') + LoadStringFromID(794) +
           info.fileName() + QLatin1Char('\n') + QStringLiteral("Sharding:") + QStringLiteral("false");
}

QStringList FileSearch::captureSuffixs()
{
    return {QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("bmp"), QStringLiteral("tiff")};
}

QStringList FileSearch::recordSuffixs()
{
    return {QStringLiteral("rf"), QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("lf")};
}

QStringList FileSearch::fileSuffixs()
{
    return {QStringLiteral("txt"), QStringLiteral("xml"), QStringLiteral("xlsx")};
}

QString FileSearch::captureFilter()
{
    QString f;
    for (const QString& s : captureSuffixs())
        f += QStringLiteral("*.") + s + QLatin1Char(' ');
    return f;
}

QString FileSearch::recordFilter()
{
    QString f;
    for (const QString& s : recordSuffixs())
        f += QStringLiteral("*.") + s + QLatin1Char(' ');
    return f;
}

bool FileSearch::IsPictureFile(QString name)
{
    return captureSuffixs().contains(suffixOf(name));
}

bool FileSearch::IsRecordFile(QString name)
{
    return recordSuffixs().contains(suffixOf(name));
}

QStringList FileSearch::fileManagementSearchRespone(ZTFileSearch search)
{
    QStringList result;
    select_type = search.searchIn;
    searchFileWidget = search.fileKind;
    ZTAppSettings* settings = ZTAppSettings::instance();
    QString root;
    if (search.fileKind == 1)
        root = settings->getRecordPath();
    else if (search.fileKind == 0)
        root = settings->getCapturePath();
    else
        return result;
    if (!QFileInfo(root).isDir())
        return result;
    QString folder;
    if (search.fileKind == 1) {
        if (search.typeFilter == 1)
            folder = QStringLiteral("Manual Record");
        else if (search.typeFilter == 2)
            folder = QStringLiteral("Download Record");
        else if (search.typeFilter == 3)
            folder = QStringLiteral("Alarm Record");
    } else {
        if (search.typeFilter == 1)
            folder = QStringLiteral("Manual Capture");
        else if (search.typeFilter == 3)
            folder = QStringLiteral("Alarm Capture");
    }
    QList<QFileInfo> days;
    if (search.typeFilter == 0)
        days = getSearchDirInfoList(root, true);
    else if (!folder.isEmpty())
        days = getSearchDirInfoList(root + QLatin1Char('/') + folder, false);
    if (days.isEmpty())
        return result;
    parseChannelIDInfo(search);
    QDateTime start = Model_ServiceLocator::getQDateTime(search.startTime);
    QDateTime end = Model_ServiceLocator::getQDateTime(search.endTime);
    return getSearchDirLs(days, start, end);
}

QList<QFileInfo> FileSearch::getSearchDirInfoList(QString folder, bool twoLevels)
{
    QList<QFileInfo> result;
    QDir dir(folder);
    if (!dir.exists()) {
        QDir().mkdir(folder);
        return result;
    }
    QList<QFileInfo> first;
    for (const QFileInfo& e : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted))
        if (!e.baseName().isEmpty())
            first << e;
    if (!twoLevels)
        return first;
    for (const QFileInfo& typeFolder : first) {
        if (!typeFolder.exists())
            continue;
        result += QDir(typeFolder.absoluteFilePath())
                      .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    }
    return result;
}

QStringList FileSearch::getSearchDirLs(QList<QFileInfo>& dayFolders, QDateTime& start, QDateTime& end)
{
    QList<QFileInfo> kept;
    for (const QFileInfo& f : dayFolders) {
        const QDate day =
            QDate::fromString(f.absoluteFilePath().section(QLatin1Char('/'), -1), QStringLiteral("yyyyMMdd"));
        if (!day.isValid())
            continue;
        if (QDateTime(day, QTime(23, 59, 59)) < start || end < QDateTime(day, QTime(0, 0, 0)))
            continue;
        kept << f;
    }
    return getSearchFileLs(kept, start, end);
}

QStringList FileSearch::getSearchFileLs(QList<QFileInfo>& dayFolders, QDateTime& start, QDateTime& end)
{
    QStringList result;
    for (const QFileInfo& folder : dayFolders) {
        if (!folder.exists())
            continue;
        for (const QFileInfo& file : QDir(folder.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Unsorted)) {
            const QStringList parts = nameParts(file.fileName());
            const QDateTime t = partsTime(parts);
            if (!t.isValid() || t < start || t > end)
                continue;
            bool ok = false;
            unsigned id = parts.first().toUInt(&ok);
            if (!ok)
                id = 0;
            if (!findChannelID(id))
                continue;
            if (searchFileWidget == 1) {
                if (!IsRecordFile(file.fileName()) || file.size() < 20480)
                    continue;
            } else if (!IsPictureFile(file.fileName())) {
                continue;
            }
            result << file.absoluteFilePath();
        }
    }
    return result;
}

void FileSearch::parseChannelIDInfo(const ZTFileSearch& search)
{
    channelIDLs.clear();
    const quint32 n = qMin<quint32>(search.channelCount, 2048);
    for (quint32 i = 0; i < n; ++i)
        channelIDLs << search.channelIds[i];
}

bool FileSearch::findChannelID(unsigned id)
{
    const bool listed = channelIDLs.contains(quint64(id));
    return select_type == 1 ? !listed : listed;
}

QDateTime FileSearch::changeQuint64ToTime(quint64 microseconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64((microseconds + 500000) / 1000000), Qt::LocalTime);
}

quint64 FileSearch::changeQDateTimeToQuint64(QDateTime time)
{
    // The moment the date-time names in its own time spec (rows are local).
    return quint64(quint32(time.toSecsSinceEpoch())) * 1000000 - 500000;
}

QDateTime FileSearch::playTimeToLocal(const QString& utcText)
{
    // Read as UTC from the start: as local time it may fall in a
    // daylight-saving gap and not exist.
    const QStringList parts = utcText.trimmed().split(QLatin1Char(' '));
    if (parts.size() != 2)
        return QDateTime();
    const QDate day = QDate::fromString(parts.at(0), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(parts.at(1), QStringLiteral("hh:mm:ss"));
    if (!day.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(day, time, Qt::UTC).toLocalTime();
}

QString FileSearch::localToPlayTime(const QDateTime& time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void FileSearch::QMemcpy(char* buffer, const QString& text, int size)
{
    if (!buffer || text.isEmpty() || size <= 0)
        return;
    memset(buffer, 0, size_t(size));
    const QByteArray bytes = text.toUtf8();
    memcpy(buffer, bytes.constData(), size_t(qMin(bytes.size(), size - 1)));
}
