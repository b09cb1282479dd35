#include "ztaiscene.h"

#include "ztaisetupcodec.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "ztclock.h"
#include "ztdebuglog.h"
#include "ztreplyresult.h"
#include "ztscenereplies.h"
#include "ztequipmentmodel.h"
#include "ztfacedevbtn.h"
#include "ztgroupdata.h"
#include "ztscenegroupchannel.h"
#include "ztscenesearch.h"
#include "ztsceneimagewidget.h"
#include "ztscenesetup.h"
#include "zttimescale.h"
#include "ztappsettings.h"
#include "zttreemodel.h"
#include "ztwaitbox.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Where a device entry keeps its device id.
constexpr int kSceneDeviceIdRole = Qt::UserRole + 1;

constexpr int kTextFailed = 1515;
constexpr int kTextPicturesBounded = 10313;
// The pictures a scene page holds (the manager takes sixteen).
constexpr int kMaxPicturesRead = 16;
constexpr int kTextSaved = 225;
constexpr int kTextSaveFailed = 1171;
constexpr int kTextPictureAdded = 1282;
constexpr int kTextPictureNotAdded = 1283;
constexpr int kTextPictureNotDeleted = 1427;
constexpr int kTextMapRefused = 10303;

QJsonObject versioned(const QJsonObject& data = QJsonObject())
{
    return QJsonObject{{"version", "1.0"}, {"data", data}};
}

// A scene reply that says the work was done: "result" "success", and a
// "Result" code, where the device adds one, that reads as done.
bool sceneReplyDone(const QJsonObject& reply)
{
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success"))
        return false;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    return !data.contains(QStringLiteral("Result")) || ReplyResult::read(data).ok();
}

// The device's reason for a refusal, its code, or the plain failure.
QString sceneRefusal(const QJsonObject& reply)
{
    return ReplyResult::refusalText(reply, LoadStringFromID(1171));
}

// The writes the page asks itself, whose answers are taken once.
bool isOnceWrite(int index)
{
    using namespace ZtAiRequests;
    return index == ScenePictureAdd.index || index == ScenePictureDelete.index || index == SceneCountsClear.index;
}

} // namespace

