/*
 * Lets a user who can answer two stored security questions set a new administrator password. The
 * constructor builds both pages of a stack, then Init loads the stored answers into m_answers and
 * shows the question page. onBtnNextClicked checks the typed answers against those hashes and
 * turns to the password page, where onBtnFinishClicked checks the new password, hashes it and
 * writes it to the account. The dialog reports its end through doneRequest, on Cancel or after a
 * successful write; each refusal leaves it open with a message on the current page.
 */
#include "widget_resetpwd.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "widget_cipherstrength.h"
#include "ztaccounttablemodel.h"
#include "ztlineedit.h"
#include "ztpasswordhash.h"
#include "ztuser.h"
#include "ztuserpwdtable.h"
#include "ztusertable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The returned row has no parent yet; the addLayout call of the caller takes it over. The text
// label is stretched, so the icon keeps its own width at the left.
QHBoxLayout* heading(QLabel* text, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(parent);
    icon->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("home/controlPanel/MenuInfo"), true)));
    row->addWidget(icon);
    row->addWidget(text, 1);
    return row;
}

QPushButton* button(QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    // In a dialog an auto-default button can be pressed by Return from a field; these wait for a
    // click of their own.
    b->setAutoDefault(false);
    return b;
}

} // namespace

Widget_ResetPwd::Widget_ResetPwd(QWidget* parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_ResetPwd"));
    resize(640, 450);
    setMinimumSize(640, 450);
    m_pStack = new QStackedWidget(this);
    m_pStack->setObjectName(QStringLiteral("stackedWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 24);
    layout->addWidget(m_pStack);

    auto* p1 = new QWidget(m_pStack);
    p1->setObjectName(QStringLiteral("page"));
    auto* v1 = new QVBoxLayout(p1);
    m_pLabSecurity = new QLabel(p1);
    m_pLabSecurity->setObjectName(QStringLiteral("m_pLabSecurity"));
    v1->addLayout(heading(m_pLabSecurity, p1));
    auto* g1 = new QGridLayout;
    m_pEdtQ1 = new QLineEdit(p1);
    m_pEdtQ1->setObjectName(QStringLiteral("m_pEdtQ1"));
    m_pEdtAnswer1 = new QLineEdit(p1);
    m_pEdtAnswer1->setObjectName(QStringLiteral("m_pEdtAnswer1"));
    m_pEdtQ2 = new QLineEdit(p1);
    m_pEdtQ2->setObjectName(QStringLiteral("m_pEdtQ2"));
    m_pEdtAnswer2 = new QLineEdit(p1);
    m_pEdtAnswer2->setObjectName(QStringLiteral("m_pEdtAnswer2"));
    for (QLineEdit* e : {m_pEdtQ1, m_pEdtAnswer1, m_pEdtQ2, m_pEdtAnswer2})
        e->setMinimumSize(272, 38);
    m_Labsta1 = new QLabel(p1);
    m_Labsta1->setObjectName(QStringLiteral("LabelRedTip"));
    g1->addWidget(fieldLabel(LoadStringFromID(949) + QStringLiteral(" 1"), p1), 0, 0);
    g1->addWidget(m_pEdtQ1, 0, 1);
    g1->addWidget(fieldLabel(LoadStringFromID(950), p1), 1, 0);
    g1->addWidget(m_pEdtAnswer1, 1, 1);
    g1->addWidget(fieldLabel(LoadStringFromID(949) + QStringLiteral(" 2"), p1), 2, 0);
    g1->addWidget(m_pEdtQ2, 2, 1);
    g1->addWidget(fieldLabel(LoadStringFromID(950), p1), 3, 0);
    g1->addWidget(m_pEdtAnswer2, 3, 1);
    g1->addWidget(m_Labsta1, 4, 1);
    v1->addLayout(g1);
    v1->addStretch();
    m_pBtnCancel = button(p1);
    m_pBtnNext = button(p1);
    for (QPushButton* b : {m_pBtnCancel, m_pBtnNext})
        b->setMinimumSize(100, 24);
    auto* r1 = new QHBoxLayout;
    r1->addStretch();
    r1->addWidget(m_pBtnCancel);
    r1->addWidget(m_pBtnNext);
    v1->addLayout(r1);

    auto* p2 = new QWidget(m_pStack);
    p2->setObjectName(QStringLiteral("page_2"));
    auto* v2 = new QVBoxLayout(p2);
    m_pLabResetPwd = new QLabel(p2);
    m_pLabResetPwd->setObjectName(QStringLiteral("m_pLabResetPwd"));
    v2->addLayout(heading(m_pLabResetPwd, p2));
    auto* g2 = new QGridLayout;
    m_pEdtPwd = new ztLineEdit(p2);
    m_pEdtPwd->setObjectName(QStringLiteral("m_pEdtPwd"));
    m_pEdtPwdConfirm = new ztLineEdit(p2);
    m_pEdtPwdConfirm->setObjectName(QStringLiteral("m_pEdtPwdConfirm"));
    for (ztLineEdit* e : {m_pEdtPwd, m_pEdtPwdConfirm}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumSize(272, 38);
    }
    m_pStrengthwidget = new Widget_CipherStrength(p2);
    m_pStrengthwidget->setObjectName(QStringLiteral("m_pStrengthwidget"));
    m_Labsta2 = new QLabel(p2);
    m_Labsta2->setObjectName(QStringLiteral("LabelRedTip"));
    g2->addWidget(fieldLabel(LoadStringFromID(952), p2), 0, 0);
    g2->addWidget(m_pEdtPwd, 0, 1);
    g2->addWidget(fieldLabel(LoadStringFromID(953), p2), 1, 0);
    g2->addWidget(m_pStrengthwidget, 1, 1);
    g2->addWidget(fieldLabel(LoadStringFromID(912), p2), 2, 0);
    g2->addWidget(m_pEdtPwdConfirm, 2, 1);
    g2->addWidget(m_Labsta2, 3, 1);
    v2->addLayout(g2);
    v2->addStretch();
    m_pBtnFinish = button(p2);
    m_pBtnFinish->setMinimumWidth(100);
    auto* r2 = new QHBoxLayout;
    r2->addStretch();
    r2->addWidget(m_pBtnFinish);
    v2->addLayout(r2);

    // The order fixes the indexes used elsewhere: 0 is the question page, 1 the password page.
    m_pStack->addWidget(p1);
    m_pStack->addWidget(p2);
    // Init fills and disables widgets of both pages, so it has to follow their creation.
    Init();
    CreatConnection();
    // Letters, digits and blanks: an answer of several words keeps its
    // spaces (they were dropped as typed without a word).
    const QRegularExpression letters(QStringLiteral("^[A-Za-z0-9 ]+$"));
    // Other characters are refused as they are typed. An empty field still counts as unfinished
    // input, so the text can be deleted completely. The field is the validator's parent and
    // deletes it.
    m_pEdtAnswer1->setValidator(new QRegularExpressionValidator(letters, m_pEdtAnswer1));
    m_pEdtAnswer2->setValidator(new QRegularExpressionValidator(letters, m_pEdtAnswer2));
}

bool Widget_ResetPwd::answersUsable() const
{
    // The size is tested first, which keeps the two index accesses within the list. An id has to
    // lie in 0 to 9 because Init turns it into one of the ten question texts from 954 to 963.
    return m_answers.size() >= 2 && m_answers[0].questionId >= 0 && m_answers[0].questionId <= 9
        && m_answers[1].questionId >= 0 && m_answers[1].questionId <= 9;
}

void Widget_ResetPwd::Init()
{
    m_pLabSecurity->setText(LoadStringFromID(948));
    m_pLabResetPwd->setText(LoadStringFromID(951));
    m_pBtnCancel->setText(LoadStringFromID(755));
    m_pBtnNext->setText(LoadStringFromID(946));
    m_pBtnFinish->setText(LoadStringFromID(947));
    // Read once, when the dialog is built; onBtnNextClicked compares with this copy and does not
    // read the table again.
    m_answers = ZTUserPwdTable().getSecurityAnswer();
    if (answersUsable()) {
        // The text id is 954 plus the question id: question 7 shows text 961.
        m_pEdtQ1->setText(LoadStringFromID(954 + m_answers[0].questionId));
        m_pEdtQ2->setText(LoadStringFromID(954 + m_answers[1].questionId));
    } else {
        // Without both answers of the registration no reset can be done.
        m_pBtnNext->setEnabled(false);
        m_Labsta1->setText(LoadStringFromID(5001));
    }
    // The questions are shown for reading; the user types the answers alone.
    m_pEdtQ1->setEnabled(false);
    m_pEdtQ2->setEnabled(false);
    m_pStack->setCurrentIndex(0);
}

void Widget_ResetPwd::CreatConnection()
{
    connect(m_pBtnNext, &QPushButton::clicked, this, &Widget_ResetPwd::onBtnNextClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &Widget_ResetPwd::onBtnCancelClicked);
    connect(m_pBtnFinish, &QPushButton::clicked, this, &Widget_ResetPwd::onBtnFinishClicked);
    // The meter follows the first password field; the confirmation does not affect it.
    connect(m_pEdtPwd, &ztLineEdit::pwdChanged, m_pStrengthwidget, &Widget_CipherStrength::onPasswordEditTextChange);
}

void Widget_ResetPwd::onBtnNextClicked()
{
    // Both answers must match. answersUsable is asked again because this is a public slot that may
    // run without the button, and m_answers must not be indexed when it is too short. The typed
    // text goes in untrimmed, just as the registration hashed it, so blanks at the ends count.
    if (answersUsable() && ZTPasswordHash::verify(m_pEdtAnswer1->text(), m_answers[0].answer)
        && ZTPasswordHash::verify(m_pEdtAnswer2->text(), m_answers[1].answer)) {
        m_Labsta1->clear();
        m_pStack->setCurrentIndex(1);
        m_pEdtPwd->setFocus();
        return;
    }
    // One message for every refusal, which does not tell which answer was wrong.
    m_Labsta1->setText(LoadStringFromID(964));
}

void Widget_ResetPwd::onBtnCancelClicked()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}

void Widget_ResetPwd::onBtnFinishClicked()
{
    ztAccountTableModel* users = Model_ServiceLocator::getUsers();
    // The account comes from the shared user model if there is one, otherwise straight from the
    // table. Either way the object belongs to this function, and the unique_ptr deletes it on each
    // of the returns below.
    std::unique_ptr<ZTUser> admin(users ? users->getSuperUser() : ZTUserTable().getSuperUser());
    const QString pwd = m_pEdtPwd->text();
    const QString confirm = m_pEdtPwdConfirm->text();
    if (!admin) {
        m_Labsta2->setText(LoadStringFromID(5002));
        return;
    }
    // The checks run from length to reuse to confirmation, and the first that fails sets the
    // message. A seven-character password is refused here, before any hash is computed.
    if (pwd.size() < 8) {
        m_Labsta2->setText(LoadStringFromID(1323));
        return;
    }
    // The current password is only a hash: the new one is checked against it.
    if (ZTPasswordHash::verify(pwd, admin->Password)) {
        m_Labsta2->setText(LoadStringFromID(1863));
        return;
    }
    // The comparison is exact, so a difference in case or a trailing blank is a mismatch.
    if (pwd != confirm || pwd.isEmpty() || confirm.isEmpty()) {
        m_Labsta2->setText(LoadStringFromID(934));
        return;
    }
    const QString stored = ZTPasswordHash::make(pwd);
    // This changes the local object; the stored account follows with modifyUser below. Hash and
    // length describe the same password and have to be set together.
    admin->Password = stored;
    admin->PwdLength = pwd.size();
    // A reset that was not stored is no reset: stay and say so.
    if (stored.isEmpty() || !ZTUserTable().modifyUser(*admin)) {
        // Reached when make gave an empty string, in which case modifyUser is not called and no
        // empty password is written, or when modifyUser itself failed.
        m_Labsta2->setText(LoadStringFromID(5003));
        return;
    }
    emit doneRequest(ResultType_Done, nullptr);
}
