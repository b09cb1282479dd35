/*
 * Runs the form that adds a device or edits a configured one. It works on a DeviceIteminfo of its
 * own, new or copied from the original, and checkInput writes the fields into that object. A new
 * device reached by address may first be asked over HTTP whether it still waits for its first
 * password; if so, a second page takes one, and it is stored after the device accepts it.
 * finishAdd then hands the object to the receiver of doneRequest; if that is never reached, the
 * destructor deletes it.
 */
#include "widget_device_add.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_changepwd.h"
#include "ztappsettings.h"
#include "ztdeviceloginkind.h"
#include "ztequipmentmodel.h"
#include "ztlineedit.h"
#include "zttimescale.h"
#include "ztxpcombobox.h"

#include <QAction>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// The account login's device tab (users, below this page) asks the same.
[[maybe_unused]] const bool kLoginKindsShared =
    (ZTDeviceLoginKind::general = &Widget_Device_Add::setDeviceLoginType,
     ZTDeviceLoginKind::edition = &Widget_Device_Add::setVANTICdevLoginType, true);

constexpr int kPasswordRefusedText = 10592;
constexpr int kPasswordNoAnswerText = 10593;
// Passed to postAPI and returned as the index of recaddHttpResp, which tells the two replies apart
// by them, so they must differ.
constexpr int kRangeRequest = 139;
constexpr int kSetPasswordRequest = 119;

// The DDNS server written into devices added here; a setting, empty unless set.
QString defaultDdnsServer()
{
    // Without a settings store the result is an empty string, the same as for an unset value.
    ZtSettingsStore* s = ZTAppSettingItemBase::settings();
    return s ? s->value(QStringLiteral("gen/DefaultDdnsServer"), QString()).toString() : QString();
}

} // namespace

Widget_Device_Add::Widget_Device_Add(QObject* device, QWidget* parent)
    : Widget_DialogBase(device, parent)
{
    // The cast picks the mode: null, or an object that is no DeviceIteminfo, opens the form for a
    // new device.
    m_pOrigin = qobject_cast<DeviceIteminfo*>(device);
    m_bModify = m_pOrigin != nullptr;
    if (m_bModify) {
        m_pDevice = new DeviceIteminfo(false, nullptr);
        ZTEquipmentModel::copyConfig(m_pOrigin, m_pDevice);
        // Login state set beside the copied configuration. Init reads m_LoginStatus from this copy
        // to choose between the running countdown and a status text.
        m_pDevice->m_LoginStatus = m_pOrigin->m_LoginStatus;
        m_pDevice->m_LoginLimitCount = m_pOrigin->m_LoginLimitCount;
        m_pDevice->m_LockSeconds = m_pOrigin->m_LockSeconds;
        m_pDevice->m_CheckState = m_pOrigin->m_CheckState;
    } else {
        m_pDevice = new DeviceIteminfo(true, nullptr);
    }
    m_bPwdEdited = !m_bModify;
    setObjectName(QStringLiteral("Mydialogwidget"));
    // The order matters: layout, style and texts need the widgets, and Init comes after
    // translateLanguage because in edit mode it replaces the general address and port labels with
    // the ones that fit the device.
    CreateWidget();
    CreateLayout();
    SetStyle();
    translateLanguage();
    Init();
    // Connected last: filling the fields from the device runs no handler.
    CreateConnection();
}

Widget_Device_Add::~Widget_Device_Add()
{
    // Reached on every way out, and CreateWidget has set the timer by then. Cancelling or closing
    // leaves m_bHandedOn false, so the private object is deleted below.
    if (m_pCountdown->isActive()) {
        m_pCountdown->stop();
        qCDebug(ztDebugLog) << "~Widget_Device_Add" << "----:" << "stop";
    }
    // Handed on with result 1 the object is the caller's.
    if (!m_bHandedOn)
        delete m_pDevice;
}

