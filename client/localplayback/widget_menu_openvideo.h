// The stand-alone record file player: one video area, a playlist that can be
// hidden, a progress slider and the playback buttons. One instance lives for
// the session inside the main window's "video player" frame; it plays one
// file at a time through the device facade's local playback calls.
#pragma once

#include "widget_dialogbase.h"

#include "ZTPlay.h" // ztFISHEYE_COMB_TYPE_E
#include "ztvideodrawstate.h"

#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSlider;
class SSToolButton;
class Widget_Video;
class ZTFisheyeModeWidget;
class ZtVolumeWidget;
class ztPlayerListItem;

class Widget_Menu_OpenVideo : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_Menu_OpenVideo(QObject* owner, QWidget* parent);
    ~Widget_Menu_OpenVideo() override;

    // Adds one local file to the playlist (and plays it when nothing plays).
    // Only regular local files with a record suffix are taken.
    void setFileName(QString path);
    // A file handed by another page: added when new and played now, also
    // while another file plays; a path that is no record file is refused.
    void openFile(QString path);
    static int getFileFactory(const QString& path);
    // The one rule of the dialogs' filter, the folder scan and drops: a
    // regular file whose suffix after the last dot is a record suffix, in any
    // case.
    static bool isRecordFile(const QString& path);
    void changeBtnStatus(int kind);
    // Adds the folder's record files (the rule of isRecordFile), by name.
    void scanFolder(const QString& folder);

    // State for the page's tests.
    QStringList playList() const { return m_fileList; }
    void* playID() const { return m_playID; }
    int playStatus() const { return m_playStatus; }
    int speed() const { return m_speed; }
    QRect zoomRect() const { return m_zoomRect; }
    QRect dragRect() const { return m_dragRect; }
    bool zoomOn() const { return m_zoomOn; }
    bool fisheyeOn() const { return m_fisheyeOn; }
    // The file's times in local time ("yyyy-MM-dd hh:mm:ss").
    QString curTime() const { return m_curTime; }
    QString beginTime() const;
    QString endTime() const;
    Widget_Video* videoArea() const { return m_pVideo; }
    ZtVideoDrawState::Snapshot drawState() const { return m_drawState.snapshot(); }

public slots:
    void play();
    void stop();
    void slow();
    void fast();
    void single_step();
    void videoSliderReleased();
    void OnTimer();
    void sound();
    void setSoundResp(bool on);
    void setVolumeResp(int volume);
    void capture();
    void addNewFile();
    void SelectFileDir();
    void itemDoubleClicked();
    void remoteCurItemWidget(QWidget* row);
    void clearAllItems();
    void closeRsp();
    void hideListWidget();
    void SearchItem();
    void zoom();
    void closeZoom();
    void hideOrShowFishDlg();
    void setFisheyeModeRsp(ztFISHEYE_COMB_TYPE_E mode);

protected:
    void customEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateWidget();
    void CreateLayout();
    void InitWindows();
    void CreatConnection();
    SSToolButton* makeButton(const QString& name, int size, int icon);
    void setButton(SSToolButton* b, int tip, const QString& image, int slice, int kind = 6);
    int updateSpeedStatus();
    int sendMode(const char* mode);
    void showProgress(const QString& time);
    // The local path of a dropped URL that qualifies, empty otherwise.
    static QString droppedRecord(const QUrl& url);
    bool overVideo(const QPoint& pos) const;
    void zoomEvent(QEvent* event);
    void fisheyeEvent(QEvent* event);
    void sendZoomRect();
    // The modes, session and zoom rectangle the draw callback reads, as one
    // snapshot.
    void publishZoom();
    static void drawCallback(void* context, void* user);
    static void messageCallback(const char* text, void* context);

    // --- form
    ZTFisheyeModeWidget* m_pFisheye = nullptr;
    Widget_Video* m_pVideo = nullptr;
    QLineEdit* m_pFilter = nullptr;
    QListWidget* m_pList = nullptr;
    QFrame* m_pButtonPanel = nullptr;
    QSlider* m_pSlider = nullptr;
    SSToolButton* m_pAddRecFile = nullptr;
    SSToolButton* m_pOpenRecDir = nullptr;
    SSToolButton* m_pClearRecFiles = nullptr;
    SSToolButton* m_pShowOrHide = nullptr;
    SSToolButton* m_pSlow = nullptr;
    SSToolButton* m_pPlay = nullptr;
    SSToolButton* m_pStop = nullptr;
    SSToolButton* m_pFast = nullptr;
    SSToolButton* m_pSingle = nullptr;
    SSToolButton* m_pFish = nullptr;
    QLabel* m_pSpeed = nullptr;
    ZtVolumeWidget* m_pVolume = nullptr;
    SSToolButton* m_pSound = nullptr;
    SSToolButton* m_pZoom = nullptr;
    SSToolButton* m_pCapture = nullptr;
    QLabel* m_pTime = nullptr;

    // --- state
    void* m_playID = nullptr;
    int m_fileFactory = 0;
    int m_speed = 5;
    int m_playStatus = 1;
    int m_sliderPos = 0;
    bool m_listHidden = true;
    bool m_soundOn = false;
    bool m_singleStep = false;
    bool m_zoomOn = false;
    bool m_fisheyeOn = false;
    bool m_mousePressed = false;
    QRect m_dragRect{0, 0, 0, 0};
    QRect m_zoomRect{0, 0, 0, 0};
    QPoint m_pressPoint;
    QPoint m_curPoint;
    QString m_beginTime;
    QString m_endTime;
    QString m_curTime;
    QStringList m_fileList;
    QMap<QListWidgetItem*, ztPlayerListItem*> m_itemMap;
    QTimer m_playTimer;
    QTimer m_searchTimer;
    QString m_addDir;
    QString m_openDir;

    ZtVideoDrawState m_drawState;
};
