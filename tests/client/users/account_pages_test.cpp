// The accounts page and the account editor on real databases ("base" read
// back with the sqlcipher tool): who sees what, deletes, validation, channel
// rights per kind, copies and change mode.
#include "inprocess_test.h"

#include "dialog_base.h"
#include "fake_devices.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "widget_account_add.h"
#include "widget_account_table.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztchannelrightdelega.h"
#include "ztchanneldata.h"
#include "ztcheckboxheaderview.h"
#include "ztgroupdata.h"
#include "ztlineedit.h"
#include "ztpasswordhash.h"
#include "zttreemodel.h"
#include "ztuser.h"
#include "ztusertable.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

using clienttest::ModalAnswerer;
using zt_fake::ClientDatabases;
using zt_fake::FakeDevices;

namespace {

// Searches all descendants, not the root itself, and returns the first whose object name or
// zt_name property matches. The result is null when nothing does, and most callers dereference it
// at once, so renaming a widget in a page means renaming it here too.
template <class T>
T* byName(QWidget* root, const QString& name)
{
    for (T* w : root->findChildren<T*>())
        if (w->objectName() == name || w->property("zt_name").toString() == name)
            return w;
    return nullptr;
}

// Every test starts from the same tree: group 1 "All" holds group 101 "NVR", which holds channels
// 1000, 1001 and 1002. Accounts are not created here; each test adds its own and then logs in.
class AccountPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use model
        // without checking it.
        ASSERT_TRUE(db.ok());
        model = Model_ServiceLocator::getUsers();
        ASSERT_TRUE(model);
        ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
        top = fakes.addGroup(1, QStringLiteral("All"));
        top->setTreeItemType(1);
        fakes.attach(tree->getRoot(), top);
        ztGroupData* g = fakes.addGroup(101, QStringLiteral("NVR"));
        g->setTreeItemType(2);
        fakes.attach(top, g);
        for (int c = 0; c < 3; ++c) {
            // The ids come out as 1000, 1001 and 1002, all in group 101. The expected rights
            // strings below name these numbers.
            ztChannelData* ch = fakes.addChannel(quint64(1000 + c), nullptr, c, 101);
            ch->setTreeItemType(3);
            fakes.attach(g, ch);
        }
        tree->SetItemDisable(false);
    }
    // The settings object comes from the service locator and outlives a single test, so a switch
    // turned on in one would otherwise still be on in the next.
    void TearDown() override
    {
        if (ZTAppSettings* s = Model_ServiceLocator::getSettings()) {
            s->m_bRightsCopyEdition = false;
            s->m_bFreeNameEdition = false;
        }
    }

    // Writes the account straight to the table, past the model, and returns the id that addUser
    // filled in. The password is always the name plus "-password", which loginAs counts on. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    qint64 add(const QString& name, int type, const QString& lastLogin = QString())
    {
        ZTUser u;
        u.Name = name;
        u.Type = quint8(type);
        u.Password = ZTPasswordHash::make(name + "-password");
        u.LastLoginTime = lastLogin;
        EXPECT_TRUE(ZTUserTable().addUser(&u));
        return u.ID;
    }
    // Call this after the accounts have been added: they bypass the model, so InitData runs before
    // the login looks for the name.
    void loginAs(const QString& name)
    {
        model->InitData();
        ASSERT_TRUE(model->userlogin(name, name + "-password", false, false, true));
    }
    // Returns one line per user and channel, with the eight rights as digits in the order of the
    // columns. The position of a digit matches the row in the editor's rights list: 11101111 lacks
    // row 3, Record. The flush comes first because the rows are read by a separate tool.
    QString rights(const QString& where = QString())
    {
        ClientDatabases::flush();
        return db
            .sqlcipher(QStringLiteral("SELECT UserID || ':' || GroupChannelID || ':' || LiveView || PTZControl || "
                                      "Capture || Record || Playback || DownloadRecord || RemoteRecord || "
                                      "LocalPlayBack FROM TChannelRight %1 ORDER BY UserID, GroupChannelID;")
                           .arg(where))
            .trimmed();
    }
    // Types key by key instead of calling setText, since setText bypasses a validator and would
    // let through characters a user cannot enter.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // Declared before fakes, so it is built first and destroyed last.
    ClientDatabases db{clienttest::appDir()};
    FakeDevices fakes;
    ztGroupData* top = nullptr;
    ztAccountTableModel* model = nullptr;
};

} // namespace

