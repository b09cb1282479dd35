#include "ztremoteparametersettingmaintain.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "zthttp.h"
#include "ztdebuglog.h"
#include "zttimescale.h"
#include "ztfiledialog.h"
#include "ztverifypassword.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtDebug>


ztRemoteParameterSettingMaintain::ztRemoteParameterSettingMaintain(QWidget* parent) : QWidget(parent)
{
    resize(590, 426);
    CreateWidget();
    CreateLayout();
    translateLanguage();
    CreateConnection();
}

void ztRemoteParameterSettingMaintain::CreateWidget()
{
    m_pGroupDevice = new QGroupBox(this);
    m_pGroupDevice->setObjectName(QStringLiteral("groupBox_2"));
    m_pBtnRestore = new QPushButton(m_pGroupDevice);
    m_pBtnRestore->setObjectName(QStringLiteral("m_pBtnRestore"));
    m_pBtnReboot = new QPushButton(m_pGroupDevice);
    m_pBtnReboot->setObjectName(QStringLiteral("m_pBtnReboot"));
    for (QPushButton* b : {m_pBtnRestore, m_pBtnReboot})
        b->setMinimumSize(100, 24);
    m_pGroupUpgrade = new QGroupBox(this);
    m_pGroupUpgrade->setObjectName(QStringLiteral("groupBox"));
    m_pLabUpgradeFile = new QLabel(m_pGroupUpgrade);
    m_pLabUpgradeFile->setObjectName(QStringLiteral("m_pLabUpgradeFile"));
    m_pLabUpgradeFile->setFixedSize(120, 24);
    m_pLinePath = new QLineEdit(m_pGroupUpgrade);
    m_pLinePath->setObjectName(QStringLiteral("m_pLinePath"));
    m_pLinePath->setMinimumSize(280, 24);
    m_pBtnOpenFile = new QPushButton(QStringLiteral("..."), m_pGroupUpgrade);
    m_pBtnOpenFile->setObjectName(QStringLiteral("m_pBtnOpenFile"));
    m_pLabUpgrade = new QLabel(m_pGroupUpgrade);
    m_pLabUpgrade->setObjectName(QStringLiteral("m_pLabUpgrade"));
    m_pLabUpgrade->setFixedSize(120, 24);
    m_pPgBar = new QProgressBar(m_pGroupUpgrade);
    m_pPgBar->setObjectName(QStringLiteral("m_pPgBar"));
    m_pPgBar->setTextVisible(false);
    m_pPgBar->setRange(1, 100);
    m_pPgBar->setValue(1);
    m_pPgBar->setStyleSheet(QStringLiteral("border:1px solid #808080;background: #f5f7f8;"));
    m_pBtnUpgrade = new QPushButton(m_pGroupUpgrade);
    m_pBtnUpgrade->setObjectName(QStringLiteral("m_pBtnUpgrade"));
    m_pGroupRestart = new QGroupBox(this);
    m_pGroupRestart->setObjectName(QStringLiteral("groupBox_3"));
    m_pLabRestart = new QLabel(m_pGroupRestart);
    m_pLabRestart->setObjectName(QStringLiteral("m_pLabRestart"));
    m_pLabCountdown = new QLabel(m_pGroupRestart);
    m_pLabCountdown->setObjectName(QStringLiteral("m_pLabCountdown"));
    m_pLabCountdown->setMinimumSize(100, 100);
    m_pLabCountdown->setStyleSheet(QStringLiteral("font-size: 50px;"));
    m_pGroupRestart->hide();
    m_pLabRestart->hide();
    m_pLabCountdown->hide();
    m_pLabInformation = new QLabel(this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
    m_pHttp = new ZTHttp(this);
    m_pProgressTimer = new QTimer(this);
    m_pProgressTimer->setInterval(100);
    m_pCountdownTimer = new QTimer(this);
    m_pCountdownTimer->setInterval(int(ZtTimeScale::ms(1000)));
}

void ztRemoteParameterSettingMaintain::CreateConnection()
{
    connect(m_pBtnRestore, &QPushButton::clicked, this, &ztRemoteParameterSettingMaintain::onRestoreClicked);
    connect(m_pBtnReboot, &QPushButton::clicked, this, &ztRemoteParameterSettingMaintain::onRebootClicked);
    connect(m_pBtnOpenFile, &QPushButton::clicked, this, &ztRemoteParameterSettingMaintain::onOpenFileClicked);
    connect(m_pBtnUpgrade, &QPushButton::clicked, this, &ztRemoteParameterSettingMaintain::onUpgradeClicked);
    connect(m_pHttp, &ZTHttp::httpRespSig, this, &ztRemoteParameterSettingMaintain::httpRespSlot);
    connect(m_pProgressTimer, &QTimer::timeout, this, &ztRemoteParameterSettingMaintain::onProgressTick);
    connect(m_pCountdownTimer, &QTimer::timeout, this, &ztRemoteParameterSettingMaintain::onCountdownTick);
}

void ztRemoteParameterSettingMaintain::CreateLayout()
{
    auto* device = new QHBoxLayout(m_pGroupDevice);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pBtnRestore);
    buttons->addWidget(m_pBtnReboot);
    device->addStretch(1);
    device->addLayout(buttons);
    device->addStretch(1);
    auto* upgrade = new QGridLayout(m_pGroupUpgrade);
    upgrade->addWidget(m_pLabUpgradeFile, 0, 0);
    upgrade->addWidget(m_pLinePath, 0, 1);
    upgrade->addWidget(m_pBtnOpenFile, 0, 2);
    upgrade->addWidget(m_pLabUpgrade, 1, 0);
    upgrade->addWidget(m_pPgBar, 1, 1);
    upgrade->addWidget(m_pBtnUpgrade, 1, 2);
    auto* restart = new QHBoxLayout(m_pGroupRestart);
    restart->addWidget(m_pLabRestart);
    restart->addWidget(m_pLabCountdown);
    restart->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_pGroupDevice);
    outer->addWidget(m_pGroupUpgrade);
    outer->addWidget(m_pGroupRestart);
    outer->addWidget(m_pLabInformation);
    outer->addStretch(1);
    for (QPushButton* b : {m_pBtnRestore, m_pBtnReboot, m_pBtnOpenFile, m_pBtnUpgrade})
        b->setObjectName(QStringLiteral("tablebtn"));
}

