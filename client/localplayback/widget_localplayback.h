// The local playback page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"
#include <QList>

class Widget_LocalPlayback : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback(QWidget* parent) : ZtTitleOnlyPage(1148, parent) {}

    void stopAllPlayBack(bool clearLists) { m_stopCalls.append(clearLists); }
    void closeVideos() { ++m_nCloseVideos; }
    void openOrCloseVideoForPageChange(bool stop) { m_videoCalls.append(stop); }

    QList<bool> m_stopCalls;
    QList<bool> m_videoCalls;
    int m_nCloseVideos = 0;
};
