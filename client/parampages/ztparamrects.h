// The rectangle form of a detection area: four rectangles drawn over the
// picture in the device's 704 x 576 frame, each with its switch and, where
// the device has them, its own sensitivity.
#pragma once

#include <QJsonObject>
#include <QRect>
#include <QWidget>

class QCheckBox;
class QRadioButton;
class QSpinBox;

class ZtParamRectArea : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameW = 704, kFrameH = 576, kRects = 4;

    // `region` is the record's "RectRegion"; sensitivities are shown when asked.
    ZtParamRectArea(const QJsonObject& region, bool sensitivities, QWidget* parent);
    // The region with the edits; members this editor does not know are kept.
    QJsonObject value() const;
    // A rectangle in the device's frame; tests and the mouse set it alike.
    void setRect(int k, const QRect& frame);
    QRect rectOf(int k) const { return m_rects[k]; }
    // The picture part of the widget, where rectangles are drawn.
    QWidget* picture() const { return m_picture; }

private:
    friend class RectPicture;
    void drag(const QPoint& from, const QPoint& to);
    int selected() const;

    QJsonObject m_region;
    QRect m_rects[kRects];
    QWidget* m_picture = nullptr;
    QCheckBox* m_on[kRects] = {};
    QRadioButton* m_pick[kRects] = {};
    QSpinBox* m_sens[kRects] = {};
};
