#include "widget_device_online.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "httparam.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "qbarcode.h"
#include "widget_device_modify_new.h"
#include "widget_device_online_dialogs.h"
#include "ztcheckboxheaderview.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztequipment.h"
#include "ztequipmentmodel.h"
#include "ztonlinedevicesdelegate.h"
#include "ztonlinedevicesmodel.h"
#include "zttableview.h"
#include "zttimescale.h"
#include "ztxpcombobox.h"
#include "ztdebuglog.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <json/json.h>

#include <memory>

quint32 Widget_Device_Online::s_nNullDeviceID = 1;

namespace {

constexpr int kSilenceMs = 20000;

// "device type ull" as an exact 64-bit number (QJsonValue goes through a double).
bool exactDeviceType(const QByteArray& text, quint64& out)
{
    Json::CharReaderBuilder b;
    std::unique_ptr<Json::CharReader> r(b.newCharReader());
    Json::Value v;
    std::string errors;
    if (!r->parse(text.constData(), text.constData() + text.size(), &v, &errors) || !v.isObject())
        return false;
    const Json::Value t = v["device type ull"];
    if (t.isUInt64()) {
        out = t.asUInt64();
        return true;
    }
    return false;
}

QPushButton* button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(75, 25);
    return b;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

Widget_Device_Online::Widget_Device_Online(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_Device_Online"));
    resize(864, 347);
    m_pHttp = new Httparam(this);
    m_pSilence = new QTimer(this);
    m_pSilence->setInterval(500);
    m_pAnimation = new QTimer(this);
    m_pAnimation->setInterval(500);
    m_pFlush = new QTimer(this);
    m_pFlush->setInterval(100);
    m_pFlush->setSingleShot(true);
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

Widget_Device_Online::~Widget_Device_Online()
{
    if (m_modifyThread.joinable())
        m_modifyThread.join();
    clearDevInfoList();
    stopSearch();
    if (m_pModel)
        m_pModel->clearModel();
}

void Widget_Device_Online::CreateWidget()
{
    m_pLabProtocol = label(this, "m_pLabProtocol");
    m_pComDevType = new ZTXPComboBox(this);
    m_pComDevType->setObjectName(QStringLiteral("m_pComDevType"));
    m_pComDevType->setFixedSize(125, 23);
    m_pBtnRefresh = button(this, "m_pBtnRefresh");
    m_pBtnFlilterSearch = button(this, "m_pBtnFlilterSearch");
    m_pTotalLab = label(this, "m_pTotalLab");
    m_pTotalNumLab = label(this, "m_pTotalNumLab");
    m_pTotalNumLab->setMinimumWidth(20);
    m_pSelectLab = label(this, "m_pSelectLab");
    m_pSelectNumLab = label(this, "m_pSelectNumLab");
    m_pTableView = new ZtTableView(this);
    m_pTableView->setObjectName(QStringLiteral("OnlineTableView"));
    m_pHeader = new ZtCheckBoxHeaderView(10, Qt::Horizontal, m_pTableView);
    m_pModel = ZTOnlineDevicesModel::getOnlineDeviceModel();
    m_pDelegate = new ZTOnlineDevicesDelegate(this);
    m_pSearchingLabel = label(this, "SearchingLabel");
    m_pBtnAddDevice = button(this, "m_pBtnAddDevice");
    m_pBtnCancel = button(this, "m_pBtnCancel");
}

void Widget_Device_Online::CreateConnection()
{
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &Widget_Device_Online::refresh);
    connect(m_pBtnFlilterSearch, &QPushButton::clicked, this, &Widget_Device_Online::OnBtnFilterSearchClicked);
    connect(m_pBtnAddDevice, &QPushButton::clicked, this, &Widget_Device_Online::OnBtnAddDeviceClicked);
    connect(m_pHttp, &Httparam::HttpResp, this, &Widget_Device_Online::HttpRespSlot);
    connect(m_pSilence, &QTimer::timeout, this, &Widget_Device_Online::onSilence);
    connect(m_pAnimation, &QTimer::timeout, this, &Widget_Device_Online::onAnimation);
    connect(m_pFlush, &QTimer::timeout, m_pHttp, &Httparam::clear_http);
    connect(m_pDelegate, &ZTOnlineDevicesDelegate::GetP2PIDInfoRequest, this, &Widget_Device_Online::GetP2PIDInfoRespone);
    connect(m_pDelegate, &ZTOnlineDevicesDelegate::AddDeviceRequest, this, &Widget_Device_Online::AddDeviceRespone);
    connect(m_pDelegate, &ZTOnlineDevicesDelegate::EidtedDevInfoRequest, this, &Widget_Device_Online::EidtedDevInfoRespone);
    if (m_pModel) {
        connect(m_pModel, &ZTOnlineDevicesModel::checkStateToHeaderView, m_pHeader,
                &ZtCheckBoxHeaderView::setCheckState);
        connect(m_pHeader, &ZtCheckBoxHeaderView::checkStateChange, m_pModel, &ZTOnlineDevicesModel::onCheckStateChange);
        connect(m_pModel, &ZTOnlineDevicesModel::selectedCount, this,
                [this](int n) { m_pSelectNumLab->setText(QString::number(n)); });
    }
}

void Widget_Device_Online::CreateLayout()
{
    auto* top = new QHBoxLayout;
    top->addWidget(m_pLabProtocol);
    top->addWidget(m_pComDevType);
    top->addWidget(m_pBtnRefresh);
    top->addWidget(m_pBtnFlilterSearch);
    top->addStretch();
    top->addWidget(m_pTotalLab);
    top->addWidget(m_pTotalNumLab);
    top->addWidget(m_pSelectLab);
    top->addWidget(m_pSelectNumLab);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_pSearchingLabel);
    bottom->addStretch();
    bottom->addWidget(m_pBtnAddDevice);
    bottom->addWidget(m_pBtnCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(m_pTableView);
    v->addLayout(bottom);
}

void Widget_Device_Online::SetStyle()
{
    for (QPushButton* b : {m_pBtnRefresh, m_pBtnFlilterSearch, m_pBtnAddDevice, m_pBtnCancel})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_pTableView->setHorizontalHeader(m_pHeader);
    m_pTableView->setModel(m_pModel);
    m_pTableView->setItemDelegate(m_pDelegate);
    m_pHeader->setStretchLastSection(true);
    m_pHeader->setDefaultAlignment(Qt::Alignment(132));
    m_pTableView->setFocusPolicy(Qt::NoFocus);
    m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableView->verticalHeader()->hide();
    const int widths[] = {40, 140, 140, 100, 100, 80, 140, 140, 60, 120};
    for (int i = 0; i < 10; ++i)
        m_pTableView->setColumnWidth(i, widths[i]);
    SetTabviewSort();
}

void Widget_Device_Online::translateLanguage()
{
    m_pLabProtocol->setText(LoadStringFromID(780));
    m_pComDevType->addItem(LoadStringFromID(584), 0);
    m_pComDevType->addItem(LoadStringFromID(587), 3);
    m_pComDevType->setCurrentIndex(0);
    m_pBtnRefresh->setText(LoadStringFromID(781));
    m_pBtnFlilterSearch->setText(LoadStringFromID(782));
    m_pTotalLab->setText(LoadStringFromID(783));
    m_pTotalNumLab->setText(QStringLiteral("0"));
    m_pSelectLab->setText(LoadStringFromID(784));
    m_pSelectNumLab->setText(QStringLiteral("0"));
    m_pBtnAddDevice->setText(LoadStringFromID(767));
    m_pBtnCancel->setText(LoadStringFromID(755));
}

void Widget_Device_Online::SetTabviewSort()
{
    m_pHeader->setSortIndicator(8, Qt::DescendingOrder);
    m_pTableView->setSortingEnabled(true);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &Widget_Device_Online::sortByColumnRes);
}

