/*
 * Runs the content of the login dialog: it builds two login pages and a password-change page in
 * one stack, fills the account page from the stored users and routes the login buttons by the page
 * in front. On the account page, m_candidate is the user record found for the name in the field; a
 * new name or list row replaces it, and FillPassword then redraws the password field from it.
 * m_pwdEdited tells whether that field still holds placeholders, and so whether a login hands over
 * the record's stored form or the typed text. The device page either logs in directly, when a real
 * port is already known, or starts a check watched by a timer. A successful account login and a
 * cancel both leave through doneRequest.
 */
#include "widget_userlogin.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "sstoolbutton.h"
#include "widget_resetpwd.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztcombobox.h"
#include "ztdevwrap.h"
#include "httparam.h"
#include "psw_vertify_info.h"
#include "widget_changepwd.h"
#include "ztdevforcmslogins.h"
#include "zttimescale.h"
#include "ztlineedit.h"
#include "ztuser.h"
#include "ztuserforcmslogintable.h"
#include "ztusertable.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

// Repeated by FillPassword to fill the field for a remembered password; OnAccountPwdEdit later
// compares an edited text against that run of characters.
const QChar kPlaceholder = QLatin1Char('*');

QIcon themed(const char* name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true));
}

// When false, CreateConnection hides both page buttons and opens the dialog on the device page.
bool completeVersion()
{
    return ZTAppSettings::instance()->completeVersionItem.value();
}

} // namespace

