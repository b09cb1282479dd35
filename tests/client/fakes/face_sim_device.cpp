#include "face_sim_device.h"

#include "deviceiteminfo.h"
#include "deviceobjecthost.h"
#include "fake_devices.h"
#include "inprocess_test.h"

#include "zt_devsim/devsim.h"
#include "zt_devsim/face_api.h"

#include <QAuthenticator>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

DeviceObjectHost* registryDeviceHost(); // ztdevicehost.cpp

namespace zt_fake {

namespace {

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
    d->m_Cookie = QString::fromLatin1(cookie.left(cookie.indexOf(';')));
    d->m_Httptoken = QString::fromLatin1(reply->rawHeader("X-csrftoken"));
    reply->deleteLater();
    return !d->m_Cookie.isEmpty() && !d->m_Httptoken.isEmpty();
}

} // namespace

FaceSimDevice::FaceSimDevice(FakeDevices& devices, qint64 id, const QString& name,
                             const std::function<void(zt_devsim::DeviceConfig&)>& tune)
{
    if (!DeviceIteminfo::s_host) {
        DeviceIteminfo::s_host = registryDeviceHost();
        m_hostSet = true;
    }
    zt_devsim::DeviceConfig cfg;
    cfg.channels = 2;
    cfg.face_api = true;
    cfg.name = name.toStdString();
    if (tune)
        tune(cfg);
    sim = std::make_unique<zt_devsim::Device>(cfg);
    DeviceSpec s;
    s.id = id;
    s.name = name;
    s.face = true;
    s.isHttps = 0;
    for (const zt_devsim::FaceGroup& g : zt_devsim::standard_face_groups())
        s.faceGroups.insert(g.id, QJsonObject{{"Id", double(g.id)}, {"Name", QString::fromStdString(g.name)}});
    device = devices.addDevice(s);
    device->m_LoginStatus = 1;
    device->m_HttpIp = QStringLiteral("127.0.0.1");
    device->m_HttpPort = sim->port();
    device->httpClient();
    ok = openHttpSession(device, sim->config().user, sim->config().password);
}

FaceSimDevice::~FaceSimDevice()
{
    if (m_hostSet)
        DeviceIteminfo::s_host = nullptr;
}

} // namespace zt_fake
