// The download-by-time dialog of the remote playback page: the clip spans of
// up to four windows, all requested at once, each with its progress bar and
// reveal button. A span's failure ends that span with a message; the run
// ends when every started span has ended or failed. Target paths are kept
// by window, so each reveal button shows its own span's file. GUI thread only.
#pragma once

#include "recfile_info.h"
#include "widget_dialogbase.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class devBase;
class ztChannelData;

struct ZTDownload_Cut {
    int wndIndex = 0;
    DateTime end = 0;
    DateTime begin = 0;
    ztChannelData* channel = nullptr;
    const QList<_recfile_info_t>* records = nullptr;
    int streamType = 0;
};

class Widget_Playback_DownloadRecord_Cut : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_Playback_DownloadRecord_Cut(QWidget* parent = nullptr);
    ~Widget_Playback_DownloadRecord_Cut() override;

    void SetCutInfo(const ZTDownload_Cut& span) { m_spans.append(span); }
    void InitDownloadWnd();
    void InitDownloadTimeAndSize(const ZTDownload_Cut& span, double size);
    static double getSelectFileSize(const QList<_recfile_info_t>& records, const QDateTime& begin, const QDateTime& end);
    // The record type as an IP camera's by-time download names it.
    static quint32 ipcRecordType(quint32 type);
    void InitFreeDiskSize();
    bool IsDiskSizeSufficient() const { return double(m_nFreeSpace) > m_dSelectSize + 10.0; }
    void Stop(int kind);
    void SetBtnPathEnable(bool enable);

    // Read by tests.
    void setTargetFolder(const QString& folder);
    QString targetPath(int window) const { return window >= 0 && window < 4 ? m_paths[window] : QString(); }
    bool runActive() const { return m_bRunActive; }
    int runningCount() const { return m_running.size(); }
    double selectedSize() const { return m_dSelectSize; }
    QGroupBox* groupBox(int i) const { return m_boxes[i]; }
    QProgressBar* progressBar(int i) const { return m_bars[i]; }
    QPushButton* revealButton(int i) const { return m_reveal[i]; }
    // The last request text sent for each window (empty when none).
    QString requestOf(int window) const { return window >= 0 && window < 4 ? m_requests[window] : QString(); }

signals:
    void downloadRunEnded();

public slots:
    void downloadFile();
    void stopDownload();
    void selectCustomDirectory();
    void openDownloadFilePath();

protected:
    void customEvent(QEvent* event) override;

private:
    struct Context {
        Widget_Playback_DownloadRecord_Cut* dialog = nullptr;
        int window = 0;
    };
    struct Running {
        devBase* dev = nullptr;
        void* handle = nullptr;
        Context* context = nullptr;
        bool ended = false;
    };
    void CreateWidget();
    void endSpan(int window, bool failed);
    void runOver(bool allFinished);
    static QString timeText(DateTime v);

    QList<ZTDownload_Cut> m_spans;
    QList<Running> m_running;
    QString m_paths[4];
    QString m_requests[4];
    double m_dSelectSize = 0;
    quint64 m_nFinished = 0;
    quint64 m_nFreeSpace = 0;
    QString m_strFolder;
    bool m_bRunActive = false;

    QLabel* m_pLabStartTime = nullptr;
    QLabel* m_pLabEndTime = nullptr;
    QGroupBox* m_boxes[4] = {};
    QProgressBar* m_bars[4] = {};
    QPushButton* m_reveal[4] = {};
    QLabel* m_pLabSelectSize = nullptr;
    QLabel* m_pLabFree = nullptr;
    QLabel* m_pLabFreeSize = nullptr;
    QLineEdit* m_pLineEditDownload = nullptr;
    QPushButton* m_pBtnDownloadDir = nullptr;
    QPushButton* m_pBtnDownload = nullptr;
    QPushButton* m_pBtnStop = nullptr;
};
