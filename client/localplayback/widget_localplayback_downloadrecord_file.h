// The export dialog of the local playback page: the record files of the
// current window with check boxes; export copies the checked files, in the
// order they were checked, into the chosen folder on a copy thread, one
// after the other. Private-format files are named ".rf", MP4 and AVI files
// keep their suffix (the player picks the container by it). GUI thread
// except the copy thread, which only copies.
#pragma once

#include "widget_downloadrecord_file_base.h"
#include "ztlocalrecordfileinfo.h"

#include <QList>
#include <QPair>
#include <QPointer>

#include <atomic>

class QThread;
class ZTLoDownloadFileDelegate;
class ZTLoDownloadFileModel;
class ztChannelData;

class widget_localplayback_downloadrecord_file : public Widget_DownloadRecord_FileBase
{
    Q_OBJECT
public:
    explicit widget_localplayback_downloadrecord_file(QWidget* parent = nullptr);
    ~widget_localplayback_downloadrecord_file() override;

    void SetChannelInfo(ztChannelData* channel, QList<ZTLocalRecordFileInfo*> files);
    void Stop(int kind);
    // The export name of a source in the folder.
    static QString targetOf(const QString& folder, const QString& source);

    // Read by tests.
    ZTLoDownloadFileModel* model() const { return m_pModel; }
    void setFreeSpaceForTest(quint64 mib) { m_nFreeSpace = mib; }
    bool exporting() const { return m_bExporting || m_pThread; }

signals:
    void DownloadRecordFinished();

public slots:
    void downloadFile();
    void stopDownload() { Stop(2); }
    void tableItemChangedRsp(int state);
    void DownloadRecordRes();

private:
    void CreateConnection();
    // On the copy thread: the rows and their files as the export began.
    void Startdownload(QList<QPair<int, QString>> rows, QString folder);
    void rowCopied(int row, const QString& path);
    enum CopyOutcome { CopyDone, CopySameFile, CopyFailed };
    // Copies one file whole to the target; never touches the source.
    static int copyInto(const QString& source, const QString& target);
    // The job's end: counters reset, the rows not copied reported.
    void runEnded();

    QPointer<ztChannelData> m_pChannel;
    QList<ZTLocalRecordFileInfo*> m_files; // copies of the window's rows, owned
    ZTLoDownloadFileModel* m_pModel = nullptr;
    ZTLoDownloadFileDelegate* m_pDelegate = nullptr;
    QThread* m_pThread = nullptr;
    int m_nSelected = 0;
    int m_nCopied = 0;
    int m_nCurRow = 0;
    QString m_strCurPath;
    bool m_bExporting = false;
    QList<QPair<int, QString>> m_notCopied; // outcome and file name
    std::atomic<bool> m_bStopAsked{false};
};
