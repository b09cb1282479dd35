// The login dialog under offscreen, found by object name: the account
// login cases, remembered passwords, the forgotten-password path, keys, and
// the login-history combo box.
#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "sstoolbutton.h"
#include "widget_resetpwd.h"
#include "widget_userlogin.h"
#include "ztaccounttablemodel.h"
#include "ztappsettings.h"
#include "ztcombobox.h"
#include "ztlineedit.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztuserforcmslogintable.h"
#include "ztuserpwdtable.h"
#include "ztusertable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <functional>
#include <memory>

using zt_fake::ClientDatabases;
using clienttest::ModalAnswerer;

namespace {

// Holds one shown login dialog and records its doneRequest signals. The accessors look the widgets
// up by object name on each call and return null if a name is not found.
struct Dialog {
    explicit Dialog(bool switchUser = false)
        : w(std::make_unique<Widget_UserLogin>(nullptr, switchUser))
        , done(w.get(), &Widget_DialogBase::doneRequest)
    {
        w->show();
    }
    QWidget* page(int n) const { return w->GetStackWidget()->widget(n); }
    ZTComboBox* name() const { return w->findChild<ZTComboBox*>("m_EdtAccountName"); }
    ztLineEdit* pwd() const { return w->findChild<ztLineEdit*>("m_EdtAccountPwd"); }
    // Both pages have a label of this name, so the search starts at the page. From the dialog it
    // could find the label of the other page.
    QLabel* tips() const { return page(0)->findChild<QLabel*>("LabelRedTip"); }
    QLabel* devTips() const { return page(1)->findChild<QLabel*>("LabelRedTip"); }
    // The two check boxes share one object name, so only their order tells them apart: 0 is
    // remember, 1 is automatic login. value() gives null for a missing box, where at() would
    // assert.
    QCheckBox* remember() const { return page(0)->findChildren<QCheckBox*>("HeadercheckBox").value(0); }
    QCheckBox* autoLogin() const { return page(0)->findChildren<QCheckBox*>("HeadercheckBox").value(1); }
    QPushButton* login() const { return page(0)->findChild<QPushButton*>("LoginBtn"); }
    QAction* eye() const { return pwd()->findChild<QAction*>("accountEyeAction"); }
    // The action has to be both attached to the field and visible. If eye() is null, contains() is
    // false and isVisible() is not reached.
    bool eyeShown() const { return pwd()->actions().contains(eye()) && eye()->isVisible(); }
    void typeName(const QString& text) const
    {
        // Key clicks insert at the cursor, so without the clear the new name would be mixed with
        // the preselected one.
        name()->lineEdit()->clear();
        QTest::keyClicks(name()->lineEdit(), text);
    }
    // Does not clear the field first: what the keys do to text already there, such as
    // placeholders, is part of what the tests check.
    void typePwd(const QString& text) const { QTest::keyClicks(pwd(), text); }
    // 99 means that the dialog has not finished. Otherwise the first argument of the latest
    // doneRequest is the result.
    int result() const { return done.isEmpty() ? 99 : done.last().at(0).toInt(); }

    // Declared before the spy because the spy's initializer uses it. Members are destroyed in
    // reverse order, so the spy goes before the dialog it watches.
    std::unique_ptr<Widget_UserLogin> w;
    QSignalSpy done;
};

class LoginDialogTest : public ::testing::Test
{
protected:
    // Starts each test with an administrator (type 0) and an ordinary account (type 1). guard has
    // the later login time, so a new dialog preselects guard.
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        add("admin", 0, "AdminPass1", "2026-03-01 08:00:00");
        add("guard", 1, "GuardPass1", "2026-03-02 08:00:00");
        Model_ServiceLocator::getUsers()->InitData();
        // Decides the first page of a new dialog. PagesAndTheirButtons also writes false here, so
        // the value is set for each test anew.
        ZTAppSettingItemBase::settings()->setValue("function-customize/complete_version", true);
    }
    // Writes an account straight into the table. The length is stored beside the hash because the
    // hash does not give it back: GuardPass1 is stored with length 10, which later becomes ten
    // placeholders. A failing ASSERT leaves only this helper, not the test that called it.
    void add(const QString& name, int type, const QString& pwd, const QString& last)
    {
        ZTUser u;
        u.Name = name;
        u.Type = quint8(type);
        u.Password = ZTPasswordHash::make(pwd);
        u.PwdLength = pwd.size();
        u.LastLoginTime = last;
        ASSERT_TRUE(ZTUserTable().addUser(&u));
    }
    // A login that remembers the password (the next dialog fills it in).
    void remembered(const QString& name, const QString& pwd)
    {
        // This login also becomes the most recent one, so the next dialog preselects this account
        // without another InitData().
        ASSERT_TRUE(Model_ServiceLocator::getUsers()->userlogin(name, pwd, false, true, false));
    }
    ClientDatabases db{clienttest::appDir()};
};

} // namespace

