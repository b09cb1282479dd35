// The alarm pop-up list of account-login mode, just above the alarm dock at
// the main window's right edge (least form until alarm handling is built:
// its title and an empty list).
#pragma once

#include <QFrame>

class QLabel;
class QListWidget;

class Dialog_Alarm : public QFrame
{
    Q_OBJECT
public:
    Dialog_Alarm(const QString& title, QWidget* parent);

    QString title() const;

private:
    QLabel* m_pTitle = nullptr;
    QListWidget* m_pList = nullptr;
};
