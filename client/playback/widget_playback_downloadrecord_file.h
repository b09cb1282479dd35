// The download-by-file dialog of the remote playback page: the record files
// of one channel's searched day with check boxes; download fetches the
// checked files one after the other, in checking order, into the chosen
// folder. A file the device fails ends with a message and the run goes on;
// the run ends when no checked file waits and none is open. GUI thread only.
#pragma once

#include "recfile_info.h"
#include "widget_downloadrecord_file_base.h"

#include <QDateTime>
#include <QPointer>

class QLabel;
class QTimer;
class ZTPBDownloadFileDelegate;
class ZTPBDownloadFileModel;
class devBase;
class ztChannelData;

class Widget_Playback_DownloadRecord_File : public Widget_DownloadRecord_FileBase
{
    Q_OBJECT
public:
    explicit Widget_Playback_DownloadRecord_File(QWidget* parent = nullptr);
    ~Widget_Playback_DownloadRecord_File() override;

    void SetChannelInfo(ztChannelData* channel, QList<_recfile_info_t>* records);
    // 3: the open file ended as finished; any other kind: stopped by the
    // user or on close (the partial file is removed).
    void Stop(int kind);
    bool startDownload(quint32 index, const QDateTime& begin);

    // Read by tests.
    ZTPBDownloadFileModel* model() const { return m_pModel; }
    ZTPBDownloadFileDelegate* delegate() const { return m_pDelegate; }
    QTimer* timer() const { return m_pTimer; }
    bool isDownloading() const { return m_bDownloading; }
    bool runActive() const { return m_bRunActive; }

signals:
    // The run is over (every checked file fetched or failed, or stopped).
    void downloadRunEnded();

public slots:
    void timeOut();
    void downloadFile();
    void stopDownload() { Stop(2); }
    void tableItemChangedRsp(int state);

protected:
    void customEvent(QEvent* event) override;
    bool headerLocked() const override { return m_bDownloading; }

private:
    void CreateConnection();
    void endRun();
    void failCurrent(const QString& status);
    bool anyWaiting() const;
    // The transfer stalled or broke off however often the SDK tried: it is
    // ended and the user asked whether to try the file again.
    void askRetryStalled();

    int m_nCurRow = 0;
    int m_nStarted = 0;
    int m_nChosen = 0;
    bool m_bDownloading = false;
    bool m_bRunActive = false;
    bool m_bAsking = false;
    QString m_strCurPath;
    devBase* m_pDevBase = nullptr;
    void* m_pHandle = nullptr;
    QPointer<ztChannelData> m_pChannel;
    QList<_recfile_info_t>* m_pRecords = nullptr;

    ZTPBDownloadFileModel* m_pModel = nullptr;
    ZTPBDownloadFileDelegate* m_pDelegate = nullptr;
    QTimer* m_pTimer = nullptr;
};

// Shared by both download dialogs: the free-space label text of a MiB value,
// the selected-size text, and whether a target lies inside the folder.
namespace download_rules {
// byTime: from 1001 MiB on in gigabytes with two decimals.
QString freeSpaceText(quint64 mebibytes, bool byTime = false);
// Reads the folder's free space into the two labels (hidden when unknown).
quint64 showFreeSpace(const QString& folder, QLabel* title, QLabel* value, bool byTime);
// The folder chooser, starting at the folder; empty when cancelled.
QString pickFolder(const QString& start);
QString selectedSizeText(double mebibytes);
bool insideFolder(const QString& target, const QString& folder);
// The device's statuses that end a file as failed.
bool isFailureStatus(const QString& status);
} // namespace download_rules