// The order of the steps matters. The timers and widgets must exist before CreateConnection wires
// them, and CreateLayout needs the stack's pages. The boxes are filled last, with the handlers
// already connected, because fillAccountBox relies on OnUserComboxIndexChange to load the selected
// account.
Widget_UserLogin::Widget_UserLogin(QWidget* parent, bool switchUser)
    : Widget_DialogBase(parent)
    , m_switchUser(switchUser)
{
    setObjectName(QStringLiteral("Widget_UserLogin"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The list owns these records until the destructor deletes them.
    m_accounts = ZTUserTable().getAllUsers();
    // A copy, so that replacing or deleting the candidate leaves the current user alone. With
    // nobody logged in it stays null until a name or row yields a record.
    if (ZTUser* cur = Model_ServiceLocator::getCurUser())
        m_candidate = std::make_unique<ZTUser>(*cur);
    m_devLogins = Model_ServiceLocator::getDevForCMSLogins();
    m_pPolicy = std::make_unique<PSW_Vertify_info>();

    // The four timers only get their intervals here; nothing runs until a login step starts them.
    m_pProgressTimer = new QTimer(this);
    m_pProgressTimer->setInterval(500);
    m_pLoginTimeoutTimer = new QTimer(this);
    m_pLoginTimeoutTimer->setInterval(int(ZtTimeScale::ms(60000)));
    m_pLockTimer = new QTimer(this);
    m_pLockTimer->setInterval(1000);
    m_pCheckTimer = new QTimer(this);
    m_pCheckTimer->setInterval(int(ZtTimeScale::ms(20000)));

    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
    fillDeviceBox();
    fillAccountBox();
}

Widget_UserLogin::~Widget_UserLogin()
{
    if (m_pLockTimer->isActive()) {
        qCDebug(ztDebugLog) << "~Widget_UserLogin" << "----:" << "stop";
        m_pLockTimer->stop();
    }
    // The exchange callback never meets a destroyed dialog.
    stopGetP2P();
    if (m_pCheck) {
        // The stop outlives the dialog: the request object goes when it is
        // answered (or after its own time-out).
        disconnect(m_pCheck, nullptr, this, nullptr);
        // Without a parent the request is not deleted along with the dialog's children and can
        // still wait for its answer.
        m_pCheck->setParent(nullptr);
        m_pCheck->clear_http();
        // Static, so the pointer handed to post_http stays valid after the dialog is gone.
        static DeviceRecord s_noRecord;
        // The request is its own receiver here, so this connection does not depend on the dialog.
        // If the post is refused, no answer will trigger it, hence the direct delete below.
        connect(m_pCheck, &Httparam::HttpResp, m_pCheck, &QObject::deleteLater);
        if (!m_pCheck->post_http(p2pServerUrl(QStringLiteral("/Stop")), QJsonObject(), &s_noRecord))
            delete m_pCheck;
        m_pCheck = nullptr;
    }
    // Late replies to the dialog's device requests are dropped.
    if (ztDevWrap* wrap = ztDevWrap::existing())
        wrap->RemoveWebRemoteMap(this);
    qDeleteAll(m_accounts);
}

// Creates the widgets without texts or positions; translateLanguage and CreateLayout supply those.
// Each widget gets a parent, so Qt frees them with the dialog.
void Widget_UserLogin::CreateWidget()
{
    m_pLoginFrame = new QFrame(this);
    m_pLoginFrame->setObjectName(QStringLiteral("LoginFrame"));
    m_pLoginFrame->setFrameShape(QFrame::StyledPanel);
    m_pLoginFrame->setFrameShadow(QFrame::Raised);
    m_pLoginFrame->setLineWidth(1);
    m_pLoginFrame->setMinimumWidth(240);
    m_pLabWhiteLogo = new QSvgWidget(m_pLoginFrame);
    m_pLabWhiteLogo->setObjectName(QStringLiteral("m_pLabWhiteLogo"));
    m_pLabWhiteLogo->setMinimumSize(240, 128);
    m_pLabLogo = new QLabel(m_pLoginFrame);
    m_pLabLogo->setObjectName(QStringLiteral("m_pLabLogo"));
    m_pLabLogo->setMinimumSize(240, 128);
    m_pLabLogo->setAlignment(Qt::AlignCenter);
    m_LBtnAcountLogin = new QPushButton(m_pLoginFrame);
    m_LBtnAcountLogin->setObjectName(QStringLiteral("m_LBtnAcountLogin"));
    m_LBtnDeviceLogin = new QPushButton(m_pLoginFrame);
    m_LBtnDeviceLogin->setObjectName(QStringLiteral("m_LBtnDeviceLogin"));
    for (QPushButton* b : {m_LBtnAcountLogin, m_LBtnDeviceLogin}) {
        b->setMinimumSize(172, 40);
        // In a QDialog an auto-default button would take the Enter key for itself; switched off,
        // Enter is left to keyPressEvent.
        b->setAutoDefault(false);
    }
    m_pLabCaption = new QLabel(m_pLoginFrame);
    m_pLabCaption->setObjectName(QStringLiteral("label"));
    m_pLabCaption->setAlignment(Qt::AlignCenter);

    m_pBtnClose = new SSToolButton(this, false);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    m_pBtnClose->setMinimumSize(40, 40);
    m_pBtnClose->setIconSize(QSize(40, 40));

    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("loginStackedWidget"));

    // Page 0.
    auto* page0 = new QWidget(m_pStack);
    page0->setObjectName(QStringLiteral("page_3"));
    m_LabAccountLogin = new QLabel(page0);
    m_LabAccountLogin->setObjectName(QStringLiteral("m_LabAccountLogin"));
    m_LabAccountLogin->setFont(QFont(QStringLiteral("Arial"), 12));
    m_LabAccountLogin->setAlignment(Qt::AlignCenter);
    m_EdtAccountName = new ZTComboBox(page0);
    m_EdtAccountName->setObjectName(QStringLiteral("m_EdtAccountName"));
    m_EdtAccountName->setEditable(true);
    m_EdtAccountName->setDuplicatesEnabled(true);
    // A typed name stays in the edit field. With Qt's default policy, Enter would append it to the
    // list as a new row.
    m_EdtAccountName->setInsertPolicy(QComboBox::NoInsert);
    m_EdtAccountName->setMinimumSize(280, 46);
    m_EdtAccountPwd = new ztLineEdit(page0);
    m_EdtAccountPwd->setObjectName(QStringLiteral("m_EdtAccountPwd"));
    m_EdtAccountPwd->setMinimumSize(280, 46);
    m_EdtAccountPwd->setEchoMode(QLineEdit::Password);
    // Being a child of the field does not show the action in it. OnAccountPwdEdit attaches it at
    // the first edit, so the placeholders of a remembered password come without a reveal button.
    m_pEyeAction = new QAction(m_EdtAccountPwd);
    m_pEyeAction->setObjectName(QStringLiteral("accountEyeAction"));
    m_pEyeAction->setVisible(false);
    m_pLabTips = new QLabel(page0);
    m_pLabTips->setObjectName(QStringLiteral("m_pLabTips"));
    m_pLabTips->setWordWrap(true);
    m_pChkRememberPwd = new QCheckBox(page0);
    m_pChkRememberPwd->setObjectName(QStringLiteral("m_pChkRememberPwd"));
    m_pChkAutoLogin = new QCheckBox(page0);
    m_pChkAutoLogin->setObjectName(QStringLiteral("m_pChkAutoLogin"));
    m_pBtnAccountLogin = new QPushButton(page0);
    m_pBtnAccountLogin->setObjectName(QStringLiteral("m_pBtnAccountLogin"));
    m_pBtnAccountLogin->setMinimumSize(280, 36);
    m_pBtnAccountLogin->setAutoDefault(false);
    m_LabForgotPwd = new QLabel(page0);
    m_LabForgotPwd->setObjectName(QStringLiteral("m_LabForgotPwd"));
    m_LabForgotPwd->setAlignment(Qt::AlignCenter);
    // translateLanguage writes an anchor into this label; as rich text it becomes a link whose
    // click fires linkActivated and so reaches openUrl.
    m_LabForgotPwd->setTextFormat(Qt::RichText);

    // Page 1.
    auto* page1 = new QWidget(m_pStack);
    page1->setObjectName(QStringLiteral("page_4"));
    m_LabDeviceLogin = new QLabel(page1);
    m_LabDeviceLogin->setObjectName(QStringLiteral("m_LabDeviceLogin"));
    m_LabDeviceLogin->setAlignment(Qt::AlignCenter);
    m_EdtDeviceIP = new ZTComboBox(page1);
    m_EdtDeviceIP->setObjectName(QStringLiteral("m_EdtDeviceIP"));
    m_EdtDeviceIP->setEditable(true);
    m_EdtDeviceIP->setDuplicatesEnabled(true);
    m_EdtDeviceIP->setInsertPolicy(QComboBox::NoInsert);
    m_EdtDevicePort = new QLineEdit(page1);
    m_EdtDevicePort->setObjectName(QStringLiteral("m_EdtDevicePort"));
    // An empty field remains possible, and loginResponse then reads it as port 0.
    m_EdtDevicePort->setValidator(new QIntValidator(0, 65535, m_EdtDevicePort));
    m_EdtDeviceName = new QLineEdit(page1);
    m_EdtDeviceName->setObjectName(QStringLiteral("m_EdtDeviceName"));
    m_EdtDevicePwd = new ztLineEdit(page1);
    m_EdtDevicePwd->setObjectName(QStringLiteral("m_EdtDevicePwd"));
    m_EdtDevicePwd->setEchoMode(QLineEdit::Password);
    for (QWidget* w : std::initializer_list<QWidget*>{m_EdtDeviceIP, m_EdtDevicePort, m_EdtDeviceName, m_EdtDevicePwd})
        w->setMinimumSize(280, 42);
    m_pDevEyeAction = new QAction(m_EdtDevicePwd);
    m_pDevEyeAction->setObjectName(QStringLiteral("deviceEyeAction"));
    m_pChkRemeber = new QCheckBox(page1);
    m_pChkRemeber->setObjectName(QStringLiteral("m_pChkRemeber"));
    m_pLabDevTips = new QLabel(page1);
    m_pLabDevTips->setObjectName(QStringLiteral("m_pLabDevTips"));
    m_pLabDevTips->setWordWrap(true);
    m_pBtnDeviceLogin = new QPushButton(page1);
    m_pBtnDeviceLogin->setObjectName(QStringLiteral("m_pBtnDeviceLogin"));
    m_pBtnDeviceLogin->setMinimumSize(280, 36);
    m_pBtnDeviceLogin->setAutoDefault(false);

    // Page 2.
    m_pChangePwdPage = new QWidget(m_pStack);
    m_pChangePwdPage->setObjectName(QStringLiteral("page"));
    m_pChangePwd = new widget_ChangePwd(m_pChangePwdPage);
    auto* changeLayout = new QVBoxLayout(m_pChangePwdPage);
    changeLayout->setContentsMargins(0, 0, 0, 0);
    changeLayout->addWidget(m_pChangePwd);

    // The order of these three calls fixes the page numbers: 0 is the account page, 1 the device
    // page and 2 the password change. CreateLayout, loginResponse and OnLoginTypeChange use the
    // bare numbers.
    m_pStack->addWidget(page0);
    m_pStack->addWidget(page1);
    m_pStack->addWidget(m_pChangePwdPage);
}

// Must run after CreateWidget, since it fetches pages 0 and 1 from the stack by index.
void Widget_UserLogin::CreateLayout()
{
    resize(720, 480);
    setMinimumWidth(720);
    // Only the width can grow; the stretch on column 1 at the end of this method gives the extra
    // width to the pages instead of the left panel.
    setFixedHeight(480);

    auto* left = new QVBoxLayout(m_pLoginFrame);
    left->setContentsMargins(0, 40, 0, 20);
    left->setSpacing(12);
    left->addWidget(m_pLabWhiteLogo, 0, Qt::AlignHCenter);
    left->addWidget(m_pLabLogo, 0, Qt::AlignHCenter);
    left->addSpacing(20);
    left->addWidget(m_LBtnAcountLogin, 0, Qt::AlignHCenter);
    left->addWidget(m_LBtnDeviceLogin, 0, Qt::AlignHCenter);
    left->addStretch();
    left->addWidget(m_pLabCaption);

    auto* p0 = new QVBoxLayout(m_pStack->widget(0));
    p0->setSpacing(25);
    p0->setContentsMargins(100, 0, 100, 45);
    p0->addWidget(m_LabAccountLogin);
    p0->addWidget(m_EdtAccountName);
    // A nested layout, so that the tip sits 4 pixels below the password field while the rest of
    // the page keeps its spacing of 25.
    auto* pwd = new QVBoxLayout;
    pwd->setSpacing(4);
    pwd->addWidget(m_EdtAccountPwd);
    pwd->addWidget(m_pLabTips);
    p0->addLayout(pwd);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_pChkRememberPwd);
    checks->addStretch();
    checks->addWidget(m_pChkAutoLogin);
    p0->addLayout(checks);
    p0->addWidget(m_pBtnAccountLogin);
    p0->addWidget(m_LabForgotPwd);
    p0->addStretch();

    auto* p1 = new QVBoxLayout(m_pStack->widget(1));
    p1->setSpacing(14);
    p1->setContentsMargins(100, 0, 100, 30);
    p1->addWidget(m_LabDeviceLogin);
    p1->addWidget(m_EdtDeviceIP);
    p1->addWidget(m_EdtDevicePort);
    p1->addWidget(m_EdtDeviceName);
    p1->addWidget(m_EdtDevicePwd);
    p1->addWidget(m_pChkRemeber);
    p1->addWidget(m_pLabDevTips);
    p1->addWidget(m_pBtnDeviceLogin);
    p1->addStretch();

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addStretch();
    top->addWidget(m_pBtnClose);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(top);
    right->addWidget(m_pStack, 1);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_pLoginFrame, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 1);
}

