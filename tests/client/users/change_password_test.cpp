// The change of an insecure device password: its input rules, the checks of
// OK with and without a policy, Cancel, and the eyes.
#include "inprocess_test.h"

#include "psw_vertify_info.h"
#include "widget_changepwd.h"
#include "ztlineedit.h"
#include "ztuser.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Content {
    Content() : newPwd(w.findChild<ztLineEdit*>("m_pEdtNewPwd")), conPwd(w.findChild<ztLineEdit*>("m_pEdtConPwd"))
    {
        w.show();
    }
    void type(const QString& a, const QString& b)
    {
        newPwd->clear();
        conPwd->clear();
        QTest::keyClicks(newPwd, a);
        QTest::keyClicks(conPwd, b);
    }
    QString tip() const { return w.findChild<QLabel*>("LabelRedTip")->text(); }
    widget_ChangePwd w;
    ztLineEdit* newPwd;
    ztLineEdit* conPwd;
};

} // namespace

TEST(ChangePassword, FieldsTakeLettersAndDigitsUpToSixteen)
{
    Content c;
    const std::pair<QString, QString> cases[] = {
        {"abc def", "abcdef"}, {"ab-cd", "abcd"}, {"abcdefghij1234567", "abcdefghij123456"}, {"Ab12", "Ab12"}};
    for (const auto& k : cases) {
        c.newPwd->clear();
        QTest::keyClicks(c.newPwd, k.first);
        EXPECT_EQ(c.newPwd->text(), k.second) << k.first.toStdString();
    }
}

TEST(ChangePassword, OkWithoutPolicyCancelAndMismatch)
{
    Content c;
    QSignalSpy plain(&c.w, &widget_ChangePwd::changePwd);
    QSignalSpy sealed(&c.w, &widget_ChangePwd::encryChangePwd);
    QSignalSpy done(&c.w, &Widget_DialogBase::doneRequest);
    c.type("abc12345", "abc12346");
    c.w.onBtnOKClicked();
    EXPECT_EQ(c.tip(), LoadStringFromID(943));
    c.type("", "");
    c.w.onBtnOKClicked();
    EXPECT_EQ(c.tip(), LoadStringFromID(943));
    EXPECT_EQ(plain.count(), 0);
    c.type("abc12345", "abc12345");
    c.w.onBtnOKClicked();
    ASSERT_EQ(plain.count(), 1);
    EXPECT_EQ(plain.last().at(0).toString(), "abc12345");
    EXPECT_EQ(c.w.newPassword, "abc12345");
    EXPECT_EQ(done.last().at(0).toInt(), 1);
    c.w.onBtnCancelClicked();
    EXPECT_EQ(plain.last().at(0).toString(), "");
    EXPECT_EQ(done.last().at(0).toInt(), -1);
    EXPECT_EQ(sealed.count(), 0);
}

