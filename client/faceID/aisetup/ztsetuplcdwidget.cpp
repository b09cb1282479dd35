/*
 * Sets up the line and area variants of ztSetupRulePage, which differ here in shape and object
 * name.
 */
#include "ztsetuplcdwidget.h"
#include "ztsetuppidwidget.h"

ztSetupLcdWidget::ztSetupLcdWidget(QWidget* parent) : ztSetupRulePage(Shape::Line, parent)
{
    setObjectName(QStringLiteral("lcdWidget"));
}

ztSetupPidWidget::ztSetupPidWidget(QWidget* parent) : ztSetupRulePage(Shape::Area, parent)
{
    setObjectName(QStringLiteral("pidWidget"));
}
