/*
 * Turns the base check box's state signal into one that also carries the box.
 */
#include "ztcheckbox.h"

ZtCheckBox::ZtCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent)
{
    connect(this, qOverload<int>(&QCheckBox::stateChanged), this, &ZtCheckBox::stateChangedResponse);
}

void ZtCheckBox::stateChangedResponse(int state)
{
    emit stateChanged(this, state);
}
