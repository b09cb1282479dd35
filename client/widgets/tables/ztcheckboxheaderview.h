// A table header with a check-all box in one section, kept in step with the
// check states of the table's rows. A press on the box checks it (from
// unchecked or partly checked) or unchecks it; every press in the section,
// on the box or beside it, reports the box's state.
#pragma once

#include <QHeaderView>

#include <memory>

class QCheckBox;

class ZtCheckBoxHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    ZtCheckBoxHeaderView(int checkSection, Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ZtCheckBoxHeaderView() override;

    int checkSection() const { return m_checkSection; }
    Qt::CheckState checkState() const { return m_state; }
    // The box, 13 x 13 at the section's left edge, in the viewport's
    // coordinates (where the view scrolled the section to).
    QRect checkBoxRect() const;

public slots:
    // The rows' state (0, 1 or 2), drawn; not reported back.
    void setCheckState(int state);

signals:
    void checkStateChange(Qt::CheckState state);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_checkSection;
    Qt::CheckState m_state = Qt::Unchecked;
    // The style sheet's look of a header box ("HeadercheckBox"); never shown.
    std::unique_ptr<QCheckBox> m_pStyleBox;
};
