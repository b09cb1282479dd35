/*
 * Adds an account or edits one in a single form: name, password, general rights as check boxes,
 * and eight rights per channel, shown one kind at a time in a channel tree. m_rights holds one
 * record per channel with all eight flags, while the tree shows just the flag numbered
 * m_nShownKind. CheckChannelRights therefore has to bring the ticks back into the records before
 * another kind is shown or the form is saved. Rights are stored on OK, except that OnBtnCopy
 * writes them at once to the accounts picked in Widget_Account_Copy.
 */
#include "widget_account_add.h"

#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_cipherstrength.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztchannelrightdelega.h"
#include "ztchannelrighttable.h"
#include "ztchanneldata.h"
#include "ztlineedit.h"
#include "ztlog.h"
#include "ztpasswordhash.h"
#include "zttreemodel.h"
#include "zttreemodelproxy.h"
#include "zttreeview.h"
#include "ztuser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Ties one check box to one general right. The member pointer lets the same table build the boxes,
// load them from an account, write them back and copy them to other accounts.
struct RightBox {
    const char* name;
    int text;
    quint8 ZTUser::*field;
    int row;
    int column;
    bool shown;
};

// The position here is also the index in m_rightBoxes, and Init hides boxes 9 and 10 by number. A
// row put in before them shifts those numbers, so Init must change with it.
const RightBox kRightBoxes[] = {
    {"m_pChkDevice", 1378, &ZTUser::DeviceOP, 2, 0, true},
    {"m_pChkLogOP", 915, &ZTUser::LogOP, 2, 1, true},
    {"m_pChkAlarmConfig", 917, &ZTUser::AlarmConfig, 2, 2, true},
    {"m_pChkEmapOP", 918, &ZTUser::EmapOP, 3, 0, true},
    {"m_pChkAttendanceOP", 1747, &ZTUser::AttendanceOP, 3, 1, true},
    {"m_pChkAISearchOP", 1677, &ZTUser::AISearchOP, 3, 2, true},
    {"m_pChkAISceneOP", 1679, &ZTUser::AISceneOP, 4, 0, true},
    {"m_pChkDataAnalyzeOP", 1678, &ZTUser::DataAnalyzeOP, 4, 1, true},
    {"m_pChkAIConfigOP", 1523, &ZTUser::AIConfigOP, 4, 2, true},
    {"m_pChkTopologyOP", 1851, &ZTUser::TopologyOP, 5, 0, false},
    {"m_pChkRecordOP", 916, &ZTUser::LocalRecScheOP, 5, 1, false},
};
// Counts the hidden boxes too, so 11 ticks are needed for the full state of the "all" box.
constexpr int kBoxCount = int(sizeof(kRightBoxes) / sizeof(kRightBoxes[0]));

// The position is the kind number that rightFlag takes, because the list row is used directly as
// the kind. Reordering these texts without the switch below would show one right and store
// another.
const int kKindTexts[Widget_Account_Add::kRightKinds] = {925, 926, 30, 207, 927, 928, 1126, 930};

// This is the shared model from the locator, not a copy owned by the form, and callers test it for
// null.
ztTreeModel* tree()
{
    return Model_ServiceLocator::getGroupModel();
}

} // namespace

// Returns a reference, so the same function reads and writes a flag. Kind 7 and any number outside
// 0 to 6 end at LocalPlayBack; OnListItemChanged keeps the kind in range.
bool& Widget_Account_Add::rightFlag(ZTChannelRight* r, int kind)
{
    switch (kind) {
    case 0: return r->LiveView;
    case 1: return r->PTZControl;
    case 2: return r->Capture;
    case 3: return r->Record;
    case 4: return r->Playback;
    case 5: return r->DownloadRecord;
    case 6: return r->RemoteRecord;
    default: return r->LocalPlayBack;
    }
}

