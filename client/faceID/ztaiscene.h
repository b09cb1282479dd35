// The people-counting scenes page (least form until it is built: only its title text; the
// calls other windows make are counted).
#pragma once

#include "zttitleonlypage.h"
#include <QList>

class ztAIScene : public ZtTitleOnlyPage
{
    Q_OBJECT
public:
    explicit ztAIScene(QWidget* parent) : ZtTitleOnlyPage(1679, parent) {}

    void setDisplaybar(bool show) { m_displayCalls.append(show); }
    QList<bool> m_displayCalls;
    int m_nMoves = 0;

public slots:
    void windowBaseMoveRes() { ++m_nMoves; }
};
