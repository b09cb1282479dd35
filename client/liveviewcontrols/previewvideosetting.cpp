// The dialog's frame, its binding to a channel, the capability rules, its own
// preview and the routing of posted replies. The three tabs' behaviour is in
// previewvideosetting_colour.cpp, _light.cpp and _osd.cpp.
#include "previewvideosetting.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "fisheyewidget.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewpicstream.h"
#include "qt_vendor_type.h"
#include "resfun.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztdevwrap.h"
#include "ztappsettings.h"
#include "ztlog.h"
#include "zttimescale.h"
#include "ztxpcombobox.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoreApplication>

#include <cmath>
#include <cstring>

namespace {

constexpr int kLimitMs = 300000;
constexpr int kThrottleMs = 200;
constexpr int kStallMs = 400;

} // namespace

QDateTime PreviewVideoSetting::s_oldtime;
QList<PreviewVideoSetting*>* PreviewVideoSetting::SVec = new QList<PreviewVideoSetting*>;
std::mutex* PreviewVideoSetting::MyMutex = new std::mutex;

PreviewVideoSetting::PreviewVideoSetting(QWidget* parent) : Widget_DialogBase(parent)
{
    CreateWidget();
    CreateLayout();
    setObjectName(QStringLiteral("Mydialogwidget"));
    m_pSendTimer = new QTimer(this);
    m_pSendTimer->start(300);
    m_pRefreshTimer = new QTimer(this);
    m_pRefreshTimer->setInterval(500);
    m_pLightTimer = new QTimer(this);
    m_pLightTimer->setSingleShot(true);
    m_pLightTimer->setInterval(300);
    connect(m_pLightTimer, &QTimer::timeout, this, &PreviewVideoSetting::sendLightInfo);
    m_pLimitTimer = new QTimer(this);
    m_pLimitTimer->setSingleShot(true);
    connect(m_pLimitTimer, &QTimer::timeout, this, &PreviewVideoSetting::onLimit);
    const QString black = ResFun::GetPngResUrlByName(QStringLiteral("file/black"), true);
    if (!black.isEmpty())
        m_lastImage.load(black);
    connect(m_pSendTimer, &QTimer::timeout, this, &PreviewVideoSetting::setAllInfo);
    InitWindows();
    CreateConnection();
    std::lock_guard<std::mutex> lock(*MyMutex);
    SVec->append(this);
}

PreviewVideoSetting::~PreviewVideoSetting()
{
    m_pSendTimer->stop();
    // A light change still waiting for its period goes now.
    m_bClosing = true;
    if (m_bLightPending)
        sendLightInfo();
    if (m_pChannel)
        stopPreview();
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
    std::lock_guard<std::mutex> lock(*MyMutex);
    SVec->removeAll(this);
}

bool PreviewVideoSetting::isRegistered(const PreviewVideoSetting* dialog)
{
    return SVec->contains(const_cast<PreviewVideoSetting*>(dialog));
}

// --- the form --------------------------------------------------------------

