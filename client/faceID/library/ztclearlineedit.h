// A line edit with a clear button at its end that shows while the mouse is
// over a field holding text, and after the operator typed; the first filling
// of the field does not show it.
#pragma once

#include <QLineEdit>

class QAction;

class ztClearLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ztClearLineEdit(QWidget* parent);
    QAction* clearAction() const { return m_pClearAction; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void onTextChanged(const QString& text);

    QAction* m_pClearAction = nullptr;
    bool m_bEmpty = false;
    bool m_bFirst = true;
};
