// The paged grid of scene tiles: one tile per channel laid out by a
// split-screen layout, one page shown at a time while every channel keeps
// streaming, one selected tile, and each channel's counts on its tile.
#pragma once

#include "ztscenecounts.h"

#include <QList>
#include <QVector>
#include <QWidget>

class QGridLayout;
class ZTVideoScreenLayout;
class ztChannelData;
class ztScenePreview;

class ztAISceneScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ztAISceneScreen(QWidget* parent);

    void setLayout(ZTVideoScreenLayout& layout);
    void setChannelVideo(const QList<ztChannelData*>& channels);
    int restoreLayout(int start);
    void updatePageInfo();
    void turnToPage(int page);
    int screenPageCount() const;
    int maxVideoIndex() const;
    int videoAtPage(ztScenePreview* tile) const;
    void setSelectedVideo(ztScenePreview* tile);
    ztScenePreview* getCurFrame() const { return m_pSelected; }
    void setnumber(const QList<displayNumbar*>& records);
    void setIsAtten(bool on);
    void setHideInfo(bool hide);
    void setdisplaybar(bool on);
    void reMovesize();
    // Held, the tiles keep their channels but open no stream (a grid nobody sees).
    void setHold(bool held);
    bool isHeld() const { return m_bHeld; }

    const QVector<ztScenePreview*>& tiles() const { return m_tiles; }
    const QList<ztChannelData*>& channels() const { return m_channels; }
    int pageStart() const { return m_nStart; }

    bool m_bCompact = false;

signals:
    void sendnumberSig(displayNumbar* record);
    void updatePageInfoRequest(int page, int pageCount);
    void toSetupWidgetSig();

public slots:
    void lastScreenPage();
    void nextScreenPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ztScenePreview* newTile();
    int windows() const;

    QGridLayout* m_pGrid = nullptr;
    int m_nStart = 0;
    bool m_bDisplayBar = true;
    bool m_bAttendance = false;
    bool m_bHideInfo = false;
    bool m_bHeld = false;
    QList<ztChannelData*> m_channels;
    ZTVideoScreenLayout* m_pLayout = nullptr;
    QVector<ztScenePreview*> m_tiles;
    ztScenePreview* m_pSelected = nullptr;
};