void ztRemoteParameterSettingMaintain::translateLanguage()
{
    m_pGroupDevice->setTitle(LoadStringFromID(1810));
    m_pBtnRestore->setText(LoadStringFromID(361));
    m_pBtnReboot->setText(LoadStringFromID(359));
    m_pGroupUpgrade->setTitle(LoadStringFromID(360));
    m_pLabUpgradeFile->setText(LoadStringFromID(1811));
    m_pLabUpgrade->setText(LoadStringFromID(1814));
    m_pBtnUpgrade->setText(LoadStringFromID(1812));
    m_pLabRestart->setText(LoadStringFromID(1813));
}

void ztRemoteParameterSettingMaintain::setCurDevice(DeviceIteminfo* device)
{
    if (device)
        m_pDevice = device;
}

bool ztRemoteParameterSettingMaintain::confirmed()
{
    auto* content = new ztVerifyPassWord(nullptr);
    if (m_pDevice && !m_pDevice->m_Password.isEmpty())
        content->setPassword(m_pDevice->m_Password);
    Dialog_Base frame(content, LoadStringFromID(1815), nullptr, true, 0);
    frame.setMaxOrMinEnable(true);
    frame.activateWindow();
    frame.raise();
    frame.exec();
    return content->isConfirmed();
}

void ztRemoteParameterSettingMaintain::onRestoreClicked()
{
    if (confirmed())
        emit restoreSig();
}

void ztRemoteParameterSettingMaintain::onRebootClicked()
{
    if (confirmed())
        emit rebootSig();
}

void ztRemoteParameterSettingMaintain::onOpenFileClicked()
{
    ZTFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_directory = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    dialog.showDialog();
    if (dialog.m_selectedFile.isEmpty()) {
        Msg().warning(LoadStringFromID(1816));
        return;
    }
    m_pLinePath->setText(dialog.m_selectedFile);
    readUpgradeFile(dialog.m_selectedFile);
}

