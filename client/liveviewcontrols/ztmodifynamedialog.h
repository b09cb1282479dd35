// Asks for one name: letters and digits only, not empty, not one of the
// names in use. Hosted in a Dialog_Base frame; result 1 on OK.
#pragma once

#include "widget_dialogbase.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class ZTModifyNameDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ZTModifyNameDialog(Widget_DialogBase* parent = nullptr);

    void setNameList(QList<QString> names, QString current);
    QString getName() const;
    QLineEdit* nameEdit() const { return m_pEdit; }
    QPushButton* okButton() const { return m_pBtnOk; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }

public slots:
    void OnOkClick();
    void OnCancelClick();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    QList<QString> m_names;
    QLabel* m_pLabName = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
};
