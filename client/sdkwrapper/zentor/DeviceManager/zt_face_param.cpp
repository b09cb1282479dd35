#include "zt_face_param.h"

#include "zt_device.h"
#include "zt_face_alarm_report.h"
#include "zt_wrapper_log.h"

#include <cstring>

using ztbackend::zt_wrapper_log;

human_face_remote_param::human_face_remote_param(CZTDevice* device, void* connection, const char* ip_or_id)
    : base_instance(device, 3, "human_face_remote_param", ip_or_id)
{
    connection_ = connection;
}

human_face_remote_param::~human_face_remote_param()
{
    stop();
}

int human_face_remote_param::stop()
{
    if (!running_.load() && !net_handle_.load())
        return 0;
    running_.store(false);
    if (void* h = net_handle_.exchange(nullptr))
        ZTNetStopAlarmParamInfo(&h);
    user_.store(nullptr);
    data_callback_.store(nullptr);
    status_callback_.store(nullptr);
    zt_wrapper_log("[%s] call <human_face_remote_param stop> result:success\n", ip_or_id_.c_str());
    return 0;
}

int human_face_remote_param::send_human_face_param(const char* data, int length)
{
    void* h = net_handle_.load();
    if (!running_.load() || length <= 0 || !data || !h)
        return 0;
    ZTNetAlarmParamJson j;
    std::memset(&j, 0, sizeof j);
    j.text = data;
    j.length = uint32_t(length);
    ZTNetSendAlarmParamJson(h, &j);
    return 0;
}

void human_face_remote_param::ZTNetAlarmParamInfoDataCallbackFun(const char* data, int32_t length, void* user)
{
    auto* s = static_cast<human_face_remote_param*>(user);
    if (!s || !s->running_.load())
        return;
    if (qt_face_data_callback cb = s->data_callback_.load())
        cb(data, length, s->user_.load());
}

void human_face_remote_param::ZTNetAlarmRequestStatusCallbackFun(int32_t state, void* user)
{
    auto* s = static_cast<human_face_remote_param*>(user);
    if (!s || !s->running_.load())
        return;
    const std::string text = ztbackend::face_session_status(state);
    qt_status_callback cb = s->status_callback_.load();
    if (!text.empty() && cb)
        cb(text.c_str(), s->user_.load());
}

void* CZTDevice::start_human_face_param(const human_face_param* param)
{
    auto* s = new human_face_remote_param(this, connection_handle(), conn_.log_name.c_str());
    s->stop();
    s->data_callback_.store(param->data_callback);
    s->status_callback_.store(param->status_callback);
    s->user_.store(param->user);
    ZTNetAlarmInfoParam rec;
    std::memset(&rec, 0, sizeof rec);
    rec.data_callback.param = human_face_remote_param::ZTNetAlarmParamInfoDataCallbackFun;
    rec.status_callback = human_face_remote_param::ZTNetAlarmRequestStatusCallbackFun;
    rec.user = s;
    s->running_.store(true);
    void* h = s->connection_ ? ZTNetStartAlarmParamInfo(s->connection_, &rec) : nullptr;
    s->net_handle_.store(h);
    s->running_.store(h != nullptr);
    zt_wrapper_log("[%s] call <human_face_remote_param start> result:%s\n", conn_.log_name.c_str(),
                   h ? "success" : "fail");
    if (!h) {
        delete s;
        return nullptr;
    }
    add_session(s);
    return s;
}

int CZTDevice::stop_human_face_param(void* handle)
{
    stop_session(handle);
    return 0;
}
