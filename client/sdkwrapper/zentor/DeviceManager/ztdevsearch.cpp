#include "ztdevsearch.h"

#include "ztdevevents.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>

#include <atomic>

std::mutex searchBase::s_searchMutex;
std::map<searchBase*, bool> searchBase::s_searchMaps;

namespace {
std::atomic<quintptr> s_nextToken{1};
} // namespace

searchBase::searchBase(const _Search_Params_* params, QObject* parent)
    : QObject(parent)
    , m_token(s_nextToken++)
{
    if (params) {
        m_vendor = qint32(params->vendor);
        m_receiver = params->receiver;
        m_user = params->user;
        m_json = params->json;
    }
}

searchBase::~searchBase() = default;

void searchBase::searchDevs(const char* result)
{
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new QDevDataEvent(DevEvent_SearchDevice, result, m_user), 0);
}

QUrl searchBase::loginRangeUrl(const QByteArray& result)
{
    const QJsonObject o = QJsonDocument::fromJson(result).object();
    const QByteArray ip = o.value(QStringLiteral("ip")).toString().toLatin1();
    const double port = o.value(QStringLiteral("web port")).toDouble(-1);
    in_addr a{};
    if (ip.isEmpty() || ip.contains('\0') || inet_pton(AF_INET, ip.constData(), &a) != 1 || port < 1 || port > 65535 ||
        port != double(int(port)))
        return QUrl();
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QString::fromLatin1(text));
    url.setPort(int(port));
    url.setPath(QStringLiteral("/API/Login/Range"));
    return url;
}

ztDevSearch::ztDevSearch(const _Search_Params_* params, QObject* parent)
    : searchBase(params, parent)
{
}

int ztDevSearch::searchStart(const char* json)
{
    return qt_search_device(VendorType(m_vendor), json, SearchDevCallback, reinterpret_cast<void*>(token()));
}

int ztDevSearch::modefyDev(const char* json)
{
    return qt_modify_device(VendorType(m_vendor), json);
}

int ztDevSearch::searchStop()
{
    return qt_search_device_stop(VendorType(m_vendor));
}

void ztDevSearch::SearchDevCallback(const char* result, void* token)
{
    if (!token)
        return;
    std::lock_guard<std::mutex> lock(s_searchMutex);
    for (const auto& entry : s_searchMaps) {
        if (entry.second && entry.first->token() == reinterpret_cast<quintptr>(token)) {
            entry.first->searchDevs(result);
            return;
        }
    }
}

// The backend is called outside s_searchMutex: a stop may join a thread whose
// callback waits for that lock, and a start may report at once.
void* devBase::searchDev(const _Search_Params_* params)
{
    auto* search = new ztDevSearch(params, nullptr);
    {
        std::lock_guard<std::mutex> lock(searchBase::s_searchMutex);
        searchBase::s_searchMaps[search] = true;
    }
    search->searchStart(params ? params->json : nullptr);
    return search;
}

int devBase::modifyDev(void* handle, const char* json)
{
    auto* search = static_cast<searchBase*>(handle);
    {
        std::lock_guard<std::mutex> lock(searchBase::s_searchMutex);
        auto it = searchBase::s_searchMaps.find(search);
        if (it == searchBase::s_searchMaps.end() || !it->second)
            return -1;
    }
    return search->modefyDev(json);
}

void devBase::searchDevStop(void** handle)
{
    if (!handle || !*handle)
        return;
    auto* search = static_cast<searchBase*>(*handle);
    {
        std::lock_guard<std::mutex> lock(searchBase::s_searchMutex);
        searchBase::s_searchMaps.erase(search);
    }
    search->searchStop();
    *handle = nullptr;
    delete search;
}