TEST_F(AccountPagesTest, ASubUserSeesOnlyHimselfWithoutAddOrDelete)
{
    add("admin", 0);
    add("guard", 1);
    add("night", 1);
    loginAs("guard");
    Widget_Account_Table page;
    EXPECT_FALSE(page.addButton()->isEnabled());
    EXPECT_FALSE(page.deleteButton()->isEnabled());
    QAbstractItemModel* shown = page.tableView()->model();
    // Three accounts exist, but the sub user gets a single row, his own.
    ASSERT_EQ(shown->rowCount(), 1);
    EXPECT_EQ(shown->index(0, 1).data().toString(), "guard");
    // The check boxes sit in column 4 for the super user, so fewer than five columns means that
    // there is nothing to tick.
    EXPECT_LT(shown->columnCount(), 5);

    // The page is not rebuilt: the one already open has to follow the new login and enable its
    // buttons.
    loginAs("admin");
    EXPECT_TRUE(page.addButton()->isEnabled());
    EXPECT_TRUE(page.deleteButton()->isEnabled());
}

TEST_F(AccountPagesTest, TheSuperUsersRowHasNoBoxAndNoDeleteAndHeaderTickSkipsIt)
{
    add("admin", 0);
    add("guard", 1);
    add("night", 1);
    loginAs("admin");
    Widget_Account_Table page;
    // The page needs a real size and has to be shown, as the header click below is aimed at a
    // position taken from its layout.
    page.resize(697, 444);
    page.show();
    QAbstractItemModel* shown = page.tableView()->model();
    ASSERT_EQ(shown->rowCount(), 3);
    // Row 0 is admin. Column 3 holds the row buttons and column 4 the check box.
    EXPECT_FALSE(shown->index(0, 4).data(ztAccountTableModel::kCheckBoxRole).toBool());
    EXPECT_FALSE(shown->index(0, 3).data(ztAccountTableModel::kDeletableRole).toBool());
    EXPECT_TRUE(shown->index(1, 3).data(ztAccountTableModel::kDeletableRole).toBool());

    // Nothing checked: the delete button refuses with 938.
    page.deleteCheckedRows();
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(938));

    ZtCheckBoxHeaderView* header = page.tableView()->getHeaderView();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->checkBoxRect().center());
    EXPECT_EQ(header->checkState(), Qt::Checked);
    // The values are those of Qt::CheckState: 0 is unchecked and 2 is checked.
    EXPECT_EQ(shown->index(0, 4).data(Qt::CheckStateRole).toInt(), 0);
    EXPECT_EQ(shown->index(1, 4).data(Qt::CheckStateRole).toInt(), 2);
    EXPECT_EQ(shown->index(2, 4).data(Qt::CheckStateRole).toInt(), 2);

    // The super user checked too: the model refuses, 941, nothing deleted.
    model->setData(shown->index(0, 4), 2, Qt::CheckStateRole);
    {
        // The answerer has to exist before the call, because the confirmation is modal and the
        // call does not return until it is answered.
        ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        page.deleteCheckedRows();
    }
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(941));
    // Refusal covers the whole selection: guard and night were ticked as well, yet all three
    // accounts remain.
    EXPECT_EQ(db.sqlcipher("SELECT count(*) FROM TUser;").trimmed(), "3");

    // Only admin is unticked. The other two still carry their ticks from the header click, so the
    // next call deletes both.
    model->setData(shown->index(0, 4), 0, Qt::CheckStateRole);
    QSignalSpy wait(&page, &Widget_Account_Table::StartWaitForDialgRequest);
    {
        ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        page.deleteCheckedRows();
    }
    // One request covers the whole batch, not one for each deleted account.
    EXPECT_EQ(wait.count(), 1);
    EXPECT_EQ(db.sqlcipher("SELECT Name FROM TUser;").trimmed(), "admin");
}

