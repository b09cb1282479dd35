#include "jsonpage.h"

#include "paramcodec.h"
#include "zt_device.h"
#include "zt_time_scale.h"

#include "ZTNet.h"

#include <json/json.h>

#include <cstring>
#include <map>

namespace {

constexpr uint32_t kJsonType = 429;

// The reply's bytes up to its length or its first zero byte.
std::string reply_text(const void* body, uint32_t length)
{
    if (!body)
        return std::string();
    const char* b = static_cast<const char*>(body);
    const void* nul = std::memchr(b, 0, length);
    return std::string(b, nul ? static_cast<const char*>(nul) - b : length);
}

// Each asynchronous save has a number of its own, handed to the SDK as the
// reply's user value: a late reply of an earlier save (timed out, or of a
// device forgotten) finds no page or another number and completes nothing.
std::mutex g_saves_mutex;
std::map<uintptr_t, JsonPage*> g_saves;
uintptr_t g_next_save = 0;

} // namespace

uintptr_t JsonPage::registerSave()
{
    std::lock_guard<std::mutex> lk(g_saves_mutex);
    const uintptr_t n = ++g_next_save;
    g_saves[n] = this;
    return n;
}

void JsonPage::unregisterSave(uintptr_t n)
{
    std::lock_guard<std::mutex> lk(g_saves_mutex);
    g_saves.erase(n);
}

JsonPage::~JsonPage()
{
    {
        std::lock_guard<std::mutex> lk(g_saves_mutex);
        for (auto it = g_saves.begin(); it != g_saves.end();)
            it = it->second == this ? g_saves.erase(it) : std::next(it);
    }
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
    // A reply still on its way must not reach a deleted page.
    if (m_pending && m_pendingId && m_pendingHandle)
        ZTNetAsyncStopSetParamJson(m_pendingHandle, m_pendingId);
}

void JsonPage::onQueryReply(const void* body, uint32_t length, void* user)
{
    static_cast<JsonPage*>(user)->m_answer = reply_text(body, length);
}

std::string JsonPage::QueryAll(std::string data)
{
    m_answer = "err";
    Json::Value v;
    if (data.empty() || !parampage::parse(data, v) || !m_dev.handle)
        return "err";
    ZTNetParamJsonParam p{};
    p.type = kJsonType;
    p.text = data.c_str();
    p.text_length = uint32_t(data.size());
    p.callback = reinterpret_cast<void*>(&JsonPage::onQueryReply);
    p.user = this;
    if (ZTNetQueryParamJson(m_dev.handle, &p) != 1)
        return "err";
    return m_answer;
}

int JsonPage::SaveAll(std::string data)
{
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_pending)
            return -3;
    }
    Json::Value v;
    if (data == "null" || !parampage::parse(data, v))
        return 0;
    ZTNetParamJsonParam p{};
    p.type = kJsonType;
    p.text = data.c_str();
    p.text_length = uint32_t(data.size());
    p.callback = reinterpret_cast<void*>(&JsonPage::onSaveDone);
    p.user = nullptr;
    const bool async = v.isObject() && v.isMember("Async") && v["Async"].isBool() && v["Async"].asBool();
    if (!async)
        return m_dev.handle && ZTNetSetParamJson(m_dev.handle, &p) == 1 ? 1 : 0;
    if (!m_dev.handle)
        return -2;
    p.single_reply = 1;
    const uintptr_t save = registerSave();
    p.user = reinterpret_cast<void*>(save);
    // The save lock is never taken under the page's: a reply takes them in that order.
    std::unique_lock<std::mutex> lk(m_mutex);
    if (m_pending) {
        lk.unlock();
        unregisterSave(save);
        return -3;
    }
    {
        // Pending before it starts: a reply may come before the id does.
        m_pending = true;
        m_pendingSave = save;
        m_stopping = false;
        m_pendingId = 0;
        m_pendingDevice = m_pDevice;
        m_pendingKey = m_dev.key;
        m_pendingHandle = m_dev.handle;
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(zt::scaled_ms(kAsyncSaveTimeoutMs));
        if (!m_watcher.joinable())
            m_watcher = std::thread([this] { watch(); });
    }
    lk.unlock();
    const uint32_t id = ZTNetAsyncStartSetParamJson(m_dev.handle, &p);
    lk.lock();
    if (id == 0) {
        if (m_pendingSave == save) {
            m_pending = false;
            m_pendingSave = 0;
        }
        lk.unlock();
        unregisterSave(save);
        return -2;
    }
    if (m_pending && !m_stopping && m_pendingSave == save)
        m_pendingId = id;
    m_wake.notify_all();
    return -1;
}