ztAIScene::ztAIScene(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    resize(989, 700);
    auto* grid = new QGridLayout(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    m_pListGroup = new QListWidget(this);
    m_pListGroup->setObjectName(QStringLiteral("m_pListGroup"));
    m_pListGroup->setMinimumWidth(235);
    m_pListGroup->setStyleSheet(QStringLiteral("border:1px solid #9cb7c4;"));
    row->addWidget(m_pListGroup);
    auto* right = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    auto makeButton = [&](const char* name, int text) {
        auto* b = new ZTFaceDevBtn(this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(75, 25);
        b->setName(LoadStringFromID(text));
        b->hideClose();
        buttons->addWidget(b);
        return b;
    };
    m_pBtnChannel = makeButton("m_pBtnChannel", 1647);
    m_pBtnGroup = makeButton("m_pBtnGroup", 1648);
    m_pBtnSearch = makeButton("m_pBtnSearch", 764);
    m_pBtnSetup = makeButton("m_pBtnSetup", 1646);
    buttons->addStretch();
    right->addLayout(buttons);
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    m_pGroupChanelScene = new ztSceneGroupChannel(stackedWidget);
    m_pGroupChanelScene->setObjectName(QStringLiteral("m_pGroupChanelScene"));
    m_pSearchScene = new ztSceneSearch(stackedWidget);
    m_pSearchScene->setObjectName(QStringLiteral("m_pSearchScene"));
    m_pSetupScene = new ztSceneSetup(stackedWidget);
    m_pSetupScene->setObjectName(QStringLiteral("m_pSetupScene"));
    stackedWidget->addWidget(m_pGroupChanelScene);
    stackedWidget->addWidget(m_pSearchScene);
    stackedWidget->addWidget(m_pSetupScene);
    stackedWidget->setCurrentIndex(0);
    right->addWidget(stackedWidget, 1);
    row->addLayout(right, 1);
    grid->addLayout(row, 0, 0);

    setAutoFillBackground(true);
    QPalette pal = palette();
    const ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    QColor background(214, 226, 236);
    if (settings && settings->m_bDarkPalette)
        background = QColor(119, 119, 119);
    else if (settings && settings->m_bSceneBackground2)
        background = QColor(185, 185, 185);
    pal.setColor(QPalette::Window, background);
    setPalette(pal);
    m_pBtnChannel->setSelectedEx(true, true);
    for (ZTFaceDevBtn* b : {m_pBtnGroup, m_pBtnSearch, m_pBtnSetup})
        b->setSelectedEx(false, true);

    m_pWaitBox = new ZtWaitBox(this, 480000);
    m_pPoll = new QTimer(this);
    m_pPoll->setInterval(int(ZtTimeScale::ms(30000)));
    fillList(false);

    for (ZTFaceDevBtn* b : {m_pBtnChannel, m_pBtnGroup, m_pBtnSearch, m_pBtnSetup})
        connect(b, &ZTFaceDevBtn::btnClicked, this, [this, b] { selectView(b); });
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::devConnectStatusChange, this, &ztAIScene::updataDevLogin);
    connect(m_pListGroup, &QListWidget::itemClicked, this, &ztAIScene::OnSingleClicked);
    connect(m_pPoll, &QTimer::timeout, this, &ztAIScene::pollTick);
    connect(m_pSearchScene, &ztSceneSearch::startWaitsig, this, &ztAIScene::startWaitForDialg);
    connect(m_pGroupChanelScene, &ztSceneGroupChannel::startWaitsig, this, &ztAIScene::startWaitForDialg);
    connect(m_pGroupChanelScene, &ztSceneGroupChannel::clearCounts, this, &ztAIScene::clearCounts);
    connect(m_pSetupScene, &ztSceneSetup::imageConfigChange, m_pGroupChanelScene,
            &ztSceneGroupChannel::ImageConfigChangeSlot);
    connect(m_pSetupScene, &ztSceneSetup::getImageSig, this, &ztAIScene::getImageSlot);
    connect(m_pSetupScene, &ztSceneSetup::addImageSig, this, &ztAIScene::addImageSlot);
    connect(m_pSetupScene, &ztSceneSetup::deleteImageSig, this, &ztAIScene::deleteImageSlot);
    // Asked by the operator: its failure is told again.
    connect(m_pSetupScene, &ztSceneSetup::getParamConfig, this, [this] {
        m_setupFailTold = false;
        getCCSetupData();
    });
    connect(m_pGroupChanelScene, &ztSceneGroupChannel::togetImage, this,
            [this] { m_pGroupChanelScene->setImageMaplist(m_pictures); });
    connect(m_pGroupChanelScene, &ztSceneGroupChannel::toSetupWidget, m_pBtnSetup, &ZTFaceDevBtn::btnClicked);
}

ztAIScene::~ztAIScene()
{
    m_pPoll->stop();
    disconnect(m_replyConnection);
    disconnect(m_goneConnection);
}

bool ztAIScene::isPolling() const
{
    return m_pPoll->isActive();
}

void ztAIScene::fillList(bool onlineOnly)
{
    m_pListGroup->clear();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    if (!devices)
        return;
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    for (DeviceIteminfo* d : devices->devices()) {
        if (!d || !d->m_SupportCcScenario || d->m_IsHttps == 2)
            continue;
        if (onlineOnly && !d->isOnlineDev())
            continue;
        auto* item = new QListWidgetItem(d->m_Name, nullptr, int(d->m_ID));
        // The entry's type is 32 bits: the whole id rides beside it.
        item->setData(kSceneDeviceIdRole, d->m_ID);
        if (ztGroupData* g = tree ? tree->getGroupByGrpID(d->m_GroupID) : nullptr)
            item->setIcon(g->icon(361));
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, 30));
        m_pListGroup->addItem(item);
    }
}

void ztAIScene::updataDevLogin()
{
    fillList(true);
}

void ztAIScene::letGoOfDevice()
{
    disconnect(m_replyConnection);
    disconnect(m_goneConnection);
    m_pPoll->stop();
    m_pCurDevice = nullptr;
    m_setupAsking = m_setupShown = m_setupFailTold = false;
    m_writesAwaited.clear();
}

void ztAIScene::pollTick()
{
    getCCScenario();
    // A slow or failed first answer leaves the setup tab empty otherwise.
    if (!m_setupShown && !m_setupAsking)
        getCCSetupData();
}

void ztAIScene::setupFailed()
{
    m_setupAsking = false;
    if (m_setupFailTold)
        return;
    m_setupFailTold = true;
    stopWaitForDialg();
    Msg().error(LoadStringFromID(kTextFailed));
}