void Widget_UserLogin::SetStyle()
{
    ZTAppSettings* s = ZTAppSettings::instance();
    m_pLabCaption->setStyleSheet(QStringLiteral("font:bold 12px;\ncolor:white;"));
    // Either of the two settings is enough to hide the caption.
    m_pLabCaption->setVisible(!(s->m_bHideLoginCaption || s->m_bHideLoginCaption2));
    m_pBtnClose->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("login/Close"), true), 3, 40, 6, 0);
    // Both logo widgets sit in the left layout. The hidden one takes no space, so the pixmap label
    // stands alone.
    m_pLabWhiteLogo->hide();
    m_pLabLogo->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("login/Logo"), true)));
    m_pLabLogo->show();
    m_EdtAccountName->lineEdit()->addAction(themed("login/User"), QLineEdit::LeadingPosition);
    m_EdtAccountPwd->addAction(themed("login/Password"), QLineEdit::LeadingPosition);
    m_pEyeAction->setIcon(themed("login/Invisible"));
    m_EdtDeviceIP->lineEdit()->addAction(themed("login/Device"), QLineEdit::LeadingPosition);
    m_EdtDevicePort->addAction(themed("login/Port"), QLineEdit::LeadingPosition);
    m_EdtDeviceName->addAction(themed("login/User"), QLineEdit::LeadingPosition);
    m_EdtDevicePwd->addAction(themed("login/Password"), QLineEdit::LeadingPosition);
    m_pDevEyeAction->setIcon(themed("login/Invisible"));
    // Unlike the account page's eye, this one is attached from the start.
    m_EdtDevicePwd->addAction(m_pDevEyeAction, QLineEdit::TrailingPosition);
    if (s->m_bGreyInput) {
        const QString grey = QStringLiteral("background-color:rgb(236, 236, 236);");
        m_EdtAccountName->setStyleSheet(grey);
        m_EdtAccountPwd->setStyleSheet(grey);
    }
}

