/*
 * Turns an edition name into its row in a compiled-in table, through one shared object made on
 * first use. g_state decides what a caller gets: at 0 the object is made under the mutex, at 1 it
 * is returned without locking, at 2 the answer is null.
 */
#include "ztwebclientdef.h"
#include "ztdebuglog.h"

#include <QDebug>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// 0 not yet made, 1 made, 2 gone.
std::atomic<int> g_state{0};
ZTWebClientDef* g_instance = nullptr;
std::mutex g_mutex;

const char* const kEditions[] = {
#include "ztwebclient_editions.inc"
};

void destroyInstance()
{
    g_state.store(2, std::memory_order_release);
    delete g_instance;
    g_instance = nullptr;
}

} // namespace

ZTWebClientDef::ZTWebClientDef()
{
    for (const char* n : kEditions)
        m_names.append(QString::fromLatin1(n));
}

ZTWebClientDef* ZTWebClientDef::instance()
{
    const int state = g_state.load(std::memory_order_acquire);
    if (state == 1)
        return g_instance;
    if (state == 2)
        return nullptr;
    std::lock_guard<std::mutex> lk(g_mutex);
    // Read again under the lock: another thread may have made the object since the first load, and
    // a second one would replace it.
    if (g_state.load(std::memory_order_acquire) == 0) {
        g_instance = new ZTWebClientDef;
        std::atexit(destroyInstance);
        g_state.store(1, std::memory_order_release);
    }
    return g_state.load(std::memory_order_acquire) == 1 ? g_instance : nullptr;
}

int ZTWebClientDef::getClientType(const QString& name) const
{
    const int at = m_names.indexOf(name);
    if (at < 0)
        return kNeutralType;
    qCDebug(ztDebugLog) << "getClientType" << "vendor:" << name << "Client Type:" << at;
    return at;
}
