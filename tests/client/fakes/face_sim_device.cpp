/*
 * Starts a simulated face device, registers a matching client device object and logs it in over
 * plain HTTP on loopback. It also listens to the device's httpObj and emits a reply a second time
 * when the simulator says it answered that body twice. The simulator must run first, since its
 * port and account feed the later steps.
 */
#include "face_sim_device.h"

#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "fake_devices.h"
#include "httpobj.h"
#include "inprocess_test.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QAuthenticator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <chrono>

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace zt_fake {

namespace {

// Posts the login and keeps the session's cookie and token on the device object, whose m_HttpPort
// must be set by then. The account is handed over only when the server asks for authentication.
// False after 20 seconds, or when either value is missing.
bool openHttpSession(DeviceIteminfo* d, const std::string& user, const std::string& password)
{
    QNetworkAccessManager net;
    QObject::connect(&net, &QNetworkAccessManager::authenticationRequired, [&](QNetworkReply*, QAuthenticator* a) {
        a->setUser(QString::fromStdString(user));
        a->setPassword(QString::fromStdString(password));
    });
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/API/Web/Login").arg(d->m_HttpPort)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    QNetworkReply* reply = net.post(request, QByteArray("{}"));
    if (!clienttest::waitFor([reply] { return reply->isFinished(); }, 20000))
        return false;
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    // Only the name and value are kept: "sid=abc; Path=/" gives "sid=abc".
    d->m_Cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    d->m_Httptoken = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    return !d->m_Cookie.isEmpty() && !d->m_Httptoken.isEmpty();
}

} // namespace

FaceSimDevice::FaceSimDevice(FakeDevices& devices, qint64 id, const QString& name,
                             const std::function<void(zt_devsim::DeviceConfig&)>& tune)
{
    // A host set earlier is left alone; m_hostSet notes that this object set it and so has to
    // clear it.
    if (!DeviceIteminfo::s_host) {
        DeviceIteminfo::s_host = registryDeviceHost();
        m_hostSet = true;
    }
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 2;
    cfg.face_api = true;
    cfg.name = name.toStdString();
    // Runs after the defaults, so it can override them, and before the simulator is built from
    // cfg.
    if (tune)
        tune(cfg);
    sim = std::make_unique<zt_devsim::Device>(cfg);
    DeviceSpec s;
    s.id = id;
    s.name = name;
    s.face = true;
    s.isHttps = 0;
    // The client object starts with the simulator's standard groups, keyed by the same ids.
    for (const zt_devsim::FaceGroup& g : zt_devsim::standard_face_groups())
        s.faceGroups.insert(g.id, QJsonObject{{"Id", double(g.id)}, {"Name", QString::fromStdString(g.name)}});
    device = devices.addDevice(s);
    device->m_LoginStatus = 1;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = sim->port();
    deliverTwiceAgain(device->httpClient());
    ok = openHttpSession(device, sim->config().user, sim->config().password);
}

void FaceSimDevice::deliverTwiceAgain(httpObj* http)
{
    // Context object of both connections below: when it is destroyed or replaced, they end.
    m_twice = std::make_unique<QObject>();
    struct State {
        // Bodies answered twice, their copy not yet handed on, with when
        // they were sent: one whose request was given up goes after a while
        // rather than doubling a later reply of the same words.
        QList<QPair<std::chrono::steady_clock::time_point, QJsonObject>> sent;
        bool again = false; // the copy is being handed on
    };
    // Shared, because both connections and the pending timers work on the same list and flag.
    auto state = std::make_shared<State>();
    zt_devsim::Device* dev = sim.get();
    std::shared_ptr<bool> handOn = m_handOn;
    // After the device object took the reply (connected after it): the same
    // reply, request index and parameter once more, as its own event.
    const auto copy = [http, dev, state, handOn](int index, const QJsonObject& reply, int result, qint64 param, bool withParam) {
        // Collected on every reply, also those not repeated, so the list keeps up with the
        // simulator.
        for (const auto& twice : dev->face_api().take_twice_answers())
            state->sent.append({twice.first, QJsonDocument::fromJson(QByteArray::fromStdString(twice.second)).object()});
        const auto now = std::chrono::steady_clock::now();
        while (!state->sent.isEmpty() && now - state->sent.first().first > std::chrono::seconds(2))
            state->sent.removeFirst();
        // The copy passes through this same slot; without the flag it could be matched and
        // repeated again. Failed replies are not repeated, nor any while *handOn is false.
        if (state->again || result != 0 || !*handOn)
            return;
        // Bodies are compared as whole objects, so one extra key would prevent a match. The copy
        // handed on is the untouched reply, with these keys.
        QJsonObject body = reply;
        for (const char* added : {"currentIndex", "htt_status", "x-download-token"})
            body.remove(QLatin1String(added));
        int at = 0;
        while (at < state->sent.size() && state->sent.at(at).second != body)
            ++at;
        if (at == state->sent.size())
            return;
        // One entry pays for one copy: two equal bodies in the list allow two repeats.
        state->sent.removeAt(at);
        // Runs from the event loop, after the handlers of the first reply have returned. With http
        // as context, the copy is dropped if http goes first.
        QTimer::singleShot(0, http, [http, state, index, reply, result, param, withParam] {
            // Works because the slot above runs inside the emit, while the flag is set.
            state->again = true;
            if (withParam)
                emit http->httpRespWithParam(index, reply, result, param);
            else
                emit http->HttpResp(index, reply, result);
            state->again = false;
        });
    };
    // The two signals share one routine; withParam makes the copy leave by the signal it came
    // from.
    QObject::connect(http, &httpObj::HttpResp, m_twice.get(),
                     [copy](int index, QJsonObject reply, int result) { copy(index, reply, result, 0, false); });
    QObject::connect(http, &httpObj::httpRespWithParam, m_twice.get(),
                     [copy](int index, QJsonObject reply, int result, qint64 param) {
                         copy(index, reply, result, param, true);
                     });
}

FaceSimDevice::~FaceSimDevice()
{
    // Cleared only by the object that set it, so of several devices the one made first should go
    // last.
    if (m_hostSet)
        DeviceIteminfo::s_host = nullptr;
}

} // namespace zt_fake