void Widget_Device_Online::sortByColumnRes(int column)
{
    if (!m_pModel)
        return;
    if (column == 1 || column == 2 || column == 9) {
        m_pModel->setSortEnabled(true);
        m_pModel->sort(column, m_pHeader->sortIndicatorOrder());
        return;
    }
    m_pModel->setSortEnabled(false);
    m_pHeader->setSortIndicator(m_pModel->getCurrentSortColumn(), m_pModel->getCurrentSortOrder());
}

QPoint Widget_Device_Online::getCenterPos() const
{
    return m_pTableView->mapToGlobal(QPoint(0, 0)) + QPoint(m_pTableView->width() / 2, m_pTableView->height() / 2);
}

bool Widget_Device_Online::canBeCloseOrNot() const
{
    return !m_pAnimation->isActive();
}

void Widget_Device_Online::startWaitForDialg()
{
    const QPoint c = getCenterPos();
    emit StartWaitForDialgRequest(c.x(), c.y());
}

void Widget_Device_Online::stopWaitForDialg()
{
    emit StopWaitForDialgRequest();
    m_pTotalNumLab->setText(QString::number(m_records.size()));
}

// --- searching -----------------------------------------------------------------

void Widget_Device_Online::stopSearch()
{
    if (m_searchHandle)
        devBase::searchDevStop(&m_searchHandle);
    m_searchHandle = nullptr;
}

