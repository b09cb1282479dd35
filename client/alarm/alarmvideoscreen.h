// The alarm video window's content: a grid of live tiles, one per alarming
// channel, growing from 4 to 9 to 16 tiles as more channels alarm, with one
// selected tile that a double click maximises to the whole screen and back.
// Tiles are made on demand and live as long as the screen.
#pragma once

#include "widget_dialogbase.h"

#include <QEvent>
#include <QVector>

class ZTPreviewVideoForEmap;
class ZTVideoScreenLayout;
class alarm_modelitem;
class ztChannelData;

class AlarmVideoScreen : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit AlarmVideoScreen(QWidget* parent);

    // Makes the layout the normal and current one, sizes the screen by its
    // window count and lays the tiles out from the first.
    void setLayout(ZTVideoScreenLayout& layout);
    void setChannlePreview(ztChannelData* channel, alarm_modelitem* alarm);
    void stopChPreview(ztChannelData* channel);
    void stopAllPreview();
    // Emits allPreviewStop when no tile shows a channel.
    void IsAllPreviewStop();
    void setSelectVideo(ZTPreviewVideoForEmap* tile);
    void restoreLayout(int start);
    int videoAtPage(ZTPreviewVideoForEmap* tile) const;
    void turnToPage(int page);

    const QVector<ZTPreviewVideoForEmap*>& tiles() const { return m_tiles; }
    ZTPreviewVideoForEmap* selected() const { return m_selected; }
    // The window count of the layout on screen, of the normal one.
    int currentCount() const;
    int normalCount() const;
    bool isMaximized() const { return m_currentLayout && m_currentLayout != m_normalLayout; }
    // The tile showing the channel, or null.
    ZTPreviewVideoForEmap* tileOf(ztChannelData* channel) const;

public slots:
    void maxmizeOrRestoreVideo();

signals:
    void allPreviewStop();
    void longOutClosedChannel(ztChannelData* channel, bool keepVideo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ZTPreviewVideoForEmap* makeTile();
    // The tile an event of this object belongs to.
    ZTPreviewVideoForEmap* tileOfObject(QObject* o) const;
    bool placeIn(int count, ztChannelData* channel, alarm_modelitem* alarm);
    void watch(ZTPreviewVideoForEmap* tile);

    QVector<ZTPreviewVideoForEmap*> m_tiles;
    ZTVideoScreenLayout* m_layout1 = nullptr;
    ZTVideoScreenLayout* m_layout4 = nullptr;
    ZTVideoScreenLayout* m_layout9 = nullptr;
    ZTVideoScreenLayout* m_layout16 = nullptr;
    ZTVideoScreenLayout* m_normalLayout = nullptr;
    ZTVideoScreenLayout* m_currentLayout = nullptr;
    ZTPreviewVideoForEmap* m_selected = nullptr;
    int m_pageStart = 0;
    const QEvent* m_lastEvent = nullptr;
    ulong m_lastStamp = 0;
    int m_lastType = 0;
};
