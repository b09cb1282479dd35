#include "ztaccounttablemodel.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "tableviewsortproxy.h"
#include "ztalarmlogtable.h"
#include "ztchanneldata.h"
#include "ztchannelrighttable.h"
#include "ztlog.h"
#include "ztoperationlogtable.h"
#include "ztpasswordhash.h"
#include "ztshellhost.h"
#include "ztsystemlogtable.h"
#include "zttreemodel.h"
#include "ztusertable.h"

#include <QCoreApplication>

#include <memory>

ztAccountTableModel::ztAccountTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    qRegisterMetaType<Qt::CheckState>("Qt::CheckState");
    m_headers << LoadStringFromID(157) << LoadStringFromID(303) << LoadStringFromID(908) << LoadStringFromID(817)
              << QCoreApplication::translate("ztAccountTableModel", " ");
}

ztAccountTableModel::~ztAccountTableModel()
{
    clearRows();
}

bool ztAccountTableModel::currentIsSubUser() const
{
    const ZTUser* cur = Model_ServiceLocator::getCurUser();
    return cur && cur->Type == 1;
}

void ztAccountTableModel::clearRows()
{
    m_checked.clear();
    for (ZTUser* u : m_rows)
        if (u != m_borrowed)
            delete u;
    m_rows.clear();
    m_borrowed = nullptr;
}

void ztAccountTableModel::fillAllRows()
{
    ZTUserTable table;
    if (ZTUser* super = table.getSuperUser())
        m_rows << super;
    m_rows << table.getSubUsers();
}

// --- item model -----------------------------------------------------------------

QModelIndex ztAccountTableModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column, m_rows.at(row));
}

int ztAccountTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int ztAccountTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return currentIsSubUser() ? 4 : 5;
}

QVariant ztAccountTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const ZTUser* u = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return index.row() + 1;
        case 1: return u->Name;
        case 2: return LoadStringFromID(u->Type == 0 ? 924 : 923);
        default: return QVariant();
        }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (index.column() == 4)
            return u->checkState;
        return QVariant();
    case kDeletableRole: {
        const ZTUser* cur = Model_ServiceLocator::getCurUser();
        return u->Type == 1 && !(cur && cur->ID == u->ID);
    }
    case kCheckBoxRole:
        return !(u->Name == QLatin1String("admin") || u->ID == 1);
    default:
        return QVariant();
    }
}

bool ztAccountTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !value.isValid() || !index.isValid())
        return false;
    const QModelIndex source = mapToSourceIndex(index);
    ZTUser* u = source.isValid() ? m_rows.value(source.row(), nullptr) : nullptr;
    if (!u)
        return false;
    const int v = value.toInt();
    if (v == Qt::Unchecked) {
        u->checkState = 0;
        m_checked.removeAll(u);
    } else if (v == Qt::Checked) {
        u->checkState = 2;
        if (!m_checked.contains(u))
            m_checked << u;
    }
    emit dataChanged(source, source, {Qt::CheckStateRole});
    emitHeaderState();
    return true;
}

QVariant ztAccountTableModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QVariant();
    return m_headers.value(section);
}

Qt::ItemFlags ztAccountTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 4)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

bool ztAccountTableModel::checkDelItem(const QModelIndex&)
{
    return true;
}

// --- proxy helpers ----------------------------------------------------------------

QSortFilterProxyModel* ztAccountTableModel::getTableModel()
{
    if (!m_proxy) {
        m_proxy = new TableViewSortProxy(this);
        m_proxy->setSourceModel(this);
        m_proxy->setDynamicSortFilter(true);
    }
    return m_proxy;
}

QModelIndex ztAccountTableModel::mapToSourceIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    if (index.model() == this)
        return index;
    if (m_proxy && index.model() == m_proxy)
        return m_proxy->mapToSource(index);
    return QModelIndex();
}

QModelIndex ztAccountTableModel::getSourceIndex(const QModelIndex& index) const
{
    return mapToSourceIndex(index);
}

QModelIndex ztAccountTableModel::mapFromSourceIndex(const QModelIndex& index) const
{
    if (!index.isValid() || !m_proxy || index.model() != this)
        return QModelIndex();
    return m_proxy->mapFromSource(index);
}

QAbstractItemModel* ztAccountTableModel::getProxySourceModel(QAbstractItemModel* model)
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(model);
    return proxy ? proxy->sourceModel() : nullptr;
}

