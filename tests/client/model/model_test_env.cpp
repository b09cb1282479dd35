/*
 * Builds a registry over fresh databases for each test and tears it down again, while the log, the
 * main window and the ready counter live as long as the process. load() waits for the ready event,
 * which is counted by a filter on the main window, so a test must call mainWindow() before load(),
 * or the wait runs into its time-out.
 */
#include "model_test_env.h"

#include "inprocess_test.h"
#include "mainwindow.h"
#include "model_servicelocator.h"
#include "recording_backend.h"
#include "ztuser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QMutex>

namespace modeltest {

namespace {

QStringList g_log;
// Qt calls the message handler on whichever thread logs, so g_log is touched only under this lock.
QMutex g_logLock;
QtMessageHandler g_previous = nullptr;
int g_ready = 0;

void setAdmin()
{
    ZTUser admin;
    admin.ID = 1;
    admin.Name = QStringLiteral("admin");
    admin.Type = 0;
    Model_ServiceLocator::setCurUser(&admin);
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& msg)
{
    {
        QMutexLocker l(&g_logLock);
        g_log << msg;
    }
    if (type != QtDebugMsg && g_previous)
        g_previous(type, context, msg);
}

class ReadyCounter : public QObject
{
protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Type(Model_ServiceLocator::kServicesReadyEvent))
            ++g_ready;
        return false;
    }
};

} // namespace

QStringList logLines()
{
    QMutexLocker l(&g_logLock);
    return g_log;
}

// The first call also installs the handler, so earlier lines are not recorded. Installing it twice
// would make g_previous the handler itself, which would then call itself without end.
void clearLog()
{
    QMutexLocker l(&g_logLock);
    g_log.clear();
    if (!g_previous) {
        g_previous = qInstallMessageHandler(handler);
        // The client's own debug lines are off by default; the tests read them.
        QLoggingCategory::setFilterRules(QStringLiteral("zentor.debug=true"));
    }
}

MainWindow* mainWindow()
{
    static MainWindow* w = nullptr;
    if (!w) {
        w = new MainWindow(nullptr);
        w->installEventFilter(new ReadyCounter);
        Model_ServiceLocator::setMainWnd(w);
    }
    return w;
}

int readyEvents()
{
    return g_ready;
}

Registry::Registry(int loginType)
{
    recording_backend::reset();
    m_registry = new Model_ServiceLocator(nullptr);
    Model_ServiceLocator::m_pthis = m_registry;
    Model_ServiceLocator::zt_nLoginType = loginType;
    m_dbs.reset(new zt_fake::ClientDatabases(clienttest::appDir()));
    setAdmin();
    Model_ServiceLocator::createServices();
}

// m_dbs is kept, so the new registry reads what the previous run left in the files.
bool Registry::restart(int ms)
{
    const int loginType = Model_ServiceLocator::zt_nLoginType;
    delete m_registry;
    QCoreApplication::processEvents();
    recording_backend::reset();
    m_registry = new Model_ServiceLocator(nullptr);
    Model_ServiceLocator::m_pthis = m_registry;
    Model_ServiceLocator::zt_nLoginType = loginType;
    Model_ServiceLocator::repairDB();
    Model_ServiceLocator::createUserServices();
    setAdmin();
    Model_ServiceLocator::createServices();
    return load(ms);
}

Registry::~Registry()
{
    // The registry's services go first (the devices log out), then the
    // databases.
    delete m_registry;
    Model_ServiceLocator::zt_nLoginType = 0;
    m_dbs.reset();
    QCoreApplication::processEvents();
    recording_backend::reset();
}

bool Registry::ok() const
{
    return m_dbs && m_dbs->ok();
}

bool Registry::write(const zt_fake::DeviceFixtureSpec& spec)
{
    return zt_fake::DeviceFixture::write(*m_dbs, spec);
}

bool Registry::load(int ms)
{
    // Taken before initServices(), so that an event arriving during that call still counts.
    const int before = g_ready;
    Model_ServiceLocator::initServices();
    return clienttest::waitFor([&] { return g_ready > before; }, ms);
}

} // namespace modeltest
