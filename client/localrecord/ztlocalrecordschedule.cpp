#include "ztlocalrecordschedule.h"

#include "cxmllanguage.h"
#include "ztlocalrecmanger.h"

#include <QTabWidget>
#include <QVBoxLayout>

ztLocalRecordSchedule::ztLocalRecordSchedule(QWidget* parent) : QWidget(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("m_pTabWidget"));
    m_pManager = new ztLocalRecManger(m_pTabs);
    m_pTabs->addTab(m_pManager, LoadStringFromID(1149));
    box->addWidget(m_pTabs);
}

void ztLocalRecordSchedule::OpenOrCloseRecordSchedule(bool open)
{
    m_pManager->OpenOrCloseAllRecordChn(open);
}
