// The name of a new or renamed group; refuses an empty name and one that
// another group already has.
#pragma once

#include "widget_dialogbase.h"

class QLineEdit;
class QPushButton;

class Widget_Group_Add : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_Group_Add(QWidget* parent = nullptr);
    void setDefaultFouce();
    QString getGroupName() const;
    void setGroupName(const QString& name, const QString& buttonText);
    QString lastInputError() const { return m_lastTip; }

private:
    void confirm();
    void refuse(int text);

    QLineEdit* m_plinedit = nullptr;
    QPushButton* m_btnAdd = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QString m_lastTip;
};