void ztAIScene::OnSingleClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    letGoOfDevice();
    ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo* device = devices ? devices->getDevItemByID(item->data(kSceneDeviceIdRole).toULongLong()) : nullptr;
    m_pCurDevice = device;
    if (!device || device->m_LinkState != 0)
        return;
    m_replyConnection = connect(device, &DeviceIteminfo::sendHttpObjSigAISceneCC, this, &ztAIScene::recHttpResp);
    // A device removed while current is let go: no poll reaches a freed object.
    m_goneConnection = connect(device, &QObject::destroyed, this, [this] {
        letGoOfDevice();
        m_pGroupChanelScene->setCurDevice(nullptr);
        m_pSetupScene->setCurDevice(nullptr);
        m_pSearchScene->setCurDevice(nullptr);
    });
    if (stackedWidget->currentIndex() != 0)
        m_pGroupChanelScene->setDisplaybar(false);
    m_pGroupChanelScene->setCurDevice(device);
    m_pSetupScene->clearData();
    m_pSetupScene->setCurDevice(device);
    getCCSetupData();
    m_pSearchScene->setCurDevice(device);
    getCCScenario();
    m_pPoll->start();
}

void ztAIScene::selectView(ZTFaceDevBtn* button)
{
    for (ZTFaceDevBtn* b : {m_pBtnChannel, m_pBtnGroup, m_pBtnSearch, m_pBtnSetup})
        b->setSelectedEx(b == button, false);
    if (button == m_pBtnChannel || button == m_pBtnGroup) {
        stackedWidget->setCurrentIndex(0);
        m_pGroupChanelScene->setCurScreen(button == m_pBtnChannel ? 0 : 1);
    } else {
        stackedWidget->setCurrentIndex(button == m_pBtnSearch ? 1 : 2);
        m_pGroupChanelScene->setDisplaybar(false);
    }
}

void ztAIScene::setDisplaybar(bool show)
{
    m_pGroupChanelScene->setDisplaybar(show && stackedWidget->currentIndex() == 0);
}

void ztAIScene::windowBaseMoveRes()
{
    m_pGroupChanelScene->windowBaseMoveRes();
}

void ztAIScene::startWaitForDialg(QWidget* over)
{
    if (over)
        m_pWaitBox->open(over);
}

void ztAIScene::stopWaitForDialg()
{
    m_pWaitBox->close();
}

bool ztAIScene::post(const ZtAiRequest& request, const QJsonObject& body, int timeout)
{
    if (!m_pCurDevice || !m_pCurDevice->m_pHttp)
        return false;
    m_pCurDevice->m_pHttp->postAPI(QLatin1String(request.path), body, request.index, timeout, -1);
    if (isOnceWrite(request.index))
        ++m_writesAwaited[request.index];
    return true;
}

void ztAIScene::clearCounts(const QJsonObject& data)
{
    post(ZtAiRequests::SceneCountsClear, versioned(data), 20);
}

void ztAIScene::clearAnswered(const QJsonObject& reply, int status)
{
    // Said either way: the operator confirmed a clear that cannot be undone.
    if (status != 0 || reply.isEmpty()) {
        Msg().error(LoadStringFromID(10497));
        return;
    }
    if (!sceneReplyDone(reply)) {
        Msg().error(LoadStringFromID(10498).arg(sceneRefusal(reply)));
        return;
    }
    Msg().success(LoadStringFromID(10499));
    // The counts shown follow at once.
    getCCScenario();
}

void ztAIScene::getCCScenario()
{
    post(ZtAiRequests::SceneLiveCounts, versioned(QJsonObject{{"msgType", "get_CCScenario_RTData"}}), 20);
}

void ztAIScene::getCCSetupData()
{
    m_setupAsking = post(ZtAiRequests::SceneSetupRange, versioned(), 20);
}

void ztAIScene::getCCSearchAll(const QJsonObject& reply)
{
    if (reply.isEmpty() || !reply.value(QStringLiteral("data")).isObject() ||
        reply.value(QStringLiteral("result")).toString() == QLatin1String("failed"))
        return;
    // Every entry of the reply counts: channels and groups may come in
    // entries of their own. One listed twice is asked for once.
    QJsonArray channels, chnKinds, groups, grpKinds;
    const SceneCounts counts =
        readSceneCounts(reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("CCScenarioRTInfo")).toArray());
    for (const displayNumbar& r : counts.channels) {
        chnKinds.append(r.ObjType);
        channels.append(double(qint64(r.ChnId)));
    }
    for (quint64 id : counts.groupOrder) {
        grpKinds.append(counts.groups.value(id).value(QStringLiteral("ObjType")).toInt());
        groups.append(double(qint64(id)));
    }
    const QJsonObject data{{"Channels", channels},
                           {"Groups", groups},
                           {"ReportType", "Day"},
                           {"Date", ZtClock::now().date().toString(QStringLiteral("yyyy-MM-dd"))},
                           {"ChnObjType", chnKinds},
                           {"GrpObjType", grpKinds}};
    post(ZtAiRequests::SceneDayTotals, QJsonObject{{"data", data}}, 20);
}

