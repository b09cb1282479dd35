// The live view page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"
#include <QList>

class ztChannelData;

class ZTPreview : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ZTPreview(QWidget* parent) : ZtTitleOnlyPage(132, parent) {}

    // Calls the window frame makes, counted until the page is built.
    void setWindStick(bool stick) { m_bWindStick = stick; }
    void doStopAllClicked() { ++m_nStopAll; }
    void openOrCloseSoundForPageChange(bool leaving) { m_soundCalls.append(leaving); }
    void openOrClosePreviewForPageChange(bool leaving) { m_previewCalls.append(leaving); }
    int getFaceWidgetXPos() const { return m_nFaceX; }
    void updataListChnName(const QList<ztChannelData*>& channels) { m_nNamesUpdated += channels.size() + 1; }

    bool m_bWindStick = false;
    int m_nStopAll = 0;
    int m_nFaceX = 0;
    int m_nNamesUpdated = 0;
    QList<bool> m_soundCalls;
    QList<bool> m_previewCalls;
};
