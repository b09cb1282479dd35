/*
 * Builds a dialog for one map object, fills its controls once from that object and turns later
 * edits into signals. A colour is handled as a position from 0 to 6, which is at once the row in
 * both colour combos, the icon number, the text id and the English name. entryOf turns a stored
 * name into that position and colorName turns it back. Filling comes before connecting, so the
 * starting values are not announced as edits. Yes and cancel just emit doneRequest; the values
 * stay readable through the getters.
 */
#include "widget_emap_modify_object.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "resfun.h"
#include "ztemapobject.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Both tables run in parallel and fix the row order of the colour combos: entry 3 is "black" with
// text 1212. Reorder or extend them together, and change the literal 7 in the loops and range
// check with them.
constexpr const char* kNames[] = {"red", "green", "gray", "black", "yellow", "blue", "white"};
constexpr int kTexts[] = {1208, 1206, 1210, 1212, 1209, 1211, 1207};

// Finds the combo row for a stored colour name, ignoring case: "Black" gives 3. An empty or
// unknown name gives 0, so the combo then shows red.
int entryOf(const QString& name)
{
    const QString lower = name.toLower();
    for (int i = 0; i < 7; ++i)
        if (lower == QLatin1String(kNames[i]))
            return i;
    return 0;
}
} // namespace

// A combo without a current row reports -1; that and other positions outside 0 to 6 give a null
// string.
QString Widget_emap_modify_object::colorName(int index)
{
    return index >= 0 && index < 7 ? QLatin1String(kNames[index]) : QString();
}

// A null object is accepted: the combos are still filled and the buttons work, but no object
// values are loaded.
Widget_emap_modify_object::Widget_emap_modify_object(ZTEmapObject* object, QWidget* parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Widget_emap_modify_object"));
    setFixedSize(400, 300);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(QStringLiteral("TextLabel"), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_objectNamelable = label("m_objectNamelable");
    m_objectname_edit = new QLineEdit(this);
    m_objectname_edit->setObjectName(QStringLiteral("m_objectname_edit"));
    m_linkLanle = label("m_linkLanle");
    m_listWidget = new QListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("listWidget"));
    m_colorLable = label("m_colorLable");
    m_comboBox = new QComboBox(this);
    m_comboBox->setObjectName(QStringLiteral("m_comboBox"));
    m_comboBox->setMinimumWidth(50);
    m_comboBox->setMaximumWidth(120);
    m_picLabel = label("m_picLabel");
    m_picComBox = new QComboBox(this);
    m_picComBox->setObjectName(QStringLiteral("m_picComBox"));
    m_backgroundlabel = label("m_backgroundlabel");
    m_backgroundlabel->setMinimumWidth(90);
    m_comboBoxBackGround = new QComboBox(this);
    m_comboBoxBackGround->setObjectName(QStringLiteral("m_comboBoxBackGround"));
    m_comboBoxBackGround->setMinimumWidth(50);
    m_comboBoxBackGround->setMaximumWidth(120);
    m_pYes = new QPushButton(this);
    m_pYes->setObjectName(QStringLiteral("pushButton"));
    m_pYes->setFixedSize(75, 23);
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("pushButton_2"));
    m_pCancel->setMaximumSize(75, 23);

    auto* form = new QFormLayout;
    form->setVerticalSpacing(20);
    form->addRow(m_objectNamelable, m_objectname_edit);
    // A row with a single widget spans both form columns, so this label serves as a heading above
    // the list.
    form->addRow(m_linkLanle);
    auto* colours = new QHBoxLayout;
    colours->addWidget(m_colorLable);
    colours->addWidget(m_comboBox);
    colours->addWidget(m_picLabel);
    colours->addWidget(m_picComBox);
    auto* background = new QHBoxLayout;
    background->setSpacing(6);
    background->addWidget(m_backgroundlabel);
    background->addStretch();
    background->addWidget(m_comboBoxBackGround);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pYes);
    buttons->addWidget(m_pCancel);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(9, 9, 9, 9);
    main->addLayout(form);
    main->addWidget(m_listWidget);
    main->addLayout(colours);
    main->addLayout(background);
    main->addLayout(buttons);

    // The order matters here: init selects rows that initCombox must have added, and the
    // connections come last so that these selections do not emit colour or picture changes.
    initCombox();
    init(object);
    connect(m_comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { emit textColorChange(colorName(i)); });
    connect(m_comboBoxBackGround, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this](int i) { emit backGroundColorChange(colorName(i)); });
    // textEdited reports typing by the user but not setText, so a name set from code is not
    // announced.
    connect(m_objectname_edit, &QLineEdit::textEdited, this, &Widget_emap_modify_object::objectNameChange);
    connect(m_pYes, &QPushButton::clicked, this, &Widget_emap_modify_object::yes);
    connect(m_pCancel, &QPushButton::clicked, this, &Widget_emap_modify_object::cancel);
    // The row number goes out unchanged as the picture type, 0 or 1.
    connect(m_picComBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &Widget_emap_modify_object::picTypeChange);
    m_pYes->setText(LoadStringFromID(315));
    m_pCancel->setText(LoadStringFromID(151));
}

