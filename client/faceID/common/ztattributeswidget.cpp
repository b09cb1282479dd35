#include "ztattributeswidget.h"

#include "cxmllanguage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>

ZTAttributesWidget::ZTAttributesWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZTAttributesWidget"));
    resize(400, 293);
    setWindowFlags(windowFlags() | Qt::Popup);
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    struct Choice {
        const char* name;
        int text, row, column;
    };
    auto row = [this](const char* label, int labelText, int labelRow, const char* allName, QCheckBox*& all,
                      QList<QCheckBox*>& list, std::initializer_list<Choice> choices) {
        auto* l = new QLabel(LoadStringFromID(labelText), this);
        l->setObjectName(QLatin1String(label));
        gridLayout->addWidget(l, labelRow, 0);
        all = new QCheckBox(LoadStringFromID(1468), this);
        all->setObjectName(QLatin1String(allName));
        all->setTristate(true);
        gridLayout->addWidget(all, labelRow, 1);
        for (const Choice& c : choices) {
            auto* b = new QCheckBox(LoadStringFromID(c.text), this);
            b->setObjectName(QLatin1String(c.name));
            gridLayout->addWidget(b, c.row, c.column);
            list.append(b);
        }
    };
    row("label", 1463, 0, "m_CheGenderAll", m_CheGenderAll, m_GenderList,
        {{"m_CheMale", 1469, 0, 2}, {"m_CheFemale", 1470, 0, 3}});
    row("label_2", 1464, 1, "m_CheAgeAll", m_CheAgeAll, m_AgeList,
        {{"m_CheUnder18", 1471, 1, 2}, {"m_Che1825", 1472, 1, 3}, {"m_Che2630", 1473, 1, 4}, {"m_Che3135", 1474, 2, 2},
         {"m_Che3640", 1475, 2, 3}, {"m_Che4150", 1476, 2, 4}, {"m_CheOn51", 1477, 3, 2}});
    row("label_3", 1465, 4, "m_CheMaskAll", m_CheMaskAll, m_MaskList,
        {{"m_CheNoMask", 158, 4, 2}, {"m_CheExistMask", 1478, 4, 3}});
    row("label_4", 1466, 5, "m_CheGlassesAll", m_CheGlassesAll, m_GlassesList,
        {{"m_CheNoGlasses", 158, 5, 2}, {"m_CheExistGlasses", 1478, 5, 3}});
    row("label_5", 1467, 6, "m_CheExpressAll", m_CheExpressAll, m_ExpressList,
        {{"m_CheExpress", 1479, 6, 2}, {"m_CheSmile", 1480, 6, 3}, {"m_CheLaugh", 1481, 6, 4}});

    connect(m_CheGenderAll, &QCheckBox::clicked, this, &ZTAttributesWidget::SelectGenderAll);
    connect(m_CheAgeAll, &QCheckBox::clicked, this, &ZTAttributesWidget::SelectAgeAll);
    connect(m_CheMaskAll, &QCheckBox::clicked, this, &ZTAttributesWidget::SelectMaskAll);
    connect(m_CheGlassesAll, &QCheckBox::clicked, this, &ZTAttributesWidget::SelectGlassesAll);
    connect(m_CheExpressAll, &QCheckBox::clicked, this, &ZTAttributesWidget::SelectExpressAll);
    for (QCheckBox* b : m_GenderList)
        connect(b, &QCheckBox::clicked, this, &ZTAttributesWidget::checkedGenderSingle);
    for (QCheckBox* b : m_AgeList)
        connect(b, &QCheckBox::clicked, this, &ZTAttributesWidget::checkedAgeSingle);
    for (QCheckBox* b : m_MaskList)
        connect(b, &QCheckBox::clicked, this, &ZTAttributesWidget::checkedMaskSingle);
    for (QCheckBox* b : m_GlassesList)
        connect(b, &QCheckBox::clicked, this, &ZTAttributesWidget::checkedGlassesSingle);
    for (QCheckBox* b : m_ExpressList)
        connect(b, &QCheckBox::clicked, this, &ZTAttributesWidget::checkedExpressSingle);
}

QCheckBox* ZTAttributesWidget::box(const QString& objectName) const
{
    return findChild<QCheckBox*>(objectName);
}

void ZTAttributesWidget::getZTAttributesValue(QJsonArray& gender, QJsonArray& age, QJsonArray& mask,
                                              QJsonArray& glasses, QJsonArray& expression) const
{
    auto put = [](const QList<QCheckBox*>& list, QJsonArray& out) {
        for (int i = 0; i < list.size(); ++i)
            if (list[i]->isChecked())
                out.append(i);
    };
    put(m_GenderList, gender);
    put(m_AgeList, age);
    put(m_MaskList, mask);
    put(m_GlassesList, glasses);
    put(m_ExpressList, expression);
}

void ZTAttributesWidget::setAll(const QList<QCheckBox*>& list, bool checked)
{
    for (QCheckBox* b : list)
        b->setChecked(checked);
}

void ZTAttributesWidget::GenderCheckAll(bool c) { setAll(m_GenderList, c); }
void ZTAttributesWidget::AgeCheckAll(bool c) { setAll(m_AgeList, c); }
void ZTAttributesWidget::MaskCheckAll(bool c) { setAll(m_MaskList, c); }
void ZTAttributesWidget::GlassesCheckAll(bool c) { setAll(m_GlassesList, c); }
void ZTAttributesWidget::ExpressCheckAll(bool c) { setAll(m_ExpressList, c); }

void ZTAttributesWidget::selectAll(QCheckBox* all, const QList<QCheckBox*>& list)
{
    bool target = false;
    switch (all->checkState()) {
    case Qt::Checked: target = true; break;
    case Qt::PartiallyChecked: {
        const QSignalBlocker block(all);
        all->setCheckState(Qt::Checked);
        target = true;
        break;
    }
    default: target = false; break;
    }
    setAll(list, target);
}

void ZTAttributesWidget::single(QCheckBox* all, const QList<QCheckBox*>& list)
{
    int n = 0;
    for (QCheckBox* b : list)
        n += b->isChecked() ? 1 : 0;
    const QSignalBlocker block(all);
    all->setCheckState(n == 0 ? Qt::Unchecked : n == list.size() ? Qt::Checked : Qt::PartiallyChecked);
}

void ZTAttributesWidget::SelectGenderAll() { selectAll(m_CheGenderAll, m_GenderList); }
void ZTAttributesWidget::SelectAgeAll() { selectAll(m_CheAgeAll, m_AgeList); }
void ZTAttributesWidget::SelectMaskAll() { selectAll(m_CheMaskAll, m_MaskList); }
void ZTAttributesWidget::SelectGlassesAll() { selectAll(m_CheGlassesAll, m_GlassesList); }
void ZTAttributesWidget::SelectExpressAll() { selectAll(m_CheExpressAll, m_ExpressList); }
void ZTAttributesWidget::checkedGenderSingle() { single(m_CheGenderAll, m_GenderList); }
void ZTAttributesWidget::checkedAgeSingle() { single(m_CheAgeAll, m_AgeList); }
void ZTAttributesWidget::checkedMaskSingle() { single(m_CheMaskAll, m_MaskList); }
void ZTAttributesWidget::checkedGlassesSingle() { single(m_CheGlassesAll, m_GlassesList); }
void ZTAttributesWidget::checkedExpressSingle() { single(m_CheExpressAll, m_ExpressList); }

void ZTAttributesWidget::closeEvent(QCloseEvent* event)
{
    // The panel and its choices outlive every closing of the pop-up.
    event->ignore();
    hide();
}
