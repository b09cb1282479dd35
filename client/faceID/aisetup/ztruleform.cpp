#include "ztruleform.h"

#include "ztalarmconfigbtn.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimeEdit>

namespace ZtRuleForm {

QLabel* label(QWidget* page, QLabel*& slot, const char* name)
{
    slot = new QLabel(page);
    slot->setObjectName(QLatin1String(name));
    return slot;
}

QComboBox* combo(QWidget* page, QComboBox*& slot, const char* name, int minWidth)
{
    slot = new QComboBox(page);
    slot->setObjectName(QLatin1String(name));
    slot->setMinimumWidth(minWidth);
    return slot;
}

QSpinBox* spin(QWidget* page, QSpinBox*& slot, const char* name)
{
    slot = new QSpinBox(page);
    slot->setObjectName(QLatin1String(name));
    slot->setMinimumWidth(180);
    return slot;
}

ZTAlarmConfigBtn* toggle(QWidget* page, ZTAlarmConfigBtn*& slot, const char* name)
{
    slot = new ZTAlarmConfigBtn(page);
    slot->setObjectName(QLatin1String(name));
    slot->setFrameShape(QFrame::StyledPanel);
    slot->setFrameShadow(QFrame::Raised);
    return slot;
}

QTimeEdit* time(QWidget* page, QTimeEdit*& slot, const char* name)
{
    slot = new QTimeEdit(page);
    slot->setObjectName(QLatin1String(name));
    slot->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    slot->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return slot;
}

} // namespace ZtRuleForm