void Widget_UserLogin::translateLanguage()
{
    ZTAppSettings* s = ZTAppSettings::instance();
    m_LBtnAcountLogin->setText(LoadStringFromID(969));
    m_LabAccountLogin->setText(LoadStringFromID(969));
    m_LBtnDeviceLogin->setText(LoadStringFromID(970));
    m_pChkRememberPwd->setText(LoadStringFromID(971));
    m_pChkAutoLogin->setText(LoadStringFromID(972));
    m_pBtnAccountLogin->setText(LoadStringFromID(973));
    m_pLabCaption->setText(LoadStringFromID(s->m_bLoginCaption ? 1300 : 974));
    m_EdtAccountName->lineEdit()->setPlaceholderText(LoadStringFromID(303));
    m_EdtAccountPwd->setPlaceholderText(LoadStringFromID(177));
    // The dark link colour wins over the grey input setting: with both set the link is #1b2026,
    // with only the grey one #FA4616, with neither #981b2f.
    const char* colour = s->m_bDarkLinkColour ? "#1b2026" : s->m_bGreyInput ? "#FA4616" : "#981b2f";
    // Both values go in through one arg call, so a %1 inside the translated text would not be
    // replaced by the colour. Escaping makes characters such as & or < in the translation appear
    // as text instead of markup.
    m_LabForgotPwd->setText(QStringLiteral("<style>a{text-decoration:none;}</style><a href=\"#\" style=\"color:%1;\">%2</a>")
                                .arg(QLatin1String(colour), LoadStringFromID(975).toHtmlEscaped()));
    m_LabDeviceLogin->setText(LoadStringFromID(970));
    m_EdtDeviceIP->lineEdit()->setPlaceholderText(LoadStringFromID(65));
    m_EdtDevicePort->setPlaceholderText(LoadStringFromID(1844));
    m_EdtDeviceName->setPlaceholderText(LoadStringFromID(303));
    m_EdtDevicePwd->setPlaceholderText(LoadStringFromID(177));
    m_pChkRemeber->setText(LoadStringFromID(971));
    m_pBtnDeviceLogin->setText(LoadStringFromID(973));

    // The second names are the style sheet's hooks; widgets the layout
    // has polished already take their new look at once.
    auto rename = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        w->style()->unpolish(w);
        w->style()->polish(w);
        w->update();
    };
    // From here on the names given in CreateWidget no longer find these widgets, and several of
    // them share one name, so a lookup by object name cannot tell them apart.
    rename(m_LBtnAcountLogin, "LBtnLogin");
    rename(m_LBtnDeviceLogin, "LBtnLogin");
    rename(m_LabAccountLogin, "LabLogin");
    rename(m_LabDeviceLogin, "LabLogin");
    rename(m_pLabTips, "LabelRedTip");
    rename(m_pLabDevTips, "LabelRedTip");
    rename(m_pChkRememberPwd, "HeadercheckBox");
    rename(m_pChkAutoLogin, "HeadercheckBox");
    rename(m_pChkRemeber, "HeadercheckBox");
    rename(m_pBtnAccountLogin, "LoginBtn");
    rename(m_pBtnDeviceLogin, "LoginBtn");
}