void PreviewVideoSetting::CreateWidget()
{
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto combo = [this](const char* name) {
        auto* c = new ZTXPComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumSize(75, 23);
        return c;
    };
    auto button = [this](const char* name) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setFixedHeight(288);
    tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    tab_2 = new QWidget;
    tab_2->setObjectName(QStringLiteral("tab_2"));
    tab_3 = new QWidget;
    tab_3->setObjectName(QStringLiteral("tab_3"));
    PictureStream = new PreviewPicStream(this);
    PictureStream->setObjectName(QStringLiteral("PictureStream"));
    PictureStream->setFixedSize(352, 288);
    mInfoLabel = label("mInfoLabel");
    mInfoLabel->setMinimumHeight(23);

    groupBox_name = new QGroupBox(tab);
    groupBox_name->setObjectName(QStringLiteral("groupBox_name"));
    label_name = label("label_name");
    label_dateFormat = label("label_dateFormat");
    label_timeFormat = label("label_timeFormat");
    lineEdit_name = new QLineEdit(this);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    m_pBtnSync = button("m_pBtnSync");
    combox_dateFormat = combo("combox_dateFormat");
    combox_timeFormat = combo("combox_timeFormat");
    m_pChkShowName = new QCheckBox(this);
    m_pChkShowName->setObjectName(QStringLiteral("m_pChkShowName"));
    m_pChkShowTime = new QCheckBox(this);
    m_pChkShowTime->setObjectName(QStringLiteral("m_pChkShowTime"));
    m_pBtnApply = button("m_pBtnApply");
    label_LocalName = label("label_LocalName");
    lineEdit_LocalName = new QLineEdit(this);
    lineEdit_LocalName->setObjectName(QStringLiteral("lineEdit_LocalName"));
    m_pModifyLoaclName = button("m_pModifyLoaclName");

    groupBox_rgb = new QGroupBox(tab_2);
    groupBox_rgb->setObjectName(QStringLiteral("groupBox_rgb"));
    static const char* const kTools[] = {"toolButton_rbg", "toolButton_brightness", "toolButton_contrast",
                                         "toolButton_saturation"};
    static const char* const kSliders[] = {"mColorSlider", "mBrightnessSlider", "mContrastSlider", "mSaturationSlider"};
    static const char* const kSpins[] = {"mColorSpinBox", "mBrightnessSpinBox", "mContrastSpinBox",
                                         "mSaturationSpinbox"};
    QToolButton** tools[] = {&toolButton_rbg, &toolButton_brightness, &toolButton_contrast, &toolButton_saturation};
    QSlider** sliders[] = {&mColorSlider, &mBrightnessSlider, &mContrastSlider, &mSaturationSlider};
    QSpinBox** spins[] = {&mColorSpinBox, &mBrightnessSpinBox, &mContrastSpinBox, &mSaturationSpinbox};
    for (int i = 0; i < 4; ++i) {
        *tools[i] = new QToolButton(this);
        (*tools[i])->setObjectName(QLatin1String(kTools[i]));
        *sliders[i] = new QSlider(Qt::Horizontal, this);
        (*sliders[i])->setObjectName(QLatin1String(kSliders[i]));
        (*sliders[i])->setMinimumSize(150, 19);
        (*sliders[i])->setRange(0, 99);
        *spins[i] = new QSpinBox(this);
        (*spins[i])->setObjectName(QLatin1String(kSpins[i]));
        (*spins[i])->setMinimumSize(50, 23);
        (*spins[i])->setRange(0, 99);
    }
    m_pBtnDefault = button("m_pBtnDefault");
    m_pBtnDefault->setMinimumWidth(75);

    groupBox_light = new QGroupBox(tab_3);
    groupBox_light->setObjectName(QStringLiteral("groupBox_light"));
    light_switch = label("light_switch");
    m_pLightControl = combo("m_pLightControl");
    m_pLabLightSlider = label("m_pLabLightSlider");
    m_pSirenLevelFrame = new QFrame(this);
    m_pSirenLevelFrame->setObjectName(QStringLiteral("m_pSirenLevelFrame"));
    m_pSetLightValue = new QSlider(Qt::Horizontal, m_pSirenLevelFrame);
    m_pSetLightValue->setObjectName(QStringLiteral("m_pSetLightValue"));
    m_pSetLightValue->setRange(1, 100);
    m_pLabLightValue = new QLabel(m_pSirenLevelFrame);
    m_pLabLightValue->setObjectName(QStringLiteral("m_pLabLightValue"));
    label_lightLevel = label("label_lightLevel");
    combox_Lightlevel = combo("combox_Lightlevel");
    label_lightMode = label("label_lightMode");
    combox_lightMode = combo("combox_lightMode");
    label_lightFrequency = label("label_lightFrequency");
    combox_StrobeFrequency = combo("combox_StrobeFrequency");
    m_pLabSiren = label("m_pLabSiren");
    m_pSirenControl = combo("m_pSirenControl");
    m_pLabSirenSlider = label("m_pLabSirenSlider");
    m_pLightLevelFrame = new QFrame(this);
    m_pLightLevelFrame->setObjectName(QStringLiteral("m_pLightLevelFrame"));
    m_pSetSirenValue = new QSlider(Qt::Horizontal, m_pLightLevelFrame);
    m_pSetSirenValue->setObjectName(QStringLiteral("m_pSetSirenValue"));
    m_pSetSirenValue->setRange(1, 10);
    m_pLabSirenValue = new QLabel(m_pLightLevelFrame);
    m_pLabSirenValue->setObjectName(QStringLiteral("m_pLabSirenValue"));
    label_SirenDuration = label("label_SirenDuration");
    spinBox_SirenDuration = new QSpinBox(this);
    spinBox_SirenDuration->setObjectName(QStringLiteral("spinBox_SirenDuration"));
    spinBox_SirenDuration->setRange(5, 180);
    spinBox_SirenDuration->setMinimumSize(75, 23);
    label_RbLight = label("label_RbLight");
    combox_RbLight = combo("combox_RbLight");
    for (QFrame* f : {m_pSirenLevelFrame, m_pLightLevelFrame}) {
        f->setFixedHeight(25);
        f->setFrameShape(QFrame::StyledPanel);
        f->setFrameShadow(QFrame::Raised);
    }
}

