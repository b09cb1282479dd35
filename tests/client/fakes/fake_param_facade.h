// A facade double for pages that use the three parameter calls: while a
// ParamFacades lives, every facade a device object makes answers them from
// a script (by the request's "type", "services" for the service query),
// counts them, and waits on request. Its connection is stood in for (no
// backend): a device object that logs in gets the facade and stays as it
// is. Previews open sessions that get no pictures; a test hands pictures to
// the callback itself.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>

struct _Stream_Params_;

namespace zt_fake {

class ParamFacades
{
public:
    struct Answer {
        int rc = 0;
        QByteArray text;
    };

    ParamFacades();
    ~ParamFacades();
    ParamFacades(const ParamFacades&) = delete;
    ParamFacades& operator=(const ParamFacades&) = delete;

    // The answer to a request of that type ("services": the service query).
    void script(const QString& type, int rc, const QByteArray& text);
    // While held, every call waits (on its worker thread) until release().
    void hold();
    void release();

    int queries() const { return s_queries; }
    int sets() const { return s_sets; }
    int services() const { return s_services; }
    int calls() const { return s_queries + s_sets + s_services; }
    // The calls that have started and not yet returned.
    int running() const { return s_running; }
    // Every request text, in order (the service query as "services").
    QStringList requests() const;

    static int s_channels;     // getchNums of the facades
    static bool s_previewFails; // startPreview gives no session

    // Used by the facades.
    static Answer answer(const QByteArray& request, bool service);

private:
    static std::mutex s_mutex;
    static std::condition_variable s_cv;
    static bool s_held;
    static std::map<QString, Answer> s_answers;
    static QStringList s_requests;
    static std::atomic<int> s_queries, s_sets, s_services, s_running;
    friend class ScriptedParamFacade;
};

} // namespace zt_fake
