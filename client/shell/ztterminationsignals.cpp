#include "ztterminationsignals.h"

#include "mainwindow.h"
#include "widget_dialogbase.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_pipe[2] = {-1, -1};
struct sigaction s_oldTerm;
struct sigaction s_oldInt;

void onSignal(int sig)
{
    const int saved = errno;
    const unsigned char b = static_cast<unsigned char>(sig);
    if (s_pipe[1] >= 0) {
        // A full pipe already holds a request: dropping this one is fine.
        const ssize_t n = ::write(s_pipe[1], &b, 1);
        (void)n;
    }
    errno = saved;
}

} // namespace

ZtTerminationSignals::ZtTerminationSignals(std::function<void(int)> onSignal_, QObject* parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal_))
{
    if (s_pipe[0] >= 0) {
        qWarning() << "termination signals: already installed";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0) {
        qWarning() << "termination signals: no socket pair:" << strerror(errno);
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ZtTerminationSignals::readSignal);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &s_oldTerm);
    ::sigaction(SIGINT, &sa, &s_oldInt);
    m_installed = true;
}

ZtTerminationSignals::~ZtTerminationSignals()
{
    if (!m_installed)
        return;
    ::sigaction(SIGTERM, &s_oldTerm, nullptr);
    ::sigaction(SIGINT, &s_oldInt, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

void ZtTerminationSignals::readSignal()
{
    unsigned char b = 0;
    while (::read(s_pipe[0], &b, 1) == 1) {
        qInfo() << "termination signal" << int(b) << ": the client ends";
        if (m_onSignal)
            m_onSignal(int(b));
    }
}

bool ZtTerminationSignals::endClient(QWidget* mainWindow)
{
    // Innermost first; a frame that does not leave the modal stack at once
    // is not asked again.
    for (int guard = 0; guard < 32; ++guard) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            break;
        dialog->done(ResultType_Cancel);
        if (QApplication::activeModalWidget() == dialog)
            break;
    }
    auto* w = qobject_cast<MainWindow*>(mainWindow);
    if (!w || !w->isVisible())
        return false;
    w->closeOnTermination();
    return true;
}
