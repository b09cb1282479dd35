/*
 * Lets the operator draw the four rectangles of a detection region with the mouse and hands the
 * region back as JSON. The rectangles are held in the device's frame coordinates; the picture
 * paints them scaled down and passes the two ends of a drag to the owning widget, which scales
 * them up again, clips them and repaints. The radio buttons decide which rectangle a drag changes,
 * the check boxes and spin boxes hold the switch and sensitivity. The region received is kept
 * whole and serves as the base of the value returned.
 */
#include "ztparamrects.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QColor kColours[ZtParamRectArea::kRects] = {QColor(230, 70, 70), QColor(70, 200, 90), QColor(80, 140, 240),
                                                   QColor(235, 200, 60)};
} // namespace

// The picture: drawn rectangles, and a drag draws the selected one.
class RectPicture : public QWidget
{
public:
    explicit RectPicture(ZtParamRectArea* area) : QWidget(area), m_area(area)
    {
        setObjectName(QStringLiteral("paramRectPicture"));
        // Half the frame, 352 x 288, so one picture pixel stands for two frame units in each
        // direction.
        setFixedSize(ZtParamRectArea::kFrameW / 2, ZtParamRectArea::kFrameH / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 40, 40));
        const double sx = double(width()) / ZtParamRectArea::kFrameW, sy = double(height()) / ZtParamRectArea::kFrameH;
        for (int k = 0; k < ZtParamRectArea::kRects; ++k) {
            const QRect r = m_area->m_rects[k];
            // A rectangle missing from the record is 0 x 0 and is not painted, not even its
            // number.
            if (r.width() <= 0 || r.height() <= 0)
                continue;
            const QRectF shown(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy);
            QColor fill = kColours[k];
            const bool on = m_area->m_on[k]->isChecked();
            fill.setAlpha(on ? 90 : 30);
            p.fillRect(shown, fill);
            p.setPen(QPen(kColours[k], on ? 2 : 1, on ? Qt::SolidLine : Qt::DashLine));
            p.drawRect(shown);
            p.drawText(shown.adjusted(3, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(k + 1));
        }
    }
    void mousePressEvent(QMouseEvent* e) override { m_from = e->pos(); }
    // Without mouse tracking Qt sends moves only while a button is held, so the press has set
    // m_from. Every move redraws from that same start, and the rectangle follows the pointer.
    void mouseMoveEvent(QMouseEvent* e) override { m_area->drag(m_from, e->pos()); }
    void mouseReleaseEvent(QMouseEvent* e) override { m_area->drag(m_from, e->pos()); }

private:
    ZtParamRectArea* m_area;
    QPoint m_from;
};

ZtParamRectArea::ZtParamRectArea(const QJsonObject& region, bool sensitivities, QWidget* parent)
    : QWidget(parent), m_region(region)
{
    setObjectName(QStringLiteral("paramRects"));
    m_picture = new RectPicture(this);
    auto* rows = new QGridLayout;
    // Missing arrays come back empty, and at() past the end gives an undefined value, so a short
    // record yields zero rectangles, switches off and sensitivity 0.
    const QJsonArray rects = region.value(QStringLiteral("Rect")).toArray();
    const QJsonArray on = region.value(QStringLiteral("MotionNum")).toArray();
    const QJsonArray sens = region.value(QStringLiteral("Sensitivities")).toArray();
    for (int k = 0; k < kRects; ++k) {
        const QJsonObject r = rects.at(k).toObject();
        m_rects[k] = QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                           r.value(QStringLiteral("w")).toInt(), r.value(QStringLiteral("h")).toInt());
        m_pick[k] = new QRadioButton(this);
        m_pick[k]->setObjectName(QStringLiteral("paramRectPick%1").arg(k));
        // The buttons share one parent, which makes them exclusive in Qt; the first starts as the
        // one a drag changes.
        m_pick[k]->setChecked(k == 0);
        m_on[k] = new QCheckBox(QString::number(k + 1), this);
        m_on[k]->setObjectName(QStringLiteral("paramRectOn%1").arg(k));
        m_on[k]->setChecked(on.at(k).toInt() != 0);
        connect(m_on[k], &QCheckBox::toggled, m_picture, QOverload<>::of(&QWidget::update));
        m_sens[k] = new QSpinBox(this);
        m_sens[k]->setObjectName(QStringLiteral("paramRectSens%1").arg(k));
        m_sens[k]->setRange(0, 255);
        m_sens[k]->setValue(sens.at(k).toInt());
        m_sens[k]->setVisible(sensitivities);
        rows->addWidget(m_pick[k], k, 0);
        rows->addWidget(m_on[k], k, 1);
        rows->addWidget(m_sens[k], k, 2);
    }
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(m_picture);
    all->addLayout(rows);
}

