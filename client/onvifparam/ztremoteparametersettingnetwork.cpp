#include "ztremoteparametersettingnetwork.h"

#include "cxmllanguage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

ztRemoteParameterSettingNetWork::ztRemoteParameterSettingNetWork(QWidget* parent) : QWidget(parent)
{
    resize(673, 527);
    CreateWidget();
    CreateLayout();
    translateLanguage();
    CreateConnect();
}

ztRemoteParameterSettingNetWork::~ztRemoteParameterSettingNetWork()
{
    delete m_pInfo;
}

void ztRemoteParameterSettingNetWork::CreateWidget()
{
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(180, 24);
        return l;
    };
    auto line = [this](const char* name) {
        auto* l = new QLineEdit(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(180, 24);
        return l;
    };
    m_pLabType = label("m_pLabType");
    m_pComType = new QComboBox(this);
    m_pComType->setObjectName(QStringLiteral("m_pComType"));
    m_pComType->setMinimumSize(180, 24);
    m_pLabRTSPPort = label("m_pLabRTSPPort");
    m_pLineRTSPPort = line("m_pLineRTSPPort");
    m_pLabHTTPPort = label("m_pLabHTTPPort");
    m_pLineHTTPPort = line("m_pLineHTTPPort");
    m_pLabIPAddress = label("m_pLabIPAddress");
    m_pLineIPAddress = line("m_pLineIPAddress");
    m_pLabSubnetMask = label("m_pLabSubnetMask");
    m_pLineSubnetMask = line("m_pLineSubnetMask");
    m_pLabGateway = label("m_pLabGateway");
    m_pLineGateway = line("m_pLineGateway");
    m_pLabDNS1 = label("m_pLabDNS1");
    m_pLineDNS1 = line("m_pLineDNS1");
    m_pLabInformation = new QLabel(this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
    m_pLabHTTPPort->hide();
    m_pLineHTTPPort->hide();
    hideSomeInfo(true);
}

void ztRemoteParameterSettingNetWork::CreateConnect()
{
    connect(m_pComType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ztRemoteParameterSettingNetWork::curTypeChange);
}

void ztRemoteParameterSettingNetWork::CreateLayout()
{
    auto* grid = new QGridLayout;
    QWidget* rows[7][2] = {{m_pLabType, m_pComType},           {m_pLabRTSPPort, m_pLineRTSPPort},
                           {m_pLabHTTPPort, m_pLineHTTPPort},   {m_pLabIPAddress, m_pLineIPAddress},
                           {m_pLabSubnetMask, m_pLineSubnetMask}, {m_pLabGateway, m_pLineGateway},
                           {m_pLabDNS1, m_pLineDNS1}};
    for (int i = 0; i < 7; ++i) {
        grid->addWidget(rows[i][0], i, 0);
        grid->addWidget(rows[i][1], i, 1);
    }
    grid->addWidget(m_pLabInformation, 7, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addStretch(1);
}

void ztRemoteParameterSettingNetWork::translateLanguage()
{
    m_pLabType->setText(LoadStringFromID(492));
    m_pComType->addItem(LoadStringFromID(772), 0);
    m_pComType->addItem(LoadStringFromID(1822), 1);
    m_pLabRTSPPort->setText(LoadStringFromID(1819));
    m_pLabHTTPPort->setText(LoadStringFromID(775));
    m_pLabIPAddress->setText(LoadStringFromID(776));
    m_pLabSubnetMask->setText(LoadStringFromID(779));
    m_pLabGateway->setText(LoadStringFromID(1820));
    m_pLabDNS1->setText(LoadStringFromID(1821));
}

void ztRemoteParameterSettingNetWork::hideSomeInfo(bool disable)
{
    m_pLineDNS1->setDisabled(disable);
    m_pLineGateway->setDisabled(disable);
    m_pLineIPAddress->setDisabled(disable);
    m_pLineSubnetMask->setDisabled(disable);
}

void ztRemoteParameterSettingNetWork::curTypeChange(int index)
{
    hideSomeInfo(index == 0);
}

void ztRemoteParameterSettingNetWork::setNetworkInfo(NetworkInfo* info)
{
    if (!info)
        return;
    delete m_pInfo;
    m_pInfo = info;
    m_pLineDNS1->setText(info->dns1);
    m_pComType->setCurrentIndex(info->NetworkMode);
    m_pLineGateway->setText(info->GateWay);
    m_pLineSubnetMask->setText(info->NetMask);
    m_pLineHTTPPort->setText(QString::number(info->WebPort));
    m_pLineRTSPPort->setText(QString::number(info->Port));
    m_pLineIPAddress->setText(info->IPAddr);
}

NetworkInfo* ztRemoteParameterSettingNetWork::getNetworkInfo()
{
    if (!m_pInfo)
        return nullptr;
    m_pInfo->dns1 = m_pLineDNS1->text();
    m_pInfo->GateWay = m_pLineGateway->text();
    m_pInfo->NetMask = m_pLineSubnetMask->text();
    m_pInfo->WebPort = m_pLineHTTPPort->text().toInt();
    m_pInfo->Port = m_pLineRTSPPort->text().toInt();
    m_pInfo->IPAddr = m_pLineIPAddress->text();
    m_pInfo->NetworkMode = m_pComType->currentIndex();
    return m_pInfo;
}
