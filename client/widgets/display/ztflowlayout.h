// Lays widgets out left to right in their preferred size and wraps to a new
// row when the next one would pass the right edge; its height depends on
// its width.
#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

class ZTFlowlayout : public QLayout
{
public:
    // A negative spacing lets the style give it.
    ZTFlowlayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~ZTFlowlayout() override;

    void addItem(QLayoutItem* item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QLayoutItem* takeAt(int index) override;

private:
    int doLayout(const QRect& rect, bool place) const;
    int smartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> m_items;
    int m_hSpace;
    int m_vSpace;
};
