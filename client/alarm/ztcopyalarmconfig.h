// The channel tree in which the operator ticks the channels that the alarm
// linkage page copies its current channel's linkage to (role 363 marks).
// OK ends the run with 1, Cancel with -1.
#pragma once

#include "widget_dialogbase.h"

class QPushButton;
class ZTAlarmConfigDelege;
class ZtTreeView;
class ztTreeModelProxy;

class ZTCopyAlarmConfig : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ZTCopyAlarmConfig(QWidget* parent);

    ZtTreeView* tree() const { return m_pTree; }
    ZTAlarmConfigDelege* delegate() const { return m_pDelegate; }
    QPushButton* yesButton() const { return m_pbtnYes; }
    QPushButton* cancelButton() const { return m_pbtnCancel; }

public slots:
    void ConfirmCopyConfig();
    void CancelCopyConfig();

private:
    void InitWidget();

    ZtTreeView* m_pTree = nullptr;
    QPushButton* m_pbtnYes = nullptr;
    QPushButton* m_pbtnCancel = nullptr;
    ztTreeModelProxy* m_pProxy = nullptr;
    ZTAlarmConfigDelege* m_pDelegate = nullptr;
};