TEST(ChangePassword, APolicyRefusesWithItsReasonAndSealsWhatItTakes)
{
    PSW_Vertify_info info;
    info.setPswObj(QJsonObject{{"min_length", 8},
                               {"max_length", 16},
                               {"not_same_username", false},
                               {"character_combinations_num", 3},
                               {"character_combinations", QJsonArray{"alpha", "ALPHA", "digit"}},
                               {"deny_password", QJsonArray{}},
                               {"special", ""}});
    ASSERT_TRUE(info.policyRead);
    Content c;
    c.w.setVinfo(&info);
    EXPECT_EQ(c.newPwd->toolTip(), info.getTips());
    EXPECT_EQ(c.conPwd->toolTip(), info.getTips());
    QSignalSpy plain(&c.w, &widget_ChangePwd::changePwd);
    QSignalSpy sealed(&c.w, &widget_ChangePwd::encryChangePwd);
    c.type("abcdefgh", "abcdefgh");
    c.w.onBtnOKClicked();
    EXPECT_FALSE(c.tip().isEmpty());
    EXPECT_NE(c.tip(), LoadStringFromID(943));
    EXPECT_EQ(sealed.count(), 0);
    EXPECT_EQ(plain.count(), 0);
    // The eye of one field leaves the other hidden.
    c.newPwd->actions().first()->trigger();
    EXPECT_EQ(c.newPwd->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(c.conPwd->echoMode(), QLineEdit::Password);
}

// The candidate the policy checked is wiped whatever the check said: after
// a refusal, after a password that cannot be sealed (no transfer key), and
// after Cancel; the fields are emptied once the page is done.
TEST(ChangePassword, TheCandidateIsWipedAfterEveryCheck)
{
    PSW_Vertify_info info;
    info.setPswObj(QJsonObject{{"min_length", 8},
                               {"max_length", 16},
                               {"character_combinations_num", 2},
                               {"character_combinations", QJsonArray{"alpha", "digit"}},
                               {"special", ""}});
    Content c;
    c.w.setVinfo(&info);
    QSignalSpy sealed(&c.w, &widget_ChangePwd::encryChangePwd);
    const struct {
        const char* typed;
        int tip; // 0: the policy's own reason
    } cases[] = {{"abcdefgh", 0}, {"abcd1234", 7702}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        c.type(k.typed, k.typed);
        c.w.onBtnOKClicked();
        if (k.tip)
            EXPECT_EQ(c.tip(), LoadStringFromID(k.tip));
        else
            EXPECT_FALSE(c.tip().isEmpty());
        EXPECT_TRUE(c.w.policy().password.isEmpty());
        EXPECT_EQ(sealed.count(), 0);
        // The operator may correct what was refused.
        EXPECT_EQ(c.newPwd->text(), QString::fromLatin1(k.typed));
    }
    c.w.onBtnCancelClicked();
    EXPECT_TRUE(c.w.policy().password.isEmpty());
    EXPECT_TRUE(c.w.newPassword.isEmpty());
    EXPECT_TRUE(c.newPwd->text().isEmpty());
    EXPECT_TRUE(c.conPwd->text().isEmpty());
    // Without a policy an accepted password empties the fields too.
    Content plain;
    plain.type("abc12345", "abc12345");
    plain.w.onBtnOKClicked();
    EXPECT_EQ(plain.w.newPassword, "abc12345");
    EXPECT_TRUE(plain.newPwd->text().isEmpty());
    EXPECT_TRUE(plain.conPwd->text().isEmpty());
}

// The wipe overwrites the characters the candidate held, not a copy made
// for the occasion.
TEST(ChangePassword, TheWipeOverwritesTheCandidatesOwnCharacters)
{
    PSW_Vertify_info info;
    const QString typed = QStringLiteral("Secret42x");
    info.setPassWord(typed);
    ASSERT_EQ(info.password, typed);
    const QChar* held = info.password.constData();
    EXPECT_NE(held, typed.constData()) << "the candidate shares the caller's characters";
    const QString keep = info.password; // a reader's copy while it is held
    info.clearPassword();
    EXPECT_TRUE(info.password.isEmpty());
    EXPECT_EQ(keep, typed) << "a shared copy keeps its own characters";
    QString own = secretCopy(typed);
    EXPECT_NE(own.constData(), typed.constData());
    EXPECT_EQ(own, typed);
    wipeSecretText(own);
    EXPECT_TRUE(own.isEmpty());
    EXPECT_EQ(typed, QStringLiteral("Secret42x"));
}

// A device that takes the new password only sealed under its rules: while
// they were never read, OK refuses with the reason and sends nothing, and
// the dialog stays open. A device that takes it in clear forgets the rules
// of the device before.
TEST(ChangePassword, WithoutTheRulesADeviceNeedsOkRefusesAndSendsNothing)
{
    Content c;
    QSignalSpy plain(&c.w, &widget_ChangePwd::changePwd);
    QSignalSpy sealed(&c.w, &widget_ChangePwd::encryChangePwd);
    QSignalSpy done(&c.w, &Widget_DialogBase::doneRequest);
    c.w.setRulesRequired(true);
    c.type("abc12345", "abc12345");
    c.w.onBtnOKClicked();
    EXPECT_EQ(c.tip(), LoadStringFromID(7250));
    EXPECT_EQ(plain.count(), 0);
    EXPECT_EQ(sealed.count(), 0);
    EXPECT_EQ(done.count(), 0) << "not closed as done";
    EXPECT_TRUE(c.w.newPassword.isEmpty());

    // Rules of one device, then a device taking the password in clear.
    PSW_Vertify_info info;
    info.setPswObj(QJsonObject{{"min_length", 10}, {"max_length", 16}, {"character_combinations_num", 0}});
    c.w.setVinfo(&info);
    c.w.setRulesRequired(false);
    c.type("abc12345", "abc12345");
    c.w.onBtnOKClicked();
    ASSERT_EQ(plain.count(), 1) << c.tip().toStdString();
    EXPECT_EQ(sealed.count(), 0);
    EXPECT_EQ(done.last().at(0).toInt(), 1);
}