Widget_Account_Add::Widget_Account_Add(bool add, ZTUser* account, int row, QWidget* parent)
    : Widget_DialogBase(parent), m_bAdd(add), m_nRow(add ? -1 : row), m_pAccount(account)
{
    // Without an account there is nothing to edit, so a null pointer turns the form into add mode
    // whatever the caller asked for. The new object belongs to the form until addUser accepts it.
    if (m_bAdd || !m_pAccount) {
        m_bAdd = true;
        m_nRow = -1;
        m_pAccount = new ZTUser;
        m_pAccount->ID = 0;
        m_pAccount->Type = 1;
        m_ownsAccount = true;
    }
    // The order matters. Init fills the widgets and creates the delegate that CreateConnection
    // connects, and its setCurrentRow must not yet reach OnListItemChanged, which would read the
    // tree before the rights are loaded.
    CreateWidget();
    Init();
    CreateConnection();
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    // Limits typing to letters and digits: "user1" can be entered, "user 1" cannot. The validator
    // does not alter a name put in by setText, and an emptied field is refused later by
    // checkInput.
    if (!(settings && settings->m_bFreeNameEdition))
        m_pEdtUserName->setValidator(
            new QRegExpValidator(QRegExp(QStringLiteral("^[A-Za-z0-9]+$"), Qt::CaseSensitive), m_pEdtUserName));
}

Widget_Account_Add::~Widget_Account_Add()
{
    qDeleteAll(m_rights);
    if (m_ownsAccount)
        delete m_pAccount;
}

