#include "ztdevbase.h"

#include "ztdev.h"
#include "ztdevevents.h"
#include "ztdevicedepartures.h"

#include "ZTNet.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QtDebug>

#include <utility>
#include <vector>

std::mutex devBase::s_devMutex;
std::map<devBase*, quint64> devBase::s_devMaps;

namespace {
quint64 s_nextSerial = 1; // under s_devMutex
int s_heldAfterDestroy = 0; // under s_devMutex
} // namespace
std::mutex devBase::m_mutex;
std::map<_Session_Context_*, void*> devBase::m_previews;
std::map<_Session_Context_*, void*> devBase::m_preview_local;
QObject* devBase::s_p2pNetObj = nullptr;
devBase* (*devBase::s_createHook)(VendorType) = nullptr;
void (*devBase::s_postQuery)(int, void*, int, const QString&, QObject*) = nullptr;
void (*devBase::s_postSet)(int, void*, int, const QString&, const QString&, QObject*) = nullptr;

devBase::devBase(VendorType vendor, QObject* parent)
    : QObject(parent)
    , m_vendor(vendor)
{
}

devBase::~devBase() = default;

void devBase::resetConnect() {}
int devBase::stopRecordEx(void*, ZTRecordParam&) { return -1; }
bool devBase::recordClockShift(void*, qint64&) { return false; }
bool devBase::getDevRspchar(char*, int) { return false; }
void* devBase::remoteTestStart(_ZTRemote_Test_&) { return nullptr; }
void devBase::remoteTestStop(void*) {}
void* devBase::upgradeStart(const _ZTUpgrade_Test_&) { return nullptr; }
void devBase::upgradeStop(void*) {}
void devBase::setParam(QString, QString, int, QObject*) {}
void devBase::queryParam(QString, int, QObject*) {}

devBase* devBase::createDev(VendorType vendor)
{
    devBase* dev = s_createHook ? s_createHook(vendor) : new ztDev(vendor, nullptr);
    if (!dev)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_devMutex);
    dev->m_serial = s_nextSerial++;
    s_devMaps[dev] = dev->m_serial;
    return dev;
}

void devBase::destroyDev(devBase** pp)
{
    if (!pp || !*pp)
        return;
    devBase* dev = *pp;
    bool held = false;
    {
        std::lock_guard<std::mutex> lock(s_devMutex);
        s_devMaps.erase(dev);
        held = dev->m_paramCalls > 0;
        dev->m_destroyAfterCalls = held;
        if (held)
            ++s_heldAfterDestroy;
    }
    // The device's jobs waiting in the queues (the request worker's among
    // them) end now, not at their turn.
    DeviceDepartures::left(dev);
    *pp = nullptr;
    if (held) {
        dev->detachSessions();
        return; // endParamCall finishes it
    }
    dev->stopConnect();
    delete dev;
}

bool devBase::beginParamCall(devBase* dev)
{
    std::lock_guard<std::mutex> lock(s_devMutex);
    if (!dev || s_devMaps.find(dev) == s_devMaps.end())
        return false;
    ++dev->m_paramCalls;
    return true;
}

bool devBase::beginParamCall(devBase* dev, quint64 serial)
{
    std::lock_guard<std::mutex> lock(s_devMutex);
    auto it = dev ? s_devMaps.find(dev) : s_devMaps.end();
    if (it == s_devMaps.end() || it->second != serial)
        return false;
    ++dev->m_paramCalls;
    return true;
}

devBase* devBase::facadeOfHandle(void* handle, quint64* serial)
{
    if (!handle)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_devMutex);
    for (const auto& entry : s_devMaps) {
        if (entry.first->m_devHandle == handle) {
            if (serial)
                *serial = entry.second;
            return entry.first;
        }
    }
    return nullptr;
}

int devBase::heldAfterDestroy()
{
    std::lock_guard<std::mutex> lock(s_devMutex);
    return s_heldAfterDestroy;
}

void devBase::endParamCall(devBase* dev)
{
    std::lock_guard<std::mutex> lock(s_devMutex);
    if (--dev->m_paramCalls != 0 || !dev->m_destroyAfterCalls)
        return;
    // The backend's logout may wait for threads that post to the main thread.
    // Posted under the registry lock, which the call takes before it reads
    // anything: a hand-over that a thread checker sees, not only Qt's queue.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [dev] {
            { std::lock_guard<std::mutex> handedOver(s_devMutex); }
            dev->stopConnect();
            delete dev;
            std::lock_guard<std::mutex> counted(s_devMutex);
            --s_heldAfterDestroy;
        },
        Qt::QueuedConnection);
}

void devBase::destroyDevs()
{
    // A logout waits for the device's connection thread, whose callback may be
    // waiting for s_devMutex: log out from a copy, outside the lock.
    std::vector<devBase*> devices;
    {
        std::lock_guard<std::mutex> lock(s_devMutex);
        for (const auto& entry : s_devMaps)
            devices.push_back(entry.first);
    }
    for (devBase* dev : devices)
        dev->stopConnect();
}

void devBase::connect(const char* status)
{
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(status ? status : "")).object();
    const QJsonValue info = o.value(QStringLiteral("info"));
    if (!info.isNull() && !info.isUndefined())
        m_infoSeen = true;
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new QDevDataEvent(DevEvent_ConnectStatus, status, m_user), 0);
}

void devBase::alarmEvent(int kind, void* data, int length, void* user)
{
    if (m_receiver)
        QCoreApplication::postEvent(
            m_receiver, new QAlaramEvent(DevEvent_AlarmReport, kind, static_cast<char*>(data), length, user), 0);
}

void devBase::sessionEvent(int type, const char* text, QObject* receiver, void* user)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDevDataEvent(type, text, user), 0);
}

void devBase::faceAlarmEvent(const char* message, const char* data, int length, QObject* receiver,
                             QFaceAlarmEvent::Json json)
{
    if (receiver)
        QCoreApplication::postEvent(
            receiver, new QFaceAlarmEvent(message, data, length, receiver, std::move(json)), 0);
}

void devBase::faceOpEvent(const char* data, int length, QObject* receiver, void* user)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDevDataEvent(DevEvent_FaceParam, data, length, user), 0);
}

void devBase::remotTestEvent(int type, int value, const char* text, QObject* receiver, void* user)
{
    if (receiver)
        QCoreApplication::postEvent(receiver, new QDevDataEvent(type, value, 0, text, user), 0);
}

void devBase::registP2PNetStatus(QObject* receiver)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        s_p2pNetObj = receiver;
    }
    // The network SDK takes no callback here and never reports the P2P
    // server's status through it; the call is kept so a later SDK can.
    if (receiver)
        ZTNetRegisterP2PProcessCallback();
}

void devBase::P2PNetStatusCallback(const char* status, void*)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (s_p2pNetObj)
        QCoreApplication::postEvent(s_p2pNetObj, new QDevDataEvent(DevEvent_P2PServerStatus, status, nullptr, nullptr), 0);
}

void devBase::delChannel(bool& hasStream)
{
    if (hasStream || !m_devHandle)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_previews) {
        const _Session_Context_* ctx = entry.first;
        if (ctx->device == m_devHandle && (ctx->kind == DevEvent_Preview || ctx->kind == DevEvent_RemotePlayback)) {
            hasStream = true;
            return;
        }
    }
}

int devBase::initVanticNetParam(const char* json)
{
    return qt_sdk_wrapper_init(VendorType_ZT, json);
}