void Widget_Device_Add::CreateWidget()
{
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    m_pDevPage = new QWidget(m_pStack);
    m_pDevPage->setObjectName(QStringLiteral("addDevWidget"));
    m_pStack->addWidget(m_pDevPage);
    auto label = [this](const char* name) {
        auto* l = new QLabel(m_pDevPage);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    labDevice = label("labDevice");
    labLogin = label("labLogin");
    labIp = label("labIp");
    labAgreenment = label("labAgreenment");
    labPort = label("labPort");
    labUser = label("labUser");
    labPwd = label("labPwd");
    labLoginStatus = label("labLoginStatus");
    m_pDeviceName = new QLineEdit(m_pDevPage);
    m_pDeviceName->setObjectName(QStringLiteral("m_pDeviceName"));
    m_pLoginType = new ZTXPComboBox(m_pDevPage);
    m_pLoginType->setObjectName(QStringLiteral("m_pLoginType"));
    m_pIpAddress = new QLineEdit(m_pDevPage);
    m_pIpAddress->setObjectName(QStringLiteral("m_pIpAddress"));
    m_pAgreementType = new ZTXPComboBox(m_pDevPage);
    m_pAgreementType->setObjectName(QStringLiteral("m_pAgreementType"));
    m_pPort = new QLineEdit(m_pDevPage);
    m_pPort->setObjectName(QStringLiteral("m_pPort"));
    m_pUserName = new QLineEdit(m_pDevPage);
    m_pUserName->setObjectName(QStringLiteral("m_pUserName"));
    m_plinepassword = new ztLineEdit(m_pDevPage);
    m_plinepassword->setObjectName(QStringLiteral("m_plinepassword"));
    m_pDevLoginStatus = new QLabel(m_pDevPage);
    m_pDevLoginStatus->setObjectName(QStringLiteral("m_pDevLoginStatus"));
    m_pDevLoginStatus->setMinimumHeight(70);
    m_pDevLoginStatus->setWordWrap(true);
    m_pAddDevice = new QPushButton(m_pDevPage);
    m_pCancel = new QPushButton(m_pDevPage);
    m_pLoginType->addItem(QString());
    m_pLoginType->addItem(QString());
    // The item data are vendor type values: checkInput casts them to VendorType and Init looks
    // entries up by them, so they must stay in step with that enum. The texts are empty until
    // translateLanguage sets them by index, which fixes the order of the entries.
    m_pAgreementType->addItem(QString(), 0);
    m_pAgreementType->addItem(QString(), 3);
    m_pLoginType->setCurrentIndex(0);
    m_pAgreementType->setCurrentIndex(0);
    // Typing cannot pass 65535, so the value fits the quint16 that checkInput casts it to. An
    // empty field is still possible and is read as port 0.
    m_pPort->setValidator(new QIntValidator(0, 65535, m_pPort));
    m_pUserName->installEventFilter(this);
    m_pStack->setCurrentIndex(0);
    m_pCountdown = new QTimer(this);
    // One tick stands for one second of the lock, scaled by ZtTimeScale.
    m_pCountdown->setInterval(int(ZtTimeScale::ms(1000)));
    m_pShowPwd = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"), true)),
                             QString(), this);
    // A new device gets the show button at once. In edit mode the field starts with the stored
    // password, so the button is held back until OnDevicePwdEdit has replaced that text.
    if (!m_bModify)
        m_plinepassword->addAction(m_pShowPwd, QLineEdit::TrailingPosition);
    m_plinepassword->setEchoMode(QLineEdit::Password);
    if (m_bModify) {
        m_pShowPwd->setVisible(false);
        m_bPwdEdited = false;
    } else {
        m_bPwdEdited = true;
    }
}

void Widget_Device_Add::SetStyle()
{
    for (QPushButton* b : {m_pAddDevice, m_pCancel}) {
        b->setMinimumSize(75, 25);
        b->setObjectName(QStringLiteral("tablebtn"));
    }
    for (QWidget* f : std::initializer_list<QWidget*>{m_pDeviceName, m_pLoginType, m_pIpAddress, m_pAgreementType,
                                                      m_pPort, m_pUserName, m_plinepassword})
        f->setMinimumHeight(35);
}

