#include "ztremoteparametersettinginfo.h"

#include "cxmllanguage.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
const struct {
    const char* label;
    const char* line;
    int text;
} kRows[7] = {{"m_pLabDeviceName", "m_pLineDeviceName", 491},     {"m_pLabHardware", "m_pLineHardware", 1802},
              {"m_pLabSoftware", "m_pLineSoftware", 1803},         {"m_pLabSerialNumber", "m_pLineSerialNumber", 1804},
              {"m_pLabIpAddr", "m_pLineIpAddr", 776},              {"m_pLabWebPort", "m_pLineWebPort", 1805},
              {"m_pLabMACAddress", "m_pLineMACAddress", 749}};
}

ztRemoteParameterSettingInfo::ztRemoteParameterSettingInfo(QWidget* parent) : QWidget(parent)
{
    CreateWidget();
    CreateLayout();
    translateLanguage();
}

ztRemoteParameterSettingInfo::~ztRemoteParameterSettingInfo()
{
    delete m_pInfo;
}

void ztRemoteParameterSettingInfo::CreateWidget()
{
    for (int i = 0; i < 7; ++i) {
        m_pLabs[i] = new QLabel(this);
        m_pLabs[i]->setObjectName(QLatin1String(kRows[i].label));
        m_pLabs[i]->setMinimumSize(180, 24);
        m_pLines[i] = new QLineEdit(this);
        m_pLines[i]->setObjectName(QLatin1String(kRows[i].line));
        m_pLines[i]->setMinimumSize(200, 24);
        m_pLines[i]->setReadOnly(true);
    }
    m_pLabInformation = new QLabel(this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
}

void ztRemoteParameterSettingInfo::CreateLayout()
{
    auto* grid = new QGridLayout;
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(m_pLabs[i], i, 0);
        grid->addWidget(m_pLines[i], i, 1);
    }
    grid->setColumnStretch(2, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(m_pLabInformation);
    outer->addStretch(1);
}

void ztRemoteParameterSettingInfo::translateLanguage()
{
    for (int i = 0; i < 7; ++i)
        m_pLabs[i]->setText(LoadStringFromID(kRows[i].text));
}

void ztRemoteParameterSettingInfo::setDeviceInfo(DeviceInfo* info)
{
    if (!info)
        return;
    delete m_pInfo;
    m_pInfo = info;
    const QString values[7] = {info->DeviceName,     info->HardwareVer, info->SoftwareVer,
                               info->SerialNumberEX, info->IpAddr,      QString::number(info->WebPort),
                               info->MacAddr};
    for (int i = 0; i < 7; ++i)
        m_pLines[i]->setText(values[i]);
}
