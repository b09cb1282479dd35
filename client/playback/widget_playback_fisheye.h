// A self-contained player of one channel's recordings: one playback window,
// its own control bar and time line, its own record search over a span and
// a side panel of fisheye display modes. In fisheye mode (0) the remote
// playback page and the tag panel hand it a window to show dewarped; in
// event mode (any other value) event pages play the recording around an
// event. GUI thread only; search results come as posted events.
#pragma once

#include "widget_dialogbase.h"

#include "ZTPlay.h" // ztFISHEYE_COMB_TYPE_E

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTime>

class QFrame;
class QLabel;
class QTimer;
class QVBoxLayout;
class SSToolButton;
class WaitingDialog;
class Widget_Playback_TimeCtrl;
class Widget_Playback_Video;
class ZTFisheyeModeWidget;
class ZtVolumeWidget;
class ztChannelData;
struct _WndInfo;
struct _recfile_info_t;

class Widget_Playback_Fisheye : public Widget_DialogBase
{
    Q_OBJECT
public:
    // The user pointer of one record search; it comes back with every answer.
    struct SearchContext {
        Widget_Playback_Fisheye* player = nullptr;
        qint64 window = 0;
    };

    Widget_Playback_Fisheye(QWidget* parent, long long mode);
    ~Widget_Playback_Fisheye() override;

    // --- for the hosts
    // Ends with getRecSuccess, also when the search cannot start (no
    // device, no connection, refused): then with false, said.
    void searchRecFile(ztChannelData* channel, int window, QDateTime begin, QDateTime end);
    void SetPBChannel(ztChannelData* channel, int window, bool soundWasOn);
    void SetRecordFile(_WndInfo* row);
    void setStartRecoedInfo(const QString& begin, const QString& end, const QString& streamType,
                            unsigned int recordType);
    void setCurPlayTime(QTime t);
    void SetDisableLayout();
    void ResetAllRocord();
    // The play position saved when the fisheye button left fisheye mode
    // (milliseconds of the day, -1 when never saved).
    int savedPlayTime() const { return m_nSavedPlayTime; }

    // Clipping one record to the span; false drops it. A span may cross
    // midnight: the parts of a record on each day of the span are kept
    // (second is the part on the span's later day, when there is one).
    static bool clipToSpan(const QDateTime& spanBegin, const QDateTime& spanEnd, const QDateTime& recBegin,
                           const QDateTime& recEnd, QList<QPair<QDateTime, QDateTime>>& parts);
    static QColor recordColor(unsigned int type);
    static QString speedImage(int step);

    // --- read by the tests
    long long mode() const { return m_nMode; }
    Widget_Playback_Video* video() const { return m_pVideo; }
    Widget_Playback_TimeCtrl* timeLine() const { return m_pTimeCtrl; }
    ZTFisheyeModeWidget* fisheyePanel() const { return m_pFisheyeWidget; }
    QTimer* searchTimer() const { return m_pSearchTimer; }
    int pendingSearches() const { return m_pending.size(); }
    QDateTime spanBegin() const { return m_spanBegin; }
    QDateTime spanEnd() const { return m_spanEnd; }
    QString speedIndicatorImage() const { return m_strSpeedImage; }
    QString playButtonImage() const { return m_strPlayImage; }

public slots:
    void setVolumeResp(int volume);
    void setSoundResp(bool on);
    void openFisheye();
    void StartWaitForDialg();
    void StopWaitForDialg();
    void searchTimeOut();
    void playOrPause();

signals:
    void getRecSuccess(bool found);
    void restoreRequest();
    void openOrCloseSoundSig();

protected:
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void searchNotStarted();
    void CreateWidget();
    void InitWindows();
    void CreateConnection();
    void setPlayOrPauseState(bool playing);
    void updateSpeed(unsigned char step);
    void setButtonImage(SSToolButton* b, const QString& image, int kind = 6);
    void onRecord(SearchContext* context, const QJsonObject& o);
    void onSearchEnd();
    void stopSearch();
    void fisheyeButton();
    void setRecordLook();

    long long m_nMode = 0;
    QDateTime m_spanBegin, m_spanEnd;
    QList<SearchContext*> m_pending;
    int m_nFinished = 0;
    QPointer<ztChannelData> m_pChannel;
    ztFISHEYE_COMB_TYPE_E m_fisheyeMode = ztFISHEYE_COMB_TYPE_E(0);
    int m_nSavedPlayTime = -1;
    QTimer* m_pSearchTimer = nullptr;
    WaitingDialog* m_pWaitDlg = nullptr;
    bool m_bCursorPushed = false;
    QString m_strSpeedImage, m_strPlayImage;

    QWidget* m_pSide = nullptr;
    ZTFisheyeModeWidget* m_pFisheyeWidget = nullptr;
    QWidget* m_pPTZWidget = nullptr;
    Widget_Playback_Video* m_pVideo = nullptr;
    QFrame* m_pControlBar = nullptr;
    SSToolButton* m_downloadBtn = nullptr;
    SSToolButton* m_clipVideoBtn = nullptr;
    SSToolButton* m_slowBtn = nullptr;
    SSToolButton* m_playBtn = nullptr;
    SSToolButton* m_pauseBtn = nullptr;
    SSToolButton* m_stopBtn = nullptr;
    SSToolButton* m_fastBtn = nullptr;
    SSToolButton* m_singleStepBtn = nullptr;
    SSToolButton* m_pBtnPlayControl = nullptr;
    SSToolButton* m_fisheyeBtn = nullptr;
    ZtVolumeWidget* m_volWid = nullptr;
    SSToolButton* m_soundBtn = nullptr;
    SSToolButton* m_captureBtn = nullptr;
    SSToolButton* m_recordBtn = nullptr;
    SSToolButton* m_zoomBtn = nullptr;
    QLabel* m_pSpeed = nullptr;
    Widget_Playback_TimeCtrl* m_pTimeCtrl = nullptr;
};
