/*
 * Builds the local record page with its manager and strategy editor tabs, and switches the
 * recording of the channels on or off as a whole. The on/off state is kept here, while the manager
 * tab both answers whether a channel is configured and carries out the switch.
 */
#include "ztlocalrecordschedule.h"

#include "cxmllanguage.h"
#include "localrecordschedulewidget.h"
#include "model_msghelper.h"
#include "ztappsettings.h"
#include "ztlocalrecmanger.h"

#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

ztLocalRecordSchedule::ztLocalRecordSchedule(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ztLocalRecordSchedule"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1045, 697);
    auto* box = new QVBoxLayout(this);
    box->setSpacing(2);
    box->setContentsMargins(2, 2, 2, 2);
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("tabWidget"));
    m_pTabs->setStyleSheet(QStringLiteral("QTabBar::tab{width:200}"));
    m_pTabs->tabBar()->setObjectName(QStringLiteral("tabbar"));
    m_pManager = new ztLocalRecManger(this);
    m_pSchedule = new localrecordscheduleWidget(this);
    m_pTabs->addTab(m_pManager, LoadStringFromID(1149));
    m_pTabs->addTab(m_pSchedule, LoadStringFromID(1150));
    box->addWidget(m_pTabs);

    const ZTAppSettings* s = ZTAppSettings::instance();
    // With both flags set the first one wins; without settings the last colour is used.
    const QColor back = s && s->m_bLocalRecordBackground1   ? QColor(119, 119, 119)
                        : s && s->m_bLocalRecordBackground2 ? QColor(185, 185, 185)
                                                            : QColor(245, 247, 248);
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, back);
    setPalette(p);
    // A child widget does not paint its palette's window colour unless this is set.
    setAutoFillBackground(true);
}

void ztLocalRecordSchedule::OpenOrCloseRecordSchedule()
{
    if (!m_pManager->isConfigLocalChn()) {
        Msg().warning(LoadStringFromID(1486));
        return;
    }
    // Flipped only after the check, so a refused call leaves the state as it was.
    m_bOpen = !m_bOpen;
    m_pManager->OpenOrCloseAllRecordChn(m_bOpen);
}
