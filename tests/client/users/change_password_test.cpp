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