void Widget_Device_Online::clearDevInfoList()
{
    qDeleteAll(m_records);
    m_records.clear();
    m_addList.clear();
    m_nProbes = 0;
    m_bEnd = false;
    // A flush still due from the last search would take this one's probes.
    m_pFlush->stop();
    m_pHttp->clear_http();
}

void Widget_Device_Online::refresh()
{
    if (m_pModel)
        m_pModel->clearModel();
    m_pSelectNumLab->setText(QStringLiteral("0"));
    m_pTotalNumLab->setText(QStringLiteral("0"));
    clearDevInfoList();
    SearchOnlineDev();
}

void Widget_Device_Online::SearchOnlineDev()
{
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        devices->stopOnvifSearch();
    stopSearch();
    QJsonObject request;
    request.insert(QStringLiteral("oem type"), QStringLiteral("default"));
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    const qint64 vendor = m_pComDevType->isHidden() ? 0 : m_pComDevType->currentData().toLongLong();
    m_lastAnswer = QTime::currentTime();
    m_pSilence->start();
    m_pAnimation->start();
    m_pBtnRefresh->setEnabled(false);
    m_pBtnFlilterSearch->setEnabled(false);
    _Search_Params_ p;
    p.vendor = vendor;
    p.receiver = this;
    p.user = this;
    p.json = json.constData();
    m_searchHandle = devBase::searchDev(&p);
}