void Widget_Device_Add::CreateLayout()
{
    auto* grid = new QGridLayout(m_pDevPage);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(12);
    grid->setContentsMargins(0, 0, 0, 6);
    // Labels and fields are paired by index, one grid row each. A new row needs an entry at the
    // same place in both arrays, a higher loop limit and a later row for the buttons, which now
    // take row 8.
    QLabel* labels[] = {labDevice, labLogin, labIp, labAgreenment, labPort, labUser, labPwd, labLoginStatus};
    QWidget* fields[] = {m_pDeviceName, m_pLoginType, m_pIpAddress, m_pAgreementType,
                         m_pPort, m_pUserName, m_plinepassword, m_pDevLoginStatus};
    for (int r = 0; r < 8; ++r) {
        grid->addWidget(labels[r], r, 0);
        grid->addWidget(fields[r], r, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pAddDevice);
    buttons->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 8, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_pStack);
    resize(470, 468);
    setMinimumSize(470, 440);
    // Each call puts the second widget right after the first, so the calls follow the form from
    // top to bottom; a new field has to be linked in at its place in this chain.
    setTabOrder(m_pDeviceName, m_pLoginType);
    setTabOrder(m_pLoginType, m_pIpAddress);
    setTabOrder(m_pIpAddress, m_pAgreementType);
    setTabOrder(m_pAgreementType, m_pPort);
    setTabOrder(m_pPort, m_pUserName);
    setTabOrder(m_pUserName, m_plinepassword);
    setTabOrder(m_plinepassword, m_pAddDevice);
    setTabOrder(m_pAddDevice, m_pCancel);
}

void Widget_Device_Add::translateLanguage()
{
    m_pLoginType->setItemText(0, LoadStringFromID(788));
    m_pLoginType->setItemText(1, LoadStringFromID(580));
    m_pAgreementType->setItemText(0, LoadStringFromID(584));
    m_pAgreementType->setItemText(1, LoadStringFromID(587));
    labDevice->setText(LoadStringFromID(581));
    labLogin->setText(LoadStringFromID(583));
    labIp->setText(LoadStringFromID(769));
    labAgreenment->setText(LoadStringFromID(588));
    labPort->setText(LoadStringFromID(1844));
    labUser->setText(LoadStringFromID(809));
    labPwd->setText(LoadStringFromID(589));
    labLoginStatus->setText(LoadStringFromID(770));
    m_pAddDevice->setText(LoadStringFromID(m_bModify ? 140 : 767));
    m_pCancel->setText(LoadStringFromID(28));
}

void Widget_Device_Add::Init()
{
    // A device not yet added has no login state to show, so that row is hidden and the defaults of
    // CreateWidget stand.
    if (!m_bModify) {
        labLoginStatus->hide();
        m_pDevLoginStatus->hide();
        return;
    }
    DeviceIteminfo* d = m_pDevice;
    m_pDeviceName->setText(d->m_Name);
    // Any login type but 0 means the device is reached by ID. The box has just two entries, so
    // types 1, 2 and 18 all show as the second.
    const bool byId = d->m_LoginType != 0;
    m_pLoginType->setCurrentIndex(byId ? 1 : 0);
    m_pIpAddress->setText(byId ? d->m_P2PID : d->m_Address);
    m_pPort->setText(QString::number(d->m_Port));
    // findData gives -1 for a vendor type that has no entry; the first entry is shown then.
    const int agreement = m_pAgreementType->findData(int(d->m_FactoryType));
    m_pAgreementType->setCurrentIndex(agreement < 0 ? 0 : agreement);
    if (byId)
        m_pAgreementType->setEnabled(false);
    m_pUserName->setText(d->m_User);
    m_plinepassword->setText(d->m_Password);
    labIp->setText(LoadStringFromID(byId ? 597 : 582));
    labPort->setText(LoadStringFromID(d->m_FactoryType == VendorType_ONVIF ? 598 : 747));
    // The original's own countdown is stopped before this one starts, because countdownTick lowers
    // the same m_LockSeconds; with both running the time would drop twice as fast.
    if (d->m_LoginStatus == DevLogin_ForbiddenIp) {
        m_pOrigin->stopDevLockTimedown();
        m_pCountdown->start();
    } else {
        m_pDevLoginStatus->setText(d->getDevLoginStatus());
    }
}

