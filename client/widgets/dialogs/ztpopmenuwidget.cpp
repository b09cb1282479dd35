/*
 * Refuses the close event, then hides the menu itself.
 */
#include "ztpopmenuwidget.h"

#include <QCloseEvent>

void ztPopMenuWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
