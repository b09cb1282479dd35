// The account editor: name, password, feature rights and the eight channel
// rights per channel, marked on the shared group and channel tree. Add mode
// makes a new ordinary account; change mode edits the accounts model's own
// object of a row and can copy the rights on show to other accounts.
//
// Passwords are kept only as hashes, so change mode never shows one: for
// another ordinary account the fields start empty and empty keeps the stored
// hash; a typed password passes the same checks as a new one.
#pragma once

#include "widget_dialogbase.h"
#include "ztchannelright.h"

#include <QSet>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class Widget_CipherStrength;
class ZTChannelRightDelega;
class ZTUser;
class ZtTreeView;
class ztLineEdit;
class ztTreeModelProxy;

class Widget_Account_Add : public Widget_DialogBase
{
    Q_OBJECT
public:
    Widget_Account_Add(bool add, ZTUser* account, int row, QWidget* parent = nullptr);
    ~Widget_Account_Add() override;

    static constexpr int kRightKinds = 8;
    // The flag of one kind (0 live view ... 7 local playback).
    static bool& rightFlag(ZTChannelRight* right, int kind);

    int shownKind() const { return m_nShownKind; }
    const ZTChannelRightMap& rightsMap() const { return m_rights; }

public slots:
    void OnBtnOk();
    void OnBtnDefault();
    void OnBtnCopy();
    void OnChkAllClicked(bool checked);
    void OnChkRight(bool checked);
    void OnListItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void OnRoleComChanged() {}

private:
    void CreateWidget();
    void CreateConnection();
    void Init();
    bool checkInput();
    void SetChannelRights();
    void CheckChannelRights();
    void updateChkAll();
    void repaintTree();
    // Stores the map's rights for the account: rows it has are updated, the
    // missing ones inserted.
    static void storeRights(const ZTChannelRightMap& rights, const QSet<quint64>& stored);
    bool keepsStoredPassword() const;

    bool m_bAdd = true;
    int m_nRow = -1;
    int m_nShownKind = 0;
    int m_nChecked = 0;
    ZTUser* m_pAccount = nullptr;
    bool m_ownsAccount = false;
    ZTChannelRightMap m_rights;
    // Channels whose rights row the account already has.
    QSet<quint64> m_storedIds;
    ztTreeModelProxy* m_pProxy = nullptr;
    ZTChannelRightDelega* m_pDelegate = nullptr;

    QLabel* m_pLabRoleLeft = nullptr;
    QLabel* m_pLabRoleRight = nullptr;
    QLabel* m_pLabUsername = nullptr;
    QLineEdit* m_pEdtUserName = nullptr;
    QLabel* m_pLabCurPwd = nullptr;
    QLineEdit* m_pEdtCurPwd = nullptr;
    QLabel* m_pLabNewPwd = nullptr;
    ztLineEdit* m_pEdtNewPwd = nullptr;
    Widget_CipherStrength* m_pWidgetCipherStrength = nullptr;
    QLabel* m_pLabConfirm = nullptr;
    ztLineEdit* m_pEdtConfirm = nullptr;
    QLabel* m_pLabTips = nullptr;
    QLabel* m_pLabBaseRights = nullptr;
    QCheckBox* m_pChkAll = nullptr;
    QList<QCheckBox*> m_rightBoxes;
    QLabel* m_pLabChannelRights = nullptr;
    QListWidget* m_pListRights = nullptr;
    QLabel* m_pLabChannel = nullptr;
    ZtTreeView* m_pTreeGroup = nullptr;
    QPushButton* m_pBtnCopy = nullptr;
    QPushButton* m_pBtnDefault = nullptr;
    QPushButton* m_pBtnOk = nullptr;
};

// The pick list of the accounts that take a copy of the edited rights.
class QTableWidget;
class Widget_Account_Copy : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_Account_Copy(QWidget* parent = nullptr);

    void setSourceUser(ZTUser* source) { m_pSource = source; }
    void getUserlist(QList<ZTUser*> accounts);
    QList<ZTUser*> chosen() const { return m_chosen; }
    QTableWidget* table() const { return m_pTable; }

public slots:
    void OnBtnSave();
    void OnBtnCancel();

private:
    ZTUser* m_pSource = nullptr;
    QList<ZTUser*> m_listed;
    QList<ZTUser*> m_chosen;
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    QPushButton* m_pBtnSave = nullptr;
};
