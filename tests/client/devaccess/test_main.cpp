#include "devaccess_util.h"

#include "zttsan.h"

#include <QLoggingCategory>
#include <QStringList>

namespace {
std::mutex g_logLock;
QStringList g_log;
bool g_capturing = false;

// Qt calls this on the receiver's thread before it delivers an event: the
// acquiring half of the event's own release (zttsan.h).
bool acquireEvent(void** data)
{
    ZT_TSAN_ACQUIRE(data[1]);
    return false;
}

void collect(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    std::lock_guard<std::mutex> l(g_logLock);
    if (g_capturing)
        g_log << msg;
}
} // namespace

namespace devtest {

LogCapture::LogCapture()
    : m_previous(qInstallMessageHandler(collect))
{
    std::lock_guard<std::mutex> l(g_logLock);
    g_log.clear();
    g_capturing = true;
    // The client's debug lines are off by default; a capture reads them.
    QLoggingCategory::setFilterRules(QStringLiteral("zentor.debug=true"));
}

LogCapture::~LogCapture()
{
    {
        std::lock_guard<std::mutex> l(g_logLock);
        g_capturing = false;
        g_log.clear();
    }
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(m_previous);
}

bool LogCapture::contains(const QString& text) const
{
    std::lock_guard<std::mutex> l(g_logLock);
    for (const QString& line : g_log)
        if (line.contains(text))
            return true;
    return false;
}

void LogCapture::clear()
{
    std::lock_guard<std::mutex> l(g_logLock);
    g_log.clear();
}

} // namespace devtest

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QInternal::registerCallback(QInternal::EventNotifyCallback, acquireEvent);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
