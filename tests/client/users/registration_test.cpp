// First-run registration and the administrator password reset, under
// offscreen: the step tables, the strength meter and the stored answers.
#include "inprocess_test.h"

#include "cxmllanguage.h"
#include "databasework.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "popup_spy.h"
#include "widget_cipherstrength.h"
#include "widget_register_wizard.h"
#include "widget_resetpwd.h"
#include "widget_superuser_register.h"
#include "ztaccounttablemodel.h"
#include "ztlineedit.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztuserpwdtable.h"
#include "ztusertable.h"
#include "ztxpcombobox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <memory>

using zt_fake::ClientDatabases;

namespace {

// Records a failure with the object name and returns null if the child is missing. ASSERT is not
// possible here because the function returns a value, so callers that dereference the result at
// once rely on the name being right.
template <class T>
T* find(QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(w) << name;
    return w;
}

// The status label and button of one page of a two-page dialog.
QLabel* status(QWidget* dialog, int page)
{
    // The pages have their own object names, but the labels and buttons on them share theirs.
    // Searching below the page picks the right one.
    QWidget* p = find<QWidget>(dialog, page == 0 ? "page" : "page_2");
    return p ? p->findChild<QLabel*>("LabelRedTip") : nullptr;
}

QPushButton* lastButton(QWidget* dialog, int page)
{
    QWidget* p = find<QWidget>(dialog, page == 0 ? "page" : "page_2");
    // The buttons of a page share one name. The last one leads forward, to the next page or to the
    // end of the dialog.
    const QList<QPushButton*> b = p->findChildren<QPushButton*>("tablebtn");
    return b.isEmpty() ? nullptr : b.last();
}

int currentPage(QWidget* dialog)
{
    return find<QStackedWidget>(dialog, "stackedWidget")->currentIndex();
}

// Types key by key instead of calling setText(), so filters and followers of the field see the
// input as from a keyboard. Old text is cleared first.
void type(QWidget* dialog, const char* field, const QString& text)
{
    auto* e = find<QLineEdit>(dialog, field);
    e->clear();
    for (const QChar c : text) {
        // QTest::keyClicks() is meant for ASCII. A character such as é, code 233, goes through the
        // hand-built event below, which has no key code, only a text.
        if (c.unicode() < 128) {
            QTest::keyClicks(e, QString(c));
            continue;
        }
        // A key with a text beyond ASCII, as a keyboard layout sends it.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &press);
    }
}

QList<SecurityAnswer> storedAnswers()
{
    // Uses a new table object for each read, because one object collects the rows of all its
    // reads.
    return ZTUserPwdTable().getSecurityAnswer();
}

// Gives each test its own databases and adds no account, since registration is about the first
// one.
class RegistrationTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(db.ok()); }
    ClientDatabases db{clienttest::appDir()};
};

} // namespace

// Shows the order of the checks: the length comes first, so a 7-character password gives pop-up
// 1323 even when the confirmation differs too. From 8 characters on, a mismatch is reported in the
// page's label as 934.
TEST_F(RegistrationTest, PasswordStep)
{
    struct Row {
        const char* pwd;
        const char* confirm;
        int popup;  // text of the pop-up, 0 none
        int label;  // text of the page's status label, 0 none
        bool next;
    };
    const Row rows[] = {
        {"1234567", "1234567", 1323, 0, false},
        {"1234567", "other", 1323, 0, false},
        {"12345678", "12345679", 0, 934, false},
        {"12345678", "", 0, 934, false},
        {"12345678", "12345678", 0, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.pwd) + " / " + r.confirm);
        // A new dialog for each row, so no message or accepted password carries over.
        Widget_SuperUser_register dialog;
        EXPECT_EQ(dialog.objectName(), "Mydialogwidget");
        zt_fake::PopupSpy popups;
        type(&dialog, "m_pEdtPwd", r.pwd);
        type(&dialog, "m_pEdtPwdConfirm", r.confirm);
        lastButton(&dialog, 0)->click();
        EXPECT_EQ(popups.lastText(), r.popup ? LoadStringFromID(r.popup) : QString());
        EXPECT_EQ(status(&dialog, 0)->text(), r.label ? LoadStringFromID(r.label) : QString());
        EXPECT_EQ(currentPage(&dialog), r.next ? 1 : 0);
        if (r.next) {
            // The length is kept apart from the hash, which does not reveal it: "12345678" gives
            // 8.
            EXPECT_EQ(dialog.getPwdLehgth(), 8);
            // The dialog hands out a hash, so it is verified against the typed text, not compared
            // with it.
            EXPECT_TRUE(ZTPasswordHash::verify(r.pwd, dialog.getPassword()));
            EXPECT_FALSE(dialog.getPassword().contains(r.pwd));
        } else {
            // A refused password must leave nothing behind for the caller to store.
            EXPECT_TRUE(dialog.getPassword().isEmpty());
        }
    }
}

