// The remote playback page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"
#include <QList>

class ztChannelData;
class ztItemData;

class Widget_Playback : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit Widget_Playback(QWidget* parent) : ZtTitleOnlyPage(216, parent) {}

    void stopAllPlayBack(bool keepLists) { m_stopCalls.append(keepLists); }
    void closeVideos() { ++m_nCloseVideos; }
    void openOrCloseSoundForPageChange(bool stop) { m_soundCalls.append(stop); }
    void updateSmartWidgetSate() { ++m_nSmartUpdates; }
    void searchRecFilesByMonth(ztChannelData* channel) { m_monthSearches.append(channel); }
    // Opens the channels of a group in the playback windows.
    void openDragDevResp(ztItemData* group) { m_openedGroups.append(group); }

    // True while the page's smart search is on.
    bool m_bSmartSearch = false;
    QList<bool> m_stopCalls;
    QList<bool> m_soundCalls;
    QList<ztChannelData*> m_monthSearches;
    QList<ztItemData*> m_openedGroups;
    int m_nCloseVideos = 0;
    int m_nSmartUpdates = 0;
    int m_nMoves = 0;

signals:
    void smartPlayBackSig(bool on);

public slots:
    void windowBaseMoveRes() { ++m_nMoves; }
};
