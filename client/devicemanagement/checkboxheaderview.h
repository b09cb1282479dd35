// A horizontal header that keeps a check state for one section and toggles
// it when the 13 x 13 check area of that section is pressed.
#pragma once

#include <QHeaderView>

class CheckBoxHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    CheckBoxHeaderView(int checkSection, Qt::Orientation orientation, QWidget* parent = nullptr);
    void setCheckState(Qt::CheckState state);
    Qt::CheckState checkState() const { return Qt::CheckState(m_checkState); }
    int checkSection() const { return m_checkSection; }
    // The check area of the check section, in header coordinates.
    QRect checkArea() const;

signals:
    void checkStateChange(Qt::CheckState state);
    void checkState(Qt::CheckState state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    friend class CheckBoxTableView;
    int m_checkSection = 0;
    int m_checkState = 0;
};