void Widget_Account_Add::CreateWidget()
{
    setObjectName(QStringLiteral("Widget_Account_Add"));
    resize(560, 619);
    setMinimumWidth(560);
    auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    m_pLabRoleLeft = new QLabel(LoadStringFromID(908), this);
    named(m_pLabRoleLeft, "m_pLabRoleLeft");
    m_pLabRoleRight = new QLabel(this);
    named(m_pLabRoleRight, "m_pLabRoleRight");
    m_pLabUsername = new QLabel(LoadStringFromID(909), this);
    named(m_pLabUsername, "m_pLabUsername");
    m_pEdtUserName = new QLineEdit(this);
    named(m_pEdtUserName, "m_pEdtUserName");
    m_pEdtUserName->setMinimumSize(180, 30);
    m_pEdtUserName->setMaxLength(32);
    m_pLabCurPwd = new QLabel(LoadStringFromID(910), this);
    named(m_pLabCurPwd, "m_pLabCurPwd");
    m_pEdtCurPwd = new QLineEdit(this);
    named(m_pEdtCurPwd, "m_pEdtCurPwd");
    m_pEdtCurPwd->setEchoMode(QLineEdit::Password);
    m_pEdtCurPwd->setMinimumSize(180, 30);
    m_pLabNewPwd = new QLabel(LoadStringFromID(911), this);
    named(m_pLabNewPwd, "m_pLabNewPwd");
    m_pEdtNewPwd = new ztLineEdit(this);
    named(m_pEdtNewPwd, "m_pEdtNewPwd");
    m_pEdtNewPwd->setEchoMode(QLineEdit::Password);
    m_pEdtNewPwd->setMinimumSize(180, 30);
    m_pWidgetCipherStrength = new Widget_CipherStrength(this);
    named(m_pWidgetCipherStrength, "m_pWidgetCipherStrength");
    m_pLabConfirm = new QLabel(LoadStringFromID(912), this);
    named(m_pLabConfirm, "m_pLabConfirm");
    m_pEdtConfirm = new ztLineEdit(this);
    named(m_pEdtConfirm, "m_pEdtConfirm");
    m_pEdtConfirm->setEchoMode(QLineEdit::Password);
    m_pEdtConfirm->setMinimumSize(180, 30);
    m_pLabTips = new QLabel(this);
    // The object name is a shared one here, so the widget's own name goes into the zt_name
    // property. The buttons below do the same.
    m_pLabTips->setObjectName(QStringLiteral("LabelRedTip"));
    m_pLabTips->setProperty("zt_name", QStringLiteral("m_pLabTips"));

    auto* account = new QGridLayout;
    account->addWidget(m_pLabRoleLeft, 0, 0);
    account->addWidget(m_pLabRoleRight, 0, 1);
    account->addWidget(m_pLabUsername, 1, 0);
    account->addWidget(m_pEdtUserName, 1, 1);
    account->addWidget(m_pLabCurPwd, 2, 0);
    account->addWidget(m_pEdtCurPwd, 2, 1);
    account->addWidget(m_pLabNewPwd, 3, 0);
    account->addWidget(m_pEdtNewPwd, 3, 1);
    account->addWidget(m_pWidgetCipherStrength, 4, 1);
    account->addWidget(m_pLabConfirm, 5, 0);
    account->addWidget(m_pEdtConfirm, 5, 1);
    account->addWidget(m_pLabTips, 6, 0, 1, 2);
    auto* accountRow = new QHBoxLayout;
    accountRow->addStretch();
    accountRow->addLayout(account);
    accountRow->addStretch();

    m_pLabBaseRights = new QLabel(LoadStringFromID(913), this);
    named(m_pLabBaseRights, "m_pLabBaseRights");
    m_pChkAll = new QCheckBox(LoadStringFromID(795), this);
    named(m_pChkAll, "m_pChkAll");
    // The third state shows that some rights are ticked. A user's click can also land on it, which
    // OnChkAllClicked turns into a full tick.
    m_pChkAll->setTristate(true);
    auto* rights = new QGridLayout;
    rights->addWidget(m_pLabBaseRights, 0, 0);
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(m_pChkAll);
    allRow->addStretch();
    rights->addLayout(allRow, 1, 0, 1, 3);
    for (const RightBox& b : kRightBoxes) {
        auto* box = new QCheckBox(LoadStringFromID(b.text), this);
        box->setObjectName(QLatin1String(b.name));
        rights->addWidget(box, b.row, b.column);
        m_rightBoxes << box;
    }

    m_pLabChannelRights = new QLabel(LoadStringFromID(920), this);
    named(m_pLabChannelRights, "m_pLabChannelRights");
    m_pListRights = new QListWidget(this);
    named(m_pListRights, "m_pListRights");
    m_pListRights->setFocusPolicy(Qt::NoFocus);
    m_pLabChannel = new QLabel(LoadStringFromID(921), this);
    named(m_pLabChannel, "m_pLabChannel");
    m_pTreeGroup = new ZtTreeView(this);
    named(m_pTreeGroup, "m_pTreeGroup");
    m_pTreeGroup->header()->setDefaultSectionSize(20);
    m_pTreeGroup->header()->hide();
    auto* left = new QVBoxLayout;
    left->addWidget(m_pLabChannelRights);
    left->addWidget(m_pListRights);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pLabChannel);
    right->addWidget(m_pTreeGroup);
    auto* channels = new QHBoxLayout;
    channels->setSpacing(0);
    channels->addLayout(left);
    channels->addLayout(right);

    m_pBtnCopy = new QPushButton(LoadStringFromID(756), this);
    m_pBtnCopy->setProperty("zt_name", QStringLiteral("m_pBtnCopy"));
    m_pBtnDefault = new QPushButton(LoadStringFromID(922), this);
    m_pBtnDefault->setProperty("zt_name", QStringLiteral("m_pBtnDefault"));
    m_pBtnOk = new QPushButton(LoadStringFromID(754), this);
    m_pBtnOk->setProperty("zt_name", QStringLiteral("m_pBtnOk"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(9);
    buttons->addStretch();
    for (QPushButton* b : {m_pBtnCopy, m_pBtnDefault, m_pBtnOk}) {
        b->setMinimumWidth(100);
        b->setObjectName(QStringLiteral("tablebtn"));
        buttons->addWidget(b);
    }

    auto* main = new QGridLayout(this);
    main->addLayout(accountRow, 0, 0);
    main->addItem(new QSpacerItem(20, 20), 1, 0);
    main->addLayout(rights, 2, 0);
    main->addLayout(channels, 3, 0);
    main->addLayout(buttons, 4, 0);
}

// True when the password may be left blank: an existing account of a type other than 0 that is not
// the signed-in user's own. With no signed-in user the account counts as somebody else's.
bool Widget_Account_Add::keepsStoredPassword() const
{
    const ZTUser* cur = Model_ServiceLocator::getCurUser();
    return !m_bAdd && m_pAccount->Type != 0 && !(cur && cur->Name == m_pAccount->Name);
}

void Widget_Account_Add::Init()
{
    const ZTUser* cur = Model_ServiceLocator::getCurUser();
    ztTreeModel* model = tree();
    m_rightBoxes.at(9)->hide(); // topology
    if (m_bAdd) {
        m_pBtnCopy->hide();
        m_pLabRoleRight->setText(LoadStringFromID(923));
        m_pEdtCurPwd->hide();
        m_pLabCurPwd->hide();
        m_pLabNewPwd->setText(LoadStringFromID(177));
        if (model)
            model->SetItemDisable(false);
        OnChkAllClicked(true);
    } else {
        m_pBtnCopy->show();
        // The signals are not connected yet, and setChecked does not emit clicked anyway, so
        // OnChkRight is called by hand to keep m_nChecked in step. An account with four rights
        // ends with a count of 4 and a partly ticked "all" box.
        for (int i = 0; i < kBoxCount; ++i)
            if (m_pAccount->*(kRightBoxes[i].field)) {
                m_rightBoxes.at(i)->setChecked(true);
                OnChkRight(true);
            }
        m_pEdtUserName->setText(m_pAccount->Name);
        // The stored hash cannot be shown; empty fields keep it (OnBtnOk).
        const bool own = cur && cur->Name == m_pAccount->Name;
        // Hiding the current-password field also switches off its check, since checkInput verifies
        // it only while it is not hidden. It stays for the user's own account and for type 0,
        // whose name is locked as well.
        if (m_pAccount->Type != 0) {
            m_pLabRoleRight->setText(LoadStringFromID(923));
            if (!own) {
                m_pEdtCurPwd->hide();
                m_pLabCurPwd->hide();
            }
        } else {
            m_pLabRoleRight->setText(LoadStringFromID(924));
            m_pEdtUserName->setEnabled(false);
        }
        // Users cannot change their own rights. The disable flag sits in the shared tree model, so
        // it is set to true or false on each opening and does not carry over from the previous
        // form.
        const bool self = cur && cur->ID == m_pAccount->ID;
        if (model)
            model->SetItemDisable(self);
        if (self) {
            m_pChkAll->setEnabled(false);
            for (QCheckBox* b : m_rightBoxes)
                b->setEnabled(false);
            m_pBtnCopy->setEnabled(false);
            m_pBtnDefault->setEnabled(false);
        }
    }
    for (int text : kKindTexts)
        m_pListRights->addItem(LoadStringFromID(text));
    m_pListRights->setCurrentRow(0);

    m_pTreeGroup->setFocusPolicy(Qt::NoFocus);
    m_pTreeGroup->setIconSize(QSize(16, 16));
    m_pTreeGroup->setChannelDragEnabled(false);
    if (model) {
        m_pProxy = new ztTreeModelProxy(true, this);
        m_pProxy->setSortRole(Qt::DisplayRole);
        m_pProxy->setRexType(1);
        m_pProxy->setDynamicSortFilter(true);
        m_pProxy->setSourceModel(model);
        m_pProxy->update();
        m_pProxy->sortAToZ();
        m_pTreeGroup->setModel(m_pProxy);
        m_pTreeGroup->setProxyModel(m_pProxy);
        m_pTreeGroup->expandAll();
    }
    m_pDelegate = new ZTChannelRightDelega(m_pTreeGroup);
    m_pTreeGroup->setItemDelegate(m_pDelegate);

    // An empty result is filled with defaults by SetChannelRights. m_storedIds is taken before any
    // default record is added, so it names just the channels that already have a row; storeRights
    // needs that to choose between update and insert.
    m_rights = ZTChannelRightTable().getChannelRights(m_bAdd ? nullptr : m_pAccount);
    for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
        m_storedIds.insert(it.key());
    // A channel the account has no row for (an older database, a failed
    // insert) shows and gets the default rights, all of them, instead of
    // silently none; OK inserts its row.
    if (!m_rights.isEmpty() && model)
        for (auto it = model->channels().cbegin(); it != model->channels().cend(); ++it)
            if (!m_rights.contains(it.key())) {
                auto* r = new ZTChannelRight;
                r->initDefaultRight(m_pAccount->ID, it.key());
                m_rights.insert(it.key(), r);
            }
    SetChannelRights();

    m_rightBoxes.at(10)->hide(); // local record schedule
    // Comes after the add and edit branches so that it overrides their show() of the button.
    // Missing settings count as an edition without copying.
    ZTAppSettings* settings = Model_ServiceLocator::getSettings();
    if (!(settings && settings->m_bRightsCopyEdition))
        m_pBtnCopy->hide();
}

void Widget_Account_Add::CreateConnection()
{
    // Uses clicked, not toggled, so that only user actions change the count. The setChecked calls
    // in OnChkAllClicked would otherwise run OnChkRight for every box they change.
    for (QCheckBox* b : m_rightBoxes)
        connect(b, &QCheckBox::clicked, this, &Widget_Account_Add::OnChkRight);
    connect(m_pChkAll, &QCheckBox::clicked, this, &Widget_Account_Add::OnChkAllClicked);
    connect(m_pEdtNewPwd, &ztLineEdit::pwdChanged, m_pWidgetCipherStrength,
            &Widget_CipherStrength::onPasswordEditTextChange);
    connect(m_pBtnOk, &QPushButton::clicked, this, &Widget_Account_Add::OnBtnOk);
    connect(m_pBtnDefault, &QPushButton::clicked, this, &Widget_Account_Add::OnBtnDefault);
    connect(m_pBtnCopy, &QPushButton::clicked, this, &Widget_Account_Add::OnBtnCopy);
    connect(m_pListRights, &QListWidget::currentItemChanged, this, &Widget_Account_Add::OnListItemChanged);
    connect(m_pDelegate, &ZTChannelRightDelega::UpdataRightTree, this, &Widget_Account_Add::repaintTree);
}

void Widget_Account_Add::repaintTree()
{
    m_pTreeGroup->viewport()->update();
}

// With three states a click on an empty box moves it to partly ticked and reports checked as true.
// Setting the state again makes that a full tick, so the user never has to click twice. The hidden
// boxes follow along.
void Widget_Account_Add::OnChkAllClicked(bool checked)
{
    m_pChkAll->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    for (QCheckBox* b : m_rightBoxes)
        b->setChecked(checked);
    m_nChecked = checked ? kBoxCount : 0;
}

void Widget_Account_Add::OnChkRight(bool checked)
{
    m_nChecked += checked ? 1 : -1;
    updateChkAll();
}

// A count of 0 gives an empty box, 1 to 10 a partial one, and 11 a full one.
void Widget_Account_Add::updateChkAll()
{
    m_pChkAll->setCheckState(m_nChecked <= 0 ? Qt::Unchecked
                                             : (m_nChecked >= kBoxCount ? Qt::Checked : Qt::PartiallyChecked));
}

// Shows the flag of the current kind in the tree. Records whose channel the model no longer knows
// are skipped but stay in m_rights. With no records at all, every channel is ticked and gets a
// default record, so later calls take the first branch.
void Widget_Account_Add::SetChannelRights()
{
    ztTreeModel* model = tree();
    if (!model)
        return;
    if (!m_rights.isEmpty()) {
        for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it) {
            ztChannelData* c = model->getChForID(it.key());
            if (!c)
                continue;
            const QModelIndex i = model->getModelIndex(c);
            if (i.isValid())
                model->setData(i, rightFlag(it.value(), m_nShownKind) ? 2 : 0, 362);
        }
        repaintTree();
        return;
    }
    model->AllChannelCheck();
    repaintTree();
    for (auto it = model->channels().cbegin(); it != model->channels().cend(); ++it) {
        auto* r = new ZTChannelRight;
        r->initDefaultRight(m_pAccount->ID, it.key());
        m_rights.insert(it.key(), r);
    }
}