void PreviewVideoSetting::CreateLayout()
{
    resize(743, 317);
    // Name tab.
    auto* name = new QGridLayout(groupBox_name);
    name->addWidget(label_name, 0, 0);
    name->addWidget(lineEdit_name, 0, 1);
    name->addWidget(m_pBtnSync, 0, 2);
    name->addWidget(label_dateFormat, 1, 0);
    name->addWidget(combox_dateFormat, 1, 1, 1, 2);
    name->addWidget(label_timeFormat, 2, 0);
    name->addWidget(combox_timeFormat, 2, 1, 1, 2);
    name->addWidget(m_pChkShowName, 3, 0, 1, 3);
    name->addWidget(m_pChkShowTime, 4, 0, 1, 3);
    name->addWidget(m_pBtnApply, 5, 2);
    auto* nameTab = new QVBoxLayout(tab);
    nameTab->addWidget(groupBox_name);
    auto* local = new QHBoxLayout;
    local->addWidget(label_LocalName);
    local->addWidget(lineEdit_LocalName);
    local->addWidget(m_pModifyLoaclName);
    nameTab->addLayout(local);
    nameTab->addStretch();
    // Colour tab.
    auto* rgb = new QGridLayout(groupBox_rgb);
    QToolButton* tools[] = {toolButton_rbg, toolButton_brightness, toolButton_contrast, toolButton_saturation};
    for (int i = 0; i < 4; ++i) {
        rgb->addWidget(tools[i], i, 0);
        rgb->addWidget(slider(i), i, 1);
        rgb->addWidget(spin(i), i, 2);
    }
    auto* def = new QHBoxLayout;
    def->addStretch();
    def->addWidget(m_pBtnDefault);
    def->addStretch();
    rgb->addLayout(def, 4, 0, 1, 3);
    (new QVBoxLayout(tab_2))->addWidget(groupBox_rgb);
    // Light tab.
    for (auto pair : {std::make_pair(m_pSirenLevelFrame, std::make_pair(m_pSetLightValue, m_pLabLightValue)),
                      std::make_pair(m_pLightLevelFrame, std::make_pair(m_pSetSirenValue, m_pLabSirenValue))}) {
        auto* row = new QHBoxLayout(pair.first);
        row->setContentsMargins(4, 0, 4, 0);
        row->addWidget(pair.second.first, 1);
        row->addWidget(pair.second.second);
    }
    auto* light = new QGridLayout(groupBox_light);
    QWidget* rows[][2] = {{light_switch, m_pLightControl},
                          {m_pLabLightSlider, m_pSirenLevelFrame},
                          {label_lightLevel, combox_Lightlevel},
                          {label_lightMode, combox_lightMode},
                          {label_lightFrequency, combox_StrobeFrequency},
                          {m_pLabSiren, m_pSirenControl},
                          {m_pLabSirenSlider, m_pLightLevelFrame},
                          {label_SirenDuration, spinBox_SirenDuration},
                          {label_RbLight, combox_RbLight}};
    for (int i = 0; i < 9; ++i) {
        light->addWidget(rows[i][0], i, 0);
        light->addWidget(rows[i][1], i, 1);
    }
    light->setColumnStretch(0, 3);
    light->setColumnStretch(1, 4);
    (new QVBoxLayout(tab_3))->addWidget(groupBox_light);

    tabWidget->addTab(tab, QString());
    tabWidget->addTab(tab_2, QString());
    tabWidget->addTab(tab_3, QString());
    tabWidget->setCurrentIndex(2);
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(5);
    grid->setVerticalSpacing(0);
    grid->setContentsMargins(0, 5, 5, 0);
    grid->addWidget(tabWidget, 0, 0);
    grid->addWidget(PictureStream, 0, 1);
    grid->addWidget(mInfoLabel, 1, 0);
}