void JsonPage::onSaveDone(int32_t ok, const void* body, uint32_t length, void* user)
{
    const uintptr_t save = reinterpret_cast<uintptr_t>(user);
    std::lock_guard<std::mutex> saves(g_saves_mutex);
    auto found = g_saves.find(save);
    if (found == g_saves.end())
        return;
    JsonPage* self = found->second;
    g_saves.erase(found);
    std::lock_guard<std::mutex> lk(self->m_mutex);
    // Timed out, its device gone, or another save's reply: nobody waits for it.
    if (!self->m_pending || self->m_stopping || self->m_pendingSave != save)
        return;
    Json::Value report(Json::objectValue);
    Json::Value reply;
    const std::string text = reply_text(body, length);
    if (ok && parampage::parse(text, reply)) {
        const Json::Value& d = reply.isObject() ? reply["data"] : Json::Value::nullSingleton();
        if (reply.isObject())
            reply["result"] = d.isObject() ? d["result"] : Json::Value();
        report["ParamData"] = reply;
    } else {
        report["ParamData"] = "JsonPage json parse err.";
    }
    report["Page"] = 429;
    if (self->m_pendingDevice)
        self->m_pendingDevice->SendMsgToWeb(35, 5, report, nullptr);
    self->m_pending = false;
    self->m_pendingSave = 0;
    self->m_pendingDevice = nullptr;
    self->m_wake.notify_all();
}

void JsonPage::watch()
{
    std::unique_lock<std::mutex> lk(m_mutex);
    while (!m_quit) {
        if (!m_pending || m_stopping) {
            m_wake.wait(lk);
            continue;
        }
        if (m_wake.wait_until(lk, m_deadline) != std::cv_status::timeout || !m_pending || m_stopping)
            continue;
        if (std::chrono::steady_clock::now() < m_deadline)
            continue;
        // Still pending at its deadline: withdraw the request (outside the
        // lock, which its completion takes), then report the failure.
        m_stopping = true;
        const uint32_t id = m_pendingId;
        void* handle = m_pendingHandle;
        lk.unlock();
        if (id && handle)
            ZTNetAsyncStopSetParamJson(handle, id);
        lk.lock();
        if (m_pending && m_pendingDevice) {
            Json::Value report(Json::objectValue);
            report["ParamData"] = "JsonPage async save timed out.";
            report["Page"] = 429;
            m_pendingDevice->SendMsgToWeb(35, 5, report, nullptr);
        }
        m_pending = false;
        m_stopping = false;
        m_pendingDevice = nullptr;
        const uintptr_t lost = m_pendingSave;
        m_pendingSave = 0;
        lk.unlock();
        unregisterSave(lost);
        lk.lock();
    }
}

void JsonPage::forgetDevice(const void* key)
{
    uintptr_t lost = 0;
    {
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_pending && m_pendingKey == key) {
            // Its reply, if it still comes, is dropped.
            m_pendingDevice = nullptr;
            m_stopping = true;
            m_pending = false;
            lost = m_pendingSave;
            m_pendingSave = 0;
        }
    }
    if (lost)
        unregisterSave(lost);
}