// The reverse of SetChannelRights: stores the ticks as the flag of the current kind and leaves the
// other seven alone. It walks the model's channels rather than the map, so a channel that appeared
// while the form was open gets a record too.
void Widget_Account_Add::CheckChannelRights()
{
    ztTreeModel* model = tree();
    if (!model)
        return;
    for (auto it = model->channels().cbegin(); it != model->channels().cend(); ++it) {
        ZTChannelRight* r = m_rights.value(it.key(), nullptr);
        // A record with another user ID is replaced by defaults, which drops the flags set for the
        // other kinds. OnBtnOk therefore renumbers the records of a new account before it calls
        // this.
        if (!r || r->UserID != m_pAccount->ID) {
            delete r;
            r = new ZTChannelRight;
            r->initDefaultRight(m_pAccount->ID, it.key());
        }
        // Any state other than 2 counts as not granted.
        rightFlag(r, m_nShownKind) = it.value()->m_nRightsCheck == 2;
        m_rights.insert(it.key(), r);
    }
}

void Widget_Account_Add::OnListItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    if (!current)
        return;
    // The ticks must be saved while m_nShownKind still names the old kind. Going from row 0 to row
    // 2, they are stored in LiveView first, and then Capture is shown; the other way round they
    // would overwrite Capture.
    CheckChannelRights();
    m_nShownKind = qBound(0, m_pListRights->row(current), kRightKinds - 1);
    SetChannelRights();
}

