// The live face-alarm list of the face-alarm strip: one card per pushed face
// or object alarm of a configured device, the newest at the top, at most 200.
// It pauses the shared hub's delivery while a menu is open and while a
// deleted device's cards go.
#pragma once

#include "previewfacelistitem.h"

#include <QJsonObject>
#include <QList>
#include <QListWidget>
#include <QPointer>

class DeviceIteminfo;
class FaceOperateObj;
class QScrollBar;

class PreViewFaceList : public QListWidget
{
    Q_OBJECT
public:
    explicit PreViewFaceList(QWidget* parent = nullptr);

    void init();
    void addFaceItem(PreViewFaceListItem* item);
    bool isDevExist(const QJsonObject& alarm) const;
    void dealWithCurScrollVal(int value);
    void diskReadFinishResp(const QList<QJsonObject>& records);

    PreViewFaceListItem* currentEntry() const { return m_curItem.data(); }
    QJsonObject currentAlarm() const { return m_curAlarm; }
    PreViewFaceListItem* entryAt(int row) const;

    static constexpr int kMaxRows = 200;

public slots:
    void receiveFaceAlarm(const QJsonObject& alarm);
    void removeFaceListByDev(DeviceIteminfo* device);
    // The cards of a deleted device, by its id (also one deleted while offline).
    void removeFaceListByDevId(quint64 id);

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

    FaceOperateObj* m_pFaceObj = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
    // Cleared when its row goes (the 200-row limit, a device removal).
    QPointer<PreViewFaceListItem> m_curItem;
    QJsonObject m_curAlarm;
    // The cards shown last time; every other card is hidden.
    QList<QPointer<QWidget>> m_placed;
    bool m_placing = false;
};
