#include "ztremoteparametersettinglive.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewpicstream.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "zttreemodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtDebug>

std::atomic<qint64> ztRemoteParameterSettingLive::s_oldtime{0};

ztRemoteParameterSettingLive::ztRemoteParameterSettingLive(QWidget* parent) : QWidget(parent)
{
    resize(661, 519);
    CreateWidget();
    CreateLayout();
    translateLanguage();
    CreateConnection();
    readImage();
}

ztRemoteParameterSettingLive::~ztRemoteParameterSettingLive()
{
    stopStream();
    delete m_pInfo;
}

void ztRemoteParameterSettingLive::CreateWidget()
{
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setMinimumSize(120, 24);
        return l;
    };
    auto field = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        w->setMinimumSize(120, 24);
    };
    m_pLabChannel = label("m_pLabChannel");
    m_pComChannel = new QComboBox(this);
    field(m_pComChannel, "m_pComChannel");
    m_pLabName = label("m_pLabName");
    m_pLineName = new QLineEdit(this);
    field(m_pLineName, "m_pLineName");
    m_pLabHourSys = label("m_pLabHourSys");
    m_pComHourSys = new QComboBox(this);
    field(m_pComHourSys, "m_pComHourSys");
    m_pLabDateMode = label("m_pLabDateMode");
    m_pComDateMode = new QComboBox(this);
    field(m_pComDateMode, "m_pComDateMode");
    m_pComDateMode->addItems({QStringLiteral("MM/dd/yyyy"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"),
                              QStringLiteral("yyyy/MM/dd")});
    m_pLabShowName = label("m_pLabShowName");
    m_pChkShowName = new QCheckBox(this);
    field(m_pChkShowName, "m_pChkShowName");
    m_pLabShowTime = label("m_pLabShowTime");
    m_pChkShowTime = new QCheckBox(this);
    field(m_pChkShowTime, "m_pChkShowTime");
    m_pPreview = new PreviewPicStream(this);
    m_pPreview->setObjectName(QStringLiteral("widget"));
    m_pPreview->setMinimumSize(375, 301);
    m_pLabInformation = new QLabel(this);
    m_pLabInformation->setObjectName(QStringLiteral("m_pLabInformation"));
    m_pLabChannel->hide();
    m_pComChannel->hide();
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(1000);
}

void ztRemoteParameterSettingLive::CreateConnection()
{
    connect(m_pComDateMode, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ztRemoteParameterSettingLive::modifyDataFormat);
    connect(m_pComHourSys, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ztRemoteParameterSettingLive::modifyTimeFormat);
    connect(m_pChkShowName, &QCheckBox::stateChanged, this, [this](int state) { m_pPreview->HideName(state != 0); });
    connect(m_pChkShowTime, &QCheckBox::stateChanged, this, [this](int state) { m_pPreview->HideTime(state != 0); });
    connect(m_pTimer, &QTimer::timeout, this, &ztRemoteParameterSettingLive::onTick);
}

void ztRemoteParameterSettingLive::CreateLayout()
{
    auto* grid = new QGridLayout;
    QWidget* rows[6][2] = {{m_pLabChannel, m_pComChannel}, {m_pLabName, m_pLineName},
                           {m_pLabHourSys, m_pComHourSys}, {m_pLabDateMode, m_pComDateMode},
                           {m_pLabShowName, m_pChkShowName}, {m_pLabShowTime, m_pChkShowTime}};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(rows[i][0], i, 0);
        grid->addWidget(rows[i][1], i, 1);
    }
    grid->setRowStretch(6, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(m_pPreview, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top, 1);
    outer->addWidget(m_pLabInformation);
}

void ztRemoteParameterSettingLive::translateLanguage()
{
    m_pLabChannel->setText(LoadStringFromID(808));
    m_pLabName->setText(LoadStringFromID(761));
    m_pLabHourSys->setText(LoadStringFromID(1806));
    m_pComHourSys->addItem(LoadStringFromID(1809), 0);
    m_pComHourSys->addItem(LoadStringFromID(1808), 1);
    m_pLabDateMode->setText(LoadStringFromID(1807));
    m_pLabShowName->setText(LoadStringFromID(859));
    m_pLabShowTime->setText(LoadStringFromID(860));
}

void ztRemoteParameterSettingLive::readImage()
{
    const QString path = ResFun::GetPngResUrlByName(QStringLiteral("file/black"), true);
    if (!path.isEmpty())
        m_lastImage = QImage(path);
}

void ztRemoteParameterSettingLive::setCurDevice(DeviceIteminfo* device)
{
    if (!device)
        return;
    connect(device, &DeviceIteminfo::DevLogout, this, &ztRemoteParameterSettingLive::logoutStreamstop,
            Qt::UniqueConnection);
    m_pDevice = device;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    m_channels = tree ? tree->getChannelbyDevID(quint64(device->m_ID)) : QList<ztChannelData*>();
    if (!m_channels.isEmpty())
        startStream(int(m_channels.first()->m_chNo));
}