// Reports the first failure and changes the account only when every test has passed, so a refused
// form leaves it as it was. An unchanged name is not looked up, because the search would find the
// account itself.
bool Widget_Account_Add::checkInput()
{
    const QString pwd = m_pEdtNewPwd->text();
    const QString confirm = m_pEdtConfirm->text();
    const QString name = m_pEdtUserName->text();
    // Both fields must be empty to keep the old password. Text in the confirm field alone leaves
    // the password at 0 characters, and the length test refuses it.
    const bool keep = keepsStoredPassword() && pwd.isEmpty() && confirm.isEmpty();
    int failure = 0;
    if (!keep && pwd.size() < 8)
        failure = 1323;
    else if (pwd != confirm)
        failure = 943;
    else if (name != m_pAccount->Name && Model_ServiceLocator::getUsers() &&
             Model_ServiceLocator::getUsers()->checkuser(name))
        failure = 931;
    else if (name.isEmpty())
        failure = 932;
    else if (!m_pEdtCurPwd->isHidden() && !ZTPasswordHash::verify(m_pEdtCurPwd->text(), m_pAccount->Password))
        failure = 933;
    if (failure) {
        m_pLabTips->setText(LoadStringFromID(failure));
        return false;
    }
    m_pAccount->Name = name;
    if (!keep) {
        m_pAccount->Password = ZTPasswordHash::make(pwd);
        m_pAccount->PwdLength = pwd.size();
    }
    // Hidden boxes are written as well. They were loaded from the account, so their rights survive
    // an edit unless the "all" box or the default button changed them.
    for (int i = 0; i < kBoxCount; ++i)
        m_pAccount->*(kRightBoxes[i].field) = m_rightBoxes.at(i)->isChecked() ? 1 : 0;
    return true;
}

