// The live counts view's group map: MapConfig/Get and MapConfig/Set of the
// current group, and the reply read into the view's one map data.
#include "ztscenegroupchannel.h"

#include "ztaisetupcodec.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"
#include "httpobj.h"
#include "ztscenegroupemap.h"
#include "ztxpcombobox.h"

#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace {

constexpr int kMaxMapCameras = 256;

// Positions and sizes travel as whole numbers; one sent with a fraction
// reads rounded, not as 0.
int wholeNumber(const QJsonValue& v)
{
    const double d = v.toDouble();
    return std::isfinite(d) ? int(std::lround(qBound(-2147483647.0, d, 2147483647.0))) : 0;
}

} // namespace

void ztSceneGroupChannel::getCCGroupEmap()
{
    m_pSingleEmap->ClearData();
    m_GroupEMap->InitEmapWidget(m_pSingleEmap, false);
    if (m_pComGroup->count() == 0)
        return;
    const qint64 group = qint64(selectedGroup());
    if (!m_pCurDevice || !m_pCurDevice->m_pHttp)
        return;
    m_pCurDevice->m_pHttp->postAPI(QLatin1String(ZtAiRequests::SceneMapGet.path),
                                   QJsonObject{{"data", QJsonObject{{"GroupId", group}}}}, ZtAiRequests::SceneMapGet.index, 20, -1);
    emit startWaitsig(this);
}

void ztSceneGroupChannel::analyseGroupEmapCCScenario(const QJsonObject& reply)
{
    ztSceneSingleEmap* map = m_pSingleEmap;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    map->m_dRefWidth = wholeNumber(data.value(QStringLiteral("RefWidth")));
    map->m_dRefHeight = wholeNumber(data.value(QStringLiteral("RefHeight")));
    map->m_dScaleX = map->m_dRefWidth / map->m_dViewWidth;
    map->m_dScaleY = map->m_dRefHeight / map->m_dViewHeight;
    map->setImage(QByteArray::fromBase64(data.value(QStringLiteral("MapImage")).toString().toLatin1()));
    // Without a frame of the device's no position can be placed: every
    // camera goes back as it came.
    const bool framed = map->m_dScaleX > 0 && map->m_dScaleY > 0;
    // One hotspot per member channel, and no more cameras than a group can
    // hold: a reply listing more is read up to that bound, and told.
    const QJsonArray cams = data.value(QStringLiteral("CamPos")).toArray();
    if (cams.size() > kMaxMapCameras)
        Msg().warning(LoadStringFromID(10324).arg(cams.size()));
    QSet<int> placed;
    for (const QJsonValue& v : cams) {
        if (map->m_cameras.size() >= kMaxMapCameras)
            break;
        const QJsonObject cam = v.toObject();
        const int channel = wholeNumber(cam.value(QStringLiteral("ChnId")));
        ztSceneSingleEmap::Camera entry;
        entry.received = cam;
        if (framed && m_chnDetail.contains(quint64(qint64(channel))) && !placed.contains(channel)) {
            placed.insert(channel);
            auto* spot = new ztEditSceneObject(this);
            spot->m_x = wholeNumber(cam.value(QStringLiteral("XPos"))) / map->m_dScaleX;
            spot->m_y = wholeNumber(cam.value(QStringLiteral("YPos"))) / map->m_dScaleY;
            spot->m_chnId = channel;
            spot->m_name = LoadStringFromID(1573) + QString::number(channel + 1);
            map->m_listObject.append(spot);
            entry.hotspot = spot;
        }
        map->m_cameras.append(entry);
    }
    m_GroupEMap->InitEmapWidget(map, true);
}

void ztSceneGroupChannel::SetCCGroupEmap()
{
    if (m_pComGroup->count() == 0)
        return;
    const ztSceneSingleEmap* map = m_pSingleEmap;
    QJsonArray cams;
    for (const ztSceneSingleEmap::Camera& c : map->m_cameras) {
        if (!c.hotspot) {
            cams.append(c.received);
            continue;
        }
        cams.append(QJsonObject{{"ChnId", c.hotspot->m_chnId},
                                {"XPos", int(std::lround(c.hotspot->m_x * map->m_dScaleX))},
                                {"YPos", int(std::lround(c.hotspot->m_y * map->m_dScaleY))}});
    }
    QJsonObject data{{"GroupId", qint64(selectedGroup())},
                     {"CamPos", cams},
                     {"RefWidth", int(map->m_dRefWidth)},
                     {"RefHeight", int(map->m_dRefHeight)}};
    if (map->m_bImageChanged)
        data.insert(QStringLiteral("MapImage"), QString::fromLatin1(map->m_byteImage.toBase64()));
    if (m_pCurDevice && m_pCurDevice->m_pHttp)
        m_pCurDevice->m_pHttp->postAPI(QLatin1String(ZtAiRequests::SceneMapSet.path), QJsonObject{{"data", data}},
                                       ZtAiRequests::SceneMapSet.index, 20, -1);
}
