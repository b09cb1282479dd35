// The dialog content in which the user names a record tag: the channel and
// the tag time are shown, the name (at most 20 characters) is edited. The
// callers send the tag to the device themselves.
#pragma once

#include "widget_dialogbase.h"

class QLabel;
class QLineEdit;
class QPushButton;

class ZTTagWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ZTTagWidget(QWidget* parent = nullptr);

    void SetInitChnNameTime(const QString& channel, const QString& time, const QString& name);
    QString getTagName() const;

    QLineEdit* lineEdit() const { return m_pLineEdit; }
    QPushButton* okButton() const { return m_pbtnok; }
    QPushButton* cancelButton() const { return m_pbtnCancel; }

    static constexpr int kMaxNameLength = 20;

private:
    void limitLength(const QString& text);

    QLabel* m_labChaName = nullptr;
    QLabel* m_labTime = nullptr;
    QLineEdit* m_pLineEdit = nullptr;
    QPushButton* m_pbtnok = nullptr;
    QPushButton* m_pbtnCancel = nullptr;
};