void ztAIScene::recHttpResp(int index, QJsonObject reply, int status)
{
    using namespace ZtAiRequests;
    qCDebug(ztDebugLog) << "scene reply" << index << "status" << status << "keys" << reply.keys();
    if (isOnceWrite(index)) {
        if (m_writesAwaited.value(index) <= 0)
            return;
        if (--m_writesAwaited[index] == 0)
            m_writesAwaited.remove(index);
    }
    if (index == SceneCountsClear.index) {
        clearAnswered(reply, status);
        return;
    }
    if ((index == SceneSetupRange.index || index == SceneSetupGet.index) && (status != 0 || reply.isEmpty())) {
        setupFailed();
        return;
    }
    // The poll asks again soon: its failures raise no message.
    if (index != SceneLiveCounts.index && index != SceneDayTotals.index && (status != 0 || reply.isEmpty())) {
        stopWaitForDialg();
        if (index == SceneSearch.index)
            m_pSearchScene->searchFailed();
        Msg().error(LoadStringFromID(kTextFailed));
        return;
    }
    switch (index) {
    case SceneLiveCounts.index:
        m_pGroupChanelScene->analyseGetCCScenario(reply, stackedWidget->currentIndex() == 0);
        m_pSearchScene->analyseAppealobj(reply);
        getCCSearchAll(reply);
        break;
    case SceneSearch.index:
        stopWaitForDialg();
        m_pSearchScene->analyseSearchCCScenario(reply);
        break;
    case SceneDayTotals.index:
        m_pGroupChanelScene->analyseSearchCCScenario(reply);
        break;
    case SceneMapGet.index:
        stopWaitForDialg();
        m_pGroupChanelScene->analyseGroupEmapCCScenario(reply);
        break;
    case SceneMapSet.index:
        // A refused map loses the hotspots moved and the picture chosen:
        // the operator is told, not the log only.
        if (!sceneReplyDone(reply))
            Msg().error(LoadStringFromID(kTextMapRefused));
        break;
    case SceneSetupRange.index:
        m_pSetupScene->analysisRange(reply);
        m_setupAsking = post(ZtAiRequests::SceneSetupGet, versioned(), 20);
        break;
    case SceneSetupGet.index:
        m_setupAsking = false;
        m_setupShown = true;
        m_pSetupScene->analysisValue(reply);
        m_pSetupScene->updateInterface();
        break;
    case SceneSetupSet.index:
        stopWaitForDialg();
        if (sceneReplyDone(reply))
            Msg().success(LoadStringFromID(kTextSaved));
        else
            Msg().error(LoadStringFromID(kTextSaveFailed));
        break;
    case ScenePictureList.index:
        analysisGetNameList(reply);
        break;
    case ScenePictureGet.index:
        analysisGetImage(reply);
        break;
    case ScenePictureAdd.index:
        analysisAddImage(reply);
        break;
    case ScenePictureDelete.index:
        analysisDeleteImage(reply);
        break;
    default:
        break;
    }
}

void ztAIScene::getImageSlot(QWidget* asking)
{
    m_pAskingPicture = asking;
    m_pictures.clear();
    // The indicator opens only over a request that really went out.
    if (post(ZtAiRequests::ScenePictureList, versioned(QJsonObject{{"operate", "GetImageList"}}), 30) &&
        asking)
        startWaitForDialg(asking);
}

