#include "ztwaitbox.h"

#include "waitingdialog.h"
#include "zttimescale.h"

#include <QTimer>

ZtWaitBox::ZtWaitBox(QObject* owner, int watchdogMs) : QObject(owner), m_timer(new QTimer(this)), m_watchdogMs(watchdogMs)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        close();
        emit timedOut();
    });
}

ZtWaitBox::~ZtWaitBox()
{
    close();
}

void ZtWaitBox::open(QWidget* parent)
{
    if (m_dialog)
        return;
    m_dialog = new WaitingDialog(parent, 1);
    m_dialog->Start();
    if (m_watchdogMs > 0)
        m_timer->start(int(ZtTimeScale::ms(m_watchdogMs)));
    m_dialog->exec();
}

void ZtWaitBox::close()
{
    m_timer->stop();
    WaitingDialog::finish(m_dialog);
}