void Widget_Device_Online::OnBtnFilterSearchClicked()
{
    auto* content = new Widget_Device_Online_NetFilter(nullptr);
    Dialog_Base frame(content, LoadStringFromID(607), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    const int result = frame.exec();
    std::unique_ptr<ztTextPair> range(qobject_cast<ztTextPair*>(frame.m_resultObject));
    if (result == ResultType_Done && range)
        filterRefresh(range->first, range->second);
}

void Widget_Device_Online::filterRefresh(const QString& start, const QString& end)
{
    if (!Widget_Device_Online_NetFilter::acceptableRange(start, end)) {
        Msg().error(LoadStringFromID(7906).arg(Widget_Device_Online_NetFilter::kMaxAddresses));
        return;
    }
    if (m_pModel)
        m_pModel->clearModel();
    clearDevInfoList();
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        devices->stopOnvifSearch();
    stopSearch();
    QJsonObject request;
    request.insert(QStringLiteral("oem type"), QStringLiteral("default"));
    request.insert(QStringLiteral("start ip"), start);
    request.insert(QStringLiteral("stop ip"), end);
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    // Shown as running like a plain search; the backend's end marker ends it
    // (a wide range may be quiet for longer than the silence rule allows).
    m_lastAnswer = QTime::currentTime();
    m_pAnimation->start();
    m_pBtnRefresh->setEnabled(false);
    m_pBtnFlilterSearch->setEnabled(false);
    _Search_Params_ p;
    p.vendor = 0;
    p.receiver = this;
    p.user = this;
    p.json = json.constData();
    m_searchHandle = devBase::searchDev(&p);
}

void Widget_Device_Online::customEvent(QEvent* event)
{
    if (int(event->type()) != DevEvent_SearchDevice)
        return;
    auto* e = static_cast<QDevDataEvent*>(event);
    const qint64 vendor = m_pComDevType->currentData().toLongLong();
    m_lastAnswer = QTime::currentTime();
    const QByteArray text = e->GetData() ? QByteArray(e->GetData()) : QByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const QJsonObject o = doc.isObject() ? doc.object() : QJsonObject();
    if (o.isEmpty()) {
        if (vendor == 0 && m_nProbes > 0) {
            m_bEnd = true;
            if (m_pModel && quint32(m_pModel->getDevCount()) >= m_nProbes) {
                m_pFlush->start();
                m_pModel->updateModel();
                searchComplete();
            }
            return;
        }
        if (m_pModel)
            m_pModel->updateModel();
        searchComplete();
        return;
    }
    auto* r = new DevinceInfo;
    r->m_Address = o.value(QStringLiteral("ip")).toString();
    r->m_P2PID = o.value(QStringLiteral("p2p id")).toString();
    r->m_MacAddr = o.value(QStringLiteral("mac addr")).toString();
    r->m_Dns1 = o.value(QStringLiteral("dns1")).toString();
    r->m_Dns2 = o.value(QStringLiteral("dns2")).toString();
    r->m_DevVersion = o.value(QStringLiteral("device version")).toString();
    r->m_DevName = o.value(QStringLiteral("device name")).toString();
    r->m_Netmask = o.value(QStringLiteral("netmask")).toString();
    r->m_Gateway = o.value(QStringLiteral("gateway")).toString();
    r->m_NetMode = o.value(QStringLiteral("network mode")).toString();
    r->m_MediaPort = quint16(o.value(QStringLiteral("media port")).toInt());
    r->m_WebPort = quint16(o.value(QStringLiteral("web port")).toInt());
    if (r->m_WebPort == 0)
        r->m_WebPort = 80;
    r->m_Vendor = quint16(vendor);
    r->m_ChannelNum = o.value(QStringLiteral("channel number")).toInt();
    r->m_AnalogNum = o.value(QStringLiteral("analogy channel number")).toInt();
    r->m_DevType = quint64(o.value(QStringLiteral("device type ull")).toDouble());
    quint64 exact = 0;
    if (exactDeviceType(text, exact))
        r->m_DevType = exact;
    if (!createDevInfoList(r)) {
        delete r;
        return;
    }
    if (vendor != 0) {
        if (m_pModel)
            m_pModel->addDevice(r);
        return;
    }
    ++m_nProbes;
    const QString url = QStringLiteral("http://%1:%2/%3").arg(r->m_Address).arg(r->m_WebPort).arg(QStringLiteral("API/Login/Range"));
    qCDebug(ztDebugLog) << "send http:" << url << "count:" << m_nProbes;
    if (!m_pHttp->post_http(url, QJsonObject(), r, r->m_User, r->m_Password)) {
        // A second record at the same URL gets no probe of its own.
        HttpRespSlot(url, 1, r);
    }
}

bool Widget_Device_Online::createDevInfoList(DevinceInfo* record)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]+$"));
    if (!(plain.match(record->m_P2PID).hasMatch() && record->m_P2PID.size() > 7))
        record->m_P2PID.clear();
    if (record->m_DevName.isEmpty())
        record->m_DevName = LoadStringFromID(606).arg(s_nNullDeviceID++);
    for (const DevinceInfo* r : m_records) {
        if (r->m_Address == record->m_Address) {
            if (r->m_MediaPort == record->m_MediaPort || r->m_WebPort == record->m_WebPort
                || r->m_MacAddr == record->m_MacAddr)
                return false;
        } else if (!record->m_P2PID.isEmpty() && record->m_P2PID == r->m_P2PID) {
            qCDebug(ztDebugLog) << "device p2p conflict dest ip:" << record->m_Address << "src ip:" << r->m_Address
                     << "p2pID:" << r->m_P2PID;
            return false;
        }
    }
    m_records.append(record);
    return true;
}

