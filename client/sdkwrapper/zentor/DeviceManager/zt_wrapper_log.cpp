#include "zt_wrapper_log.h"

#include <QCryptographicHash>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace ztbackend {

namespace {
std::atomic<qt_log_callback> g_callback{nullptr};
std::mutex& log_mutex()
{
    static std::mutex m;
    return m;
}
} // namespace

void set_log_callback(qt_log_callback callback) { g_callback.store(callback, std::memory_order_release); }

bool log_enabled() { return g_callback.load(std::memory_order_acquire) != nullptr; }

void zt_wrapper_log(const char* format, ...)
{
    qt_log_callback cb = g_callback.load(std::memory_order_acquire);
    if (!cb)
        return;
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // One line at a time, whichever thread writes it.
    std::lock_guard<std::mutex> lk(log_mutex());
    cb(line, 0);
}

std::string log_name_of(const std::string& address)
{
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(address), QCryptographicHash::Md5).toHex();
    return digest.left(16).toStdString();
}

} // namespace ztbackend