void ztAIScene::analysisGetNameList(const QJsonObject& reply)
{
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        stopWaitForDialg();
        Msg().error(LoadStringFromID(kTextFailed));
        return;
    }
    m_pictureNames.clear();
    const QJsonArray listed = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("image_list")).toArray();
    for (const QJsonValue& v : listed)
        if (v.isString() && !v.toString().isEmpty() && !m_pictureNames.contains(v.toString()) &&
            m_pictureNames.size() < kMaxPicturesRead)
            m_pictureNames.append(v.toString());
    // Each picture is fetched under the busy box and kept: a device listing
    // more than the page can hold is read up to that bound, and told so.
    if (listed.size() > kMaxPicturesRead)
        Msg().warning(LoadStringFromID(kTextPicturesBounded).arg(listed.size()).arg(kMaxPicturesRead));
    if (m_pictureNames.isEmpty()) {
        picturesDone();
        return;
    }
    getSingleImage();
}

void ztAIScene::getSingleImage()
{
    if (m_pictureNames.isEmpty())
        return;
    const QString name = m_pictureNames.takeFirst();
    post(ZtAiRequests::ScenePictureGet,
         versioned(QJsonObject{{"operate", "GetImageData"}, {"image_name", name}}), 30);
}

void ztAIScene::analysisGetImage(const QJsonObject& reply)
{
    const QString result = reply.value(QStringLiteral("result")).toString();
    if (result != QLatin1String("success")) {
        if (result == QLatin1String("failed") &&
            reply.value(QStringLiteral("reason")).toString() == QLatin1String("Image not exist!")) {
            if (!m_pictureNames.isEmpty()) {
                getSingleImage();
                return;
            }
            picturesDone();
            return;
        }
        stopWaitForDialg();
        Msg().error(LoadStringFromID(kTextFailed));
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_pictures.insert(data.value(QStringLiteral("image_name")).toString(),
                      data.value(QStringLiteral("image_data")).toString().toLatin1());
    handPictures();
    if (m_pictureNames.isEmpty()) {
        picturesDone();
        return;
    }
    getSingleImage();
}

void ztAIScene::picturesDone()
{
    // A read that worked says nothing.
    stopWaitForDialg();
    ++m_picturesRead;
}

void ztAIScene::handPictures()
{
    if (auto* manager = qobject_cast<ztSceneImageWidget*>(m_pAskingPicture.data()))
        manager->getImageMap(m_pictures);
}

void ztAIScene::addImageSlot(QString name, QString data, QWidget* asking)
{
    if (name.isEmpty() || !asking || data.isEmpty())
        return;
    m_pendingName = name;
    m_pendingData = data.toLatin1();
    m_pAskingPicture = asking;
    if (post(ZtAiRequests::ScenePictureAdd,
             versioned(QJsonObject{{"operate", "AddImage"}, {"image_name", name}, {"image_data", data}}), 30))
        startWaitForDialg(asking);
}

void ztAIScene::analysisAddImage(const QJsonObject& reply)
{
    stopWaitForDialg();
    // A "Result" code beside "success" is a refusal too.
    if (!sceneReplyDone(reply)) {
        Msg().error(LoadStringFromID(kTextPictureNotAdded));
        return;
    }
    m_pictures.insert(m_pendingName, m_pendingData);
    handPictures();
    Msg().success(LoadStringFromID(kTextPictureAdded));
}

void ztAIScene::deleteImageSlot(QStringList names, QWidget* asking)
{
    if (!asking || names.isEmpty())
        return;
    m_pictureNames = names;
    if (post(ZtAiRequests::ScenePictureDelete,
             versioned(QJsonObject{{"operate", "DeleteImage"}, {"image_list", QJsonArray::fromStringList(names)}}),
             30))
        startWaitForDialg(m_pAskingPicture);
}

void ztAIScene::analysisDeleteImage(const QJsonObject& reply)
{
    stopWaitForDialg();
    // A refusal in any form (a "Result" code beside "success" too) deleted
    // nothing, whatever words the pictures carry.
    if (!sceneReplyDone(reply)) {
        // Named as its success names them: each picture the device kept.
        QStringList kept;
        for (const QString& name : qAsConst(m_pictureNames))
            kept << name + QLatin1Char(':') + LoadStringFromID(kTextPictureNotDeleted);
        Msg().error(kept.join(QLatin1Char('\n')) + QLatin1Char('\n') + sceneRefusal(reply));
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    QStringList report;
    for (const QString& name : qAsConst(m_pictureNames)) {
        const QString result = data.value(name).toString();
        report << name + QLatin1Char(':') + result;
        if (result == QLatin1String("Delete success!") || result == QLatin1String("File not exist!"))
            m_pictures.remove(name);
    }
    // The device's own words per picture.
    Msg().info(report.join(QLatin1Char('\n')));
    handPictures();
}