void PreviewVideoSetting::InitWindows()
{
    tabWidget->setTabText(0, LoadStringFromID(761));
    tabWidget->setTabText(1, LoadStringFromID(862));
    tabWidget->setTabText(2, LoadStringFromID(863));
    label_name->setText(LoadStringFromID(761));
    label_dateFormat->setText(LoadStringFromID(856));
    label_timeFormat->setText(LoadStringFromID(857));
    m_pBtnSync->setText(LoadStringFromID(858));
    combox_dateFormat->addItems({QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY-MM-DD"), QStringLiteral("DD/MM/YYYY")});
    combox_dateFormat->setCurrentIndex(0);
    combox_timeFormat->addItems({LoadStringFromID(324), LoadStringFromID(323)});
    combox_timeFormat->setCurrentIndex(0);
    m_pChkShowName->setText(LoadStringFromID(859));
    m_pChkShowTime->setText(LoadStringFromID(860));
    m_pBtnApply->setText(LoadStringFromID(853));
    label_LocalName->setText(LoadStringFromID(861));
    m_pModifyLoaclName->setText(LoadStringFromID(768));
    for (QPushButton* b : {m_pBtnSync, m_pBtnApply, m_pModifyLoaclName, m_pBtnDefault})
        b->setProperty("style", QStringLiteral("tablebtn"));

    QToolButton* tools[] = {toolButton_rbg, toolButton_brightness, toolButton_contrast, toolButton_saturation};
    static const char* const kIcons[] = {"preview/Chroma", "preview/Brightness", "preview/contrast", "preview/saturation"};
    static const int kTips[] = {872, 874, 873, 875};
    for (int i = 0; i < 4; ++i) {
        tools[i]->setProperty("style", QStringLiteral("toolbutton"));
        tools[i]->setIcon(QIcon(ResFun::GetSvgResUrlByName(QLatin1String(kIcons[i]), true)));
        tools[i]->setToolTip(LoadStringFromID(kTips[i]));
        slider(i)->installEventFilter(this);
    }
    m_pBtnDefault->setText(LoadStringFromID(864));

    const QStringList offOn{LoadStringFromID(70), LoadStringFromID(75)};
    const QStringList levels{LoadStringFromID(130), LoadStringFromID(137), LoadStringFromID(104)};
    light_switch->setText(LoadStringFromID(865));
    m_pLightControl->addItems(offOn);
    m_pLabLightSlider->setText(LoadStringFromID(866));
    label_lightLevel->setText(LoadStringFromID(867));
    combox_Lightlevel->addItems(levels);
    label_lightMode->setText(LoadStringFromID(868));
    combox_lightMode->addItems({LoadStringFromID(124), LoadStringFromID(123)});
    label_lightFrequency->setText(LoadStringFromID(869));
    combox_StrobeFrequency->addItems(levels);
    m_pLabSiren->setText(LoadStringFromID(870));
    m_pSirenControl->addItems(offOn);
    m_pLabSirenSlider->setText(LoadStringFromID(866));
    label_SirenDuration->setText(LoadStringFromID(871));
    label_RbLight->setText(LoadStringFromID(8200));
    combox_RbLight->addItems(offOn);
    m_pSetLightValue->installEventFilter(this);
    m_pSetSirenValue->installEventFilter(this);
    label_SirenDuration->hide();
    spinBox_SirenDuration->hide();
    label_LocalName->hide();
    lineEdit_LocalName->hide();
    m_pModifyLoaclName->hide();
    if (Model_ServiceLocator::zt_nLoginType == 1)
        m_pBtnSync->hide();
}

void PreviewVideoSetting::CreateConnection()
{
    for (int i = 0; i < 4; ++i) {
        QSlider* s = slider(i);
        QSpinBox* b = spin(i);
        connect(s, &QSlider::valueChanged, b, &QSpinBox::setValue);
        connect(b, QOverload<int>::of(&QSpinBox::valueChanged), s, &QSlider::setValue);
    }
    connect(mColorSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetColor);
    connect(mBrightnessSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetBrightness);
    connect(mContrastSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetContrast);
    connect(mSaturationSlider, &QSlider::valueChanged, this, &PreviewVideoSetting::SetSaturation);
    connect(m_pBtnDefault, &QPushButton::clicked, this, &PreviewVideoSetting::SetDefault);
    for (ZTXPComboBox* c : {combox_lightMode, combox_Lightlevel, combox_StrobeFrequency})
        connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &PreviewVideoSetting::SetLightComboxParams);
    connect(m_pLightControl, &QComboBox::currentTextChanged, this, &PreviewVideoSetting::onLightSwitch);
    connect(m_pSirenControl, &QComboBox::currentTextChanged, this, &PreviewVideoSetting::onSirenSwitch);
    connect(m_pSetLightValue, &QSlider::valueChanged, this, &PreviewVideoSetting::onLightLevel);
    connect(m_pSetSirenValue, &QSlider::valueChanged, this, &PreviewVideoSetting::onSirenLevel);
    connect(combox_RbLight, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PreviewVideoSetting::onRedBlue,
            Qt::DirectConnection);
    connect(m_pBtnApply, &QPushButton::clicked, this, &PreviewVideoSetting::setLiveInfo);
    connect(combox_dateFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::modifyDataFormat);
    connect(combox_timeFormat, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &PreviewVideoSetting::modifyTimeFormat);
    connect(m_pBtnSync, &QPushButton::clicked, this, &PreviewVideoSetting::onSync);
    connect(m_pModifyLoaclName, &QPushButton::clicked, this, &PreviewVideoSetting::onModifyLocalName);
    connect(tabWidget, &QTabWidget::currentChanged, this, &PreviewVideoSetting::onTabChanged);
    connect(this, &PreviewVideoSetting::initOnvifLightParam, this, &PreviewVideoSetting::recvInitOnvifLightParam,
            Qt::QueuedConnection);
    connect(this, &PreviewVideoSetting::resControlOnvifLightParam, this,
            &PreviewVideoSetting::recvControlOnvifLightParam, Qt::QueuedConnection);
}

QSlider* PreviewVideoSetting::slider(int row) const
{
    QSlider* const all[] = {mColorSlider, mBrightnessSlider, mContrastSlider, mSaturationSlider};
    return all[row];
}

QSpinBox* PreviewVideoSetting::spin(int row) const
{
    QSpinBox* const all[] = {mColorSpinBox, mBrightnessSpinBox, mContrastSpinBox, mSaturationSpinbox};
    return all[row];
}

void PreviewVideoSetting::removeTab(QWidget* page)
{
    const int i = tabWidget->indexOf(page);
    if (i >= 0)
        tabWidget->removeTab(i);
}

// --- binding -----------------------------------------------------------------

int PreviewVideoSetting::connectionType() const
{
    return m_pDevice ? m_pDevice->m_IsHttps : 2;
}

int PreviewVideoSetting::vendor() const
{
    return m_pDevice ? int(m_pDevice->m_FactoryType) : -1;
}

int PreviewVideoSetting::channelNumber() const
{
    return m_pChannel ? int(m_pChannel->m_chNo) : 0;
}

void PreviewVideoSetting::setChannel(devBase* dev, ztChannelData* ch)
{
    m_pDevBase = dev;
    m_pChannel = ch;
    m_pDevice = ch ? ch->getDevice() : nullptr;
    if (!m_pDevBase || !m_pChannel || !m_pDevice) {
        Msg().error(LoadStringFromID(166));
        setEnabled(false);
        m_pChannel = nullptr;
        return;
    }
    if (m_pDevice->m_FactoryType != VendorType_ZT)
        m_pSendTimer->stop();
    connect(m_pDevice, &DeviceIteminfo::SendOSDChannelInfo, this, &PreviewVideoSetting::analyzeLiveChannelInfo);
    connect(m_pDevice, &DeviceIteminfo::SendOSDChannelRes, this, &PreviewVideoSetting::analyzeLiveRes);
    connect(m_pDevice, &DeviceIteminfo::sendHttpObjSigVideoSetting, this, &PreviewVideoSetting::RevHttpRes);
    const ZTDevParamWrap* caps = m_pDevice->m_pParamWrap;
    const quint64 n = quint64(channelNumber());
    m_bIsIpc = caps && caps->isIPCDevice();
    const bool light = caps && caps->isSupportLightSetting(n);
    const bool loud = caps && caps->isSupportLoudSpeaker(n);
    const bool redBlue = caps && caps->isSupportRedBlueLight(n);
    getCurChnObj();
    setControlWidgets(light, loud, redBlue, m_pDevice->m_FactoryType == VendorType_ZT);
}

void PreviewVideoSetting::getCurChnObj()
{
    m_strBoardChName = m_pDevice ? m_pDevice->getBoardChName(channelNumber()) : QString();
    m_jsonChnReq = QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), QJsonArray{m_strBoardChName}}}},
                               {QStringLiteral("version"), QStringLiteral("1.0")}};
    m_jsonLightReq = QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("channel"), m_strBoardChName}}}};
}