TEST_F(AccountPagesTest, TheRowDeleteButtonRemovesTheAccountWithItsRightsAndLogsAfterSorting)
{
    add("admin", 0);
    add("guard", 1);
    const qint64 bravo = add("bravo", 1);
    loginAs("admin");
    int rc = 0;
    // Gives bravo a rights row, so that there is something to remove together with the account.
    db.sqlcipher(QString("INSERT INTO TChannelRight (UserID, GroupChannelID) VALUES (%1, 1000);").arg(bravo), &rc);
    ASSERT_EQ(rc, 0);
    Widget_Account_Table page;
    page.resize(697, 444);
    page.show();
    AccountCheckBoxTableView* view = page.tableView();
    // Sorting makes view rows and model rows disagree: view row 1 is now bravo, while model row 1
    // is guard. A delete that used the view's row number unmapped would remove the wrong account.
    view->sortByColumn(1, Qt::DescendingOrder); // guard, bravo, admin
    QAbstractItemModel* shown = view->model();
    ASSERT_EQ(shown->index(1, 1).data().toString(), "bravo");
    const QRect cell = view->visualRect(shown->index(1, 3));
    // Index 1 is the delete button. The rectangle is worked out from the cell's place after
    // sorting, so it has to be taken after sortByColumn.
    const QRect del = view->btnDelegate()->buttonRect(cell, 1);
    {
        ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, del.center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, del.center());
        EXPECT_EQ(yes.seen(), 1);
        EXPECT_EQ(yes.titles().value(0), LoadStringFromID(940));
    }
    ClientDatabases::flush();
    EXPECT_EQ(db.sqlcipher("SELECT Name FROM TUser ORDER BY Name;").trimmed(), "admin\nguard");
    EXPECT_EQ(rights(QString("WHERE UserID = %1").arg(bravo)), "");
    // View row 0 shows the edit button only.
    const QRect first = view->btnDelegate()->buttonRect(view->visualRect(shown->index(0, 3)), 1);
    ModalAnswerer none([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(none.seen(), 0);
}

TEST_F(AccountPagesTest, TheEditorValidatesInItsOrder)
{
    add("admin", 0);
    add("guard", 1);
    loginAs("admin");
    struct Case {
        QString name, pwd, confirm;
        int text;
    };
    // Each row gets past the checks named before it and still breaks a later one, which pins the
    // order. The first has seven characters, a different confirmation and no name, and only the
    // length is reported; with eight characters the length passes.
    const Case cases[] = {
        {"", "short7x", "other", 1323},        // length first, whatever else
        {"", "eightch8", "eightch9", 943},     // then the confirmation
        {"guard", "eightch8", "eightch8", 931}, // then a name in use (exact)
        {"", "eightch8", "eightch8", 932},     // then an empty name
    };
    for (const Case& c : cases) {
        // A new account is edited with true, no user and row -1. Change mode, used in later tests,
        // passes false, the user and his row.
        Widget_Account_Add editor(true, nullptr, -1);
        type(byName<QLineEdit>(&editor, "m_pEdtUserName"), c.name);
        type(byName<QLineEdit>(&editor, "m_pEdtNewPwd"), c.pwd);
        type(byName<QLineEdit>(&editor, "m_pEdtConfirm"), c.confirm);
        QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
        editor.OnBtnOk();
        EXPECT_EQ(byName<QLabel>(&editor, "m_pLabTips")->text(), LoadStringFromID(c.text)) << c.text;
        // A refused entry must leave the dialog open, so no done signal may be sent.
        EXPECT_EQ(done.count(), 0);
    }
    // Another letter case is another name; a dot cannot be typed.
    Widget_Account_Add editor(true, nullptr, -1);
    type(byName<QLineEdit>(&editor, "m_pEdtUserName"), "Gua.rd");
    EXPECT_EQ(byName<QLineEdit>(&editor, "m_pEdtUserName")->text(), "Guard");
    type(byName<QLineEdit>(&editor, "m_pEdtNewPwd"), "eightch8");
    type(byName<QLineEdit>(&editor, "m_pEdtConfirm"), "eightch8");
    QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
    editor.OnBtnOk();
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(db.sqlcipher("SELECT count(*) FROM TUser WHERE Name = 'Guard';").trimmed(), "1");
    // Never the typed password in clear.
    EXPECT_EQ(db.sqlcipher("SELECT count(*) FROM TUser WHERE Password LIKE '%eightch8%';").trimmed(), "0");
}

TEST_F(AccountPagesTest, ANewAccountGetsEveryRightOnEveryChannelAndOneKindCanBeUnmarked)
{
    add("admin", 0);
    loginAs("admin");
    {
        Widget_Account_Add editor(true, nullptr, -1);
        EXPECT_EQ(byName<QCheckBox>(&editor, "m_pChkAll")->checkState(), Qt::Checked);
        type(byName<QLineEdit>(&editor, "m_pEdtUserName"), "alpha");
        type(byName<QLineEdit>(&editor, "m_pEdtNewPwd"), "alpha-pw1");
        type(byName<QLineEdit>(&editor, "m_pEdtConfirm"), "alpha-pw1");
        editor.OnBtnOk();
    }
    const QString alpha = db.sqlcipher("SELECT ID FROM TUser WHERE Name = 'alpha';").trimmed();
    // One arg call replaces every %1, so the same id lands in all three lines.
    EXPECT_EQ(rights(), QString("%1:1000:11111111\n%1:1001:11111111\n%1:1002:11111111").arg(alpha));

    Widget_Account_Add editor(true, nullptr, -1);
    auto* list = byName<QListWidget>(&editor, "m_pListRights");
    auto* treeView = byName<QTreeView>(&editor, "m_pTreeGroup");
    ASSERT_TRUE(list && treeView);
    editor.resize(560, 619);
    editor.show();
    // The tree shows the marks of one kind of right at a time. Row 3 has to be current before the
    // click, or another right would be unmarked.
    list->setCurrentRow(3);
    // Unmark channel 1001 by clicking its box.
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    ztChannelData* ch = tree->getChForID(1001);
    // The view shows a proxy model, so the index from the group model must be mapped before the
    // view can locate it.
    const QModelIndex proxied =
        static_cast<QSortFilterProxyModel*>(treeView->model())->mapFromSource(tree->getModelIndex(ch));
    ASSERT_TRUE(proxied.isValid());
    // Without this the row could be outside the visible area or under a collapsed parent, and
    // visualRect would give no usable place to click.
    treeView->scrollTo(proxied);
    QStyleOptionViewItem opt;
    opt.initFrom(treeView);
    opt.rect = treeView->visualRect(proxied);
    // The style reserves room for a check box only if this flag is set; without it the rectangle
    // would be empty and the click would miss.
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = treeView->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, treeView);
    QSignalSpy repaint(qobject_cast<ZTChannelRightDelega*>(treeView->itemDelegate()),
                       &ZTChannelRightDelega::UpdataRightTree);
    QTest::mouseClick(treeView->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(repaint.count(), 1);
    EXPECT_EQ(ch->m_nRightsCheck, 0);
    // Changing the kind stores the marks of the one being left and loads those of the new one. The
    // channel goes from 0 (row 3) to 2 (row 0) and back to 0, so the click affected a single
    // right.
    list->setCurrentRow(0);
    EXPECT_EQ(ch->m_nRightsCheck, 2);
    list->setCurrentRow(3);
    EXPECT_EQ(ch->m_nRightsCheck, 0);
    type(byName<QLineEdit>(&editor, "m_pEdtUserName"), "bravo");
    type(byName<QLineEdit>(&editor, "m_pEdtNewPwd"), "bravo-pw1");
    type(byName<QLineEdit>(&editor, "m_pEdtConfirm"), "bravo-pw1");
    editor.OnBtnOk();
    const QString bravo = db.sqlcipher("SELECT ID FROM TUser WHERE Name = 'bravo';").trimmed();
    // Only the fourth digit of channel 1001, Record, is 0. The other channels keep all rights.
    EXPECT_EQ(rights(QString("WHERE UserID = %1").arg(bravo)),
              QString("%1:1000:11111111\n%1:1001:11101111\n%1:1002:11111111").arg(bravo));
}

TEST_F(AccountPagesTest, ChangeModeKeepsTheHashWhenEmptyAndInsertsMissingRightsRows)
{
    add("admin", 0);
    const qint64 guard = add("guard", 1);
    loginAs("admin");
    int rc = 0;
    // An older database: a row for one channel only.
    db.sqlcipher(QString("INSERT INTO TChannelRight (UserID, GroupChannelID, Capture) VALUES (%1, 1000, 0);").arg(guard),
                 &rc);
    ASSERT_EQ(rc, 0);
    const QString before = db.sqlcipher(QString("SELECT Password FROM TUser WHERE ID = %1;").arg(guard)).trimmed();
    const int row = 1;
    ASSERT_EQ(model->GetUserByRow(row)->Name, "guard");
    {
        Widget_Account_Add editor(false, model->GetUserByRow(row), row);
        // The field starts empty, and leaving it so means that the password stays as it is. The
        // stored hash is compared before and after to prove it.
        EXPECT_TRUE(byName<QLineEdit>(&editor, "m_pEdtNewPwd")->text().isEmpty());
        EXPECT_TRUE(byName<QLineEdit>(&editor, "m_pEdtCurPwd")->isHidden());
        QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
        editor.OnBtnOk();
        EXPECT_EQ(done.count(), 1);
    }
    EXPECT_EQ(db.sqlcipher(QString("SELECT Password FROM TUser WHERE ID = %1;").arg(guard)).trimmed(), before);
    // The existing row for channel 1000 keeps its 0 for Capture, the third digit, while the two
    // missing rows are added with every right.
    EXPECT_EQ(rights(), QString("%1:1000:11011111\n%1:1001:11111111\n%1:1002:11111111").arg(guard));
    {
        Widget_Account_Add editor(false, model->GetUserByRow(row), row);
        type(byName<QLineEdit>(&editor, "m_pEdtNewPwd"), "short");
        editor.OnBtnOk();
        EXPECT_EQ(byName<QLabel>(&editor, "m_pLabTips")->text(), LoadStringFromID(1323));
        // The same editor goes on after the refusal: the rejected text is replaced and the second
        // attempt is saved.
        type(byName<QLineEdit>(&editor, "m_pEdtNewPwd"), "newguard1");
        type(byName<QLineEdit>(&editor, "m_pEdtConfirm"), "newguard1");
        editor.OnBtnOk();
    }
    const QString after = db.sqlcipher(QString("SELECT Password FROM TUser WHERE ID = %1;").arg(guard)).trimmed();
    // The stored text is a hash, so the new password is checked with verify and not by comparing
    // strings.
    EXPECT_TRUE(ZTPasswordHash::verify("newguard1", after));

    // One's own account: the current password is asked and checked by hash.
    ZTUser* admin = model->GetUserByRow(0);
    Widget_Account_Add own(false, admin, 0);
    EXPECT_FALSE(byName<QLineEdit>(&own, "m_pEdtCurPwd")->isHidden());
    EXPECT_FALSE(byName<QLineEdit>(&own, "m_pEdtUserName")->isEnabled());
    EXPECT_FALSE(byName<QCheckBox>(&own, "m_pChkAll")->isEnabled());
    type(byName<QLineEdit>(&own, "m_pEdtCurPwd"), "wrong");
    type(byName<QLineEdit>(&own, "m_pEdtNewPwd"), "admin-new1");
    type(byName<QLineEdit>(&own, "m_pEdtConfirm"), "admin-new1");
    own.OnBtnOk();
    // The new password and its confirmation are valid here, so the refusal can only come from the
    // current one. Correcting that field alone is enough for the next attempt to succeed.
    EXPECT_EQ(byName<QLabel>(&own, "m_pLabTips")->text(), LoadStringFromID(933));
    type(byName<QLineEdit>(&own, "m_pEdtCurPwd"), "admin-password");
    QSignalSpy done(&own, &Widget_DialogBase::doneRequest);
    own.OnBtnOk();
    EXPECT_EQ(done.count(), 1);
}

TEST_F(AccountPagesTest, CopyGivesTwoAccountsTheEditedRights)
{
    add("admin", 0);
    const qint64 guard = add("guard", 1);
    const qint64 one = add("one", 1);
    const qint64 two = add("two", 1);
    loginAs("admin");
    Model_ServiceLocator::getSettings()->m_bRightsCopyEdition = true;
    int row = -1;
    // Looks the account up by name, so the test does not depend on the order of the rows.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->GetUserByRow(r)->Name == "guard")
            row = r;
    ASSERT_GE(row, 0);
    Widget_Account_Add editor(false, model->GetUserByRow(row), row);
    EXPECT_FALSE(byName<QPushButton>(&editor, "m_pBtnCopy")->isHidden());
    byName<QCheckBox>(&editor, "m_pChkLogOP")->click();
    // Kind 1 (PTZ) unmarked on channel 1002, taken into the map by a kind change.
    byName<QListWidget>(&editor, "m_pListRights")->setCurrentRow(1);
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    // Clears the mark through the model instead of by a click. It must happen while row 1 is
    // current, because the next change of row is what takes the mark over.
    tree->setData(tree->getModelIndex(tree->getChForID(1002)), 0, 362);
    byName<QListWidget>(&editor, "m_pListRights")->setCurrentRow(0);
    QStringList listed;
    // The handler runs for any dialog that opens and leaves alone those that are not the copy
    // dialog.
    ModalAnswerer pick([&](Dialog_Base*, QWidget* content) {
        auto* copy = qobject_cast<Widget_Account_Copy*>(content);
        if (!copy)
            return;
        QTableWidget* t = copy->table();
        for (int r = 0; r < t->rowCount(); ++r) {
            listed << t->item(r, 1)->text();
            t->item(r, 0)->setCheckState(Qt::Checked);
        }
        copy->OnBtnSave();
    });
    editor.OnBtnCopy();
    // Neither admin nor guard, the account being edited, is offered as a target.
    EXPECT_EQ(listed, QStringList({"one", "two"}));
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(720));
    // The ticked log option is saved for guard only: copying passes on the channel rights and
    // leaves LogOP of the others at 0.
    EXPECT_EQ(db.sqlcipher(QString("SELECT Name || LogOP FROM TUser WHERE ID IN (%1, %2, %3) ORDER BY ID;")
                               .arg(guard)
                               .arg(one)
                               .arg(two))
                  .trimmed(),
              "guard1\none0\ntwo0");
    // The second digit, PTZControl, is 0 on channel 1002. The text is kept as a pattern and filled
    // in once for each target.
    const QString expected = QString("%1:1000:11111111\n%1:1001:11111111\n%1:1002:10111111");
    EXPECT_EQ(rights(QString("WHERE UserID = %1").arg(one)), expected.arg(one));
    EXPECT_EQ(rights(QString("WHERE UserID = %1").arg(two)), expected.arg(two));
    // The copy writes rights rows for the chosen accounts only. Guard had none before and still
    // has none, as the editor was never confirmed.
    EXPECT_EQ(rights(QString("WHERE UserID = %1").arg(guard)), "");
}