int ZtParamRectArea::selected() const
{
    for (int k = 0; k < kRects; ++k)
        if (m_pick[k]->isChecked())
            return k;
    return 0;
}

void ZtParamRectArea::setRect(int k, const QRect& frame)
{
    if (k < 0 || k >= kRects)
        return;
    // Clipping keeps the part inside the frame: 200 x 200 at (600, 500) becomes 104 x 76.
    m_rects[k] = frame.normalized().intersected(QRect(0, 0, kFrameW, kFrameH));
    m_on[k]->setChecked(true);
    m_picture->update();
}

void ZtParamRectArea::drag(const QPoint& from, const QPoint& to)
{
    const double sx = double(kFrameW) / qMax(1, m_picture->width()), sy = double(kFrameH) / qMax(1, m_picture->height());
    // The smaller coordinate is the corner, so a drag may go any way. From (100, 80) to (20, 30)
    // gives 80 x 50 at (20, 30), which is 160 x 100 at (40, 60) in the frame.
    const QRect shown(qMin(from.x(), to.x()), qMin(from.y(), to.y()), qAbs(to.x() - from.x()), qAbs(to.y() - from.y()));
    // A click without a drag leaves the rectangle as it was.
    if (shown.width() < 2 || shown.height() < 2)
        return;
    setRect(selected(), QRect(int(shown.x() * sx), int(shown.y() * sy), int(shown.width() * sx), int(shown.height() * sy)));
}

QJsonObject ZtParamRectArea::value() const
{
    QJsonObject out = m_region;
    QJsonArray rects = m_region.value(QStringLiteral("Rect")).toArray();
    QJsonArray on = m_region.value(QStringLiteral("MotionNum")).toArray();
    QJsonArray sens = m_region.value(QStringLiteral("Sensitivities")).toArray();
    // The loop below assigns by index, which needs an existing element, so short arrays are filled
    // up to four first.
    while (rects.size() < kRects)
        rects.append(QJsonObject());
    while (on.size() < kRects)
        on.append(0);
    while (sens.size() < kRects)
        sens.append(0);
    for (int k = 0; k < kRects; ++k) {
        // Extra members of a rectangle (the web client's "Select") stay.
        QJsonObject r = rects.at(k).toObject();
        r[QStringLiteral("x")] = m_rects[k].x();
        r[QStringLiteral("y")] = m_rects[k].y();
        r[QStringLiteral("w")] = m_rects[k].width();
        r[QStringLiteral("h")] = m_rects[k].height();
        rects[k] = r;
        on[k] = m_on[k]->isChecked() ? 1 : 0;
        // isHidden() tells of an explicit hide, not of a parent not yet shown, so this works
        // before the window opens. With the boxes hidden the device's own sensitivities stay.
        if (!m_sens[k]->isHidden())
            sens[k] = m_sens[k]->value();
    }
    out[QStringLiteral("Rect")] = rects;
    out[QStringLiteral("MotionNum")] = on;
    out[QStringLiteral("Sensitivities")] = sens;
    return out;
}