void Widget_Device_Add::CreateConnection()
{
    // textEdited reports only the user's edits, so the setText and clear calls inside the handler
    // do not call it again.
    connect(m_plinepassword, &QLineEdit::textEdited, this, &Widget_Device_Add::OnDevicePwdEdit);
    connect(m_pAddDevice, &QPushButton::clicked, this, &Widget_Device_Add::addDevice);
    connect(m_pCancel, &QPushButton::clicked, this, &Widget_Device_Add::Canceladd);
    connect(m_pLoginType, qOverload<int>(&QComboBox::currentIndexChanged), this, &Widget_Device_Add::ModifyLoginType);
    connect(m_pAgreementType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Widget_Device_Add::ModifyAgreementType);
    connect(m_pCountdown, &QTimer::timeout, this, &Widget_Device_Add::countdownTick);
    connect(m_pShowPwd, &QAction::triggered, this, &Widget_Device_Add::ShowpassWord);
}

void Widget_Device_Add::setDefaultFouce()
{
    m_pDeviceName->setFocus();
}

void Widget_Device_Add::countdownTick()
{
    // The lock belongs to the configured device, not to the edited copy.
    DeviceIteminfo* d = m_pOrigin ? m_pOrigin : m_pDevice;
    m_pDevLoginStatus->setText(LoadStringFromID(1302).arg(d->m_LoginLimitCount).arg(d->m_LockSeconds));
    // The value shown is the one before the decrement: from "2" the ticks show 2, 1 and 0, and the
    // third stops the timer. Text that is no number converts to 0 and stops it too.
    const int left = d->m_LockSeconds.toInt();
    if (left != 0)
        d->m_LockSeconds = QString::number(left - 1);
    else
        m_pCountdown->stop();
}

void Widget_Device_Add::ModifyLoginType(int index)
{
    // Switching the type in edit mode puts back the ID or address held in the copy, replacing what
    // was typed since; a new device keeps its text. An ID allows only the first protocol, so the
    // box is reset and locked, and the port label follows through ModifyAgreementType if the entry
    // changes.
    if (index != 0) {
        if (m_bModify)
            m_pIpAddress->setText(m_pDevice->m_P2PID);
        labIp->setText(LoadStringFromID(597));
        m_pAgreementType->setCurrentIndex(0);
        m_pAgreementType->setEnabled(false);
    } else {
        if (m_bModify) {
            m_pIpAddress->setText(m_pDevice->m_Address);
            const int agreement = m_pAgreementType->findData(int(m_pDevice->m_FactoryType));
            if (agreement >= 0)
                m_pAgreementType->setCurrentIndex(agreement);
        }
        labIp->setText(LoadStringFromID(582));
        m_pAgreementType->setEnabled(true);
    }
}

void Widget_Device_Add::ModifyAgreementType(int index)
{
    // Works from the item's data, not its position, so the label stays right if the entries are
    // reordered.
    labPort->setText(LoadStringFromID(m_pAgreementType->itemData(index).toInt() == 3 ? 598 : 747));
}

void Widget_Device_Add::addDevice()
{
    // Must come first: the conditions below read the login type, vendor and address that
    // checkInput has just written into the object.
    if (!checkInput())
        return;
    DeviceIteminfo* d = m_pDevice;
    // A device of the maker's own, added by its address, is asked first
    // whether it still waits for its first password.
    if (m_bModify || m_bAsked || d->m_LoginType != 0 || d->m_FactoryType != VendorType_ZT || d->m_Address.isEmpty()) {
        finishAdd();
        return;
    }
    // The question is asked once per dialog; after it, addDevice goes straight to finishAdd. The
    // button stays disabled meanwhile, so a second click cannot add the device while the reply is
    // due.
    m_bAsked = true;
    m_pAddDevice->setEnabled(false);
    // Made at the first request and kept: changePwdResp sends through the same object and relies
    // on it being there.
    if (!m_pHttp) {
        m_pHttp = new httpObj(this, d);
        connect(m_pHttp, &httpObj::HttpResp, this, &Widget_Device_Add::recaddHttpResp);
    }
    m_pHttp->postAPI(QStringLiteral("/API/Login/Range"), QJsonObject(), kRangeRequest, 5, 0);
}