TEST_F(AccountPagesTest, TheRightsDelegateTogglesOnlyBoxesWithTheLeftButton)
{
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    QTreeView view;
    // No proxy in between this time, so indexes from the tree can be used in the view directly.
    view.setModel(tree);
    auto* delegate = new ZTChannelRightDelega(&view);
    view.setItemDelegate(delegate);
    view.expandAll();
    view.resize(300, 300);
    view.show();
    ztGroupData* g = tree->getGroupByGrpID(101);
    const QModelIndex gi = tree->getModelIndex(g);
    // One of the three channels is checked, which makes the group partial: 1 is
    // Qt::PartiallyChecked.
    tree->setData(tree->getModelIndex(tree->getChForID(1000)), 2, 362);
    ASSERT_EQ(g->m_nRightsCheck, 1);
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.rect = view.visualRect(gi);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view).center();
    QSignalSpy changed(delegate, &ZTChannelRightDelega::UpdataRightTree);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, box);
    EXPECT_EQ(g->m_nRightsCheck, 1);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box); // partial becomes checked
    EXPECT_EQ(g->m_nRightsCheck, 2);
    // A double click: its press and the double click itself both toggle.
    opt.state |= QStyle::State_Enabled;
    opt.widget = &view;
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick}) {
        // The events go to the delegate directly, so the sequence does not hang on the system's
        // double-click timing. The release is consumed too but does not toggle: the mark goes from
        // 2 to 0 on the press and back to 2 on the double click.
        QMouseEvent e(t, box, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        EXPECT_TRUE(delegate->editorEvent(&e, tree, opt, gi));
    }
    EXPECT_EQ(g->m_nRightsCheck, 2);
    // One signal from the left click and two from the double click; the right click added none.
    EXPECT_EQ(changed.count(), 3);
    view.setCurrentIndex(gi);
    // The space key, which toggles a checkable item under Qt's standard delegate, must do nothing
    // here.
    QTest::keyClick(view.viewport(), Qt::Key_Space);
    EXPECT_EQ(g->m_nRightsCheck, 2);
}