void Widget_Device_Online::HttpRespSlot(QString url, int result, void* user)
{
    auto* r = static_cast<DevinceInfo*>(user);
    if (!r || !m_records.contains(r))
        return;
    if (result == 0)
        r->m_bHttpAnswered = true;
    if (m_pModel)
        m_pModel->addDevice(r);
    qCDebug(ztDebugLog) << "recv url:" << url << "count:" << (m_pModel ? m_pModel->getDevCount() : 0) << "res:" << result;
    if (m_bEnd && m_pModel && quint32(m_pModel->getDevCount()) >= m_nProbes) {
        m_pFlush->start();
        m_pModel->updateModel();
        searchComplete();
    }
}

void Widget_Device_Online::onSilence()
{
    if (m_lastAnswer.msecsTo(QTime::currentTime()) <= ZtTimeScale::ms(kSilenceMs))
        return;
    stopSearch();
    m_pSilence->stop();
    if (m_pModel)
        m_pModel->updateModel();
    searchComplete();
}

void Widget_Device_Online::searchComplete()
{
    // The silence rule watches until the search has completed, also when
    // the end marker of a search that found devices never comes.
    m_pSilence->stop();
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        devices->startOnvifSearch();
    m_pAnimation->stop();
    m_pBtnRefresh->setEnabled(true);
    m_pBtnFlilterSearch->setEnabled(true);
    m_nAnimation = 0;
    m_pSearchingLabel->setText(LoadStringFromID(1867));
    m_pTotalNumLab->setText(QString::number(m_pModel ? m_pModel->getDevCount() : m_records.size()));
}

void Widget_Device_Online::onAnimation()
{
    const int dots = int(m_nAnimation % 4);
    ++m_nAnimation;
    m_pSearchingLabel->setText(LoadStringFromID(1868) + QString(dots, QLatin1Char('.')));
}

// --- adding -----------------------------------------------------------------------