// Updates the channels that already have a row and inserts the others. With rows for 1 and 2 and
// rights for 1, 2 and 3, it updates 1 and 2 and inserts 3. The two maps only borrow the records;
// the caller still deletes them.
void Widget_Account_Add::storeRights(const ZTChannelRightMap& rights, const QSet<quint64>& stored)
{
    ZTChannelRightMap update, insert;
    // Both operands are lvalues of one type, so the conditional yields the map itself and insert
    // does not work on a copy.
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        (stored.contains(it.key()) ? update : insert).insert(it.key(), it.value());
    ZTChannelRightTable table;
    if (!update.isEmpty())
        table.setChannelRights(update);
    if (!insert.isEmpty())
        table.InsertChannelRights(insert);
}

void Widget_Account_Add::OnBtnOk()
{
    if (!checkInput())
        return;
    ztAccountTableModel* users = Model_ServiceLocator::getUsers();
    if (!users)
        return;
    if (m_bAdd) {
        // On failure the form stays open and still owns the account, so its destructor frees it.
        if (!users->addUser(m_pAccount)) {
            m_pLabTips->setText(LoadStringFromID(7700));
            return;
        }
        m_ownsAccount = false;
        // The records were made with the ID the account had before it was added. They must carry
        // the present one before CheckChannelRights compares them and before they are stored.
        for (ZTChannelRight* r : m_rights)
            r->UserID = m_pAccount->ID;
        CheckChannelRights();
        ZTChannelRightTable().InsertChannelRights(m_rights);
        if (ZTLog* log = ZTLog::instance())
            log->AddUserAccountOperation(m_pAccount->Name);
    } else {
        users->ModifyUserInfo(m_nRow, m_pAccount);
        // The ticks of the kind on screen are not in the records until now, since only a change of
        // the list row saves them.
        CheckChannelRights();
        storeRights(m_rights, m_storedIds);
        if (ZTLog* log = ZTLog::instance())
            log->ModifyUserAccountOperation(m_pAccount->Name);
    }
    emit doneRequest(ResultType_Confirm, nullptr);
}

