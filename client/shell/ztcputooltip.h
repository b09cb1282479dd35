// The CPU meter's hover window: who is logged in (or which device in
// device-login mode), of what kind, and since when. A close request only
// hides it.
#pragma once

#include <QFrame>

class QFormLayout;
class QLabel;

class ZtCpuToolTip : public QFrame
{
    Q_OBJECT
public:
    explicit ZtCpuToolTip(QWidget* parent = nullptr);

    QLabel* m_pLab1Caption = nullptr;
    QLabel* m_pLab2Caption = nullptr;
    QLabel* m_pLab1Value = nullptr;
    QLabel* m_pLab2Value = nullptr;
    QLabel* m_pLabTime = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QFormLayout* m_pLayout = nullptr;
};