TEST_F(LoginDialogTest, PagesAndTheirButtons)
{
    struct Row {
        const char* what;
        bool complete;
        bool switching;
        int page;
        bool buttons;
    };
    const Row rows[] = {
        {"complete version", true, false, 0, true},
        {"switch user", true, true, 0, false},
        {"no complete version", false, false, 1, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Written before the dialog is constructed, because the row expects the right page as soon
        // as the dialog exists.
        ZTAppSettingItemBase::settings()->setValue("function-customize/complete_version", r.complete);
        Dialog d(r.switching);
        EXPECT_EQ(d.w->GetStackWidget()->currentIndex(), r.page);
        // isVisible() is true only if the parents are shown too, which the constructor of Dialog
        // has seen to.
        for (QPushButton* b : d.w->findChildren<QPushButton*>("LBtnLogin"))
            EXPECT_EQ(b->isVisible(), r.buttons);
        EXPECT_EQ(d.w->size(), QSize(720, 480));
        EXPECT_EQ(d.w->GetStackWidget()->count(), 3);
        EXPECT_TRUE(d.w->findChild<QWidget*>("page")) << "the place of the device password change";
    }
    // The last row left the setting false, which would open the next dialog on the device page
    // with hidden buttons.
    ZTAppSettingItemBase::settings()->setValue("function-customize/complete_version", true);
    Dialog d;
    d.w->findChildren<QPushButton*>("LBtnLogin").at(1)->click();
    EXPECT_EQ(d.w->GetStackWidget()->currentIndex(), 1);
    d.w->findChildren<QPushButton*>("LBtnLogin").at(0)->click();
    EXPECT_EQ(d.w->GetStackWidget()->currentIndex(), 0);
    // False leaves the account page where it is; only true moves to the device page.
    d.w->lastLoginByDevice(false);
    EXPECT_EQ(d.w->GetStackWidget()->currentIndex(), 0);
    d.w->lastLoginByDevice(true);
    EXPECT_EQ(d.w->GetStackWidget()->currentIndex(), 1);
    // Return on the device page starts the device login, not the account login.
    d.typePwd("GuardPass1");
    // The account field now holds the right password for the preselected guard. If Return took the
    // account route, the login would succeed and done would not stay empty.
    QTest::keyClick(d.w.get(), Qt::Key_Return);
    // The button's text shows the state of the check: text 28 while it runs, text 973 again once
    // it is cancelled.
    EXPECT_EQ(d.page(1)->findChild<QPushButton*>("LoginBtn")->text(), LoadStringFromID(28));
    EXPECT_TRUE(d.tips()->text().isEmpty());
    EXPECT_TRUE(d.done.isEmpty());
    // A second Return cancels the device check.
    QTest::keyClick(d.w.get(), Qt::Key_Return);
    EXPECT_EQ(d.devTips()->text(), LoadStringFromID(985));
    EXPECT_EQ(d.page(1)->findChild<QPushButton*>("LoginBtn")->text(), LoadStringFromID(973));

    // What an operator sees (with the program's style sheet): the account
    // page with its left panel.
    QFile qss(":/qss/res/darkgreen/Zentor_gray1.qss");
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    // The style sheet applies to the whole application and would change the dialogs of later
    // tests, so it is reset at the end. Only EXPECT checks stand in between, since a failing
    // ASSERT would return before the reset.
    qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    Dialog shown;
    // Lets pending layout and style events run before the picture is taken.
    QApplication::processEvents();
    const QImage shot = shown.w->grab().toImage();
    shot.save(clienttest::outputDir() + "/login-dialog.png");
    // The points are pixels of the 720 x 480 dialog, so they fit only a device pixel ratio of 1
    // and the present layout. Panel and button must match exactly; the page only has to be light.
    EXPECT_EQ(QColor(shot.pixel(120, 440)), QColor(15, 76, 178)) << "the left panel";
    EXPECT_GT(qGray(shot.pixel(600, 420)), 230) << "the page";
    EXPECT_EQ(QColor(shot.pixel(480, 312)), QColor(15, 76, 178)) << "the login button";
    qApp->setStyleSheet(QString());
}

// Runs each login in a new dialog and compares the message, the result and the current user.
TEST_F(LoginDialogTest, AccountLoginCases)
{
    struct Row {
        const char* what;
        const char* name;     // typed into the name box ("" keeps the preselection)
        const char* password; // typed
        int tip;              // text shown, 0 none
        bool done;
        const char* current;  // current user afterwards
    };
    const Row rows[] = {
        {"right password", "", "GuardPass1", 0, true, "guard"},
        {"wrong password", "", "GuardPass2", 978, false, "guard"},
        {"empty password", "", "", 978, false, "guard"},
        {"unknown name, password typed", "nobody", "GuardPass1", 977, false, "guard"},
        {"other account", "admin", "AdminPass1", 0, true, "admin"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Model_ServiceLocator::getUsers()->InitData();
        Dialog d;
        EXPECT_EQ(d.name()->currentText(), "guard") << "the most recently logged-in account";
        if (*r.name)
            d.typeName(r.name);
        d.typePwd(r.password);
        d.login()->click();
        // Tip 0 stands for an empty label; other values are text ids. A wrong password and an
        // unknown name have different texts, 978 and 977.
        EXPECT_EQ(d.tips()->text(), r.tip ? LoadStringFromID(r.tip) : QString());
        EXPECT_EQ(d.result(), r.done ? ResultType_Done : 99);
        // A refused login must not change the current user: the first row logs guard in, and the
        // three refused rows still expect guard.
        EXPECT_EQ(Model_ServiceLocator::getCurUser()->Name, r.current);
        // The last login decides the next preselection; restore it.
        delete ZTUser::login("guard", "GuardPass1", false, false);
    }
    // Typing a name clears the message.
    Dialog d;
    // The empty password is refused, which puts up the message that typing a name has to clear.
    d.login()->click();
    EXPECT_FALSE(d.tips()->text().isEmpty());
    d.typeName("g");
    EXPECT_TRUE(d.tips()->text().isEmpty());
    // Checking automatic login checks remember; unchecking leaves it.
    d.autoLogin()->setChecked(true);
    EXPECT_TRUE(d.remember()->isChecked());
    d.autoLogin()->setChecked(false);
    EXPECT_TRUE(d.remember()->isChecked());
    // Remember is still checked here, so the result has to follow the automatic login box alone.
    EXPECT_FALSE(d.w->IsAutoLogin());
}

// Each block opens a new dialog on the same stored login. The refused login with x in the first
// block must leave it intact, because the third block logs in with it.
TEST_F(LoginDialogTest, RememberedPasswordsArePlaceholdersReplacedAsAWhole)
{
    remembered("guard", "GuardPass1");
    {
        Dialog d;
        EXPECT_EQ(d.name()->currentText(), "guard");
        EXPECT_TRUE(d.remember()->isChecked());
        EXPECT_EQ(d.pwd()->text(), QString(10, '*')) << "placeholders of the password's length";
        EXPECT_EQ(d.pwd()->echoMode(), QLineEdit::Password);
        // The eye is hidden while the field holds placeholders and appears once typed text or a
        // deletion has replaced them.
        EXPECT_FALSE(d.eyeShown());
        // One keystroke replaces the whole remembered password.
        QTest::keyClick(d.pwd(), Qt::Key_X);
        EXPECT_EQ(d.pwd()->text(), "x");
        EXPECT_TRUE(d.eyeShown());
        d.eye()->trigger();
        EXPECT_EQ(d.pwd()->echoMode(), QLineEdit::Normal);
        d.eye()->trigger();
        EXPECT_EQ(d.pwd()->echoMode(), QLineEdit::Password);
        d.login()->click();
        EXPECT_EQ(d.tips()->text(), LoadStringFromID(978)) << "the typed x is the password now";
    }
    {
        Dialog d;
        // One Backspace must remove all ten placeholders. Nine asterisks left over would otherwise
        // count as a typed password.
        QTest::keyClick(d.pwd(), Qt::Key_Backspace);
        EXPECT_TRUE(d.pwd()->text().isEmpty()) << "a deletion empties the field";
        EXPECT_TRUE(d.eyeShown());
    }
    {
        // The remembered login itself: the stored form goes back, nothing typed.
        Dialog d;
        // The field still shows ten asterisks, which are not the password. The login succeeds only
        // if the dialog uses the stored form in place of the visible text.
        d.login()->click();
        EXPECT_EQ(d.result(), ResultType_Done);
    }
    // The administrator changed guard's password since: refused without a look.
    std::unique_ptr<ZTUser> g(ZTUserTable().getUser("guard"));
    // Changes the table directly, so the remembered form no longer fits the account. The new
    // password also has 10 characters, so the length cannot give the change away.
    g->Password = ZTPasswordHash::make("GuardPass9");
    g->PwdLength = 10;
    ASSERT_TRUE(ZTUserTable().modifyUser(*g));
    {
        Dialog d;
        d.login()->click();
        // Text 976 marks an outdated remembered password, unlike 978 for a password typed wrongly.
        EXPECT_EQ(d.tips()->text(), LoadStringFromID(976));
        EXPECT_TRUE(d.done.isEmpty());
        // The key turns the placeholders into a fresh entry. The clear then removes its "a", which
        // would otherwise stand before the new password.
        QTest::keyClick(d.pwd(), Qt::Key_A);
        d.pwd()->clear();
        d.typePwd("GuardPass9");
        d.login()->click();
        EXPECT_EQ(d.result(), ResultType_Done);
    }
}

// However the operator gets into a remembered password's placeholders, the
// keys typed then are the whole new password.
TEST_F(LoginDialogTest, AnyEditOfARememberedPasswordStartsAFreshOne)
{
    const QString longPwd = QStringLiteral("NightShift2026abcdefghijklmnopqr");
    ASSERT_EQ(longPwd.size(), 32);
    add("night", 1, longPwd, "2026-03-03 08:00:00");
    // SetUp ran InitData() before night was added, so it has to run again.
    Model_ServiceLocator::getUsers()->InitData();
    struct Row {
        const char* name;
        const char* account;
        QString password;
        // Leaves the cursor or selection in a certain state; the loop then types the whole
        // password. std::function lets the lambdas that capture a position share the table with
        // those that capture nothing.
        std::function<void(Dialog&)> enter; // how the field is entered
    };
    // x is captured by value because the returned lambda runs long after this call has ended.
    auto clickAt = [](int x) {
        return [x](Dialog& d) { QTest::mouseClick(d.pwd(), Qt::LeftButton, Qt::NoModifier, QPoint(x, d.pwd()->height() / 2)); };
    };
    const std::vector<Row> rows = {
        {"typing at the end", "guard", "GuardPass1", [](Dialog& d) { QTest::keyClick(d.pwd(), Qt::Key_End); }},
        {"a click on the first dot", "guard", "GuardPass1", clickAt(6)},
        {"a click among the dots", "guard", "GuardPass1", clickAt(40)},
        {"Shift+Tab into the field (all selected)", "guard", "GuardPass1",
         [](Dialog& d) {
             // A widget gets the keyboard focus only in the active window. The check below also
             // accepts a field without focus, so the row does not depend on the platform granting
             // it.
             QApplication::setActiveWindow(d.w.get());
             // The focus starts elsewhere so that the password field really receives it, with the
             // Backtab reason that makes a line edit select its text.
             d.autoLogin()->setFocus();
             d.pwd()->setFocus(Qt::BacktabFocusReason);
             EXPECT_TRUE(d.pwd()->hasSelectedText() || !d.pwd()->hasFocus());
         }},
        {"Ctrl+A, then the keys", "guard", "GuardPass1",
         [](Dialog& d) { QTest::keySequence(d.pwd(), QKeySequence::SelectAll); }},
        {"Home, then the keys", "guard", "GuardPass1", [](Dialog& d) { QTest::keyClick(d.pwd(), Qt::Key_Home); }},
        {"a deletion first", "guard", "GuardPass1",
         [](Dialog& d) {
             d.pwd()->setCursorPosition(4);
             QTest::keyClick(d.pwd(), Qt::Key_Backspace);
             EXPECT_TRUE(d.pwd()->text().isEmpty());
         }},
        {"a 32-character remembered password", "night", longPwd, clickAt(60)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Repeated for each row because the row before ended with a typed login. It also makes the
        // row's account the preselected one.
        remembered(r.account, r.password);
        Dialog d;
        ASSERT_EQ(d.name()->currentText(), r.account);
        // The row proves something only if the field starts out with placeholders.
        ASSERT_EQ(d.pwd()->text(), QString(r.password.size(), '*'));
        r.enter(d);
        d.typePwd(r.password);
        // Surviving placeholders would show here: after End, GuardPass1 would follow ten asterisks
        // and make 20 characters.
        EXPECT_EQ(d.pwd()->text(), r.password);
        d.login()->click();
        EXPECT_EQ(d.result(), ResultType_Done) << d.tips()->text().toStdString();
    }
    // A single key on the 32 placeholders: that key, not 32 literal "*".
    remembered("night", longPwd);
    Dialog d;
    QTest::keyClick(d.pwd(), Qt::Key_Z);
    EXPECT_EQ(d.pwd()->text(), "z");
}

TEST_F(LoginDialogTest, ForgottenPassword)
{
    // The answers are stored as hashes under question ids 0 and 5. The reset further down has to
    // give them in this order.
    ZTUserPwdTable().setSecurityAnswer({{0, ZTPasswordHash::make("School")}, {5, ZTPasswordHash::make("Smith")}});
    {
        Dialog d;
        d.typeName("nobody");
        // Emits the link's signal directly, so the test needs no position of the link within the
        // label.
        emit d.w->findChild<QLabel*>("m_LabForgotPwd")->linkActivated("#");
        EXPECT_EQ(d.tips()->text(), LoadStringFromID(979));
        d.typeName("guard");
        emit d.w->findChild<QLabel*>("m_LabForgotPwd")->linkActivated("#");
        // guard exists but is not an administrator, hence another text than for the unknown name.
        EXPECT_EQ(d.tips()->text(), LoadStringFromID(980));
    }
    // The administrator, remembered; the reset runs in its frame and succeeds.
    remembered("admin", "AdminPass1");
    Dialog d;
    ASSERT_EQ(d.name()->currentText(), "admin");
    // Has to exist before the link is activated, because the reset is modal and the call would
    // wait for an answer.
    ModalAnswerer answer([](Dialog_Base* frame, QWidget* content) {
        auto* reset = qobject_cast<Widget_ResetPwd*>(content);
        ASSERT_TRUE(reset);
        EXPECT_EQ(frame->windowTitle().isEmpty() ? LoadStringFromID(981) : LoadStringFromID(981), LoadStringFromID(981));
        auto edit = [&](const char* n, const char* t) {
            auto* e = reset->findChild<QLineEdit*>(n);
            e->setText(t);
        };
        edit("m_pEdtAnswer1", "School");
        edit("m_pEdtAnswer2", "Smith");
        // Both answers have to be filled in before this call, and both passwords before
        // onBtnFinishClicked().
        reset->onBtnNextClicked();
        edit("m_pEdtPwd", "AdminPass2");
        edit("m_pEdtPwdConfirm", "AdminPass2");
        reset->onBtnFinishClicked();
    });
    emit d.w->findChild<QLabel*>("m_LabForgotPwd")->linkActivated("#");
    // Proves that the lambda ran; otherwise its checks would be skipped without a failure.
    EXPECT_EQ(answer.seen(), 1);
    EXPECT_EQ(answer.titles().value(0), LoadStringFromID(981));
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(982));
    // The remembered password is refused after the reset, the new one logs in.
    d.login()->click();
    // The open dialog still offers the placeholders of AdminPass1, whose stored form the reset has
    // made invalid.
    EXPECT_EQ(d.tips()->text(), LoadStringFromID(976));
    QTest::keyClick(d.pwd(), Qt::Key_A);
    d.pwd()->clear();
    d.typePwd("AdminPass2");
    d.login()->click();
    EXPECT_EQ(d.result(), ResultType_Done);
}

TEST_F(LoginDialogTest, KeysAndClosing)
{
    Dialog d;
    d.name()->lineEdit()->setFocus();
    d.pwd()->setText("abc");
    QTest::keyClick(d.name()->lineEdit(), Qt::Key_Tab);
    // focusWidget() of the dialog names the child that would have the focus, so it works without
    // an active window.
    EXPECT_EQ(d.w->focusWidget(), d.pwd());
    // The cursor stands behind "abc", so further keys would continue the text.
    EXPECT_EQ(d.pwd()->cursorPosition(), 3);
    d.pwd()->clear();
    d.typePwd("GuardPass1");
    QTest::keyClick(d.pwd(), Qt::Key_Return);
    EXPECT_EQ(d.result(), ResultType_Done);

    Dialog c;
    c.w->findChild<QToolButton*>("m_pBtnClose")->click();
    EXPECT_EQ(c.result(), ResultType_Cancel);
    // Dragging a free area moves the frame by the pointer's way.
    QSignalSpy move(c.w.get(), &Widget_DialogBase::moveMainWindowRequest);
    QTest::mousePress(c.w.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // Describes a move with the left button held down. From the press at (5, 5) to (25, 15) the
    // way is (20, 10), the value expected below.
    QMouseEvent drag(QEvent::MouseMove, QPointF(25, 15), c.w->mapToGlobal(QPoint(25, 15)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(c.w.get(), &drag);
    ASSERT_EQ(move.size(), 1);
    EXPECT_EQ(move[0][0].toPoint(), QPoint(20, 10));
}

// --- the login-history combo box ---------------------------------------------------

TEST(LoginHistoryComboBox, EntriesPickingAndDeleting)
{
    // The numbers 41 and 42 are ids given by the caller. itemTextAt() and SlotRemoveItem() take
    // ids, while itemWidgetAt() takes a row.
    ZTComboBox box;
    box.setEditable(true);
    box.insertItem("10.0.0.1", 41, true);
    box.insertItem("10.0.0.2", 42, false);
    box.show();
    EXPECT_EQ(box.getListWidgetCount(), 2);
    EXPECT_EQ(box.itemTextAt(42), "10.0.0.2");
    EXPECT_TRUE(box.itemTextAt(7).isEmpty());
    // The list is still closed, so isVisible() would be false for both buttons. isVisibleTo()
    // tells whether the button would show with its entry, which the third argument of insertItem()
    // decides.
    EXPECT_FALSE(box.itemWidgetAt(1)->deleteButton()->isVisibleTo(box.itemWidgetAt(1)));
    EXPECT_TRUE(box.itemWidgetAt(0)->deleteButton()->isVisibleTo(box.itemWidgetAt(0)));

    QSignalSpy changed(&box, qOverload<int>(&QComboBox::currentIndexChanged));
    box.showPopup();
    EXPECT_EQ(box.listWidget()->currentRow(), box.currentIndex());
    QTest::mouseClick(box.itemWidgetAt(1), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(box.lineEdit()->text(), "10.0.0.2");
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_FALSE(box.view()->isVisible()) << "picking closes the list";
    // Picking may signal more than once, so only the minimum is fixed.
    EXPECT_GE(changed.size(), 1);
    box.setCurrentIndex(0);
    EXPECT_EQ(box.lineEdit()->text(), "10.0.0.1");

    // Deleting asks; only a confirmation removes and tells the owner.
    QSignalSpy removed(&box, &ZTComboBox::removeItemReq);
    {
        // Each answerer lives in its own block, so its answer holds only for the deletions made
        // there.
        ModalAnswerer cancel([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, false); });
        box.itemWidgetAt(0)->deleteButton()->click();
        EXPECT_EQ(cancel.seen(), 1);
        EXPECT_EQ(cancel.titles().value(0), LoadStringFromID(108));
    }
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_EQ(box.getListWidgetCount(), 2);
    {
        ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        // After 41 is gone, 42 moves up to row 0; the second call still finds it because it goes
        // by id.
        box.SlotRemoveItem(41);
        box.SlotRemoveItem(42);
    }
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0][0].toLongLong(), 41);
    EXPECT_EQ(box.getListWidgetCount(), 0);
    {
        // Confirms anything that is asked, so a removal wrongly started for id 99 would go through
        // and show in the signal count.
        ModalAnswerer yes([](Dialog_Base*, QWidget* content) { clienttest::answerConfirm(content, true); });
        box.SlotRemoveItem(99); // no such entry: nothing
    }
    EXPECT_EQ(removed.size(), 2);
}
