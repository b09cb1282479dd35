// A page that shows only its title text, centred: the form of a feature page
// whose own content is not built yet.
#pragma once

#include <QWidget>

class QLabel;

class ZtTitleOnlyPage : public QWidget
{
    Q_OBJECT
public:
    ZtTitleOnlyPage(int titleText, QWidget* parent);

    QLabel* titleLabel() const { return m_pTitle; }

private:
    QLabel* m_pTitle = nullptr;
};