ZTUser* ztAccountTableModel::objectPointFromIndex(const QModelIndex& proxyIndex) const
{
    const QModelIndex source = mapToSourceIndex(proxyIndex);
    return source.isValid() ? static_cast<ZTUser*>(source.internalPointer()) : nullptr;
}

// --- accounts -----------------------------------------------------------------------

void ztAccountTableModel::InitData()
{
    beginResetModel();
    clearRows();
    fillAllRows();
    endResetModel();
    ZTUserTable table;
    const QStringList recent = table.getRecentUserNames();
    if (recent.isEmpty())
        return;
    std::unique_ptr<ZTUser> user(table.getUser(recent.first()));
    if (user)
        Model_ServiceLocator::setCurUser(user.get());
}

void ztAccountTableModel::Init()
{
    ZTUser* cur = Model_ServiceLocator::getCurUser();
    if (!cur)
        return;
    beginResetModel();
    clearRows();
    if (cur->Type == 1) {
        m_rows << cur;
        m_borrowed = cur;
    } else {
        fillAllRows();
    }
    endResetModel();
}

void ztAccountTableModel::curUserReplaced(ZTUser* old)
{
    if (!old || old != m_borrowed)
        return;
    // The row object is about to go: reload for the new current user.
    beginResetModel();
    m_rows.removeAll(old);
    m_checked.removeAll(old);
    m_borrowed = nullptr;
    clearRows();
    endResetModel();
    Init();
}

bool ztAccountTableModel::addUser(ZTUser* user)
{
    if (!user || !ZTUserTable().addUser(user))
        return false;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    user->setParent(nullptr);
    m_rows << user;
    endInsertRows();
    return true;
}

void ztAccountTableModel::ModifyUserInfo(int row, ZTUser* user)
{
    if (!user)
        return;
    ZTUserTable().modifyUser(*user);
    if (ZTUser* r = m_rows.value(row, nullptr))
        r->Name = user->Name;
    beginResetModel();
    endResetModel();
    emitHeaderState();
}

void ztAccountTableModel::ModifyCopyUserInfo(ZTUser* user)
{
    if (!user)
        return;
    ZTUserTable().modifyUser(*user);
    beginResetModel();
    for (int i = 0; i < m_rows.size(); ++i) {
        ZTUser* r = m_rows.at(i);
        if (r == user || r->Name != user->Name)
            continue;
        m_checked.removeAll(r);
        if (r != m_borrowed)
            delete r;
        m_rows[i] = user;
    }
    endResetModel();
    emitHeaderState();
}

void ztAccountTableModel::updataUserInfo()
{
    beginResetModel();
    endResetModel();
    emitHeaderState();
}

void ztAccountTableModel::deleteLogsAndRights(const ZTUser& user)
{
    ZTChannelRightTable().deleteUserRights(user.ID);
    ZTAlarmLogTable().deleteAlarmLogsByUserID(user.ID);
    ZTSystemLogTable().deleteSystemLogsByUserID(user.ID);
    ZTOperationLogTable().deleteOperationLogsByUserID(user.ID);
}

void ztAccountTableModel::deleteUserInfo(int row)
{
    beginResetModel();
    ZTUser* u = m_rows.value(row, nullptr);
    if (u) {
        const ZTUser copy(*u);
        ZTUserTable().deleteUser(copy.Name);
        deleteLogsAndRights(copy);
        if (ZTLog* log = ZTLog::instance())
            log->DelUserAccountOperation(copy.Name);
        m_rows.removeAt(row);
        m_checked.removeAll(u);
        if (u != m_borrowed)
            delete u;
        else
            m_borrowed = nullptr;
    }
    endResetModel();
}

bool ztAccountTableModel::deleteUsersInfo(QObject*)
{
    // The super user is the first row: nothing is removed before it is met.
    for (const ZTUser* u : m_rows)
        if (u->checkState == 2 && u->Type == 0)
            return false;
    QStringList names;
    for (int i = m_rows.size() - 1; i >= 0; --i) {
        ZTUser* u = m_rows.at(i);
        if (u->checkState != 2)
            continue;
        names.prepend(u->Name);
        m_rows.removeAt(i);
        m_checked.removeAll(u);
        if (u != m_borrowed)
            delete u;
        else
            m_borrowed = nullptr;
    }
    if (names.isEmpty())
        return true;
    ZTUserTable table;
    for (const QString& name : names) {
        std::unique_ptr<ZTUser> u(table.getUser(name));
        if (u)
            deleteLogsAndRights(*u);
        if (ZTLog* log = ZTLog::instance())
            log->DelUserAccountOperation(name);
        table.deleteUser(name);
    }
    beginResetModel();
    endResetModel();
    emitHeaderState();
    return true;
}