TEST_F(RegistrationTest, StrengthMeter)
{
    // With 8 or more characters, the rows show one bar for each kind of character: lower case
    // alone gives one, letters with a digit two, and upper case, lower case and a digit three. A
    // fourth kind adds no bar. "aB1" has three kinds but is short, so it gets one red bar.
    const struct {
        const char* pwd;
        QStringList bars;
    } rows[] = {
        {"", {"grey", "grey", "grey"}},
        {"aB1", {"red", "grey", "grey"}},
        {"Abcdefg1", {"green", "green", "green"}},
        {"Ab1!Ab1!", {"green", "green", "green"}},
        {"abcdefgh1", {"yellow", "yellow", "grey"}},
        {"abcdefg!", {"yellow", "yellow", "grey"}},
        {"abcdefgh", {"red", "grey", "grey"}},
        {"12345678", {"red", "grey", "grey"}},
    };
    // All rows use one dialog, so the meter also has to go down again, as from two yellow bars for
    // "abcdefg!" to one red bar for "abcdefgh".
    Widget_SuperUser_register dialog;
    auto* meter = find<Widget_CipherStrength>(&dialog, "m_pStrengthwidget");
    EXPECT_EQ(meter->levels(), QStringList({"grey", "grey", "grey"}));
    for (const auto& r : rows) {
        type(&dialog, "m_pEdtPwd", r.pwd); // the meter follows the field
        EXPECT_EQ(meter->levels(), r.bars) << r.pwd;
    }
    const QList<QWidget*> bars = meter->findChildren<QWidget*>("Widget_Password_Level");
    ASSERT_EQ(bars.size(), 3);
    EXPECT_EQ(bars[2]->minimumWidth(), 40);
    EXPECT_EQ(bars[2]->height(), 10);
    // Relies on the last row, "12345678", which leaves the third bar grey.
    EXPECT_TRUE(bars[2]->styleSheet().contains("rgb(231,233,234)"));
}

// One dialog passes through all the steps, and each builds on the fields and the stored rows left
// by the step before.
TEST_F(RegistrationTest, AnswersStep)
{
    Widget_SuperUser_register dialog;
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    type(&dialog, "m_pEdtPwd", "Abcdefg1");
    type(&dialog, "m_pEdtPwdConfirm", "Abcdefg1");
    // Set through the property system, so the test needs to know only the object name and not the
    // class. It has to happen before the click that leaves the page.
    find<QWidget>(&dialog, "m_pChkLoginLater")->setProperty("checked", true);
    lastButton(&dialog, 0)->click();
    ASSERT_EQ(currentPage(&dialog), 1);
    EXPECT_TRUE(dialog.getLoginStatus());
    auto* q1 = find<ZTXPComboBox>(&dialog, "m_pComQ1");
    auto* q2 = find<ZTXPComboBox>(&dialog, "m_pComQ2");
    ASSERT_EQ(q1->count(), 5);
    ASSERT_EQ(q2->count(), 5);
    EXPECT_EQ(q1->itemText(0), LoadStringFromID(954));
    // In the second box the id is not the row: the fifth entry, row 4, has id 9.
    EXPECT_EQ(q2->itemData(4).toInt(), 9);
    EXPECT_EQ(q1->currentIndex(), 0);

    // Answers take letters, digits and blanks, as they are typed.
    type(&dialog, "m_pEdtAnswer1", QString::fromUtf8("a b-cé9"));
    // The hyphen and the é are dropped while typing, the blank stays: "a b-cé9" becomes "a bc9".
    EXPECT_EQ(find<QLineEdit>(&dialog, "m_pEdtAnswer1")->text(), "a bc9");
    // Blanks alone answer nothing: a pop-up, nothing stored.
    type(&dialog, "m_pEdtAnswer1", "   ");
    lastButton(&dialog, 1)->click();
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(1843));
    EXPECT_TRUE(done.isEmpty());

    // An empty first answer: a pop-up, nothing touched.
    ZTUserPwdTable().setSecurityAnswer({{1, ZTPasswordHash::make("old")}});
    type(&dialog, "m_pEdtAnswer1", "");
    lastButton(&dialog, 1)->click();
    EXPECT_EQ(Msg().lastText(), LoadStringFromID(1843));
    // The first answer is checked before the table is touched, so the one old row is still there.
    EXPECT_EQ(storedAnswers().size(), 1);
    // An empty second answer: the old answers are gone, text 968.
    type(&dialog, "m_pEdtAnswer1", "Lassie");
    lastButton(&dialog, 1)->click();
    EXPECT_EQ(status(&dialog, 1)->text(), LoadStringFromID(968));
    // The old rows are removed before the second answer is checked, so they are gone although this
    // step was refused.
    EXPECT_TRUE(storedAnswers().isEmpty());
    EXPECT_TRUE(done.isEmpty());
    // Both answers, third and fifth entries: two rows in question order.
    q1->setCurrentIndex(2);
    q2->setCurrentIndex(4);
    // The first field still holds "Lassie" from the refused try, so only the second answer is
    // typed.
    type(&dialog, "m_pEdtAnswer2", "Paris 1924");
    lastButton(&dialog, 1)->click();
    const QList<SecurityAnswer> rows = storedAnswers();
    ASSERT_EQ(rows.size(), 2) << "two rows, not four";
    EXPECT_EQ(rows[0].questionId, 2);
    // The stored id comes from the entry's data, 9, and not from its row, 4.
    EXPECT_EQ(rows[1].questionId, 9);
    EXPECT_TRUE(ZTPasswordHash::verify("Lassie", rows[0].answer));
    EXPECT_TRUE(ZTPasswordHash::verify("Paris 1924", rows[1].answer)) << "the answer keeps its space";
    EXPECT_FALSE(ZTPasswordHash::verify("Paris1924", rows[1].answer));
    EXPECT_FALSE(ZTPasswordHash::verify("paris 1924", rows[1].answer)) << "letter case counts";
    // One signal for all the clicks so far: the refused ones must not have finished the dialog.
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0][0].value<ResultType>(), ResultType_Done);
    // A reader appends to its own list: a second read on one object doubles.
    ZTUserPwdTable t;
    t.getSecurityAnswer();
    // Two rows from the first read and the same two from the second make 4.
    EXPECT_EQ(t.getSecurityAnswer().size(), 4);
    // The file holds no answer in clear.
    ClientDatabases::flush();
    EXPECT_FALSE(db.sqlcipher("SELECT Answer FROM TUserPwdSecurity;").contains("Paris"));

    // The step indicator of each page.
    const QList<Widget_Register_Wizard*> wizards = dialog.findChildren<Widget_Register_Wizard*>();
    ASSERT_EQ(wizards.size(), 2);
    EXPECT_EQ(wizards[0]->step(), 0);
    EXPECT_EQ(wizards[1]->step(), 1);
    // The dialog is never shown, so it gets an explicit size before the picture is taken.
    dialog.resize(640, 520);
    const QImage shot = wizards[1]->grab().toImage();
    shot.save(clienttest::outputDir() + "/registration-step-indicator.png");
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(213, 230, 239)) << "the indicator's background";
}

