// The local recorder: every 10 s on a worker of its own it walks the record
// channel table, opens a display-less stream for each switched-on channel
// whose strategy plans the current half hour, records it into a file named
// by the local file rule, switches files by the strategy's length and at
// midnight, and stops outside the plan. The maps below are guarded by the
// record channel table's mutex.
#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>

#include "ztchanneldata.h"
#include "ztdevicejob.h"

#include <QHash>
#include <QSet>

#include <atomic>

class DeviceIteminfo;
class devBase;
class ZtFileWorker;

class ZTLocalRecordOperator : public QObject
{
    Q_OBJECT
public:
    static ZTLocalRecordOperator* getLocalRecOperator();

    void RecordScheRun();
    bool running() const;
    // Main thread: takes the devices' tickets and posts one schedule pass to
    // the worker (the worker's timer asks for one every 10 s).
    void requestPass();
    // One schedule pass; the caller holds the strategy manager's mutex and
    // the record channel table's mutex.
    void RecordScheManger();
    // 0 to record now, -1 otherwise (the strategies' mutex is held).
    int checkChannelNeedStartOrStopRecord(quint64 strategyId);
    // The plan cell of a local time: Sunday 00:00 is 0, Saturday 23:30 335.
    static int planCell(const QDateTime& t);
    void startRecord(ztChannelData* channel);
    void getPreviewStream(devBase* dev, ztChannelData* channel);
    void record(devBase* dev, ztChannelData* channel);
    void switchRecordFileForChannel(ztChannelData* channel);
    bool getFileTime(int vendor, QString filePath, QDateTime start, QDateTime& end);
    // The end time in a file-time reply: "end time millisecond", else
    // "end time" (UTC text); false when neither reads.
    static bool endTimeFromReply(const QByteArray& reply, QDateTime& end);
    // Whether a file the player stopped holds anything: bytes, or the
    // journal of what it could not finish.
    static bool holdsWhatWasWritten(const QString& path);
    // A file its writer left unfinished: an MP4 with its journal, an AVI
    // whose index is not written. Our reader finishes it once no writer
    // holds it.
    static bool unfinished(const QString& path);
    // A closed file's own time range (microseconds), read by the player.
    static bool fileSpan(const QString& path, quint64& beginUs, quint64& endUs);
    // This computer's clock minus the camera's (microseconds, on this
    // program's clock) kept beside a file while it is written, so that a
    // repair of a file cut by a crash dates it as its close would have.
    // A split part takes its recording's. False for a file without one.
    static bool storedClockShift(const QString& path, qint64& shiftUs);
    static void keepClockShift(const QString& path, qint64 shiftUs);
    static void dropClockShift(const QString& path);
    static QString getFileName(ztChannelData* channel, QDateTime time, QString savePath);
    void stopRecord(ztChannelData* channel, int status, bool silent, bool deferIndexWrite);
    void stopRecordForDelChannel(ztChannelData* channel);
    void InsertNewRow(ztChannelData* channel, int status);
    void removeChIdsMap(ztChannelData* channel);
    // A channel object that is going: dropped from the maps without a stop
    // (its device may be gone); the caller holds the table's mutex.
    void forgetChannel(ztChannelData* channel);
    bool isRecord();
    // The files the recorder is writing now (or a part of), and those it
    // stopped writing for want of room while no folder has had room since
    // (clean paths): the disk manager never overwrites them.
    QSet<QString> keptFiles();

    // Under the table's mutex (tests and the page).
    bool hasStream(ztChannelData* channel) const { return m_streams.contains(channel); }
    void* streamOf(ztChannelData* channel) const { return m_streams.value(channel, nullptr); }
    bool hasFile(ztChannelData* channel) const { return m_files.contains(channel); }
    QString filePath(ztChannelData* channel) const { return m_files.value(channel).path; }
    // Every save folder is full: the switched-on channels wait (status 5)
    // until the disk manager names a folder with room again.
    bool diskFull() const { return m_bDiskFull; }

