// The scene statistics sub-page (least form until its charts are built): it
// takes the page's replies and shows the device it works on.
#pragma once

#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "deviceiteminfo.h"

class ztSceneSearch : public QWidget
{
    Q_OBJECT
public:
    explicit ztSceneSearch(QWidget* parent) : QWidget(parent), m_pLabDevice(new QLabel(this))
    {
        m_pLabDevice->setObjectName(QStringLiteral("m_pLabDevice"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(m_pLabDevice);
        l->addStretch();
    }

    void setCurDevice(DeviceIteminfo* device)
    {
        m_pCurDevice = device;
        m_pLabDevice->setText(device ? device->m_Name : QString());
    }
    void analyseAppealobj(const QJsonObject& reply) { m_lastCounts = reply; }
    void analyseSearchCCScenario(const QJsonObject& reply) { m_lastSearch = reply; }

    QPointer<DeviceIteminfo> m_pCurDevice;
    QLabel* m_pLabDevice;
    QJsonObject m_lastCounts, m_lastSearch;

signals:
    void startWaitsig(QWidget* over);
};