void Widget_Device_Online::OnBtnAddDeviceClicked()
{
    m_addList.clear();
    if (m_pModel)
        m_pModel->getCheckDevices(m_addList);
    if (m_addList.isEmpty())
        return;
    auto* content = new Widget_Device_Online_Add(nullptr);
    Dialog_Base frame(content, LoadStringFromID(511), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    const int result = frame.exec();
    std::unique_ptr<ztTextPair> account(qobject_cast<ztTextPair*>(frame.m_resultObject));
    if (result != ResultType_Done || !account)
        return;
    for (ZTEquipment* e : m_addList) {
        e->m_User = account->first;
        e->m_Password = account->second;
        e->m_LoginKind = 0;
    }
    emit AddOnlineDeviceRequest();
}

void Widget_Device_Online::AddDeviceRespone(int row)
{
    if (!m_pModel || row < 0 || row >= m_pModel->getDevCount())
        return;
    ZTEquipment* e = m_pModel->toList().at(row);
    auto* content = new Widget_Device_Online_Add(nullptr);
    content->LoginDevice(e);
    Dialog_Base frame(content, LoadStringFromID(511), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    if (frame.exec() != ResultType_Done)
        return;
    m_addList = {e};
    emit AddOnlineDeviceRequest();
}

void Widget_Device_Online::updateDeviceLsStatus()
{
    for (ZTEquipment* e : m_addList)
        e->m_bAdded = true;
    if (m_pModel)
        m_pModel->afterAddOnlineDevice();
}

void Widget_Device_Online::GetP2PIDInfoRespone(int row)
{
    if (!m_pModel)
        return;
    auto* content = new Widget_QBarcode(nullptr);
    content->InitWindows(m_pModel->getDeviceP2PID(row));
    Dialog_Base frame(content, LoadStringFromID(608), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    frame.exec();
}

// --- network settings -------------------------------------------------------------

void Widget_Device_Online::EidtedDevInfoRespone(int row)
{
    if (!m_pModel || row < 0 || row >= m_records.size() || row >= m_pModel->getDevCount())
        return;
    const ZTEquipment* e = m_pModel->toList().at(row);
    DevinceInfo* record = m_records.at(row);
    for (DevinceInfo* r : m_records)
        if (r->m_Address == e->m_Address) {
            record = r;
            break;
        }
    auto* content = new widget_device_modify_new(nullptr, record);
    connect(content, &widget_device_modify_new::ModifyOnlineDevRequest, this,
            &Widget_Device_Online::ModifyOnlineDevRespone);
    Dialog_Base frame(content, LoadStringFromID(609), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    if (frame.exec() == ResultType_Confirm)
        refresh();
}

QByteArray Widget_Device_Online::modifyRequest(const DevinceInfo& r)
{
    // Written by hand: the device type must stay an exact unsigned 64-bit number.
    Json::Value v(Json::objectValue);
    v["original ip"] = r.m_OriginalAddress.toStdString();
    v["change ip"] = r.m_Address.toStdString();
    v["netmask"] = r.m_Netmask.toStdString();
    v["gateway"] = r.m_Gateway.toStdString();
    v["dns1"] = r.m_Dns1.toStdString();
    v["dns2"] = r.m_Dns2.toStdString();
    v["media port"] = Json::Int(r.m_MediaPort);
    v["web port"] = Json::Int(r.m_WebPort);
    v["network mode"] = r.m_NetMode == QLatin1String("dhcp") ? "dhcp" : "static";
    v["mac addr"] = r.m_MacAddr.toStdString();
    v["device type ull"] = Json::UInt64(r.m_DevType);
    v["user"] = r.m_User.toStdString();
    v["password"] = r.m_Password.toStdString();
    v["point to point"] = false;
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return QByteArray::fromStdString(Json::writeString(b, v) + "\n");
}

void Widget_Device_Online::ModifyOnlineDevRespone(DEV_INFO_S* record)
{
    if (!record || m_modifyThread.joinable())
        return;
    m_pModifySender = qobject_cast<widget_device_modify_new*>(sender());
    if (!m_searchHandle) {
        // The change goes out through a running search; the silence rule may
        // have ended it while the dialog was open.
        Msg().error(LoadStringFromID(7905));
        if (widget_device_modify_new* s = m_pModifySender) {
            m_pModifySender = nullptr;
            s->CloseSetDevDlg(ResultType_Cancel, nullptr);
        }
        return;
    }
    const QByteArray json = modifyRequest(*record);
    void* handle = m_searchHandle;
    QPointer<Widget_Device_Online> self(this);
    // The SDK answers only after the device did (seconds): the GUI thread
    // waits behind the busy indicator meanwhile.
    m_modifyThread = std::thread([self, handle, json]() {
        const int result = devBase::modifyDev(handle, json.constData());
        QMetaObject::invokeMethod(qApp, [self, result]() {
            if (self)
                self->onModifyFinished(result);
        }, Qt::QueuedConnection);
    });
    startWaitForDialg();
}

void Widget_Device_Online::onModifyFinished(int result)
{
    if (m_modifyThread.joinable())
        m_modifyThread.join();
    emit StopWaitForDialgRequest();
    qCDebug(ztDebugLog) << "modifyDev result:" << result;
    // -3: the access layer refused the request before sending it; anything
    // else not 0: sent, and no device acknowledged it.
    if (result == -3)
        Msg().error(LoadStringFromID(7907));
    else if (result != 0)
        Msg().error(LoadStringFromID(5401));
    emit modifyDone(result);
    if (m_pModifySender) {
        widget_device_modify_new* sender = m_pModifySender;
        m_pModifySender = nullptr;
        sender->CloseSetDevDlg(ResultType_Confirm, nullptr);
    }
}