void PreviewVideoSetting::setControlWidgets(bool light, bool loudSpeaker, bool redBlue, bool ownVendor)
{
    bool asked = false;
    const bool onvif = vendor() == VendorType_ONVIF;
    if (Model_ServiceLocator::zt_nLoginType != 1 && light) {
        if (m_bIsIpc) {
            label_lightLevel->hide();
            combox_Lightlevel->hide();
            if (!onvif) {
                label_lightMode->hide();
                combox_lightMode->hide();
                label_lightFrequency->hide();
                combox_StrobeFrequency->hide();
            }
        } else {
            m_pLabLightSlider->hide();
            m_pSirenLevelFrame->hide();
            m_pLabSirenSlider->hide();
            m_pLightLevelFrame->hide();
        }
        if (connectionType() != 2) {
            label_lightLevel->hide();
            combox_Lightlevel->hide();
            m_pLabLightSlider->show();
            m_pSirenLevelFrame->show();
            m_pLabSirenSlider->show();
            m_pLightLevelFrame->show();
        }
        if (!loudSpeaker) {
            m_pLabSiren->hide();
            m_pSirenControl->hide();
            m_pLabSirenSlider->hide();
            m_pLightLevelFrame->hide();
        }
        if (!redBlue) {
            label_RbLight->hide();
            combox_RbLight->hide();
        }
        m_bLightLoaded = false;
        groupBox_light->setEnabled(false);
        asked = true;
        getLightInfo();
    } else {
        groupBox_light->hide();
        removeTab(tab_3);
    }
    if (ownVendor) {
        const ZTDevParamWrap* caps = m_pDevice->m_pParamWrap;
        if (!m_bIsIpc) {
            const bool analog = caps && channelNumber() < caps->m_LoginRsp.value(QStringLiteral("AnalogChNum")).toInt();
            for (QWidget* w : {static_cast<QWidget*>(label_dateFormat), static_cast<QWidget*>(combox_dateFormat),
                               static_cast<QWidget*>(label_timeFormat), static_cast<QWidget*>(combox_timeFormat)})
                w->setVisible(!analog);
        }
        m_bOsdLoaded = false;
        groupBox_name->setEnabled(false);
        asked = true;
        if (connectionType() == 2)
            queryLiveInfo();
        else
            m_pDevice->querydevchinfo(m_jsonChnReq, true);
    } else {
        groupBox_name->hide();
        removeTab(tab);
    }
    if (onvif)
        removeTab(tab_2);
    lineEdit_LocalName->setText(m_pChannel->itemName());
    // Other vendors' colours are never loaded: their group stays disabled.
    groupBox_rgb->setEnabled(false);
    if (ownVendor) {
        m_bColorLoaded = false;
        asked = true;
        getRgbInfo();
    }
    if (asked)
        emit doneClose(false);
    startPreview();
}

