// A multiple choice of names (alarm outputs; channels and groups on the
// attendance board): a select-all box over a grid of boxes, OK and Cancel.
// The caller reads getSelectedItems() only after the frame ended with 0.
#pragma once

#include "widget_dialogbase.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QGridLayout;
class QPushButton;

class ztAlarmOutWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    ztAlarmOutWidget(const QStringList& items, const QStringList& selected, bool lightText, QWidget* parent = nullptr);
    ~ztAlarmOutWidget() override;

    QStringList getSelectedItems() const;

    QList<QCheckBox*> m_boxes;
    QCheckBox* m_pAll = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QGridLayout* m_pGrid = nullptr;

private:
    void onItemState(int state);
    void onAllState(int state);

    int m_nTicked = 0;
};