// --- reset ------------------------------------------------------------------------

namespace {

// Starts each test with an administrator and two hashed answers, to questions 1 and 7. Everything
// is stored before InitData() runs and before a test constructs the reset dialog, which reads the
// questions.
class ResetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.ok());
        ZTUser admin;
        admin.Name = "admin";
        admin.Type = 0;
        admin.Password = ZTPasswordHash::make("OldPassw0rd");
        admin.PwdLength = 11;
        ASSERT_TRUE(ZTUserTable().addUser(&admin));
        ZTUserPwdTable().setSecurityAnswer({{1, ZTPasswordHash::make("Rex")}, {7, ZTPasswordHash::make("Volvo 240")}});
        Model_ServiceLocator::getUsers()->InitData();
    }
    ClientDatabases db{clienttest::appDir()};
};

} // namespace

TEST_F(ResetTest, AnswersThenTheNewPassword)
{
    Widget_ResetPwd dialog;
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    // The question texts start at 954 for id 0, so id 1 gives 955 and id 7 gives 961.
    EXPECT_EQ(find<QLineEdit>(&dialog, "m_pEdtQ1")->text(), LoadStringFromID(955));
    EXPECT_EQ(find<QLineEdit>(&dialog, "m_pEdtQ2")->text(), LoadStringFromID(961));
    EXPECT_FALSE(find<QLineEdit>(&dialog, "m_pEdtQ1")->isEnabled());

    // The answers must match exactly and in the right order: letter case, a missing blank, a
    // trailing blank or swapped fields are each refused. The right pair comes last because it
    // leaves the page.
    const struct {
        const char* a1;
        const char* a2;
        bool pass;
    } answers[] = {{"rex", "Volvo 240", false}, {"Volvo 240", "Rex", false}, {"", "", false}, {"Rex", "", false},
                   {"Rex", "Volvo240", false}, {"Rex", "Volvo 240 ", false}, {"Rex", "volvo 240", false},
                   {"Rex", "Volvo 240", true}};
    for (const auto& a : answers) {
        SCOPED_TRACE(std::string(a.a1) + "/" + a.a2);
        type(&dialog, "m_pEdtAnswer1", a.a1);
        type(&dialog, "m_pEdtAnswer2", a.a2);
        lastButton(&dialog, 0)->click();
        EXPECT_EQ(currentPage(&dialog), a.pass ? 1 : 0);
        if (!a.pass) {
            // The same text for each refusal, so it does not tell which of the two answers was
            // wrong.
            EXPECT_EQ(status(&dialog, 0)->text(), LoadStringFromID(964));
        }
    }

    // The rows fix the order of the checks: length, then equality with the current password, then
    // the confirmation. "OldPassw0rd" with a wrong confirmation therefore gives 1863 and not 934.
    const struct {
        const char* pwd;
        const char* confirm;
        int text; // 0: accepted
    } passwords[] = {
        {"OldPass", "OldPass", 1323},        // 7 characters, before anything else
        {"OldPassw0rd", "different", 1863},  // the current one, even with a wrong confirmation
        {"NewPassw0rd", "NewPassw0rX", 934},
        {"NewPassw0rd", "", 934},
        {"NewPassw0rd", "NewPassw0rd", 0},
    };
    for (const auto& p : passwords) {
        SCOPED_TRACE(p.pwd);
        type(&dialog, "m_pEdtPwd", p.pwd);
        type(&dialog, "m_pEdtPwdConfirm", p.confirm);
        lastButton(&dialog, 1)->click();
        // The accepted row has no text to compare; the single done signal after the loop confirms
        // it.
        if (p.text) {
            EXPECT_EQ(status(&dialog, 1)->text(), LoadStringFromID(p.text));
        }
    }
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0][0].value<ResultType>(), ResultType_Done);
    // The caller owns the returned user, so a unique_ptr takes it over.
    std::unique_ptr<ZTUser> admin(ZTUserTable().getSuperUser());
    // "NewPassw0rd" has 11 characters, as the old password had.
    EXPECT_EQ(admin->PwdLength, 11);
    EXPECT_TRUE(Model_ServiceLocator::getUsers()->userlogin("admin", "NewPassw0rd", false, false, false));
    EXPECT_FALSE(Model_ServiceLocator::getUsers()->userlogin("admin", "OldPassw0rd", false, false, false));
    // The answers stay: a second reset asks the same questions.
    Widget_ResetPwd again;
    EXPECT_EQ(find<QLineEdit>(&again, "m_pEdtQ2")->text(), LoadStringFromID(961));
}