void ztRemoteParameterSettingLive::startStream(int channel)
{
    if (m_pSession)
        stopStream();
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (!facade)
        return;
    int channels = 0, analog = 0;
    facade->getchNums(channels, analog);
    if (channel < 0 || channel >= channels)
        return;
    QString stream = QStringLiteral("sub stream");
    if (m_pDevice->m_pParamWrap && !m_pDevice->m_pParamWrap->isSupportSubStream(quint64(channel)))
        stream = QStringLiteral("main stream");
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("channel"), channel},
                                                      {QStringLiteral("stream type"), stream},
                                                      {QStringLiteral("auto connect"), true}})
                                .toJson(QJsonDocument::Compact);
    s_oldtime = QDateTime::currentMSecsSinceEpoch();
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    params.picture_callback = &ztRemoteParameterSettingLive::DrawCallback;
    m_pSession = facade->startPreview(params);
    if (!m_pSession) {
        setEnabled(false);
        Msg().error(LoadStringFromID(165));
        return;
    }
    m_pSessionFacade = facade;
    m_pTimer->start();
}

void ztRemoteParameterSettingLive::stopStream()
{
    if (!m_pSession)
        return;
    // A logout has already closed the sessions of a facade it destroyed.
    devBase* facade = m_pDevice ? m_pDevice->facade() : nullptr;
    if (facade && facade == m_pSessionFacade)
        facade->stopPreview(m_pSession);
    m_pSession = nullptr;
    m_pSessionFacade = nullptr;
    readImage();
    qCDebug(ztDebugLog) << "close video";
}

void ztRemoteParameterSettingLive::logoutStreamstop(qint64, qint64)
{
    stopStream();
}

void ztRemoteParameterSettingLive::DrawCallback(const PICTURE_RENDER_INFO* info, void* user)
{
    if (!info || !info->data || info->length <= 0 || !user)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 last = s_oldtime.load();
    if (now - last <= kThrottleMs || !s_oldtime.compare_exchange_strong(last, now))
        return;
    auto* context = static_cast<_Session_Context_*>(user);
    std::lock_guard<std::mutex> lock(devBase::m_mutex);
    const auto it = devBase::m_previews.find(context);
    if (it == devBase::m_previews.end() || !it->second || !context->receiver)
        return;
    QCoreApplication::postEvent(context->receiver,
                                new QPicDataEvent(DevEvent_RenderPicture, reinterpret_cast<char*>(info->data),
                                                  info->length, info->time, context));
}

void ztRemoteParameterSettingLive::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_RenderPicture)
        return;
    auto* e = static_cast<QPicDataEvent*>(event);
    if (e->GetLen() <= 0 || !m_pSession)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(e->GetData());
    m_pPreview->drawPic(bytes, e->GetLen());
    m_lastImage = PreviewPicStream::decode(bytes, e->GetLen());
    ++m_nShown;
}

void ztRemoteParameterSettingLive::onTick()
{
    if (m_lastImage.isNull())
        return;
    m_pPreview->drawPic(m_lastImage.copy());
    m_pPreview->UpdataTimeEx(QDateTime::currentDateTime());
}

void ztRemoteParameterSettingLive::modifyDataFormat(int index)
{
    m_pPreview->m_nDateIndex = index;
}

void ztRemoteParameterSettingLive::modifyTimeFormat(int index)
{
    m_pPreview->m_nClock = index;
}

void ztRemoteParameterSettingLive::setNameTime(InfoShow* info)
{
    if (info) {
        delete m_pInfo;
        m_pInfo = info;
    }
    if (!m_pInfo)
        return;
    const InfoShow& r = *m_pInfo;
    const int w = m_pPreview->width(), h = m_pPreview->height();
    m_pLineName->setText(r.ChnName);
    m_pComHourSys->setCurrentIndex(r.TimeMode);
    m_pComDateMode->setCurrentIndex(r.DateMode);
    m_pChkShowName->setChecked(r.ShowChnNameFlag != 0);
    m_pChkShowTime->setChecked(r.ShowDateTimeFlag != 0);
    const QPoint name(r.ChnNamePosX * w / kGridWidth, r.ChnNamePosY * h / kGridHeight);
    const QPoint time(r.DateTimePosX * w / kGridWidth, r.DateTimePosY * h / kGridHeight);
    m_pPreview->InitPos(r.ChnName, name, time);
    m_pPreview->InitFormat(r.DateMode, r.TimeMode);
    m_pPreview->UpdataTimeEx(QDateTime::currentDateTime());
}

InfoShow* ztRemoteParameterSettingLive::getNameTime()
{
    if (!m_pInfo)
        return nullptr;
    const int w = qMax(1, m_pPreview->width()), h = qMax(1, m_pPreview->height());
    InfoShow& r = *m_pInfo;
    r.ChnNamePosX = m_pPreview->m_namePos.x() * kGridWidth / w;
    r.ChnNamePosY = m_pPreview->m_namePos.y() * kGridHeight / h;
    r.DateTimePosX = m_pPreview->m_timePos.x() * kGridWidth / w;
    r.DateTimePosY = m_pPreview->m_timePos.y() * kGridHeight / h;
    r.ChnName = m_pLineName->text();
    r.TimeMode = m_pComHourSys->currentIndex();
    r.DateMode = m_pComDateMode->currentIndex();
    r.ShowChnNameFlag = m_pChkShowName->checkState() == Qt::Checked ? 1 : 0;
    r.ShowDateTimeFlag = m_pChkShowTime->checkState() == Qt::Checked ? 1 : 0;
    return m_pInfo;
}
