#include "mainwindow.h"

#include "alarm_tablemodel.h"
#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "devmsgdistributor.h"
#include "dialog_base.h"
#include "diskthreadwrap.h"
#include "globalarg.h"
#include "localrecoperatmodel.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_confirmbox.h"
#include "ztappsettings.h"
#include "ztcloseflash.h"
#include "ztdiskworkthreadwrap.h"
#include "ztequipmentmodel.h"
#include "ztlocalalarmrecordfileinfotable.h"
#include "ztlocaldiskmng.h"
#include "ztlocalmanualrecordfileinfotable.h"
#include "ztlog.h"
#include "ztsdkguard.h"
#include "ztstartup.h"
#include "zttimescale.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtDebug>

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(GlobalArg::programName());
    setWindowIcon(ResFun::GetWindowIcon(QStringLiteral("app.png")));
    resize(1280, 800);
    connect(LocalRecOperatModel::getLocalReModel(), &LocalRecOperatModel::recThreadStop, this, &MainWindow::quitMain);
    connect(this, &MainWindow::closeWindowRequest, this, &MainWindow::closeWindowRespone);
}

MainWindow::~MainWindow()
{
    ZtSdkGuard::releasePlayerAndNet();
    ZtSdkGuard::releaseOnvif();
    OnStopWait();
}

void MainWindow::WaitForSplashsreen()
{
    m_bServicesReady = false;
    QElapsedTimer started;
    started.start();
    const qint64 limit = ZtTimeScale::ms(600000);
    const qint64 minimum = ZtTimeScale::ms(4000);
    while (started.elapsed() < limit) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (started.elapsed() > minimum && m_bServicesReady)
            break;
    }
}

void MainWindow::showMaxReq()
{
    showMaximized();
    for (QWidget* w : m_subWindows)
        w->show();
}

void MainWindow::customEvent(QEvent* event)
{
    if (event->type() == QEvent::Type(Model_ServiceLocator::kServicesReadyEvent)) {
        // The repair of local record index rows joins with local recording;
        // until then nothing is left to wait for.
        m_bServicesReady = true;
        return;
    }
    QWidget::customEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (Model_ServiceLocator::s_simpleLogout || !m_bClosePending) {
        QWidget::closeEvent(event);
        return;
    }
    if (Model_ServiceLocator::zt_nLoginType != 0) {
        m_bClosePending = false;
        closeWindowRespone();
        event->accept();
        return;
    }
    {
        auto* box = new Widget_ConfirmBox(LoadStringFromID(206), nullptr, false, QString());
        Dialog_Base dialog(box, LoadStringFromID(108), nullptr, true, 0);
        dialog.activateWindow();
        if (dialog.exec() == ResultType_Confirm) {
            m_bClosePending = false;
            closeWindowRespone();
        }
    }
    event->ignore();
}

void MainWindow::closeWindowRespone()
{
    if (DevMsgDistributor* d = Model_ServiceLocator::getMsgDistributor())
        d->StopTimer();

    if (Model_ServiceLocator::zt_nLoginType != 0) {
        if (DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin())
            dev->logout();
        ZtStartup::releaseDatabases();
        DiskThreadWrap::getDkWrap()->stopDiskWork();
        m_bClosePending = false;
        close();
        return;
    }

    LocalRecOperatModel::getLocalReModel()->StopCheckedRecord(true);
    Model_ServiceLocator::getManualRecordFile()->getAllToDb();
    Model_ServiceLocator::getAlarmRecordFile()->getAllToDb();
    // Open pages save or stop here, and the window layout is saved, once
    // pages and the layout file exist.
    if (!m_pCloseFlash) {
        m_pCloseFlash = new ZtCloseFlash(nullptr);
        m_pCloseFlash->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_pCloseFlash, &ZtCloseFlash::closeMain, this, &MainWindow::finalClose);
        m_pCloseFlash->show();
    }
}

void MainWindow::quitMain()
{
    if (Model_ServiceLocator::zt_nLoginType == 0) {
        if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel()) {
            for (DeviceIteminfo* d : devices->devices())
                d->logout();
        }
    }
    alarm_tablemodel::getATModel()->StopAlarmPic();
    if (ztLocalDiskMng::m_pThreadWrap)
        ztLocalDiskMng::m_pThreadWrap->stopWork();
    // The log-off is written while "Alarm" still takes statements: its
    // release flushes them, anything later would be lost.
    if (ZTLog* log = ZTLog::instance())
        log->UserLogoff();
    ZtStartup::releaseDatabases();
    DiskThreadWrap::getDkWrap()->stopDiskWork();
}

void MainWindow::finalClose()
{
    m_bClosePending = false;
    const QList<QWidget*> windows = m_subWindows;
    for (QWidget* w : windows)
        w->close();
    close();
}

void MainWindow::OnStopWait()
{
    const QString facePath = ZTAppSettings::instance()->facePicPath();
    qDebug() << "face filePath: " << facePath;
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    if (!facePath.isEmpty() && QDir(facePath).exists() && !QDir().rmdir(facePath)) {
        const QString script = appDir + QStringLiteral("/delfile.sh");
        qDebug() << "start:" << script << pid << facePath;
        QProcess::startDetached(script, {pid, facePath});
    }
    if (Model_ServiceLocator::s_simpleLogout) {
        const QString script = appDir + QStringLiteral("/v.sh");
        qDebug() << "start:" << script << pid << QCoreApplication::applicationName() << appDir;
        QProcess::startDetached(script, {pid, QCoreApplication::applicationName(), appDir});
    }
}