void Widget_Device_Add::finishAdd()
{
    // Set before the signal: a receiver may destroy the dialog while handling it, and the
    // destructor would then delete the object just handed over.
    m_bHandedOn = true;
    emit doneRequest(ResultType_Done, m_pDevice);
}

void Widget_Device_Add::recaddHttpResp(int index, QJsonObject reply, int result)
{
    if (index == kRangeRequest) {
        // Missing keys read as false, so a reply without these flags adds the device at once. A
        // failed request does the same: being unable to ask does not stop the add.
        const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
        // A device that takes its first password only sealed gets it from
        // the device list, which reads its rules and key after the login.
        if (result == 0 && data.value(QStringLiteral("first_login_flag")).toBool()
            && !data.value(QStringLiteral("password_enc")).toBool()) {
            // Made only for such a device: no other add sees its buttons.
            auto* page = new QWidget(m_pStack);
            page->setObjectName(QStringLiteral("ChangepwdWidget"));
            auto* layout = new QVBoxLayout(page);
            layout->setContentsMargins(0, 0, 0, 0);
            m_pChangePwd = new widget_ChangePwd(page);
            layout->addWidget(m_pChangePwd);
            m_pStack->addWidget(page);
            connect(m_pChangePwd, &widget_ChangePwd::changePwd, this, &Widget_Device_Add::changePwdResp);
            // Index 1 is the page just added, since the form is page 0. m_bAsked lets the question
            // out once, so no second page follows.
            m_pStack->setCurrentIndex(1);
            return;
        }
        if (result != 0)
            qCDebug(ztDebugLog) << "recaddHttpResp" << "index:" << index << "accept range or set password failed";
        finishAdd();
        return;
    }
    // m_sentPassword is filled only while a set request is under way, so a reply that comes at
    // another time is dropped here.
    if (index != kSetPasswordRequest || m_sentPassword.isEmpty())
        return;
    // Two things must hold: the request itself ended with 0 and the device's answer says
    // "success". An answer with an error code, or none at all, takes the path below.
    const bool ok = result == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
    if (ok) {
        // Stored only once the device holds it.
        m_pDevice->m_Password = m_sentPassword;
        // Overwritten before it is released. fill detaches from a shared string first, so
        // m_Password, assigned just above, keeps its text.
        m_sentPassword.fill(QChar(0));
        m_sentPassword.clear();
        finishAdd();
        return;
    }
    m_sentPassword.fill(QChar(0));
    m_sentPassword.clear();
    // The page was disabled when the password was sent; enabling it lets the user try another one.
    // The device is not handed on, and the message carries the error code if the reply had one.
    m_pChangePwd->setEnabled(true);
    const QString code = reply.value(QStringLiteral("error_code")).toString();
    Msg().error(code.isEmpty() ? LoadStringFromID(kPasswordNoAnswerText)
                               : LoadStringFromID(kPasswordRefusedText).arg(code));
}

void Widget_Device_Add::changePwdResp(QString password)
{
    // An empty password means going on without setting one: the device is added with the password
    // from the form.
    if (password.isEmpty()) {
        finishAdd();
        return;
    }
    // Set before the request goes out, because recaddHttpResp ignores the reply while it is empty.
    // Disabling the page prevents a second request before the first is answered.
    m_sentPassword = password;
    password.fill(QChar(0));
    m_pChangePwd->setEnabled(false);
    const QJsonObject data{{"password", m_sentPassword}, {"confirm_password", m_sentPassword}};
    m_pHttp->postAPI(QStringLiteral("/API/FirstLogin/Password/Set"), QJsonObject{{"version", "1.0"}, {"data", data}},
                     kSetPasswordRequest, 20, 0);
}