// Fills both colour combos in table order. The row is also stored as item data, but the handlers
// and getters work from the row position, so sorting these combos would give wrong names.
void Widget_emap_modify_object::initCombox()
{
    for (int i = 0; i < 7; ++i) {
        m_comboBox->addItem(Model_ServiceLocator::getColorIcon(i), LoadStringFromID(kTexts[i]), i);
        m_comboBoxBackGround->addItem(Model_ServiceLocator::getColorIcon(i), LoadStringFromID(kTexts[i]), i);
    }
    // Row 0 must stay the plain hotspot and row 1 the ball, because init selects by picType and
    // picTypeChange sends the row.
    m_picComBox->addItem(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot"), true)), QString());
    m_picComBox->addItem(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/emap-hotspot_ball"), true)), QString());
}

// Loads the object's values. Type 1 and type 0 differ in their label texts, and the picture choice
// is shown for type 0 alone.
void Widget_emap_modify_object::init(ZTEmapObject* object)
{
    m_picLabel->hide();
    m_picComBox->hide();
    if (!object)
        return;
    if (object->Type == 1) {
        m_objectNamelable->setText(LoadStringFromID(1214));
        m_linkLanle->setText(LoadStringFromID(1221));
        m_colorLable->setText(LoadStringFromID(1222));
        m_objectname_edit->setText(object->Name);
        m_backgroundlabel->setText(LoadStringFromID(1244));
    } else if (object->Type == 0) {
        m_objectNamelable->setText(LoadStringFromID(1216));
        m_linkLanle->setText(LoadStringFromID(1217));
        m_colorLable->setText(LoadStringFromID(1218));
        m_objectname_edit->setText(object->Name);
        m_backgroundlabel->setText(LoadStringFromID(1244));
        m_picLabel->setText(LoadStringFromID(1219));
        m_picLabel->show();
        m_picComBox->show();
    }
    m_comboBox->setCurrentIndex(entryOf(object->ColorName));
    // Reserve4 holds the English name of the background colour.
    m_comboBoxBackGround->setCurrentIndex(entryOf(object->Reserve4));
    // A picType other than 0 selects the second picture.
    m_picComBox->setCurrentIndex(object->picType != 0 ? 1 : 0);
    auto* row = new QListWidgetItem(object->Name, m_listWidget);
    // 0x11 is ItemIsSelectable with ItemIsUserCheckable. ItemIsEnabled is left out, so the user
    // cannot clear the tick; the row is there for display.
    row->setFlags(Qt::ItemFlags(0x11));
    row->setCheckState(Qt::Checked);
    row->setSizeHint(QSize(0, 20));
}

QString Widget_emap_modify_object::getObjectName() const
{
    return m_objectname_edit->text();
}

QString Widget_emap_modify_object::getColorName() const
{
    return colorName(m_comboBox->currentIndex());
}

QString Widget_emap_modify_object::getBackGroundName() const
{
    return colorName(m_comboBoxBackGround->currentIndex());
}

void Widget_emap_modify_object::yes()
{
    emit doneRequest(ResultType_Confirm, nullptr);
}

// Edits already announced are not taken back by a further signal, so a listener that applied them
// has to restore the old look itself.
void Widget_emap_modify_object::cancel()
{
    emit doneRequest(ResultType_Cancel, nullptr);
}
