#include "ztcputooltip.h"

#include "ztuser.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>

ZtCpuToolTip::ZtCpuToolTip(QWidget* parent) : QFrame(parent)
{
    m_pLab1Caption = new QLabel(this);
    m_pLab2Caption = new QLabel(this);
    m_pLab1Value = new QLabel(this);
    m_pLab2Value = new QLabel(this);
    m_pLabTime = new QLabel(this);
    m_pLabTime->setObjectName(QStringLiteral("time"));
    m_pLabTime->setStyleSheet(QStringLiteral("font-size:11px;"));
    m_pLayout = new QFormLayout(this);
    m_pLayout->addRow(m_pLab1Caption, m_pLab1Value);
    m_pLayout->addRow(m_pLab2Caption, m_pLab2Value);
    m_pLayout->addRow(LoadStringFromID(128), m_pLabTime);
    m_pLayout->setSpacing(5);
    m_pLayout->setContentsMargins(5, 5, 5, 5);
    setWindowFlags(Qt::ToolTip);
    m_pLab2Caption->hide();
    m_pLab2Value->hide();
}

void ZtCpuToolTip::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
