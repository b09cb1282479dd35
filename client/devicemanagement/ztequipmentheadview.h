// A horizontal header with a check-all box in one section, kept in step
// with the check states of the table's rows.
#pragma once

#include <QHeaderView>

class QCheckBox;

class ZTEquipmentHeadView : public QHeaderView
{
    Q_OBJECT
public:
    ZTEquipmentHeadView(int checkSection, Qt::Orientation orientation, QWidget* parent);
    ~ZTEquipmentHeadView() override;

    QRect checkBoxRect(int section) const;
    int checkState() const { return m_state; }

public slots:
    void onCheckStateChangeToTable(int state);

signals:
    void checkStateChange(int state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_checkSection = 0;
    QCheckBox* m_pCheckBox = nullptr;
    int m_state = 0;
};