// --- the dialog's own preview ------------------------------------------------

void PreviewVideoSetting::startPreview()
{
    if (!m_pChannel || !m_pDevBase)
        return;
    // One customer edition shows two of its models' main stream here; the
    // standard edition always takes the sub stream.
    QString stream = QStringLiteral("sub stream");
    const ZTAppSettings* s = ZTAppSettings::instance();
    const ZTDevParamWrap* caps = m_pDevice ? m_pDevice->m_pParamWrap : nullptr;
    if (s && s->editionSettingsMainStream && caps) {
        const QString product = caps->m_LoginRsp.value(QStringLiteral("ProductName")).toString();
        if (!product.isEmpty() && s->settingsMainStreamModels.contains(product))
            stream = QStringLiteral("main stream");
    }
    QJsonObject request{{QStringLiteral("channel"), channelNumber()},
                        {QStringLiteral("stream type"), stream},
                        {QStringLiteral("auto connect"), true}};
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    _Stream_Params_ params;
    params.receiver = this;
    params.user = this;
    params.json = json.constData();
    params.picture_callback = &PreviewVideoSetting::pictureCb;
    m_pPreviewHandle = m_pDevBase->startPreview(params);
    {
        // The picture callback reads the throttle time on the player's thread.
        std::lock_guard<std::mutex> lock(*MyMutex);
        s_oldtime = QDateTime::currentDateTime();
    }
    if (!m_pPreviewHandle) {
        setEnabled(false);
        Msg().error(LoadStringFromID(165));
        return;
    }
    PictureStream->setPreviewID(m_pDevBase, m_pPreviewHandle);
    m_lastPicTime = QDateTime::currentDateTime();
    connect(m_pRefreshTimer, &QTimer::timeout, this, &PreviewVideoSetting::onRefresh, Qt::UniqueConnection);
    m_pRefreshTimer->start();
    if (FisheyeWidget::relayLimited(m_pDevice->m_P2PID, m_pDevice->m_RelayMode))
        m_pLimitTimer->start(int(ZtTimeScale::ms(kLimitMs)));
}

