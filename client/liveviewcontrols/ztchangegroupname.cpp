/*
 * Asks for a name in a small fixed-size form. The constructor creates the widgets first, because
 * connecting, laying out and labelling them all use the pointers. OK trims the text and passes it
 * to addName, which checks it against m_nameList; doneRequest follows only if the name was taken,
 * so after a refusal the user can correct the text. The caller has to fill m_nameList beforehand,
 * or no duplicate can be found.
 */
#include "ztchangegroupname.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

ZTChangeGroupName::ZTChangeGroupName(const QString& initialName, QWidget* parent)
    : Widget_DialogBase(parent)
    , m_initial(initialName)
{
    setObjectName(QStringLiteral("ZTChangeGroupName"));
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

void ZTChangeGroupName::CreateWidget()
{
    m_pLabel = new QLabel(this);
    m_pLabel->setObjectName(QStringLiteral("label"));
    m_pLabel->setMinimumSize(80, 23);
    QFont font = m_pLabel->font();
    font.setPointSize(11);
    m_pLabel->setFont(font);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QStringLiteral("lineEdit"));
    m_pEdit->setMinimumSize(160, 23);
    // Any script and spaces: names like "North gate" or a name in Chinese;
    // only control characters are kept out.
    m_pEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[^\\x0000-\\x001f\\x007f]*$")), m_pEdit));
    m_pEdit->setText(m_initial);
    // Both buttons share the style sheet's name.
    m_btnOk = new QPushButton(this);
    m_btnOk->setObjectName(QStringLiteral("tablebtn"));
    m_btnOk->setFixedSize(60, 23);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setObjectName(QStringLiteral("tablebtn"));
    m_btnCancel->setFixedSize(60, 23);
}

void ZTChangeGroupName::CreateConnection()
{
    connect(m_btnOk, &QPushButton::clicked, this, &ZTChangeGroupName::on_m_btnOk_clicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &ZTChangeGroupName::on_m_btnCancel_clicked);
}

void ZTChangeGroupName::CreateLayout()
{
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto* centre = new QVBoxLayout;
    centre->setObjectName(QStringLiteral("verticalLayout"));
    auto* nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    nameRow->addWidget(m_pLabel);
    nameRow->addWidget(m_pEdit);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    centre->addLayout(nameRow);
    centre->addLayout(buttons);
    // Expanding spacers on all four sides of cell (1, 1) keep the form in the middle.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addLayout(centre, 1, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
}

void ZTChangeGroupName::SetStyle()
{
    setFixedSize(300, 100);
}

void ZTChangeGroupName::translateLanguage()
{
    m_pLabel->setText(LoadStringFromID(761));
    m_btnOk->setText(LoadStringFromID(754));
    m_btnCancel->setText(LoadStringFromID(755));
    // At least 60 pixels, wider where the text and the style's padding need
    // it (60 showed "Cance").
    for (QPushButton* b : {m_btnOk, m_btnCancel}) {
        // The size hint covers the style sheet's padding only once the style is applied, which
        // otherwise may wait until the first show. A hint of 72 then gives 72, one of 48 stays at
        // 60.
        b->ensurePolished();
        b->setFixedWidth(qMax(60, b->sizeHint().width()));
    }
}

bool ZTChangeGroupName::addName(const QString& name, qint64 parentId)
{
    // An unchanged initial name skips the search. Other names are compared exactly, so "Gate" and
    // "gate" differ, and the parent is not considered: a name used under another parent is refused
    // too.
    if (name != m_initial)
        for (const TreeNameInfo& e : m_nameList)
            if (e.name == name) {
                Msg().error(LoadStringFromID(1373));
                return false;
            }
    // Reached only for an accepted name, so getname() never returns a refused one.
    m_nameList.append(TreeNameInfo{name, parentId});
    m_accepted = name;
    return true;
}

void ZTChangeGroupName::on_m_btnOk_clicked()
{
    // "  North gate " becomes "North gate", and a text of spaces alone counts as empty.
    const QString text = m_pEdit->text().trimmed();
    if (text.isEmpty()) {
        Msg().error(LoadStringFromID(1372));
        return;
    }
    if (addName(text, m_parentId))
        emit doneRequest(ResultType_Done, nullptr);
}

void ZTChangeGroupName::on_m_btnCancel_clicked()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
