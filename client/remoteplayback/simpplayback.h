// The compact remote player of a live window's instant replay: it searches
// the day's recordings of a channel, plays the part of them inside the span
// asked for, and offers pause, sound, a position slider and the way back to
// live video. One exists at a time; it serves one search.
#pragma once

#include <QDateTime>
#include <QList>
#include <QTime>
#include <QWidget>

class QFrame;
class QLabel;
class QMovie;
class QStackedWidget;
class QTimer;
class QPushButton;
class SSPushButton;
class SSToolButton;
class Widget_Video;
class devBase;
class ztChannelData;
class ztSlider;

class simpPlayback : public QWidget
{
    Q_OBJECT
public:
    explicit simpPlayback(QWidget* parent = nullptr);
    ~simpPlayback() override;

    // The search is described entirely by these arguments: the frame that hosts the player, the
    // channel, and the two ends of the wanted span. spanBegin() and spanEnd() report the stored
    // ends.
    void startSearch(QFrame* host, ztChannelData* channel, QDateTime begin, QDateTime end);
    void stopSearch();
    void startPlayback();
    void stopPlayback();
    void getPlaybackTime();
    void setPlayMode(const QString& operation);
    void reposPlayback(const QString& time);
    void updatePlaySlider(const QString& time);
    bool isPlaying(QFrame* frame = nullptr) const;
    void hideCtrls(bool visible);

    // A default Segment has zero numbers, and its begin and end are invalid QDateTime values,
    // because QDateTime constructs that way; isValid() tells a filled entry from an empty one.
    struct Segment {
        QDateTime begin, end;
        quint32 type = 0;
        quint32 size = 0;
        quint32 inSpan = 0;
        qint64 seconds = 0;
    };
    // Returns a reference to the live list, not a copy. It is valid only while this widget exists,
    // and a loop over it must not run code that changes m_segments; take a copy to keep a result.
    const QList<Segment>& segments() const { return m_segments; }
    qint64 total() const { return m_nTotal; }
    QDateTime spanBegin() const { return m_begin; }
    QDateTime spanEnd() const { return m_end; }
    void* playHandle() const { return m_playID; }
    quint32 playState() const { return m_nPlayState; }
    bool soundOn() const { return m_bSoundOn; }
    ztSlider* slider() const { return m_pSlider; }
    Widget_Video* video() const { return m_pVideo; }
    QTimer* timer() const { return m_pTimer; }
    SSToolButton* playButton() const { return m_pPlayBtn; }
    SSPushButton* voiceButton() const { return m_pVoiceBtn; }
    SSToolButton* returnButton() const { return m_pReturnBtn; }
    int page() const;

public slots:
    void playback();
    void OpenSoundOn();
    void OnTimer();
    void Onclicked(int position);
    void videoSliderReleased();

signals:
    void restorePreviewSig();

protected:
    // Qt calls this for events of type QEvent::User and above, in the thread the widget lives in,
    // so data posted from another thread can reach the widgets from here.
    void customEvent(QEvent* event) override;

private:
    devBase* facade() const;
    void showPauseLook();
    void showPlayLook();
    void onSearchAnswer(const char* data);
    void onPlaybackStatus(const char* data);
    void showVideoPage();

    ztChannelData* m_pChannel = nullptr;
    // Two separate opaque handles, one for the search and one for the playback. Both start as
    // null, and only m_playID has a getter.
    void* m_searchID = nullptr;
    void* m_playID = nullptr;
    QDateTime m_begin, m_end;
    quint32 m_nSliderPos = 0;
    qint64 m_nTotal = 0;
    QTimer* m_pTimer = nullptr;
    bool m_bActive = false;
    quint32 m_nPlayState = 0;
    QMovie* m_pMovie = nullptr;
    QList<Segment> m_segments;
    QTime m_searchStart;
    QFrame* m_pHost = nullptr;
    bool m_bSoundOn = false;

    QStackedWidget* m_pStack = nullptr;
    QLabel* m_pLoading = nullptr;
    Widget_Video* m_pVideo = nullptr;
    SSToolButton* m_pPlayBtn = nullptr;
    SSPushButton* m_pVoiceBtn = nullptr;
    QPushButton* m_pSlowBtn = nullptr;
    QPushButton* m_pFastBtn = nullptr;
    ztSlider* m_pSlider = nullptr;
    SSToolButton* m_pReturnBtn = nullptr;
};