bool ztRemoteParameterSettingMaintain::readUpgradeFile(const QString& path)
{
    if (path == m_path)
        return !m_contents.isEmpty();
    m_path = path;
    m_size = 0;
    m_contents.clear();
    m_fileError = kMsgFileUnreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Msg().error(LoadStringFromID(kMsgFileUnreadable));
        return false;
    }
    const qint64 size = file.size();
    if (size > kMaxFirmwareSize) {
        m_fileError = kMsgFileTooLarge;
        Msg().error(LoadStringFromID(kMsgFileTooLarge));
        return false;
    }
    QByteArray data(int(size), Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(data.data() + done, qMin<qint64>(1024, size - done));
        if (n <= 0)
            break;
        done += n;
    }
    if (done != size) {
        Msg().error(LoadStringFromID(kMsgFileUnreadable));
        return false;
    }
    if (size == 0) {
        m_fileError = kMsgFileEmpty;
        Msg().error(LoadStringFromID(kMsgFileEmpty));
        return false;
    }
    m_size = size;
    m_contents = data;
    return true;
}

void ztRemoteParameterSettingMaintain::onUpgradeClicked()
{
    if (m_pLinePath->text().isEmpty()) {
        Msg().warning(LoadStringFromID(1816));
        return;
    }
    // An unreadable or empty file would be posted as an empty body.
    if (m_contents.isEmpty()) {
        if (m_path.isEmpty())
            Msg().warning(LoadStringFromID(1816));
        else
            Msg().error(LoadStringFromID(m_fileError));
        return;
    }
    const bool ok = confirmed();
    qCDebug(ztDebugLog) << "firmware upgrade confirmed:" << ok;
    if (ok)
        emit upgradeSig();
}

void ztRemoteParameterSettingMaintain::sendHttp(const QString& url)
{
    qCDebug(ztDebugLog) << "firmware upload:" << m_contents.size() << "bytes to" << QUrl(url).host();
    if (!m_pHttp || !m_pDevice || m_contents.isEmpty())
        return;
    m_pProgressTimer->start();
    m_pHttp->setUser(m_pDevice->m_User, m_pDevice->m_Password);
    QNetworkRequest request;
    m_pHttp->postAPI(request, url, m_contents, 0);
    m_pLabInformation->setText(LoadStringFromID(517));
}

void ztRemoteParameterSettingMaintain::onProgressTick()
{
    if (m_progress <= 99) {
        m_pPgBar->setValue(m_progress);
        ++m_progress;
    } else {
        m_progress = 1;
    }
}

void ztRemoteParameterSettingMaintain::httpRespSlot(int result)
{
    m_pProgressTimer->stop();
    m_pPgBar->setValue(100);
    if (result == 1) {
        m_pLabInformation->setText(LoadStringFromID(1817));
        setCountdown();
        return;
    }
    m_pPgBar->setValue(1);
    m_pLabInformation->setText(LoadStringFromID(1818));
}

void ztRemoteParameterSettingMaintain::setCountdown()
{
    m_pGroupRestart->show();
    m_pLabCountdown->show();
    m_pLabRestart->show();
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnRestore, m_pBtnReboot, m_pBtnUpgrade, m_pBtnOpenFile, m_pLinePath})
        w->setEnabled(false);
    emit disablebtn(true);
    m_pCountdownTimer->start();
}

bool ztRemoteParameterSettingMaintain::countingDown() const
{
    return m_pCountdownTimer->isActive();
}

void ztRemoteParameterSettingMaintain::onCountdownTick()
{
    if (m_countdown > 0) {
        m_pLabCountdown->setText(QString::number(m_countdown));
        --m_countdown;
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnRestore, m_pBtnReboot, m_pBtnUpgrade, m_pBtnOpenFile, m_pLinePath})
        w->setEnabled(true);
    emit disablebtn(false);
    m_pCountdownTimer->stop();
    m_pPgBar->setValue(1);
    m_pLabInformation->clear();
    m_pGroupRestart->hide();
    m_pLabCountdown->hide();
    m_pLabRestart->hide();
    m_countdown = kCountdownStart;
    if (m_pDevice) {
        m_pDevice->logout();
        m_pDevice->login(true, true, QString());
    }
}

void ztRemoteParameterSettingMaintain::prompt(int text)
{
    m_pLabInformation->setText(LoadStringFromID(text));
}

void ztRemoteParameterSettingMaintain::disabled(bool disable)
{
    for (QWidget* w : std::initializer_list<QWidget*>{m_pBtnRestore, m_pBtnReboot, m_pBtnUpgrade, m_pBtnOpenFile, m_pLinePath})
        w->setDisabled(disable);
    emit disablebtn(disable);
}