// Sets the records and the tree together. If the tree kept its old ticks, the next
// CheckChannelRights would write them back over the shown kind. Nothing is stored until OK.
void Widget_Account_Add::OnBtnDefault()
{
    OnChkAllClicked(true);
    for (ZTChannelRight* r : m_rights)
        for (int k = 0; k < kRightKinds; ++k)
            rightFlag(r, k) = true;
    if (ztTreeModel* model = tree())
        model->AllChannelCheck();
    repaintTree();
}

void Widget_Account_Add::OnBtnCopy()
{
    ztAccountTableModel* users = Model_ServiceLocator::getUsers();
    if (!users)
        return;
    QList<ZTUser*> listed = users->getUserList();
    auto* content = new Widget_Account_Copy;
    // The source has to be set first, because getUserlist leaves it out of the table by name.
    content->setSourceUser(m_pAccount);
    content->getUserlist(listed);
    Dialog_Base dialog(content, LoadStringFromID(756), nullptr, true, 0);
    dialog.raise();
    dialog.activateWindow();
    dialog.setWindowStaysOnTopHint(true);
    const bool confirmed = dialog.exec() == ResultType_Confirm;
    QList<ZTUser*> chosen = confirmed ? content->chosen() : QList<ZTUser*>();
    // The listed objects are this method's to free. Those not picked are deleted here, which after
    // a cancel means all of them; the picked ones go to the model below.
    for (ZTUser* u : listed)
        if (!chosen.contains(u))
            delete u;
    if (!confirmed)
        return;
    ZTChannelRightTable table;
    for (ZTUser* u : chosen) {
        for (int i = 0; i < kBoxCount; ++i)
            u->*(kRightBoxes[i].field) = m_rightBoxes.at(i)->isChecked() ? 1 : 0;
        // Name and ID are saved now because the object is not touched again once the model has it.
        const QString name = u->Name;
        const qint64 id = u->ID;
        // The account's own rows, read before its object passes to the model.
        ZTChannelRightMap existing = table.getChannelRights(u);
        // Here the target's own rows decide between update and insert, not m_storedIds, which
        // describes the account in the form. The two may cover different channels.
        QSet<quint64> stored;
        for (auto it = existing.cbegin(); it != existing.cend(); ++it)
            stored.insert(it.key());
        qDeleteAll(existing);
        users->ModifyCopyUserInfo(u);
        ZTChannelRightMap copy;
        for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it) {
            // Each target needs its own records, since the user ID differs. They are temporary and
            // are deleted after storeRights, while m_rights stays unchanged.
            auto* r = new ZTChannelRight(*it.value(), nullptr);
            r->UserID = id;
            r->GroupChannelID = it.key();
            copy.insert(it.key(), r);
        }
        storeRights(copy, stored);
        qDeleteAll(copy);
        if (ZTLog* log = ZTLog::instance())
            log->ModifyUserAccountOperation(name);
    }
    Msg().success(LoadStringFromID(720));
}