    static ZtFileWorker* m_pRecordThreadWrap;
    // The size at which the player splits a file (MiB); tests shorten it.
    static int s_splitMib;
    // The parts the player began on its own beside a file (a size split, a
    // resume after a full disk), oldest first.
    static QStringList splitParts(const QString& path);
    // The parts beside a finished file with their ranges (row time), and the
    // file's own end when it has parts; parts without a readable range are
    // left out.
    struct PartSpan {
        QString path;
        QDateTime start, end;
    };
    static QList<PartSpan> partSpans(const QString& path, QDateTime* ownEnd);

signals:
    void localRecordStatusChanegeReq(ztChannelData* channel, int status);
    void InsertChannelInfo(ztChannelData* channel);
    void SigMsgDiskFull();
    // Once when every save folder became full, once when one has room again.
    void diskFullChanged(bool full);

public slots:
    // The disk manager moved the current folder (empty: none left).
    void onDiskPathChange(const QString& path);

protected:
    void customEvent(QEvent* event) override;

private:
    ZTLocalRecordOperator();
    struct OpenFile {
        QDateTime start;
        QString path;
        QString current{}; // the part being written (empty: the file itself)
        int parts = 0;   // parts indexed so far
        qint64 size = -1; // bytes at the last growth seen
        qint64 grewAt = 0; // monotonic ms of that growth
        // This computer's clock minus the camera's, in microseconds, as the
        // player measured it where the frames came in, or, before that is
        // known, as the first row of the recording took it (every part
        // keeps one).
        qint64 shiftUs = 0;
        bool shiftKnown = false;
    };
    // The row of a file is dated by this computer's clock, its frames by the
    // camera's: without the player's measure of the difference, from the
    // last frame just written (`fresh`, read as it was written) or else from
    // the file's open. Clocks that agree within a few seconds are taken as
    // one, so such rows keep the file's own stamps.
    static qint64 clockShiftUs(const OpenFile& file, quint64 beginUs, quint64 endUs, bool fresh);
    // The difference as the player measured it where the recording's frames
    // came in (on this program's clock), taken into the open file's entry;
    // nothing before the first frame.
    void noteClockShift(ztChannelData* channel, devBase* dev);
    static QString clockShiftFile(const QString& path);
    // A file that has not grown for a while: nothing is being written.
    bool stalled(ztChannelData* channel);
    // Rows for the parts the player began since the last look: the part
    // before each gets its times, each new one its open row.
    void followSplitParts(ztChannelData* channel, bool closing);
    void folderChange(const QString& path);
    // A write that failed: the file is closed with its times, the stream
    // stays; the next pass starts a new file where the disk manager points.
    void closeFailedFile(ztChannelData* channel);
    void writeTimes(ztChannelData* channel, const OpenFile& file, quint64 begin, quint64 end, bool defer);
    // The file of a recording and the parts the player split from it.
    static QStringList filesOf(const OpenFile& f);
    // The channel's open file and its parts join the files kept for room.
    void keepForRoom(ztChannelData* channel);
    // Worker, table held: the kept files whose folder has room again are
    // finished and kept no longer.
    void finishKeptFiles();
    // The channel's device's facade as the job found it: on the main thread
    // the device's own; on the worker the ticket the main thread took when
    // it posted the job.
    DeviceHold holdOf(ztChannelData* channel) const;
    // The facade the channel's stream was opened on (false once it is gone).
    DeviceHold streamHold(ztChannelData* channel) const;
    // A stream opened on a facade that is gone (its device logged out, and
    // maybe in again): its file ends with its own range and the stream is
    // forgotten, nothing asked of any facade. True when it was.
    bool dropStreamOfGoneFacade(ztChannelData* channel);
    // Main thread: the tickets of the table's devices, for a job it posts;
    // without wait, false when a job holds the table now.
    using Tickets = QHash<const DeviceIteminfo*, DeviceTicket>;
    bool ticketsNow(Tickets& tickets, bool wait);
    void startRecord(ztChannelData* channel, devBase* dev);

    QMap<ztChannelData*, void*> m_streams;
    // The facade each stream was opened on: a handle means something to
    // that facade only.
    QMap<ztChannelData*, DeviceTicket> m_streamTickets;
    // The tickets the running worker job was posted with.
    Tickets m_passTickets;
    // Files stopped for want of room (a full disk, a failed write), until a
    // folder has room again.
    QSet<QString> m_keptForRoom;
    std::atomic<bool> m_passQueued{false};
    QMap<ztChannelData*, OpenFile> m_files;
    QMap<ztChannelData*, int> m_startResults;
    bool m_bDiskFull = false;
};
