#include "ztdeviceupdatewidget.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "ztdevparamwrap.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTextTitle = 568;
constexpr int kTextOk = 762;
constexpr int kTextCancel = 151;
constexpr int kTextUpgrade = 5770;
constexpr int kTextProgress = 5771;
constexpr int kTextDone = 5772;
constexpr int kTextFailed = 5773;

} // namespace

ZTDeviceUpdateWidget::ZTDeviceUpdateWidget(bool ftpMode, QWidget* parent) : Widget_DialogBase(parent), m_bFtp(ftpMode)
{
    setObjectName(QStringLiteral("ZTDeviceUpdateWidget"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void ZTDeviceUpdateWidget::CreateWidget()
{
    m_pPages = new QStackedWidget(this);
    m_pOfferPage = new QWidget(m_pPages);
    m_pOfferPage->setObjectName(QStringLiteral("m_pOfferPage"));
    for (int i = 0; i < 4; ++i) {
        m_pLabels[i] = new QLabel(m_pOfferPage);
        m_pLabels[i]->setObjectName(QStringLiteral("m_pLabLine%1").arg(i + 1));
        m_pLabels[i]->setWordWrap(true);
    }
    m_pProgress = new QProgressBar(m_pOfferPage);
    m_pProgress->setObjectName(QStringLiteral("m_pProgress"));
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->hide();
    m_pStatus = new QLabel(m_pOfferPage);
    m_pStatus->setObjectName(QStringLiteral("m_pLabStatus"));
    m_pBtnUpgrade = new QPushButton(m_pOfferPage);
    m_pBtnUpgrade->setObjectName(QStringLiteral("m_pBtnUpgrade"));
    m_pBtnUpgrade->setDefault(true);
    m_pBtnCancel = new QPushButton(m_pOfferPage);
    m_pBtnCancel->setObjectName(QStringLiteral("m_pBtnCancel"));
    m_pInfoPage = new QWidget(m_pPages);
    m_pInfoPage->setObjectName(QStringLiteral("m_pInfoPage"));
    m_pInfo = new QLabel(m_pInfoPage);
    m_pInfo->setObjectName(QStringLiteral("m_pLabInfo"));
    m_pInfo->setWordWrap(true);
    m_pBtnOK = new QPushButton(m_pInfoPage);
    m_pBtnOK->setObjectName(QStringLiteral("m_pBtnOK"));
    m_pPages->addWidget(m_pOfferPage);
    m_pPages->addWidget(m_pInfoPage);
}

void ZTDeviceUpdateWidget::CreateConnection()
{
    connect(m_pBtnUpgrade, &QPushButton::clicked, this, &ZTDeviceUpdateWidget::onUpgradeClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
    connect(m_pBtnOK, &QPushButton::clicked, this, &ZTDeviceUpdateWidget::OnBtnOKClicked);
}

void ZTDeviceUpdateWidget::CreateLayout()
{
    auto* offer = new QVBoxLayout(m_pOfferPage);
    for (QLabel* l : m_pLabels)
        offer->addWidget(l);
    offer->addWidget(m_pProgress);
    offer->addWidget(m_pStatus);
    auto* offerButtons = new QHBoxLayout;
    offerButtons->addStretch();
    offerButtons->addWidget(m_pBtnUpgrade);
    offerButtons->addWidget(m_pBtnCancel);
    offer->addLayout(offerButtons);
    auto* info = new QVBoxLayout(m_pInfoPage);
    info->addWidget(m_pInfo);
    info->addStretch();
    auto* infoButtons = new QHBoxLayout;
    infoButtons->addStretch();
    infoButtons->addWidget(m_pBtnOK);
    info->addLayout(infoButtons);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(20, 16, 20, 16);
    box->addWidget(m_pPages);
}

void ZTDeviceUpdateWidget::SetStyle()
{
    setMinimumWidth(380);
}

void ZTDeviceUpdateWidget::translateLanguage()
{
    m_pBtnUpgrade->setText(LoadStringFromID(kTextUpgrade));
    m_pBtnCancel->setText(LoadStringFromID(kTextCancel));
    m_pBtnOK->setText(LoadStringFromID(kTextOk));
}

void ZTDeviceUpdateWidget::SetLabel(const QString& line1, const QString& line2, const QString& line3,
                                    const QString& line4)
{
    const QString lines[4] = {line1, line2, line3, line4};
    for (int i = 0; i < 4; ++i) {
        m_pLabels[i]->setText(lines[i]);
        m_pLabels[i]->setVisible(!lines[i].isEmpty());
    }
    m_pPages->setCurrentWidget(m_pOfferPage);
}

void ZTDeviceUpdateWidget::SetInfo(const QString& text)
{
    m_pInfo->setText(text);
    m_pPages->setCurrentWidget(m_pInfoPage);
}

void ZTDeviceUpdateWidget::onUpgradeClicked()
{
    // One request per dialog: the device is busy with it from now on.
    m_pBtnUpgrade->setEnabled(false);
    m_pProgress->setValue(0);
    m_pProgress->show();
    emit postUpgradeToDev(m_bFtp);
}

void ZTDeviceUpdateWidget::upgradeStatusResp(QJsonObject progress)
{
    const int percent = qBound(0, progress.value(QStringLiteral("UpgradeProcess")).toInt(), 100);
    const int status = progress.value(QStringLiteral("UpgradeStatus")).toInt();
    m_pPages->setCurrentWidget(m_pOfferPage);
    m_pBtnUpgrade->setEnabled(false);
    m_pProgress->show();
    if (status == 0) {
        m_pProgress->setValue(percent);
        m_pStatus->setText(LoadStringFromID(kTextProgress).arg(percent));
    } else if (status == 1) {
        m_pProgress->setValue(100);
        m_pStatus->setText(LoadStringFromID(kTextDone));
    } else {
        m_pStatus->setText(LoadStringFromID(kTextFailed).arg(status));
    }
}

void ZTDeviceUpdateWidget::OnBtnOKClicked()
{
    emit doneRequest(ResultType_Confirm, nullptr);
}

void showDeviceUpgradeDialog(DeviceIteminfo* device, bool ftpMode, const QStringList& labels, const QString& info,
                             bool offersUpgrade)
{
    auto* widget = new ZTDeviceUpdateWidget(ftpMode, nullptr);
    if (!info.isEmpty())
        widget->SetInfo(info);
    else
        widget->SetLabel(labels.value(0), labels.value(1), labels.value(2), labels.value(3));
    QMetaObject::Connection fromWrapper;
    if (offersUpgrade) {
        QObject::connect(widget, &ZTDeviceUpdateWidget::postUpgradeToDev, device, &DeviceIteminfo::upgradeDevice);
        QObject::connect(device, &DeviceIteminfo::updateProcessBar, widget, &ZTDeviceUpdateWidget::upgradeStatusResp);
        if (device->m_pParamWrap)
            fromWrapper = QObject::connect(device->m_pParamWrap, &ZTDevParamWrap::updateUpgradeStatus, widget,
                                           &ZTDeviceUpdateWidget::upgradeStatusResp);
    }
    QObject::connect(device, &DeviceIteminfo::upgradeOnline, widget, &ZTDeviceUpdateWidget::OnBtnOKClicked);
    QPointer<Dialog_Base> frame = new Dialog_Base(widget, LoadStringFromID(kTextTitle), nullptr, true, 0);
    frame->activateWindow();
    frame->raise();
    frame->exec();
    QObject::disconnect(fromWrapper);
    delete frame.data();
}