void PreviewVideoSetting::stopPreview()
{
    m_pLimitTimer->stop();
    if (m_pPreviewHandle && m_pDevBase)
        m_pDevBase->stopPreview(m_pPreviewHandle);
    m_pPreviewHandle = nullptr;
}

void PreviewVideoSetting::pictureCb(const PICTURE_RENDER_INFO* info, void* ctx)
{
    if (!info || !info->data || info->length <= 0 || !ctx)
        return;
    // The context's first member is the receiving dialog.
    auto* receiver = static_cast<QObject*>(static_cast<_Session_Context_*>(ctx)->receiver);
    std::lock_guard<std::mutex> lock(*MyMutex);
    const QDateTime now = QDateTime::currentDateTime();
    if (s_oldtime.isValid() && s_oldtime.msecsTo(now) <= kThrottleMs)
        return;
    auto* dialog = static_cast<PreviewVideoSetting*>(receiver);
    if (!receiver || !SVec->contains(dialog))
        return;
    s_oldtime = now;
    QCoreApplication::postEvent(receiver, new QPicDataEvent(DevEvent_RenderPicture, reinterpret_cast<char*>(info->data),
                                                            info->length, info->time, ctx));
}

void PreviewVideoSetting::onPicture(const char* data, int length)
{
    if (length <= 0)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    PictureStream->drawPic(bytes, length);
    PictureStream->UpdataTime(QDateTime::currentDateTime());
    const QImage image = PreviewPicStream::decode(bytes, length);
    if (!image.isNull())
        m_lastImage = image;
    m_lastPicTime = QDateTime::currentDateTime();
}

void PreviewVideoSetting::onRefresh()
{
    if (m_lastImage.isNull() || m_lastPicTime.msecsTo(QDateTime::currentDateTime()) <= kStallMs)
        return;
    PictureStream->drawPic(m_lastImage);
    PictureStream->UpdataTime(QDateTime::currentDateTime());
}

void PreviewVideoSetting::onLimit()
{
    if (!m_pPreviewHandle)
        return;
    Msg().Popinfo(LoadStringFromID(996), 0);
    stopPreview();
}

// --- replies -------------------------------------------------------------------

void PreviewVideoSetting::customEvent(QEvent* event)
{
    const int type = int(event->type());
    if (type == DevEvent_RenderPicture) {
        auto* e = static_cast<QPicDataEvent*>(event);
        onPicture(e->GetData(), e->GetLen());
        return;
    }
    if (type != DevEvent_QueryParam && type != DevEvent_SetParam)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    const int tag = e->GetFirst(), result = e->GetSecond();
    const QString text = QString::fromUtf8(e->GetData() ? e->GetData() : "");
    if (type == DevEvent_QueryParam) {
        if (tag == 508)
            colourReply(type, tag, result, text);
        else if (tag == 715)
            lightReply(type, result, text);
        else if (tag == 573)
            osdQueryReply(result == 0 ? text : QString());
        loadingCompleteCheck();
        return;
    }
    if (tag == 508 || tag == 715) {
        --m_nPendingSets;
        if (result != 0)
            m_bSetOk = false;
        if (tag == 508 && result == 0 && m_bDefaulting)
            getRgbInfo();
    } else if (tag == 573) {
        osdSetReply(result);
        return;
    }
    SetParamRes();
}