ZTUser* ztAccountTableModel::GetUserByRow(int row) const
{
    return m_rows.value(row, nullptr);
}

ZTUser* ztAccountTableModel::getUserByID(qint64 id) const
{
    for (ZTUser* u : m_rows)
        if (u->ID == id)
            return u;
    return nullptr;
}

bool ztAccountTableModel::checkuser(const QString& name) const
{
    for (const ZTUser* u : m_rows)
        if (u->Name == name)
            return true;
    return false;
}

void ztAccountTableModel::getAllUserName(QStringList& names) const
{
    for (const ZTUser* u : m_rows)
        names << u->Name;
}

ZTUser* ztAccountTableModel::getSuperUser()
{
    return ZTUserTable().getSuperUser();
}

QList<ZTUser*> ztAccountTableModel::getUserList()
{
    return ZTUserTable().getSubUsers();
}

bool ztAccountTableModel::checkPwd(ZTUser* user)
{
    return user && !user->Password.isEmpty() && user->LastLoginPwd == user->Password;
}

bool ztAccountTableModel::checkCurUserPwd(const QString& typed) const
{
    const ZTUser* cur = Model_ServiceLocator::getCurUser();
    return cur && ZTPasswordHash::verify(typed, cur->Password);
}

void ztAccountTableModel::setUserAutoLogin(ZTUser* user)
{
    if (!user)
        return;
    for (ZTUser* u : m_rows)
        if (u->ID == user->ID)
            u->AutoLogin = user->AutoLogin;
    ZTUser* cur = Model_ServiceLocator::getCurUser();
    if (cur && cur->ID == user->ID)
        cur->AutoLogin = user->AutoLogin;
}

bool ztAccountTableModel::userlogin(const QString& name, const QString& secret, bool autoLogin, bool rememberPwd,
                                    bool switching, ZTUser::SecretKind kind)
{
    std::unique_ptr<ZTUser> user(ZTUser::login(name, secret, autoLogin, rememberPwd, kind));
    if (!user)
        return false;
    ZTLog* log = ZTLog::instance();
    const ZTUser* cur = Model_ServiceLocator::getCurUser();
    if (!switching || !cur || cur->Name.isEmpty() || cur->Name == name) {
        Model_ServiceLocator::setCurUser(user.get());
        Init();
        if (log)
            log->UserLogin();
        return true;
    }
    // Another operator takes over: the live windows of the previous one stop.
    QList<ztChannelData*> open;
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        for (ztChannelData* c : tree->getmChannel()) {
            const int s = c ? c->m_nPreviewStatus : 0;
            if (s == 2 || s == 3 || s == 5)
                open << c;
        }
    }
    if (!open.isEmpty()) {
        ZTShellHost* host = ZTShellHost::instance();
        if (!host || !host->confirm(LoadStringFromID(277), LoadStringFromID(1133)))
            return false;
        for (ztChannelData* c : open)
            host->stopLiveWindows(c);
    }
    if (log)
        log->UserLogoff();
    Model_ServiceLocator::setCurUser(user.get());
    Init();
    if (log)
        log->UserLogin();
    emit curUserChangeSingal();
    return true;
}

void ztAccountTableModel::checkStateChange(int state)
{
    beginResetModel();
    for (int i = 1; i < m_rows.size(); ++i)
        m_rows.at(i)->checkState = quint8(state);
    m_checked.clear();
    if (state == 2)
        for (int i = 1; i < m_rows.size(); ++i)
            m_checked << m_rows.at(i);
    endResetModel();
}

void ztAccountTableModel::emitHeaderState()
{
    int checked = 0;
    for (const ZTUser* u : m_rows)
        if (u->checkState == 2)
            ++checked;
    Qt::CheckState s = Qt::Unchecked;
    if (checked > 0)
        s = checked == m_rows.size() ? Qt::Checked : Qt::PartiallyChecked;
    emit dataChangeToheader(s);
}
