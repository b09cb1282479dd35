// The live face-alarm list of the face-alarm strip: one card per pushed face
// or object alarm of a configured device, the newest at the top, at most 200.
// It pauses the shared hub's delivery while a menu is open and while a
// deleted device's cards go. Each row holds its alarm; only the rows in view
// have a card, and a card whose row leaves the view shows the next row that
// comes in (building a card costs far more than showing another alarm in it).
#pragma once

#include "previewfacelistitem.h"
#include "widget_playback_fisheye.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QListWidget>
#include <QPointer>

class DeviceIteminfo;
class FaceOperateObj;
class Dialog_Base;
class QAction;
class QScrollBar;
class ztPopMenuWidget;

class PreViewFaceList : public QListWidget
{
    Q_OBJECT
public:
    explicit PreViewFaceList(QWidget* parent = nullptr);
    ~PreViewFaceList() override;

    void init();
    void addFaceItem(PreViewFaceListItem* item);
    bool isDevExist(const QJsonObject& alarm) const;
    void dealWithCurScrollVal(int value);
    void diskReadFinishResp(const QList<QJsonObject>& records);

    PreViewFaceListItem* currentEntry() const { return m_curItem.data(); }
    QJsonObject currentAlarm() const { return m_curAlarm; }
    // The row's card: null for a row out of view (except the current entry's).
    PreViewFaceListItem* entryAt(int row) const;
    // The row's alarm, in view or not.
    QJsonObject alarmAt(int row) const;

    static constexpr int kMaxRows = 200;

    ztPopMenuWidget* menu() const { return m_pMenu; }
    QAction* playbackAction() const { return m_pActPlayback; }
    QAction* modifyAction() const { return m_pActModify; }
    QAction* addAction() const { return m_pActAdd; }
    QAction* showAction() const { return m_pActShow; }
    // The player of the last playback action while it lives.
    Widget_Playback_Fisheye* player() const { return m_pPlayer.data(); }

public slots:
    void receiveFaceAlarm(const QJsonObject& alarm);
    void removeFaceListByDev(DeviceIteminfo* device);
    // The cards of a deleted device, by its id (also one deleted while offline).
    void removeFaceListByDevId(quint64 id);
    void slotModifyInfo();
    void slotShowInfo();
    void slotAdd();

signals:
    void mouseMoveinList();
    void mouseMoveoutList();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void customEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

protected slots:
    void updateEditorGeometries() override;

private:
    void removeRows(quint64 deviceId);
    void placeRowsInView();
    QListWidgetItem* insertAlarmRow(const QJsonObject& alarm);
    // A row goes (any removal of the model): its card is kept for reuse.
    void releaseRow(QListWidgetItem* row);
    void releaseCard(PreViewFaceListItem* card);
    PreViewFaceListItem* cardFor(const QJsonObject& alarm);
    // At the top, a new row moves what is in view down: those pixels are
    // moved, and only the new row is painted.
    bool insertAtTop(QListWidgetItem* row);

    FaceOperateObj* m_pFaceObj = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
    // Cleared when its row goes (the 200-row limit, a device removal).
    QPointer<PreViewFaceListItem> m_curItem;
    QJsonObject m_curAlarm;
    // The rows that have a card: those in view and the current entry's.
    QHash<QListWidgetItem*, PreViewFaceListItem*> m_cards;
    // Cards of no row, hidden, ready to show another alarm.
    QList<PreViewFaceListItem*> m_spare;
    void playback();
    void createMenu();

    // What the menu was opened on: the actions use this card's alarm and
    // device, whatever happens to the card while they run.
    QJsonObject m_menuAlarm;
    QPointer<DeviceIteminfo> m_menuDevice;
    int m_menuKind = 0;
    ztPopMenuWidget* m_pMenu = nullptr;
    QAction* m_pActPlayback = nullptr;
    QAction* m_pActModify = nullptr;
    QAction* m_pActAdd = nullptr;
    QAction* m_pActShow = nullptr;
    QPointer<Widget_Playback_Fisheye> m_pPlayer;
    // The player's dialog frame, made with it (hidden until a recording is
    // found): the player's video window must be made in the window that
    // shows it, as moving it into a frame later makes a new one.
    QPointer<Dialog_Base> m_pPlayerFrame;
    bool m_placing = false;
    bool m_inserting = false;
};
