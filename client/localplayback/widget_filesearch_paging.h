// The page selector under the thumbnails: a spin box for the page and the
// label "page/count". It holds no file data.
#pragma once

#include <QWidget>

class QLabel;
class QSpinBox;

class Widget_FileSearch_Paging : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_FileSearch_Paging(QWidget* parent);

    void resetWidget();
    QSpinBox* spinBox() const { return m_pSpinBox; }
    QLabel* label() const { return m_pLabel; }

signals:
    // Counted from 0.
    void openPage(int page);

public slots:
    void setPages(int pages);
    void SpinBoxValueChange(int value);

private:
    int m_maxPage = 0;
    int m_minPage = 0;
    QSpinBox* m_pSpinBox = nullptr;
    QLabel* m_pLabel = nullptr;
};
