// The surface on which a saved view or a tour step is composed: frames laid
// out by a split-screen layout, filled by dragging channels or groups from
// a channel tree, swapped by dragging one frame onto another, unbound, and
// given a stream kind. It plays no video. Frames hidden by a smaller layout
// keep their channels.
#pragma once

#include "ztview.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>

class QAction;
class QGridLayout;
class QLabel;
class ZTVideoScreenLayout;
class ztChannelData;
class ztItemData;
class ztPopMenuWidget;

class ZTViewFrame : public QFrame
{
    Q_OBJECT
public:
    explicit ZTViewFrame(QWidget* parent = nullptr);

    void setChannel(ztChannelData* channel);
    ztChannelData* channel() const { return m_pChannel; }
    void updateLabInfo(ztChannelData* channel);
    QLabel* caption() const { return m_pLabel; }
    // The "view-ch" payload naming this frame within the process.
    QByteArray identity() const;

signals:
    void switchViewFrame(ZTViewFrame* source, ZTViewFrame* target);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_pLabel = nullptr;
    ztChannelData* m_pChannel = nullptr;
    QPoint m_pressPos;
};

class ZTViewScreen : public QFrame
{
    Q_OBJECT
public:
    explicit ZTViewScreen(QWidget* parent = nullptr);

    void setLayout(ZTVideoScreenLayout& layout);
    void setChInofs(const QMap<ztChannelData*, long long>& channels);
    void getChInfos(QMap<long long, ViewChInfo>& channels) const;
    void openGroupRequest(ztItemData* group);
    void openChannel(ztChannelData* channel);
    void openChannels(const QList<ztChannelData*>& channels, int layoutIndex, bool askLayout);
    void setSelectedFrame(ZTViewFrame* frame);

    const QList<ZTViewFrame*>& frames() const { return m_frames; }
    ZTViewFrame* selectedFrame() const { return m_pSelected; }
    ztPopMenuWidget* menu() const { return m_pMenu; }
    // The slot whose identity bytes these are; null when none is.
    ZTViewFrame* frameByIdentity(const QByteArray& bytes) const;
    // Enables the menu entries for the selected frame, as a right press does.
    void prepareMenu();

    QAction* m_pActUnbind = nullptr;
    QAction* m_pActUnbindAll = nullptr;
    QAction* m_pActMain = nullptr;
    QAction* m_pActSub = nullptr;
    QAction* m_pActMobile = nullptr;

public slots:
    void OnUnbindClick();
    void OnUnbindAllClick();
    void OnMainStreamClick();
    void OnSubStreamClick();
    void OnMobileStreamClick();
    void doSwitchViewFrame(ZTViewFrame* source, ZTViewFrame* target);

signals:
    void ChangeScreenLayoutRequest(int windows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ZTViewFrame* makeFrame();
    void setStream(int kind);

    ztPopMenuWidget* m_pMenu = nullptr;
    QList<ZTViewFrame*> m_frames;
    ZTViewFrame* m_pSelected = nullptr;
    ZTVideoScreenLayout* m_pLayout = nullptr;
    QGridLayout* m_pGrid = nullptr;
};
