// Puts channels of the configured devices into a group: the devices and
// their channels on the left (checked to add), the group tree on the right.
#pragma once

#include "widget_dialogbase.h"

#include <QPoint>

class QHBoxLayout;
class QPushButton;
class ZtTreeView;
class ztTreeModelProxy;
class ztaddChannelTreeView;

class widget_channel_add : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit widget_channel_add(QWidget* parent = nullptr);
    ~widget_channel_add() override;

    void InitSourceWidnows();
    void InitdestWindows();
    QPoint getCenterPos() const;

    ZtTreeView* sourceTree() const { return m_pSourceTree; }
    ztaddChannelTreeView* destTree() const { return m_pDestTree; }
    QPushButton* addButton() const { return m_pImportChannels; }

signals:
    void StartWaitForDialgRequest(int x, int y);
    void StopWaitForDialgRequest();

protected:
    void customEvent(QEvent* event) override;

private:
    QHBoxLayout* m_pLayout = nullptr;
    ZtTreeView* m_pSourceTree = nullptr;
    QPushButton* m_pImportChannels = nullptr;
    ztaddChannelTreeView* m_pDestTree = nullptr;
    ztTreeModelProxy* m_pDestProxy = nullptr;
    ztTreeModelProxy* m_pSourceProxy = nullptr;
    class TreeViewLineDelegate* m_pLineDelegate = nullptr;
};
