#include "ztdoublecheckpross.h"
#include "ztdebuglog.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QtDebug>

ztDoublecheckPross* ztDoublecheckPross::s_existing = nullptr;

ztDoublecheckPross::ztDoublecheckPross(token)
{
    s_existing = this;
    connectProcess();
    StartPross();
}

ztDoublecheckPross::~ztDoublecheckPross()
{
    s_existing = nullptr;
    qCDebug(ztDebugLog) << "~ztDoublecheckPross" << 17 << "destructor ztDoublecheckPross";
    // A child still running is ended by QProcess's destructor.
    disconnect(&m_press, nullptr, this, nullptr);
}

void ztDoublecheckPross::connectProcess()
{
    connect(&m_press, &QProcess::stateChanged, this, &ztDoublecheckPross::ProcessStatusChange);
    connect(&m_press, &QProcess::started, this, &ztDoublecheckPross::ResetLoginP2pDev);
    connect(&m_press, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &ztDoublecheckPross::ExitP2pProcess);
}

QString ztDoublecheckPross::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ZTP2PServer");
}

void ztDoublecheckPross::StartPross()
{
    if (m_press.state() != QProcess::NotRunning)
        return;
    // The program by its path and an empty argument list: nothing of the
    // folder name is parsed as a command line, so blanks and quotes in it are
    // harmless.
    m_press.start(programPath(), QStringList(), QIODevice::ReadWrite);
    qCDebug(ztDebugLog) << "StartPross" << 99 << "m_press state:" << int(m_press.state());
}

void ztDoublecheckPross::ResetLoginP2pDev()
{
    qCDebug(ztDebugLog) << "ResetLoginP2pDev" << 23 << "ResetP2pServer success";
    emit sendResetLoginP2PSig();
}

void ztDoublecheckPross::ExitP2pProcess(int exitCode, QProcess::ExitStatus status)
{
    qInfo() << "ExitP2pProcess" << 29 << "exitcode:" << exitCode << "QProcess::ExitStatus:"
            << QMetaEnum::fromType<QProcess::ExitStatus>().valueToKey(status);
    qInfo() << "ExitP2pProcess" << 31 << "state::" << int(m_press.state());
    StartPross();
}

void ztDoublecheckPross::ProcessStatusChange(QProcess::ProcessState)
{
}

void ztDoublecheckPross::ExitCurP2pPross()
{
    disconnect(&m_press, nullptr, this, nullptr);
    m_press.close();
    qCDebug(ztDebugLog) << "ExitCurP2pPross" << 109 << "close press";
}