void Widget_Device_Add::Canceladd()
{
    // No object goes with the cancel and m_bHandedOn stays false, so the edited copy dies with the
    // dialog and the configured device keeps its settings.
    emit doneRequest(ResultType_Cancel, nullptr);
}

void Widget_Device_Add::showInputError(QWidget* field, const QString& text)
{
    // Kept besides the tip, whose text disappears by itself; checkInput clears it at the start of
    // the next attempt.
    m_lastTip = text;
    field->setFocus();
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), text, field);
}

bool Widget_Device_Add::checkInput()
{
    m_lastTip.clear();
    const QString name = m_pDeviceName->text();
    // Compared before the name is written into the object further down. The flag is only ever set:
    // if a later check fails, the next attempt finds the names equal, but the change is still on
    // record.
    if (name != m_pDevice->m_Name)
        m_bNameChanged = true;
    if (name.isEmpty()) {
        showInputError(m_pDeviceName, LoadStringFromID(590));
        return false;
    }
    if (m_pIpAddress->text().isEmpty()) {
        showInputError(m_pIpAddress, LoadStringFromID(591));
        return false;
    }
    if (m_pUserName->text().isEmpty()) {
        showInputError(m_pUserName, LoadStringFromID(593));
        return false;
    }
    if (name.contains(QLatin1Char('\''))) {
        Msg().error(LoadStringFromID(594));
        return false;
    }
    DeviceIteminfo* d = m_pDevice;
    // From here on the object is written, before the duplicate checks. A failed check therefore
    // leaves it changed, which is harmless to the configured device, as this is a copy, and the
    // next attempt writes these fields again.
    d->m_FactoryType = VendorType(m_pAgreementType->currentData().toInt());
    d->m_AgreementType = m_pAgreementType->currentText();
    d->m_DdnsServer = defaultDdnsServer();
    d->m_CheckState = Qt::Unchecked;
    d->m_Name = name;
    QString text = m_pIpAddress->text();
    int port = m_pPort->text().toInt();
    bool isAddress = true;
    int loginType = 0;
    // The defaults above mean an address. In ID mode the text is classified, and one that contains
    // a dot leaves loginType at 0, so it is still stored as an address.
    if (m_pLoginType->currentIndex() == 1) {
        QString unused;
        setDeviceLoginType(isAddress, loginType, port, unused, text);
    }
    d->m_LoginType = loginType;
    d->m_EquipmentType.clear();
    d->m_Port = quint16(port);
    d->m_User = m_pUserName->text();
    d->m_Password = m_plinepassword->text();
    d->m_FirstLogin = false;
    d->m_OnlineReported = false;
    const bool byId = loginType != 0;
    if (byId)
        d->m_P2PID = text;
    else
        d->m_Address = text;
    d->m_IDType = byId ? 1 : 0;
    // Follows the stored ID, not the chosen type: an edited device switched to its address keeps
    // its ID, so m_IDType is 0 while this stays true.
    d->m_HasP2PID = !d->m_P2PID.isEmpty();
    ZTEquipmentModel* model = Model_ServiceLocator::getDevicesModel();
    // An edited device passes its own ID to the duplicate checks, as its unchanged name and
    // address are already configured; a new one passes -1. Without a model the checks are skipped.
    const qint64 self = m_bModify ? d->m_ID : -1;
    if (model && model->checkDevice(self, d->m_Name)) {
        showInputError(m_pDeviceName, LoadStringFromID(595));
        return false;
    }
    QString other;
    if (model && !d->m_Address.isEmpty() && model->checkDevice(self, d->m_Address, d->m_Port, other)) {
        showInputError(m_pIpAddress, other + LoadStringFromID(596));
        return false;
    }
    if (model && byId && model->checkP2PID(self, d->m_P2PID, other)) {
        showInputError(m_pIpAddress, other + LoadStringFromID(596));
        return false;
    }
    return true;
}

