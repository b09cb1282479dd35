// Where the client stores the snapshots and record files it makes, how they
// are named and read back, which suffixes are pictures and records, and the
// search of stored files by channel, type and time. Everything is static.
//
// Layout: root / type folder / yyyyMMdd / <channel id>_<type number>_<channel
// name>_<yyyyMMddhhmmss>[_zzz].<suffix>
#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <cstdint>

class ztChannelData;

// The search record of the file management page.
struct ZTFileSearch {
    qint32 searchIn = 0;     // 0 the listed channels, 1 every channel not listed
    qint32 typeFilter = 0;   // 0 all, 1 manual, 2 download (records), 3 alarm
    qint32 fileKind = 0;     // 0 pictures, 1 records
    quint32 channelCount = 0;
    uint64_t endTime = 0;    // packed DateTime, inclusive
    uint64_t startTime = 0;  // packed DateTime, inclusive
    quint64 channelIds[2048] = {};
};
Q_DECLARE_METATYPE(ZTFileSearch)

class FileSearch : public QObject
{
    Q_OBJECT
public:
    enum FileType {
        MainViewCapture = 2,
        MainViewRecord = 5,
        PlaybackCapture = 8,
        PlaybackRecord = 17,
        TimeCapture = 32,
        TimeRecord = 65,
        AlarmRecord = 129,
        DownloadedRecord = 257,
        VideoCapture = 512,
        VideoRecord = 1025,
        LocalCapture = 8192,
        AlarmCapture = 262144,
    };

    static int select_type;
    static int searchFileWidget;
    static QList<quint64> channelIDLs;
    static QTime lastTime;
    static int suffixNumber;
    static QMutex numberMutex;
    static QMutex timeMutex;
    static int fileType;

    // --- naming
    // chosenFolder clear: a download goes into its day folder even while a
    // download dialog has chosen a folder of the operator's.
    static QString generateFilePath(const QDateTime& time, FileType type, int& typeNumber, bool chosenFolder = true);
    static QString generateFileName(const QDateTime& time, ztChannelData* channel, FileType type, bool general,
                                    bool chosenFolder = true);
    static QString createFileName(const QDateTime& time);
    static QString createGeneralFileName(const QDateTime& time);
    static QString getCaptureFileName(const QDateTime& time, ztChannelData* channel, FileType type, bool flag,
                                      bool general);
    static QString getLocalCaptureFileType();
    static QString getRecordFileName(const QDateTime& time, ztChannelData* channel, FileType type, bool general,
                                     bool chosenFolder = true);
    static QString getLocalCaptureFileName(const QString& recordFile, const QString& time);
    static QString getRecordSnapName(const QString& recordFile, bool jpg);

    // --- reading and testing names
    static QString getFileInfo(const QString& file);
    static bool IsPictureFile(QString name);
    static bool IsRecordFile(QString name);
    static QStringList captureSuffixs();
    static QStringList recordSuffixs();
    static QStringList fileSuffixs();
    static QString captureFilter();
    static QString recordFilter();

    // --- search (on the file worker's thread, one at a time)
    static QStringList fileManagementSearchRespone(ZTFileSearch search);
    static QList<QFileInfo> getSearchDirInfoList(QString folder, bool twoLevels);
    static QStringList getSearchDirLs(QList<QFileInfo>& dayFolders, QDateTime& start, QDateTime& end);
    static QStringList getSearchFileLs(QList<QFileInfo>& dayFolders, QDateTime& start, QDateTime& end);
    static void parseChannelIDInfo(const ZTFileSearch& search);
    static bool findChannelID(unsigned id);

    // --- the local record index's times are local wall-clock times, as the
    // record files' names and day folders are; the player's time stamps are
    // microseconds since the epoch, its play times "yyyy-MM-dd hh:mm:ss" in UTC
    static QDateTime changeQuint64ToTime(quint64 microseconds); // local time of that second
    static quint64 changeQDateTimeToQuint64(QDateTime time);    // the stamp of that moment
    static QDateTime playTimeToLocal(const QString& utcText);  // invalid when it does not read
    static QString localToPlayTime(const QDateTime& time);

    static void QMemcpy(char* buffer, const QString& text, int size);

private:
    // The name of the plain form, or of the general form when the plain
    // one exists already with that suffix.
    static QString freeName(const QDateTime& time, ztChannelData* channel, FileType type, bool general,
                            const QString& suffix, bool chosenFolder = true);
};
