/*
 * Lets the user type a group name and reports the outcome through doneRequest, leaving the storing
 * to whoever listens. The caller may prefill the field and relabel the confirm button, and reads
 * the text back with getGroupName() once ResultType_Done arrives. A refused name emits nothing, so
 * the form stays in use with a tooltip at the field.
 */
#include "widget_group_add.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztgroupdata.h"
#include "zttreemodel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolTip>
#include <QVBoxLayout>

Widget_Group_Add::Widget_Group_Add(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_Group_Add"));
    resize(300, 120);
    setMinimumSize(300, 120);
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("layoutWidget"));
    // The geometry is fixed and must fit the minimum size: 70 + 229 = 299 of 300 wide, 20 + 96 =
    // 116 of 120 high.
    container->setGeometry(70, 20, 229, 96);
    auto* v = new QVBoxLayout(container);
    v->setObjectName(QStringLiteral("verticalLayout"));
    v->setContentsMargins(0, 0, 0, 0);
    m_plinedit = new QLineEdit(container);
    m_plinedit->setObjectName(QStringLiteral("m_plinedit"));
    v->addWidget(m_plinedit);
    v->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* h = new QHBoxLayout;
    h->setObjectName(QStringLiteral("horizontalLayout"));
    m_btnAdd = new QPushButton(LoadStringFromID(767), container);
    m_btnCancel = new QPushButton(LoadStringFromID(755), container);
    for (QPushButton* b : {m_btnAdd, m_btnCancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        h->addWidget(b);
    }
    v->addLayout(h);
    connect(m_btnAdd, &QPushButton::clicked, this, &Widget_Group_Add::confirm);
    connect(m_btnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

void Widget_Group_Add::setDefaultFouce()
{
    m_plinedit->setFocus(Qt::OtherFocusReason);
}

QString Widget_Group_Add::getGroupName() const
{
    return m_plinedit->text();
}

void Widget_Group_Add::setGroupName(const QString& name, const QString& buttonText)
{
    m_plinedit->setText(name);
    m_btnAdd->setText(buttonText);
}

void Widget_Group_Add::refuse(int text)
{
    // The text is kept as well as shown, because the tooltip vanishes while lastInputError() must
    // still answer.
    m_lastTip = LoadStringFromID(text);
    QToolTip::showText(m_plinedit->mapToGlobal(QPoint(0, 0)), m_lastTip, m_plinedit);
}

void Widget_Group_Add::confirm()
{
    // Cleared first, so an accepted name leaves no error from an earlier try.
    m_lastTip.clear();
    const QString name = m_plinedit->text();
    if (name.isEmpty()) {
        refuse(621);
        return;
    }
    if (ztTreeModel* tree = Model_ServiceLocator::getGroupModel()) {
        // The comparison is exact and case-sensitive: with a group "Hall" present, "Hall" is
        // refused and "hall" passes.
        for (const ztGroupData* g : tree->groups())
            if (g && g->itemName() == name) {
                refuse(622);
                return;
            }
    }
    emit doneRequest(ResultType_Done, nullptr);
}