void Widget_Device_Add::OnDevicePwdEdit(const QString& text)
{
    // Runs for the first edit only. With "abcd" stored, typing x at the end gives "abcdx", longer
    // than the stored text, so the field becomes "x"; Backspace gives "abc" and the field is
    // emptied.
    if (m_bModify && !m_bPwdEdited) {
        m_bPwdEdited = true;
        // The stored password is never shown: the first keystroke starts a new one.
        if (text.size() > m_pDevice->m_Password.size())
            m_plinepassword->setText(text.right(1));
        else
            m_plinepassword->clear();
    }
    m_plinepassword->addAction(m_pShowPwd, QLineEdit::TrailingPosition);
    m_pShowPwd->setVisible(true);
}

void Widget_Device_Add::ShowpassWord()
{
    // The echo mode is itself the state, so there is no flag to keep in step, and the icon is
    // changed together with it.
    if (m_plinepassword->echoMode() == QLineEdit::Password) {
        m_plinepassword->setEchoMode(QLineEdit::Normal);
        m_pShowPwd->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Visible"), true)));
    } else if (m_plinepassword->echoMode() == QLineEdit::Normal) {
        m_plinepassword->setEchoMode(QLineEdit::Password);
        m_pShowPwd->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"), true)));
    }
}

bool Widget_Device_Add::eventFilter(QObject* watched, QEvent* event)
{
    // Tab in the user name goes straight to the password with the cursor at its end. Returning
    // true consumes the key, so Qt does not move the focus a second time. Shift+Tab arrives as
    // Key_Backtab and takes the normal way.
    if (watched == m_pUserName && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        if (m_pUserName->hasFocus()) {
            focusNextChild();
            m_plinepassword->setFocus();
            m_plinepassword->setCursorPosition(m_plinepassword->text().size());
        }
        return true;
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

// --- ID classification ------------------------------------------------------------

bool Widget_Device_Add::isZTTypeP2P(const QString& id)
{
    // Exactly 18 characters, of which the first three may be anything. The other 15 must be
    // lower-case letters without l and o, or digits from 2 to 9: "ABC" followed by fifteen k
    // passes, but one K, 0 or 1 among them fails.
    if (id.size() != 18)
        return false;
    for (int i = 3; i < id.size(); ++i) {
        const QChar c = id.at(i);
        const bool letter = c >= QLatin1Char('a') && c <= QLatin1Char('z') && c != QLatin1Char('l')
            && c != QLatin1Char('o');
        const bool digit = c >= QLatin1Char('2') && c <= QLatin1Char('9');
        if (!letter && !digit)
            return false;
    }
    return true;
}

void Widget_Device_Add::setDeviceLoginType(bool& isAddress, int& loginType, int& port, QString&, QString& id)
{
    // Trimmed in place, so the caller stores the text without outer spaces. For an address the
    // other arguments stay as the caller set them, which is why it presets them.
    id = id.trimmed();
    if (id.contains(QLatin1Char('.'))) {
        qCDebug(ztDebugLog) << "setDeviceLoginType" << "address";
        return;
    }
    isAddress = false;
    // Tested before isZTTypeP2P, which accepts any first three characters and could claim an
    // 18-character ID that begins with "sn". " sn12345 " ends as type 1 with port 0; the other ID
    // types keep the typed port.
    if (id.startsWith(QLatin1String("sn"))) {
        loginType = 1;
        port = 0;
        qCDebug(ztDebugLog) << "setDeviceLoginType" << "P2P type: sn";
        return;
    }
    if (isZTTypeP2P(id)) {
        loginType = 18;
        qCDebug(ztDebugLog) << "setDeviceLoginType" << "P2P type: ZT";
        return;
    }
    // The standard edition has no customer platforms: every other ID is one
    // of the general P2P platform.
    loginType = 2;
    qCDebug(ztDebugLog) << "setDeviceLoginType" << "P2P type: general";
}

void Widget_Device_Add::setVANTICdevLoginType(bool& isAddress, int& loginType, int&, QString&, QString id)
{
    // The other edition's rule, with the same meaning of a dot. The length alone decides: 12 or 20
    // characters give type 2, 13 give type 5. The ID comes by value, so the caller's text stays as
    // it is.
    if (id.contains(QLatin1Char('.')))
        return;
    isAddress = false;
    loginType = (id.size() == 20 || id.size() == 12) ? 2 : 5;
}
