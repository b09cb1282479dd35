#include "ztaiconfirm.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "widget_confirmbox.h"

bool confirmIrreversible(const QString& text)
{
    auto* box = new Widget_ConfirmBox(text, nullptr, false, QString());
    Dialog_Base frame(box, LoadStringFromID(108), nullptr, true, 0);
    frame.setWindowModality(Qt::ApplicationModal);
    return frame.exec() == ResultType_Confirm;
}