void Widget_UserLogin::CreateConnection()
{
    // Page choice.
    const bool complete = completeVersion();
    // When switching users in the complete version, the buttons are hidden but the account page is
    // still the one shown.
    if (m_switchUser || !complete) {
        m_LBtnAcountLogin->hide();
        m_LBtnDeviceLogin->hide();
    }
    m_pStack->setCurrentIndex(complete ? 0 : 1);
    connect(m_LBtnAcountLogin, &QPushButton::clicked, this, &Widget_UserLogin::OnLoginTypeChange);
    connect(m_LBtnDeviceLogin, &QPushButton::clicked, this, &Widget_UserLogin::OnLoginTypeChange);

    connect(m_pBtnAccountLogin, &QPushButton::clicked, this, &Widget_UserLogin::loginResponse);
    connect(m_pBtnDeviceLogin, &QPushButton::clicked, this, &Widget_UserLogin::loginResponse);
    connect(m_pBtnClose, &QToolButton::clicked, this, &Widget_UserLogin::cancelResponse);
    connect(m_LabForgotPwd, &QLabel::linkActivated, this, &Widget_UserLogin::openUrl);
    connect(m_pEyeAction, &QAction::triggered, this, &Widget_UserLogin::ShowpassWord);
    connect(m_pDevEyeAction, &QAction::triggered, this, &Widget_UserLogin::ShowpassWord);
    // textEdited fires for the user's edits but not for setText. With textChanged, the setText
    // calls in FillPassword and OnAccountPwdEdit would call these handlers again.
    connect(m_EdtAccountName->lineEdit(), &QLineEdit::textEdited, this, &Widget_UserLogin::OnAccountNameChange);
    connect(m_EdtAccountPwd, &QLineEdit::textEdited, this, &Widget_UserLogin::OnAccountPwdEdit);
    connect(m_EdtAccountName, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Widget_UserLogin::OnUserComboxIndexChange);
    connect(m_EdtAccountName, &ZTComboBox::removeItemReq, this, &Widget_UserLogin::removeItemRspForUser);
    connect(m_EdtDeviceIP, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Widget_UserLogin::OnDevComboxIndexChange);
    connect(m_EdtDeviceIP, &ZTComboBox::removeItemReq, this, &Widget_UserLogin::removeItemRspForDev);
    connect(m_EdtDevicePwd, &QLineEdit::textEdited, this, &Widget_UserLogin::OnDevicePwdChange);
    connect(m_pProgressTimer, &QTimer::timeout, this, &Widget_UserLogin::OnTimeOut);
    // An expired timer passes false; a user pressing the button again during a login passes true
    // from loginResponse.
    connect(m_pLoginTimeoutTimer, &QTimer::timeout, this, [this] { OnLoginTimeOut(false); });
    connect(m_pLockTimer, &QTimer::timeout, this, &Widget_UserLogin::OnLockTick);
    connect(m_pCheckTimer, &QTimer::timeout, this, &Widget_UserLogin::OnCheckTimerTick);
    connect(m_pChangePwd, &widget_ChangePwd::changePwd, this, &Widget_UserLogin::recieveChangepwd);
    connect(m_pChangePwd, &widget_ChangePwd::encryChangePwd, this, &Widget_UserLogin::recvEncryPwdChange);
    // Queued, so the slot runs later from the event loop of the dialog's thread, even if the
    // signal is emitted on another thread such as the one the exchange reply comes in on. A direct
    // call would touch the widgets from that thread.
    connect(this, &Widget_UserLogin::sendnewRealP2p, this, &Widget_UserLogin::SendcgiParam, Qt::QueuedConnection);
    connect(this, &Widget_UserLogin::sendStopGetP2PID, this, &Widget_UserLogin::stopGetP2P, Qt::QueuedConnection);
    // Ticking automatic login also ticks the remember box; clearing it leaves the remember box as
    // it is.
    connect(m_pChkAutoLogin, &QCheckBox::stateChanged, this, [this](int state) {
        if (state == Qt::Checked)
            m_pChkRememberPwd->setChecked(true);
    });
    // Tab in the name fields goes to the password; the key reaches the
    // combo box's own line edit when it has the focus.
    for (QObject* o : std::initializer_list<QObject*>{m_EdtAccountName, m_EdtAccountName->lineEdit(), m_EdtDeviceName})
        o->installEventFilter(this);
    // The first key on a remembered password starts a new one (see
    // startFreshPassword).
    m_EdtAccountPwd->installEventFilter(this);
}

