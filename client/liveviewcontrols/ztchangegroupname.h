// Names a group or a saved view of the live page's saved-views tree:
// letters and digits only, not empty, not a name any node uses (its own
// initial name excepted). On OK the name joins the dialog's name list.
#pragma once

#include "widget_dialogbase.h"
#include "zttreeviewmodel.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class ZTChangeGroupName : public Widget_DialogBase
{
    Q_OBJECT
public:
    ZTChangeGroupName(const QString& initialName, QWidget* parent = nullptr);

    void setparentid(qint64 id) { m_parentId = id; }
    QString getname() const { return m_accepted; }
    // False (message 1373) when another node holds the name.
    bool addName(const QString& name, qint64 parentId);

    QList<TreeNameInfo> m_nameList;
    QLineEdit* lineEdit() const { return m_pEdit; }
    QPushButton* okButton() const { return m_btnOk; }
    QPushButton* cancelButton() const { return m_btnCancel; }

public slots:
    void on_m_btnOk_clicked();
    void on_m_btnCancel_clicked();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();

    qint64 m_parentId = 0;
    QString m_accepted;
    QString m_initial;
    QLabel* m_pLabel = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
