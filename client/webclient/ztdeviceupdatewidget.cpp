#include "ztdeviceupdatewidget.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_servicelocator.h"
#include "ztdevparamwrap.h"
#include "ztupgradestatus.h"
#include "zttimescale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kTextTitle = 568;
constexpr int kTextYes = 762;
constexpr int kTextNo = 763;
constexpr int kTextOk = 754;
constexpr int kTextUpgrading = 517;
constexpr int kTextSeconds = 7200; // "%1 seconds" after the upgrading text
constexpr int kCountdownSeconds = 120;

enum Page { OfferPage = 0, InfoPage = 1, ProgressPage = 2 };

bool deviceLoginMode()
{
    return Model_ServiceLocator::zt_nLoginType == 1;
}

QPushButton* tableButton(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setMinimumWidth(80);
    return b;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

ZTDeviceUpdateWidget::ZTDeviceUpdateWidget(bool ftp, QWidget* parent) : Widget_DialogBase(parent), m_bFtp(ftp)
{
    setObjectName(QStringLiteral("ZTDeviceUpdateWidget"));
    setFixedSize(284, 178);
    m_pPages = new QStackedWidget(this);

    auto* offer = new QWidget(m_pPages);
    m_LabDevType = new QLabel(offer);
    m_LabOldVer = new QLabel(offer);
    m_LabNewVer = new QLabel(offer);
    m_LabNote = new QLabel(offer);
    m_LabNote->setWordWrap(true);
    m_BtnYes = tableButton(offer);
    m_BtnNo = tableButton(offer);
    auto* offerBox = new QVBoxLayout(offer);
    for (QLabel* l : {m_LabDevType, m_LabOldVer, m_LabNewVer, m_LabNote})
        offerBox->addWidget(l);
    offerBox->addLayout(buttonRow({m_BtnYes, m_BtnNo}));

    auto* info = new QWidget(m_pPages);
    m_LabLatest = new QLabel(info);
    m_LabLatest->setWordWrap(true);
    m_BtnLatestOK = tableButton(info);
    auto* infoBox = new QVBoxLayout(info);
    infoBox->addWidget(m_LabLatest);
    infoBox->addLayout(buttonRow({m_BtnLatestOK}));

    auto* progress = new QWidget(m_pPages);
    m_progressBar = new QProgressBar(progress);
    m_LabTip = new QLabel(progress);
    m_LabTip->setWordWrap(true);
    m_BtnOK = tableButton(progress);
    auto* progressBox = new QVBoxLayout(progress);
    progressBox->addStretch();
    progressBox->addWidget(m_progressBar);
    progressBox->addWidget(m_LabTip);
    progressBox->addStretch();
    progressBox->addLayout(buttonRow({m_BtnOK}));

    const std::pair<QWidget*, const char*> names[] = {
        {m_LabDevType, "m_LabDevType"}, {m_LabOldVer, "m_LabOldVer"}, {m_LabNewVer, "m_LabNewVer"},
        {m_LabNote, "m_LabNote"},       {m_LabLatest, "m_LabLatest"}, {m_LabTip, "m_LabTip"},
        {m_progressBar, "m_progressBar"}};
    for (const auto& n : names)
        n.first->setObjectName(QLatin1String(n.second));
    m_pPages->addWidget(offer);
    m_pPages->addWidget(info);
    m_pPages->addWidget(progress);
    auto* box = new QVBoxLayout(this);
    box->addWidget(m_pPages);

    Init();
    CreateConnection();
}

ZTDeviceUpdateWidget::~ZTDeviceUpdateWidget()
{
    m_pCountdown->stop();
}

void ZTDeviceUpdateWidget::Init()
{
    m_BtnYes->setText(LoadStringFromID(kTextYes));
    m_BtnNo->setText(LoadStringFromID(kTextNo));
    m_BtnOK->setText(LoadStringFromID(kTextOk));
    m_BtnLatestOK->setText(LoadStringFromID(kTextOk));
    m_pPages->setCurrentIndex(OfferPage);
    // The device reports a state, not a share: the bar stays hidden.
    m_progressBar->hide();
    m_BtnOK->hide();
    m_pCountdown = new QTimer(this);
    m_pCountdown->setInterval(int(ZtTimeScale::ms(1000)));
    connect(m_pCountdown, &QTimer::timeout, this, &ZTDeviceUpdateWidget::countdownStep);
}

void ZTDeviceUpdateWidget::CreateConnection()
{
    connect(m_BtnYes, &QPushButton::clicked, this, &ZTDeviceUpdateWidget::OnBtnYesClicked);
    connect(m_BtnNo, &QPushButton::clicked, this, &ZTDeviceUpdateWidget::OnBtnNoClicked);
    connect(m_BtnOK, &QPushButton::clicked, this, &ZTDeviceUpdateWidget::OnBtnOKClicked);
    connect(m_BtnLatestOK, &QPushButton::clicked, this, &ZTDeviceUpdateWidget::OnBtnOKClicked);
    if (DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin())
        connect(d, &DeviceIteminfo::updateProcessBar, this, &ZTDeviceUpdateWidget::upgradeStatusResp);
}

void ZTDeviceUpdateWidget::SetLabel(const QString& deviceType, const QString& oldVersion,
                                    const QString& newVersion, const QString& note)
{
    m_LabDevType->setText(deviceType);
    m_LabOldVer->setText(oldVersion);
    m_LabNewVer->setText(newVersion);
    m_LabNote->setText(note);
}

void ZTDeviceUpdateWidget::SetInfo(const QString& text)
{
    m_LabLatest->setText(text);
    m_pPages->setCurrentIndex(InfoPage);
}

QString ZTDeviceUpdateWidget::countdownText(int seconds) const
{
    return LoadStringFromID(kTextUpgrading) + QLatin1Char(' ') + LoadStringFromID(kTextSeconds).arg(seconds);
}

void ZTDeviceUpdateWidget::OnBtnYesClicked()
{
    QString text = LoadStringFromID(kTextUpgrading);
    if (deviceLoginMode()) {
        m_pCountdown->start();
        text = countdownText(m_nCountdown);
        if (DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin())
            d->upgradeDevice(m_bFtp);
    } else {
        emit postUpgradeToDev(m_bFtp);
    }
    m_LabTip->setText(text);
    m_pPages->setCurrentIndex(ProgressPage);
}

void ZTDeviceUpdateWidget::countdownStep()
{
    if (m_nCountdown-- <= 1) {
        m_pCountdown->stop();
        m_nCountdown = kCountdownSeconds;
        emit doneRequest(ResultType_Cancel, nullptr);
        return;
    }
    m_LabTip->setText(deviceLoginMode() ? countdownText(m_nCountdown) : LoadStringFromID(kTextUpgrading));
}

void ZTDeviceUpdateWidget::OnBtnNoClicked()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}

void ZTDeviceUpdateWidget::OnBtnOKClicked()
{
    emit doneRequest(ResultType_Confirm, nullptr);
}

void ZTDeviceUpdateWidget::upgradeStatusResp(QJsonObject status)
{
    const UpgradeStatus read = readUpgradeStatus(status);
    if (read.stage == UpgradeStatus::Unknown)
        return;
    m_LabTip->setText(LoadStringFromID(read.text));
    if (read.stage == UpgradeStatus::Done)
        m_BtnOK->show();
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