// Selects the candidate's row, or the first row when the candidate is not in the list. With three
// accounts and the second one as candidate, start ends as 1.
void Widget_UserLogin::fillAccountBox()
{
    // The password of the candidate first, then the names.
    FillPassword();
    // An index change signalled during the loop would replace m_candidate through
    // OnUserComboxIndexChange and upset the name comparison.
    m_EdtAccountName->blockSignals(true);
    int start = 0;
    for (int i = 0; i < m_accounts.size(); ++i) {
        m_EdtAccountName->insertItem(m_accounts[i]->Name, i, false);
        if (m_candidate && m_accounts[i]->Name == m_candidate->Name)
            start = i;
    }
    // Clearing the selection makes the later setCurrentIndex a real change, so its signal is sent
    // even when start is 0. That signal loads the candidate and its password field.
    m_EdtAccountName->setCurrentIndex(-1);
    m_EdtAccountName->blockSignals(false);
    if (m_EdtAccountName->getListWidgetCount() > 0)
        m_EdtAccountName->setCurrentIndex(start);
}

// Takes ownership of the record and deletes the previous one, so a pointer obtained from
// m_candidate must not be kept across this call. Null is allowed and means that no account
// matches.
void Widget_UserLogin::setCandidate(ZTUser* user)
{
    m_candidate.reset(user);
}

// True while the password field shows placeholders. Its text is then no password, and
// AccountloginResponse must use the candidate's stored form instead.
bool Widget_UserLogin::filledFromMemory() const
{
    return !m_pwdEdited && m_candidate && m_candidate->RememberPwd;
}

// Without a candidate only the password and the remember box are cleared; the name field keeps
// what the user typed. With one, the stored name is written back.
void Widget_UserLogin::FillPassword()
{
    if (!m_candidate) {
        m_pChkRememberPwd->setChecked(false);
        m_EdtAccountPwd->clear();
        return;
    }
    m_EdtAccountName->lineEdit()->setText(m_candidate->Name);
    if (m_candidate->RememberPwd) {
        m_pChkRememberPwd->setChecked(true);
        // Placeholders of the password's length: the password itself is
        // not stored anywhere the dialog could show it from.
        m_rememberedText = QString(qBound(1, m_candidate->PwdLength, m_EdtAccountPwd->length()), kPlaceholder);
        // The count is kept between 1 and the field's length(): a stored PwdLength of 0 still
        // shows one asterisk, so a remembered password never looks like an empty field.
        m_EdtAccountPwd->setText(m_rememberedText);
        // The eye may have been used for an earlier account, so the icon, the action and the echo
        // mode all go back to the masked state.
        m_pEyeAction->setIcon(themed("login/Invisible"));
        m_pEyeAction->setVisible(false);
        m_EdtAccountPwd->setEchoMode(QLineEdit::Password);
        // Arms the replacement again, so the next edit counts as the first one for this account.
        m_pwdEdited = false;
    } else {
        m_pChkRememberPwd->setChecked(false);
        m_EdtAccountPwd->clear();
    }
}

// An empty name, as for a row without text, leaves the candidate and the password field as they
// are.
void Widget_UserLogin::OnUserComboxIndexChange(int index)
{
    const QString name = m_EdtAccountName->itemTextAt(index);
    if (name.isEmpty())
        return;
    setCandidate(ZTUserTable().getUser(name));
    FillPassword();
}

// Runs on every edit of the name, so a half-typed name that matches no account drops the candidate
// and empties the password field until a full name matches.
void Widget_UserLogin::OnAccountNameChange(QString name)
{
    m_pLabTips->clear();
    setCandidate(ZTUserTable().getUser(name));
    FillPassword();
}

