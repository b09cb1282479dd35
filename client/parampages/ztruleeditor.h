// The rule geometry editor of the smart analysis pages: lines of up to four
// segments with their crossing direction, quadrilateral zones, a polygon or
// one rectangle, each rule with its enable bit, drawn in the device's
// 704 x 576 reference frame scaled to the widget, over a snapshot of the
// channel when there is one, else over a neutral grid.
//
// A drag on the picture draws: the first line drawn on a rule replaces its
// segments, the next ones are added (four at most); a drag spans a zone or
// a rectangle; each click adds a polygon corner (the first click starts a
// new polygon). Rules not edited, and entries no rule uses, are written
// back as the device sent them.
#pragma once

#include "ztparamforms.h"

#include <QImage>
#include <QJsonObject>
#include <QLine>
#include <QRect>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;

class ZtRuleCanvas;

class ZtRuleEditor : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrameW = 704, kFrameH = 576, kRules = 4, kMaxPoints = 16;

    // `key` names the geometry member of the record (or, for the meter, its first member).
    ZtRuleEditor(paramform::RuleShape shape, const QString& key, const QJsonObject& rec, QWidget* parent);

    void setBackground(const QImage& picture);
    bool hasBackground() const { return !m_background.isNull(); }
    bool changed() const { return m_changed; }
    // Writes the edited rules, their bits and the drawn area into the record.
    void writeInto(QJsonObject& rec) const;

    int currentRule() const { return m_rule; }
    void setCurrentRule(int rule);
    // Where a point of the reference frame is on the drawing, in the editor's coordinates.
    QPoint toEditor(QPoint framePoint) const;
    QWidget* canvas() const;

    // Geometry as it stands (frame coordinates).
    QVector<QLine> segments() const { return m_segments; }
    QVector<QPoint> points() const { return m_points; }
    QRect rect() const { return m_rect; }
    int bits(const char* member) const;

signals:
    void edited();

private:
    friend class ZtRuleCanvas;
    bool lines() const;
    bool zones() const;
    bool hasRules() const { return lines() || zones(); }
    void drawn(QPoint from, QPoint to, bool click);
    void showRule();
    void paintOn(QPainter& p, const QRectF& picture) const;
    const char* directionMember() const;

    paramform::RuleShape m_shape;
    QString m_key;
    QJsonObject m_rec;
    QImage m_background;
    QVector<QLine> m_segments;
    QVector<QPoint> m_points;
    QRect m_rect;
    int m_ruleSwitch = 0, m_direction = 0;
    int m_rule = 0;
    QVector<bool> m_started;     // a rule whose first line was drawn here
    QVector<bool> m_ruleChanged;
    bool m_pointsStarted = false;
    bool m_changed = false;
    ZtRuleCanvas* m_pCanvas = nullptr;
    QComboBox* m_pRule = nullptr;
    QCheckBox* m_pEnable = nullptr;
    QComboBox* m_pDirection = nullptr;
    QPushButton* m_pClear = nullptr;
};