void PreviewVideoSetting::SetParamRes()
{
    if (m_nPendingSets != 0 || !m_bOsdSaved)
        return;
    emit doneClose(true);
    setMessage(LoadStringFromID(m_bSetOk ? 18 : 17));
    m_bSetOk = true;
}

void PreviewVideoSetting::setMessage(QString text)
{
    mInfoLabel->setText(text);
    mInfoLabel->repaint();
}

void PreviewVideoSetting::partFailed(bool& loaded)
{
    loaded = true;
    m_bLoadOk = false;
    loadingCompleteCheck();
}

void PreviewVideoSetting::loadingCompleteCheck()
{
    if (!m_bColorLoaded || !m_bLightLoaded || !m_bOsdLoaded)
        return;
    setMessage(m_bLoadOk ? QString() : LoadStringFromID(51));
    m_bLoadOk = true;
    // The round is over: a later single answer (a re-read after a default)
    // reports nothing here.
    m_bColorLoaded = m_bLightLoaded = m_bOsdLoaded = false;
    emit doneClose(true);
}

void PreviewVideoSetting::RevHttpRes(int index, QJsonObject reply, int status)
{
    if (index < 84 || index > 89)
        return;
    qCDebug(ztDebugLog) << "VideoSetting http" << index << status;
    if (status != 0 || reply.isEmpty()) {
        m_bLoadOk = false;
        Msg().error(LoadStringFromID(1515));
        if (index <= 87)
            m_bColorLoaded = true;
        if (index == 88)
            m_bLightLoaded = true;
        if (index == 86) {
            // A failed default leaves its button disabled.
            m_bDefaulting = false;
        }
        loadingCompleteCheck();
        return;
    }
    if (index <= 87)
        colourHttp(index, reply);
    else
        lightHttp(index, reply);
}

void PreviewVideoSetting::logCameraParameter()
{
    if (ZTLog* log = ZTLog::instance())
        log->SetCameraParameter(m_pChannel);
}

void PreviewVideoSetting::getHttpInfo(int index)
{
    httpObj* http = m_pDevice ? m_pDevice->m_pHttp : nullptr;
    if (!http)
        return;
    static const char* const kPaths[] = {"/API/ChannelConfig/Color/Range", "/API/ChannelConfig/Color/Get",
                                         "/API/ChannelConfig/Color/Default", "/API/ChannelConfig/Color/Set",
                                         "/API/PreviewChannel/Floodlight2AudioAlarm/Get",
                                         "/API/PreviewChannel/Floodlight2AudioAlarm/Set"};
    if (index < 84 || index > 89)
        return;
    QJsonObject body = m_jsonChnReq;
    if (index == 85)
        m_bColorValid = false;
    if (index == 87)
        body.insert(QStringLiteral("data"),
                    QJsonObject{{QStringLiteral("channel_info"), QJsonObject{{m_strBoardChName, m_jsonColor}}}});
    if (index == 88)
        body = m_jsonLightReq;
    if (index == 89)
        body = QJsonObject{{QStringLiteral("data"), m_jsonLight}, {QStringLiteral("version"), QStringLiteral("1.0")}};
    http->postAPI(QLatin1String(kPaths[index - 84]), body, index, 20);
}

// --- slider clicks -------------------------------------------------------------

bool PreviewVideoSetting::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* s = qobject_cast<QSlider*>(watched);
        auto* me = static_cast<QMouseEvent*>(event);
        const bool ours = s && (s == m_pSetLightValue || s == m_pSetSirenValue || s == mColorSlider ||
                                s == mBrightnessSlider || s == mContrastSlider || s == mSaturationSlider);
        if (ours && me->button() == Qt::LeftButton && s->width() > 0) {
            const double x = std::round(me->localPos().x());
            const int value = int(x / s->width() * (s->maximum() - s->minimum()) + s->minimum());
            if (value != s->sliderPosition())
                s->setValue(value);
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

// --- helpers -------------------------------------------------------------------

QPoint PreviewVideoSetting::toPicture(QPoint device, QSize picture)
{
    return QPoint(device.x() * picture.width() / 704, device.y() * picture.height() / 576);
}

QPoint PreviewVideoSetting::toDevice(QPoint picture, QSize pictureSize)
{
    if (pictureSize.width() <= 0 || pictureSize.height() <= 0)
        return QPoint();
    return QPoint(picture.x() * 704 / pictureSize.width(), picture.y() * 576 / pictureSize.height());
}
