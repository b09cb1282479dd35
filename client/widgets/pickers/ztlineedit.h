// The password line edit: at most 32 characters (SetLength changes it),
// none of : ; ' " & + or white space, no copy, cut or paste keys (Ctrl+A
// selects all) and no selection with the mouse. Each change ends with pwdChanged
// carrying the field's text.
#pragma once

#include <QLineEdit>

class ztLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ztLineEdit(QWidget* parent = nullptr);

    void SetLength(int length);
    int length() const { return m_maxLength; }

signals:
    void pwdChanged(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private slots:
    void checkText(const QString& text);

private:
    qint32 m_maxLength = 32;
};
