#include "ztcloseflash.h"

#include "alarm_tablemodel.h"
#include "cxmllanguage.h"
#include "databasework.h"
#include "faceID/hub/diskthreadwrap.h"
#include "resfun.h"
#include "ztfileworker.h"
#include "ztlocaldiskmng.h"
#include "ztlocalrecordoperator.h"
#include "ztstartup.h"
#include "zttimescale.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMovie>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {
bool s_endedWithWorkers = false;
} // namespace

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

    s_endedWithWorkers = false;
    m_created.start();
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(int(ZtTimeScale::ms(200)));
    connect(m_pTimer, &QTimer::timeout, this, &ZtCloseFlash::checkThreadexit);
    m_pTimer->start();
}

QStringList ZtCloseFlash::runningWorkers()
{
    QStringList names;
    for (const char* name : {"base", "Alarm", "Local"}) {
        if (DataBaseWrap::isWorkerRunning(QString::fromLatin1(name)))
            names << QStringLiteral("database ") + QLatin1String(name);
    }
    if (DiskThreadWrap* disk = DiskThreadWrap::madeDkWrap(); disk && disk->isThreadWork())
        names << QStringLiteral("face-picture disk writer");
    const struct {
        ZtFileWorker* worker;
        const char* name;
    } others[] = {{ztLocalDiskMng::m_pThreadWrap, "local disk manager"},
                  {ZTLocalRecordOperator::m_pRecordThreadWrap, "local recorder"},
                  {alarm_tablemodel::alarmPicWorker(), "alarm pictures"}};
    for (const auto& o : others) {
        if (o.worker && o.worker->isRunning())
            names << QString::fromLatin1(o.name);
    }
    return names;
}

bool ZtCloseFlash::anyWorkerRunning()
{
    return !runningWorkers().isEmpty();
}

bool ZtCloseFlash::endedWithWorkersRunning()
{
    return s_endedWithWorkers;
}

void ZtCloseFlash::checkThreadexit()
{
    if (m_done)
        return;
    const QStringList running = runningWorkers();
    if (running.isEmpty()) {
        if (m_created.elapsed() <= ZtTimeScale::ms(3000))
            return;
    } else {
        const qint64 bound = ZtStartup::shutdownBoundMs();
        if (m_created.elapsed() < bound)
            return;
        for (const QString& name : running)
            qWarning() << "shutdown: worker did not stop:" << name << "after" << bound << "ms; closing without it";
        s_endedWithWorkers = true;
    }
    m_done = true;
    m_pTimer->stop();
    emit closeMain();
    close();
}
