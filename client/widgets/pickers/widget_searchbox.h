// The search box above a channel tree: a line edit with a search button.
// The playback page keeps it hidden and filters through its own edit.
#pragma once

#include <QFrame>

class QLineEdit;
class QToolButton;

class Widget_SearchBox : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_SearchBox(QWidget* parent = nullptr);

    QString text() const;
    QLineEdit* edit() const { return m_pEdit; }

signals:
    // The user asked to search for the text (Return or the button).
    void searchRequest(const QString& text);

private:
    QLineEdit* m_pEdit = nullptr;
    QToolButton* m_pButton = nullptr;
};
