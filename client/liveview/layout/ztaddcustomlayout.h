// The name dialog of a new user layout: at most four characters, not empty
// and unlike every stored layout's name.
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class ZTAddCustomLayout : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kMaxName = 4;

    explicit ZTAddCustomLayout(QWidget* parent = nullptr);

    QString getName() const;

private slots:
    void onTextChanged(const QString& text);
    void onOk();
    void onCancel();

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void translateLanguage();
    void showTip(const QString& text);

    QLabel* m_pLabName = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
};