TEST_F(ResetTest, AFailedWriteStaysOnThePageAndSaysSo)
{
    int rc = -1;
    // The trigger aborts updates of TUser but leaves reading alone. The answers and the password
    // checks therefore pass, and only the final write fails.
    db.sqlcipher("CREATE TRIGGER refuse BEFORE UPDATE ON TUser BEGIN SELECT RAISE(ABORT, 'refused'); END;", &rc);
    // Without the trigger the reset would succeed and the test would check nothing, so it stops
    // here. The start value -1 keeps an rc that was never set from passing as success.
    ASSERT_EQ(rc, 0);
    Widget_ResetPwd dialog;
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    type(&dialog, "m_pEdtAnswer1", "Rex");
    type(&dialog, "m_pEdtAnswer2", "Volvo 240");
    lastButton(&dialog, 0)->click();
    type(&dialog, "m_pEdtPwd", "NewPassw0rd");
    type(&dialog, "m_pEdtPwdConfirm", "NewPassw0rd");
    lastButton(&dialog, 1)->click();
    EXPECT_TRUE(done.isEmpty());
    // The dialog stays open on the password page, so the operator can try again or cancel.
    EXPECT_EQ(currentPage(&dialog), 1);
    EXPECT_EQ(status(&dialog, 1)->text(), LoadStringFromID(5003));
    std::unique_ptr<ZTUser> admin(ZTUserTable().getSuperUser());
    EXPECT_TRUE(ZTPasswordHash::verify("OldPassw0rd", admin->Password)) << "the old password stands";
}

TEST_F(ResetTest, WithoutTwoStoredAnswersThereIsNoReset)
{
    // SetUp stored two answers; they are removed so that the single one for question 3 is all
    // there is.
    ZTUserPwdTable().clearData();
    ZTUserPwdTable().setSecurityAnswer({{3, ZTPasswordHash::make("Only")}});
    Widget_ResetPwd dialog;
    // The button is disabled and the text set by the constructor alone, before any click.
    EXPECT_FALSE(lastButton(&dialog, 0)->isEnabled());
    EXPECT_EQ(status(&dialog, 0)->text(), LoadStringFromID(5001));
    QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
    // Cancel is the first button of the page and has to work even when the reset itself is not
    // possible.
    dialog.findChild<QWidget*>("page")->findChildren<QPushButton*>("tablebtn").first()->click(); // Cancel
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0][0].value<ResultType>(), ResultType_Cancel);
}
