#include "ztcloseflash.h"

#include "alarm_tablemodel.h"
#include "cxmllanguage.h"
#include "databasework.h"
#include "diskthreadwrap.h"
#include "resfun.h"
#include "ztdiskworkthreadwrap.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecordoperator.h"
#include "zttimescale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

ZtCloseFlash::ZtCloseFlash(QWidget* parent) : QFrame(parent)
{
    resize(598, 366);
    setFixedSize(598, 366);
    setWindowTitle(QCoreApplication::translate("ZtCloseFlash", "Form"));
    setWindowFlags(Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    setObjectName(QStringLiteral("myframe"));
    setStyleSheet(QStringLiteral("QFrame#myframe{border-image: url(%1);}")
                      .arg(ResFun::GetPngResUrlByName(QStringLiteral("splash/splash"), true, QStringLiteral("png"))));

    m_LabText = new QLabel(LoadStringFromID(1048), this);
    m_LabText->setObjectName(QStringLiteral("m_LabText"));
    m_LabGif = new QLabel(this);
    m_LabGif->setObjectName(QStringLiteral("m_LabGif"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 100, 0, 0);
    layout->addStretch(0);
    layout->addStretch(100);
    layout->addWidget(m_LabText, 0, Qt::AlignHCenter);
    layout->addSpacing(2);
    layout->addWidget(m_LabGif, 0, Qt::AlignHCenter);
    layout->addSpacing(6);

    m_pMovie = new QMovie(ResFun::GetGifResUrlByName(QStringLiteral("splash/splash_load"), true), QByteArray(), this);
    m_LabGif->setMovie(m_pMovie);
    m_pMovie->start();

    // In the middle of the screen, like the start splash.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_created.start();
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(int(ZtTimeScale::ms(200)));
    connect(m_pTimer, &QTimer::timeout, this, &ZtCloseFlash::checkThreadexit);
    m_pTimer->start();
}

bool ZtCloseFlash::anyWorkerRunning()
{
    for (const char* name : {"base", "Alarm", "Local"}) {
        if (DataBaseWrap::isWorkerRunning(QString::fromLatin1(name)))
            return true;
    }
    if (DiskThreadWrap::getDkWrap()->isThreadWork())
        return true;
    for (ztDiskWorkThreadWrap* w :
         {ztLocalDiskMng::m_pThreadWrap, ZTLocalRecordOperator::m_pRecordThreadWrap, alarm_tablemodel::alarmPicWorker()}) {
        if (w && w->isThreadRun())
            return true;
    }
    return false;
}

void ZtCloseFlash::checkThreadexit()
{
    if (m_done || anyWorkerRunning())
        return;
    if (m_created.elapsed() <= ZtTimeScale::ms(3000))
        return;
    m_done = true;
    m_pTimer->stop();
    emit closeMain();
    close();
}