// The keys that startFreshPassword takes are dealt with before the field changes. What arrives
// here as a first edit is the rest, such as a paste or a cut.
void Widget_UserLogin::OnAccountPwdEdit(QString text)
{
    if (!m_candidate)
        return;
    if (!m_pwdEdited && m_candidate->RememberPwd) {
        m_pwdEdited = true;
        // The remembered password is replaced as a whole by what this edit
        // put in, wherever the cursor stood and whatever was selected: the
        // part of the text that is not the placeholders' common start or
        // end. A deletion leaves an empty field.
        const QString& old = m_rememberedText;
        // Example: ab pasted after the second of six asterisks gives **ab****. The prefix is 2,
        // the suffix 4, and the middle 8 - 2 - 4 = 2 characters, ab, are kept.
        int prefix = 0;
        while (prefix < old.size() && prefix < text.size() && old.at(prefix) == text.at(prefix))
            ++prefix;
        // The suffix may only use what the prefix left over, otherwise both could count the same
        // characters and the length would turn negative. With one of six asterisks cut, the prefix
        // is 5, the suffix 0 and the result empty.
        int suffix = 0;
        while (suffix < old.size() - prefix && suffix < text.size() - prefix
               && old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
            ++suffix;
        const QString typed = text.mid(prefix, text.size() - prefix - suffix);
        m_EdtAccountPwd->setText(typed);
        m_EdtAccountPwd->setCursorPosition(typed.size());
    }
    // Attached once; later edits find the action in place and only make it visible again.
    if (!m_EdtAccountPwd->actions().contains(m_pEyeAction))
        m_EdtAccountPwd->addAction(m_pEyeAction, QLineEdit::TrailingPosition);
    m_pEyeAction->setVisible(true);
}

// sender() tells which eye was clicked. When the method is called directly instead of by a signal,
// there is no sender, and the account field with its own eye is used.
void Widget_UserLogin::ShowpassWord()
{
    auto* action = qobject_cast<QAction*>(sender());
    ztLineEdit* field = action == m_pDevEyeAction ? m_EdtDevicePwd : m_EdtAccountPwd;
    if (!action)
        action = m_pEyeAction;
    if (field->echoMode() == QLineEdit::Password) {
        field->setEchoMode(QLineEdit::Normal);
        action->setIcon(themed("login/Visible"));
    } else {
        field->setEchoMode(QLineEdit::Password);
        action->setIcon(themed("login/Invisible"));
    }
}

// Any sender other than the device button leads to the account page.
void Widget_UserLogin::OnLoginTypeChange()
{
    m_pStack->setCurrentIndex(sender() == m_LBtnDeviceLogin ? 1 : 0);
}

// On the device page the same button starts and cancels: a press while a login or a check is
// running ends it instead of starting another.
void Widget_UserLogin::loginResponse()
{
    if (m_pStack->currentIndex() == 0) {
        AccountloginResponse();
        return;
    }
    m_realP2PID.clear();
    const QString address = m_EdtDeviceIP->currentText();
    const int port = m_EdtDevicePort->text().toInt();
    // -1 means that no real port is known. Only a true result together with another value skips
    // the check and goes straight to DeviceloginResponse.
    int realPort = -1;
    if (m_devLogins && m_devLogins->isNewDev(address, port, realPort) && realPort != -1) {
        if (m_pLoginTimeoutTimer->isActive())
            OnLoginTimeOut(true);
        else
            DeviceloginResponse(0);
        return;
    }
    if (m_pCheckTimer->isActive()) {
        OncgiTimeOut(true);
        return;
    }
    // Started before SendcgiParam, because a refusal inside that call stops this timer, and the
    // test after the call relies on that.
    m_pCheckTimer->start();
    m_pProgressTimer->start();
    SendcgiParam(QString());
    if (!m_pCheckTimer->isActive())
        return; // refused at once (an id kind without its exchange service)
    // Only reached once the check is under way, so a request refused at once leaves the fields
    // enabled.
    setDeviceInputsEnabled(false);
    m_pBtnDeviceLogin->setText(LoadStringFromID(28));
}

// Takes one of two routes: an untouched remembered password is checked and passed on in its stored
// form, while a typed one goes as plain text to userlogin. Each failure sets a tip and returns
// with the dialog still open.
void Widget_UserLogin::AccountloginResponse()
{
    // Written before any check, so even a failed attempt records the account page as the last
    // login type.
    ZTAppSettingItemBase::settings()->setValue(ZTAppSettings::instance()->lastLoginType.key(), false);
    Model_ServiceLocator::zt_nLoginType = 0;
    const QString name = m_EdtAccountName->currentText();
    const bool autoLogin = m_pChkAutoLogin->isChecked();
    const bool remember = m_pChkRememberPwd->isChecked();
    if (!m_candidate) {
        m_pLabTips->setText(LoadStringFromID(977));
        return;
    }
    ztAccountTableModel* users = Model_ServiceLocator::getUsers();
    bool ok = false;
    if (filledFromMemory()) {
        // After a password reset in this dialog the remembered form is out of date, so the
        // placeholders are refused and the new password has to be typed.
        if (m_resetDone || !(users && users->checkPwd(m_candidate.get()))) {
            m_pLabTips->setText(LoadStringFromID(976));
            return;
        }
        // users cannot be null here, since the test above returns in that case. StoredForm marks
        // the password as the record's saved form, in contrast to the typed text in the other
        // branch.
        ok = users->userlogin(name, m_candidate->LastLoginPwd, autoLogin, remember, m_switchUser, ZTUser::StoredForm);
    } else {
        ok = users && users->userlogin(name, m_EdtAccountPwd->text(), autoLogin, remember, m_switchUser);
    }
    if (!ok) {
        m_pLabTips->setText(LoadStringFromID(978));
        return;
    }
    emit doneRequest(ResultType_Done, nullptr);
}

// The link text is ignored. A reset needs a candidate whose Type is 0; otherwise a tip is shown
// and no dialog opens.
void Widget_UserLogin::openUrl(QString)
{
    if (!m_candidate) {
        m_pLabTips->setText(LoadStringFromID(979));
        return;
    }
    if (m_candidate->Type != 0) {
        m_pLabTips->setText(LoadStringFromID(980));
        return;
    }
    auto* reset = new Widget_ResetPwd(this);
    Dialog_Base frame(reset, LoadStringFromID(981), this, true, 0);
    // Lets OnPwdReset note a successful reset, which makes AccountloginResponse refuse the old
    // remembered password.
    connect(reset, &Widget_DialogBase::doneRequest, this, &Widget_UserLogin::OnPwdReset);
    if (frame.exec() == ResultType_Done)
        Msg().success(LoadStringFromID(982));
    else
        qCDebug(ztDebugLog) << "Password modification failed!";
}

void Widget_UserLogin::OnPwdReset(ResultType result, QObject*)
{
    if (result == ResultType_Done)
        m_resetDone = true;
}

void Widget_UserLogin::cancelResponse()
{
    // A device login in progress has a live connection to end (none yet).
    if (DeviceIteminfo* dev = Model_ServiceLocator::getDevForDevLogin())
        dev->logout();
    emit doneRequest(ResultType_Cancel, nullptr);
}

void Widget_UserLogin::removeItemRspForUser(qint64 id)
{
    ZTUserForCMSLoginTable().delUser(m_EdtAccountName->itemTextAt(id));
}

void Widget_UserLogin::setDefaultFouce()
{
    m_EdtAccountName->setFocus();
}

void Widget_UserLogin::lastLoginByDevice(bool byDevice)
{
    if (byDevice)
        m_pStack->setCurrentIndex(1);
}

bool Widget_UserLogin::IsAutoLogin() const
{
    return m_candidate && m_candidate->AutoLogin;
}

// Enter acts like the login button of the page in front. The event is ignored in every case, Enter
// included, so the parent widget gets to see it too.
void Widget_UserLogin::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        loginResponse();
    event->ignore();
}