// --- pick list -------------------------------------------------------------------

Widget_Account_Copy::Widget_Account_Copy(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Account_Copy"));
    resize(241, 352);
    m_pTable = new QTableWidget(this);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pBtnCancel = new QPushButton(LoadStringFromID(755), this);
    m_pBtnSave = new QPushButton(LoadStringFromID(757), this);
    m_pBtnCancel->setProperty("zt_name", QStringLiteral("m_pBtnCancel"));
    m_pBtnSave->setProperty("zt_name", QStringLiteral("m_pBtnSave"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSave->setObjectName(QStringLiteral("tablebtn"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(m_pBtnCancel);
    row->addWidget(m_pBtnSave);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_pTable);
    main->addLayout(row);
    connect(m_pBtnSave, &QPushButton::clicked, this, &Widget_Account_Copy::OnBtnSave);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &Widget_Account_Copy::OnBtnCancel);
}

// Lists the accounts that can receive the rights: not null, not the source and not type 0. The
// pointers are kept for OnBtnSave but not owned, so they must stay alive until the choice has been
// made.
void Widget_Account_Copy::getUserlist(QList<ZTUser*> accounts)
{
    m_listed = accounts;
    m_pTable->horizontalHeader()->hide();
    m_pTable->setShowGrid(false);
    m_pTable->setColumnCount(2);
    m_pTable->setColumnWidth(0, 20);
    // The name column takes what the 20 pixels of the tick column leave, and never less than 0: a
    // width of 100 gives 80, a width of 10 gives 0.
    m_pTable->setColumnWidth(1, qMax(0, m_pTable->width() - 20));
    m_pTable->setRowCount(0);
    for (ZTUser* u : accounts) {
        if (!u || (m_pSource && u->Name == m_pSource->Name) || u->Type == 0)
            continue;
        const int r = m_pTable->rowCount();
        m_pTable->insertRow(r);
        auto* check = new QTableWidgetItem;
        check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        check->setCheckState(Qt::Unchecked);
        m_pTable->setItem(r, 0, check);
        m_pTable->setItem(r, 1, new QTableWidgetItem(u->Name));
    }
}

void Widget_Account_Copy::OnBtnSave()
{
    m_chosen.clear();
    for (int r = 0; r < m_pTable->rowCount(); ++r) {
        if (m_pTable->item(r, 0)->checkState() != Qt::Checked)
            continue;
        const QString name = m_pTable->item(r, 1)->text();
        // Skipped accounts make table rows and list positions differ, so the account is found by
        // name. If the first two of three accounts are left out, the third is in row 0 but at
        // position 2 of the list.
        for (ZTUser* u : m_listed)
            if (u->Name == name)
                m_chosen << u;
    }
    emit doneRequest(ResultType_Confirm, nullptr);
}

// The result code alone tells OnBtnCopy to ignore the ticks; it does not ask for the chosen
// accounts after a cancel.
void Widget_Account_Copy::OnBtnCancel()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
