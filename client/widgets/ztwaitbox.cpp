/*
 * Shows at most one waiting dialog at a time and blocks the opener in the dialog's event loop
 * until it ends. close(), the destructor and the watchdog timer all end it by the same path.
 */
#include "ztwaitbox.h"

#include "waitingdialog.h"
#include "zttimescale.h"

#include <QTimer>

ZtWaitBox::ZtWaitBox(QObject* owner, int watchdogMs) : QObject(owner), m_timer(new QTimer(this)), m_watchdogMs(watchdogMs)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Closed before the signal, so a slot finds no dialog open and can open the next.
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
    run(parent, nullptr);
}

void ZtWaitBox::openCentred(QWidget* parent, const QPoint& centre)
{
    run(parent, &centre);
}

void ZtWaitBox::run(QWidget* parent, const QPoint* centre)
{
    if (m_dialog)
        return;
    auto* dialog = new WaitingDialog(parent, 1);
    m_dialog = dialog;
    if (centre)
        dialog->move(centre->x() - dialog->width() / 2, centre->y() - dialog->height() / 2);
    dialog->Start();
    if (centre)
        dialog->activateWindow();
    // Started before exec(), which does not return while the dialog is up. A limit of 0 or less
    // means no watchdog.
    if (m_watchdogMs > 0)
        m_timer->start(int(ZtTimeScale::ms(m_watchdogMs)));
    dialog->exec();
}

void ZtWaitBox::close()
{
    m_timer->stop();
    WaitingDialog* dialog = m_dialog.data();
    // Cleared before finish(), so the box already counts as closed while the dialog ends.
    m_dialog = nullptr;
    WaitingDialog::finish(dialog);
}