bool Widget_UserLogin::startFreshPassword(QKeyEvent* key)
{
    if (m_pwdEdited || !m_candidate || !m_candidate->RememberPwd)
        return false;
    const bool erase = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    const QString text = key->text();
    // Combinations such as Ctrl+V go on to the field; the resulting change is then sorted out by
    // OnAccountPwdEdit.
    const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Tab, Enter and Escape carry control characters as their text, which isPrint rejects, so they
    // keep their usual effect and the placeholders stay.
    const bool typed = !shortcut && !text.isEmpty() && text.at(0).isPrint();
    if (!erase && !typed)
        return false;
    // Handled here, before the field inserts the key among the placeholders
    // (where the cursor or a selection happens to be) or cuts it off at the
    // length limit.
    m_pwdEdited = true;
    m_EdtAccountPwd->setText(erase ? QString() : text);
    m_EdtAccountPwd->setCursorPosition(m_EdtAccountPwd->text().size());
    // setText sends no textEdited, so the handler is called by hand. As m_pwdEdited is already
    // true, it skips the comparison and only brings up the eye.
    OnAccountPwdEdit(m_EdtAccountPwd->text());
    return true;
}

bool Widget_UserLogin::eventFilter(QObject* watched, QEvent* event)
{
    // A key that startFreshPassword takes is swallowed here and never reaches the field; others
    // follow the normal path.
    if (watched == m_EdtAccountPwd && event->type() == QEvent::KeyPress)
        return startFreshPassword(static_cast<QKeyEvent*>(event)) || Widget_DialogBase::eventFilter(watched, event);
    // Shift+Tab arrives as Key_Backtab and so keeps Qt's normal backward order.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        ztLineEdit* to = nullptr;
        if (watched == m_EdtAccountName || watched == m_EdtAccountName->lineEdit())
            to = m_EdtAccountPwd;
        else if (watched == m_EdtDeviceName)
            to = m_EdtDevicePwd;
        if (to) {
            to->setFocus(Qt::TabFocusReason);
            // Focus by Tab selects the whole text of a line edit; setting the cursor removes that
            // selection and places it at the end.
            to->setCursorPosition(to->text().size());
            return true;
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

void Widget_UserLogin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // Global coordinates, because the widget moves with its window during the drag and
        // positions relative to it would shift.
        m_dragFrom = event->globalPos();
    }
}

void Widget_UserLogin::mouseMoveEvent(QMouseEvent* event)
{
    // The button test also covers a release this widget did not receive: m_dragging may still be
    // true then, but nothing is moved.
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    // Sends the step since the last event, not the distance from the press, which is why
    // m_dragFrom is moved up afterwards. From (100,100) to (104,103) sends (4,3); going on to
    // (106,103) sends (2,0).
    emit moveMainWindowRequest(event->globalPos() - m_dragFrom);
    m_dragFrom = event->globalPos();
}

void Widget_UserLogin::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
}

// The empty override keeps the base class handler from running. The grid layout still follows the
// size, since Qt passes resize events to layouts separately.
void Widget_UserLogin::resizeEvent(QResizeEvent*)
{
}
