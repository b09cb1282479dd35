/*
 * Replaces the backend with facades that answer parameter calls from a shared script. A call is
 * counted, its request recorded, then it waits while held and finally looks up its answer. Script,
 * request list and hold flag are static and guarded by s_mutex, because calls come from worker
 * threads while the test changes them; the counters are atomic. Preview sessions live in devBase's
 * own map under its separate mutex.
 */
#include "fake_param_facade.h"

#include "ztdev.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace zt_fake {

std::mutex ParamFacades::s_mutex;
std::condition_variable ParamFacades::s_cv;
bool ParamFacades::s_held = false;
std::map<QString, ParamFacades::Answer> ParamFacades::s_answers;
QStringList ParamFacades::s_requests;
std::atomic<int> ParamFacades::s_queries{0}, ParamFacades::s_sets{0}, ParamFacades::s_services{0},
    ParamFacades::s_running{0};
int ParamFacades::s_channels = 1;
bool ParamFacades::s_previewFails = false;

class ScriptedParamFacade : public ztDev
{
public:
    using ztDev::ztDev;
    // Frees the sessions this facade still has open. The map is shared by all facades, so the
    // owner decides which entries go.
    ~ScriptedParamFacade() override
    {
        std::lock_guard<std::mutex> lock(devBase::m_mutex);
        for (auto it = devBase::m_previews.begin(); it != devBase::m_previews.end();)
            if (it->first->owner == this) {
                delete it->first;
                it = devBase::m_previews.erase(it);
            } else {
                ++it;
            }
    }

    int startConnect(const _Connect_Params_&) override { return 0; }
    int stopConnect() override { return 0; }
    bool getchNums(int& channels, int& analog) override
    {
        channels = ParamFacades::s_channels;
        analog = 0;
        return true;
    }
    void* startPreview(const _Stream_Params_& params) override
    {
        if (ParamFacades::s_previewFails)
            return nullptr;
        // The receiver and user pointer are kept in the session so that a test can find them in
        // devBase::m_previews and deliver pictures itself.
        auto* context = new _Session_Context_;
        context->receiver = params.receiver;
        context->user = params.user;
        context->owner = this;
        std::lock_guard<std::mutex> lock(devBase::m_mutex);
        devBase::m_previews[context] = context;
        return context;
    }
    void stopPreview(void* handle) override
    {
        std::lock_guard<std::mutex> lock(devBase::m_mutex);
        auto* context = static_cast<_Session_Context_*>(handle);
        // Only a handle still in the map is deleted, so stopping a session twice or passing null
        // does nothing.
        if (devBase::m_previews.erase(context))
            delete context;
    }
    int queryParamConfig(const char* json, char* buffer, int size) override
    {
        ++ParamFacades::s_queries;
        return reply(json, buffer, size, false);
    }
    int setParamConfig(const char* json, char*) override
    {
        ++ParamFacades::s_sets;
        // No buffer is passed, so a set returns just the scripted code; its text is ignored.
        return reply(json, nullptr, 0, false);
    }
    int getServiceConfig(char* buffer, int size) override
    {
        ++ParamFacades::s_services;
        return reply("services", buffer, size, true);
    }

private:
    static int reply(const char* request, char* buffer, int size, bool service)
    {
        // Raised before the wait, so running() includes held calls; both ways out lower it again.
        ++ParamFacades::s_running;
        {
            // The block ends the lock before answer() takes the same mutex, which is not
            // recursive; keeping it would deadlock. While waiting, the lock is given up, so
            // script() and release() can get in.
            std::unique_lock<std::mutex> lock(ParamFacades::s_mutex);
            ParamFacades::s_requests << QString::fromUtf8(request);
            ParamFacades::s_cv.wait(lock, [] { return !ParamFacades::s_held; });
        }
        // Looked up only after the wait, so an answer scripted while the call was held still
        // applies to it.
        const ParamFacades::Answer a = ParamFacades::answer(QByteArray(request), service);
        if (buffer && size > 0) {
            // The backend's rule: an answer that does not fit is a failure.
            if (a.text.size() >= size) {
                --ParamFacades::s_running;
                return -2;
            }
            std::memcpy(buffer, a.text.constData(), size_t(a.text.size()));
        }
        --ParamFacades::s_running;
        return a.rc;
    }
};

namespace {
devBase* makeScripted(VendorType vendor)
{
    return new ScriptedParamFacade(vendor, nullptr);
}
} // namespace

ParamFacades::ParamFacades()
{
    // Clears what an earlier object left in the statics before new facades can be made through the
    // hook.
    std::lock_guard<std::mutex> lock(s_mutex);
    s_held = false;
    s_answers.clear();
    s_requests.clear();
    s_queries = s_sets = s_services = s_running = 0;
    s_channels = 1;
    s_previewFails = false;
    devBase::s_createHook = &makeScripted;
}

ParamFacades::~ParamFacades()
{
    // Wakes calls still held, which would otherwise wait forever once nobody can release them.
    release();
    devBase::s_createHook = nullptr;
}

void ParamFacades::script(const QString& type, int rc, const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // A later script for the same type replaces the earlier one, and the answer stays for every
    // further request of that type.
    s_answers[type] = Answer{rc, text};
}

void ParamFacades::hold()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_held = true;
}

void ParamFacades::release()
{
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_held = false;
    }
    // Wakes all waiting calls, since several workers may be held at once; the lock is already
    // released, so they can go on directly.
    s_cv.notify_all();
}

QStringList ParamFacades::requests() const
{
    std::lock_guard<std::mutex> lock(s_mutex);
    // Returns a copy taken under the lock, as workers may append at any time.
    return s_requests;
}

ParamFacades::Answer ParamFacades::answer(const QByteArray& request, bool service)
{
    // A request that is not a JSON object, or has no string "type", gives an empty type and
    // normally ends in the default answer.
    const QString type =
        service ? QStringLiteral("services")
                : QJsonDocument::fromJson(request).object().value(QStringLiteral("type")).toString();
    std::lock_guard<std::mutex> lock(s_mutex);
    const auto it = s_answers.find(type);
    // Unscripted: a success with an empty object.
    return it == s_answers.end() ? Answer{0, QByteArrayLiteral("{}")} : it->second;
}

} // namespace zt_fake
