// The client's local user accounts as one table model and the service
// behind them: it picks the current user at start-up, logs operators in
// (also when another operator takes over the running program), adds,
// changes and deletes accounts with their channel rights and logs, and
// feeds the accounts page. Main thread only.
//
// Rows: every account (super user first) while the super user is logged in
// or before any login; while a sub user is logged in, that user alone, and
// the row is then the registry's current user object itself. All other row
// objects belong to the model.
#pragma once

#include "ztuser.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class QSortFilterProxyModel;
class TableViewSortProxy;

class ztAccountTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ztAccountTableModel(QObject* parent = nullptr);
    ~ztAccountTableModel() override;

    // Roles beyond the display role.
    static constexpr int kDeletableRole = Qt::UserRole + 1; // 257
    static constexpr int kCheckBoxRole = Qt::UserRole + 2;  // 258

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Check state of column 4 only; the index is one of the sorting proxy.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    virtual bool checkDelItem(const QModelIndex& index);

    // --- proxy helpers ---
    ZTUser* objectPointFromIndex(const QModelIndex& proxyIndex) const;
    QModelIndex getSourceIndex(const QModelIndex& index) const;
    QModelIndex mapToSourceIndex(const QModelIndex& index) const;
    QModelIndex mapFromSourceIndex(const QModelIndex& index) const;
    static QAbstractItemModel* getProxySourceModel(QAbstractItemModel* model);
    QSortFilterProxyModel* getTableModel();

    // --- accounts ---
    // First fill at start-up; the most recently logged-in account becomes
    // the current user.
    void InitData();
    // Reload of the rows for the current user.
    void Init();
    bool addUser(ZTUser* user);
    void ModifyUserInfo(int row, ZTUser* user);
    void ModifyCopyUserInfo(ZTUser* user);
    void updataUserInfo();
    void deleteUserInfo(int row);
    // False (and nothing deleted) when the super user is among the checked.
    bool deleteUsersInfo(QObject* caller);
    ZTUser* GetUserByRow(int row) const;
    // The row with that ID, or null.
    ZTUser* getUserByID(qint64 id) const;
    bool checkuser(const QString& name) const;
    void getAllUserName(QStringList& names) const;
    // New objects the caller owns.
    ZTUser* getSuperUser();
    QList<ZTUser*> getUserList();
    // Whether the password remembered at the last login is still the current one.
    bool checkPwd(ZTUser* user);
    void setUserAutoLogin(ZTUser* user);
    // Logs an operator in. secret: the typed password, or for a remembered
    // login (kind StoredForm) the account's stored LastLoginPwd. switching:
    // the dialog was opened in the running program to change the user.
    bool userlogin(const QString& name, const QString& secret, bool autoLogin, bool rememberPwd, bool switching,
                   ZTUser::SecretKind kind = ZTUser::TypedPassword);
    // Whether the typed password is the current user's (the screen lock).
    bool checkCurUserPwd(const QString& typed) const;
    void checkStateChange(int state);
    QList<ZTUser*> getCheckedItems() const { return m_checked; }
    void clearCheckedItems() { m_checked.clear(); }
    void removeCheckedItem(ZTUser* user) { m_checked.removeAll(user); }

    // The registry replaced its current user object: a row that was the old
    // one is reloaded.
    void curUserReplaced(ZTUser* old);

signals:
    void dataChangeToheader(Qt::CheckState state);
    void curUserChangeSingal();

private:
    bool currentIsSubUser() const;
    void clearRows();
    void fillAllRows();
    void emitHeaderState();
    void deleteLogsAndRights(const ZTUser& user);

    QList<ZTUser*> m_rows;
    // The row that is the registry's current user (not owned), or null.
    ZTUser* m_borrowed = nullptr;
    QList<ZTUser*> m_checked;
    QStringList m_headers;
    TableViewSortProxy* m_proxy = nullptr;
};
