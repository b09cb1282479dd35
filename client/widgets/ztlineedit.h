// The password line edit: at most 32 characters (SetLength), none of
// : ; ' " & + or white space, no selection with the mouse and no
// select-all, copy, cut or paste shortcuts. pwdChanged reports each text
// that passed the check.
#pragma once

#include <QLineEdit>

class ztLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ztLineEdit(QWidget* parent = nullptr);

    void SetLength(int length) { m_nMaxLength = length; }
    int length() const { return m_nMaxLength; }

signals:
    void pwdChanged(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void checkText(const QString& text);

    int m_nMaxLength = 32;
};
