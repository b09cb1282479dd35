// The attendance board (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"
#include <QList>

class DeviceIteminfo;

class ztAISceneAttendance : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztAISceneAttendance(QWidget* parent) : ZtTitleOnlyPage(1269, parent) {}

    void setDisplaybar(bool show) { m_displayCalls.append(show); }
    QList<bool> m_displayCalls;
    int m_nMoves = 0;
    int m_nResizes = 0;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ++m_nResizes;
        ZtTitleOnlyPage::resizeEvent(event);
    }

signals:
    void toSearchWidget(DeviceIteminfo* device);
    void toSetupWidget(DeviceIteminfo* device);

public slots:
    void windowBaseMoveRes() { ++m_nMoves; }
};
