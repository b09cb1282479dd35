/*
 * Edits rule geometry taken from a JSON record and merges the result back on request. The
 * constructor loads the members that belong to the shape, then builds the controls that shape
 * needs. The canvas converts mouse positions to frame coordinates and passes each finished drag to
 * drawn(), which updates the segments, points or rectangle and emits edited(); for painting it
 * calls back into paintOn(). m_rule decides which rule the controls and drags act on, and
 * writeInto() leaves the record alone until m_changed is set.
 */
#include "ztruleeditor.h"

#include "cxmllanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using paramform::RuleShape;

// The drawing surface of the editor. It holds just the drag in progress, in widget coordinates,
// and the scaling to the reference frame; the geometry stays in ZtRuleEditor, whose private
// members it reaches as a friend.
class ZtRuleCanvas : public QWidget
{
public:
    explicit ZtRuleCanvas(ZtRuleEditor* editor) : QWidget(editor), m_editor(editor)
    {
        setObjectName(QStringLiteral("ruleCanvas"));
        setMinimumSize(352, 288);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // This size has the frame's own shape (440 / 704 and 360 / 576 are both 0.625), so the picture
    // fills it without margins.
    QSize sizeHint() const override { return QSize(440, 360); }

    // The reference frame's place on the widget: as large as fits, its shape kept.
    QRectF picture() const
    {
        // The smaller ratio wins. On an 800 x 360 widget the scale is 0.625, so the picture is 440
        // wide and starts at x 180.
        const double s = qMin(width() / double(ZtRuleEditor::kFrameW), height() / double(ZtRuleEditor::kFrameH));
        const double w = ZtRuleEditor::kFrameW * s, h = ZtRuleEditor::kFrameH * s;
        return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
    }
    QPoint toFrame(QPointF p) const
    {
        const QRectF r = picture();
        const int x = qRound((p.x() - r.x()) * ZtRuleEditor::kFrameW / r.width());
        const int y = qRound((p.y() - r.y()) * ZtRuleEditor::kFrameH / r.height());
        // A drag that ends outside the picture lands on its edge, with 704 and 576 themselves
        // allowed. The int() casts make temporaries, as qBound takes references and the class
        // constants would otherwise need a definition of their own before C++17.
        return QPoint(qBound(0, x, int(ZtRuleEditor::kFrameW)), qBound(0, y, int(ZtRuleEditor::kFrameH)));
    }
    QPointF toWidget(QPoint f) const
    {
        const QRectF r = picture();
        return QPointF(r.x() + f.x() * r.width() / ZtRuleEditor::kFrameW, r.y() + f.y() * r.height() / ZtRuleEditor::kFrameH);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 40, 40));
        m_editor->paintOn(p, picture());
        // The dashed preview goes on top of the finished geometry. A polygon has none, because
        // just the release point counts there.
        if (m_pressed) {
            p.setPen(QPen(Qt::yellow, 2, Qt::DashLine));
            if (m_editor->zones() || m_editor->m_shape == RuleShape::Rect || m_editor->m_shape == RuleShape::MeterRect)
                p.drawRect(QRectF(m_from, m_to).normalized());
            else if (m_editor->lines())
                p.drawLine(m_from, m_to);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_pressed = true;
        m_from = m_to = e->pos();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_pressed)
            return;
        m_to = e->pos();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_pressed)
            return;
        m_pressed = false;
        m_to = e->pos();
        // Measured in widget pixels, so the scale has no influence: a movement of (1, 1) has
        // length 2 and is a click, (2, 1) has length 3 and is a drag.
        const bool click = (m_to - m_from).manhattanLength() < 3;
        m_editor->drawn(toFrame(m_from), toFrame(m_to), click);
        update();
    }

private:
    ZtRuleEditor* m_editor;
    bool m_pressed = false;
    QPoint m_from, m_to;
};

namespace {

QLine segmentOf(const QJsonValue& v)
{
    // Missing coordinates read as 0, so an incomplete or foreign entry still takes its place in
    // the list and later entries keep their index.
    const QJsonObject o = v.toObject();
    return QLine(o.value(QStringLiteral("x1")).toInt(), o.value(QStringLiteral("y1")).toInt(),
                 o.value(QStringLiteral("x2")).toInt(), o.value(QStringLiteral("y2")).toInt());
}

// Takes the existing object by value and replaces the four coordinates, so its other members are
// carried through.
QJsonObject segmentValue(const QLine& l, QJsonObject o)
{
    o[QStringLiteral("x1")] = l.x1();
    o[QStringLiteral("y1")] = l.y1();
    o[QStringLiteral("x2")] = l.x2();
    o[QStringLiteral("y2")] = l.y2();
    return o;
}

// The rectangle between two corners: its size is their distance (a drag
// from x 100 to 300 is 200 wide), whichever way it went.
QRect spanned(QPoint a, QPoint b)
{
    return QRect(qMin(a.x(), b.x()), qMin(a.y(), b.y()), qAbs(a.x() - b.x()), qAbs(a.y() - b.y()));
}

const QColor kRuleColours[ZtRuleEditor::kRules] = {QColor(255, 80, 80), QColor(80, 220, 80), QColor(90, 160, 255),
                                                   QColor(255, 200, 40)};

} // namespace

ZtRuleEditor::ZtRuleEditor(RuleShape shape, const QString& key, const QJsonObject& rec, QWidget* parent)
    : QWidget(parent), m_shape(shape), m_key(key), m_rec(rec), m_started(kRules, false), m_ruleChanged(kRules, false)
{
    setObjectName(QStringLiteral("paramRules_") + key);
    // toArray() gives an empty array when the member is of another kind, so a rectangle stored as
    // an object adds no segments here.
    for (const QJsonValue& v : rec.value(key).toArray())
        m_segments << segmentOf(v);
    if (shape == RuleShape::Polygon)
        for (const QJsonValue& v : rec.value(QStringLiteral("points")).toArray())
            m_points << QPoint(v.toObject().value(QStringLiteral("x")).toInt(), v.toObject().value(QStringLiteral("y")).toInt());
    if (shape == RuleShape::Rect) {
        const QJsonObject r = rec.value(key).toObject();
        m_rect = QRect(r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
                       r.value(QStringLiteral("w")).toInt(), r.value(QStringLiteral("h")).toInt());
    }
    // This shape keeps its four values directly in the record, while Rect has them in an object
    // under m_key.
    if (shape == RuleShape::MeterRect)
        m_rect = QRect(rec.value(QStringLiteral("left")).toInt(), rec.value(QStringLiteral("top")).toInt(),
                       rec.value(QStringLiteral("width")).toInt(), rec.value(QStringLiteral("height")).toInt());
    // Bit n belongs to rule index n: a value of 5 has the first and third rules switched on.
    m_ruleSwitch = rec.value(QStringLiteral("RuleSwitch")).toInt();
    if (directionMember())
        m_direction = rec.value(QLatin1String(directionMember())).toInt();

    m_pCanvas = new ZtRuleCanvas(this);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    if (hasRules()) {
        auto* row = new QHBoxLayout;
        m_pRule = new QComboBox(this);
        m_pRule->setObjectName(QStringLiteral("ruleIndex"));
        for (int n = 0; n < kRules; ++n)
            m_pRule->addItem(LoadStringFromID(6488).arg(n + 1), n);
        m_pEnable = new QCheckBox(LoadStringFromID(6010), this);
        m_pEnable->setObjectName(QStringLiteral("ruleEnable"));
        row->addWidget(m_pRule);
        row->addWidget(m_pEnable);
        if (lines()) {
            m_pDirection = new QComboBox(this);
            m_pDirection->setObjectName(QStringLiteral("ruleDirection"));
            // The item data is the value stored in the direction bits. The third choice needs two
            // bits per rule, which CountLines does not have.
            m_pDirection->addItem(LoadStringFromID(6496), 0);
            m_pDirection->addItem(LoadStringFromID(6497), 1);
            if (shape == RuleShape::PerimeterLines)
                m_pDirection->addItem(LoadStringFromID(6498), 2);
            row->addWidget(m_pDirection);
        }
        m_pClear = new QPushButton(LoadStringFromID(6489), this);
        m_pClear->setObjectName(QStringLiteral("ruleClear"));
        row->addWidget(m_pClear);
        row->addStretch(1);
        all->addLayout(row);
    } else if (shape == RuleShape::Polygon) {
        m_pClear = new QPushButton(LoadStringFromID(6489), this);
        m_pClear->setObjectName(QStringLiteral("ruleClear"));
        auto* row = new QHBoxLayout;
        row->addWidget(m_pClear);
        row->addStretch(1);
        all->addLayout(row);
    }
    all->addWidget(m_pCanvas, 1);

    // Connected after the items are added, because filling an empty combo box changes its current
    // index and would call setCurrentRule() during construction.
    if (m_pRule)
        connect(m_pRule, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZtRuleEditor::setCurrentRule);
    if (m_pEnable)
        connect(m_pEnable, &QCheckBox::toggled, this, [this](bool on) {
            const int was = m_ruleSwitch;
            // For rule index 2 the mask is 4: switching on turns 3 into 7, switching off turns 7
            // back into 3. The other rules' bits stay as they are.
            m_ruleSwitch = on ? (m_ruleSwitch | (1 << m_rule)) : (m_ruleSwitch & ~(1 << m_rule));
            m_changed = m_changed || was != m_ruleSwitch;
            m_pCanvas->update();
        });
    if (m_pDirection)
        connect(m_pDirection, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) {
            const int was = m_direction;
            const int v = m_pDirection->currentData().toInt();
            // CountLines packs one bit per rule, the other line shapes two. With rule index 1 and
            // value 2 in the two-bit form, bits 2 and 3 are cleared and 8 is added, so 1 becomes
            // 9. showRule() has to unpack the same layout.
            if (m_shape == RuleShape::CountLines)
                m_direction = (m_direction & ~(1 << m_rule)) | ((v & 1) << m_rule);
            else
                m_direction = (m_direction & ~(3 << (2 * m_rule))) | ((v & 3) << (2 * m_rule));
            m_changed = m_changed || was != m_direction;
        });
    if (m_pClear)
        connect(m_pClear, &QPushButton::clicked, this, [this] {
            if (m_shape == RuleShape::Polygon) {
                m_points.clear();
                m_pointsStarted = true;
            } else {
                // Rule index 2 owns segments 8 to 11 for lines, or 4 and 5 for zones. They are set
                // to null lines instead of being removed, since the position in the list is what
                // assigns a segment to its rule.
                const int first = lines() ? 4 * m_rule : 2 * m_rule, n = lines() ? 4 : 2;
                for (int k = first; k < first + n && k < m_segments.size(); ++k)
                    m_segments[k] = QLine();
                // Marks the rule as already started, so the next drag goes into the first free
                // slot without another wipe.
                m_started[m_rule] = true;
                m_ruleChanged[m_rule] = true;
            }
            m_changed = true;
            m_pCanvas->update();
            emit edited();
        });
    showRule();
}

bool ZtRuleEditor::lines() const
{
    return m_shape == RuleShape::Lines || m_shape == RuleShape::CountLines || m_shape == RuleShape::PerimeterLines;
}

bool ZtRuleEditor::zones() const { return m_shape == RuleShape::Zones || m_shape == RuleShape::GoodsZones; }

const char* ZtRuleEditor::directionMember() const
{
    // A null result means that the shape has no direction; the callers test for it before using
    // the name as a JSON key.
    switch (m_shape) {
    case RuleShape::Lines: return "RuleType";
    case RuleShape::CountLines: return "RuleTypeAdd";
    case RuleShape::PerimeterLines: return "NewRuleType";
    default: return nullptr;
    }
}

int ZtRuleEditor::bits(const char* member) const
{
    // Any name other than "RuleSwitch" yields the direction bits, whichever member the shape
    // stores them in.
    if (qstrcmp(member, "RuleSwitch") == 0)
        return m_ruleSwitch;
    return m_direction;
}

QWidget* ZtRuleEditor::canvas() const { return m_pCanvas; }

void ZtRuleEditor::setBackground(const QImage& picture)
{
    m_background = picture;
    m_pCanvas->update();
}

void ZtRuleEditor::setCurrentRule(int rule)
{
    m_rule = qBound(0, rule, kRules - 1);
    // Setting the combo box calls this method again through its signal. By then both indexes are
    // equal, so the nested call goes no deeper.
    if (m_pRule && m_pRule->currentIndex() != m_rule)
        m_pRule->setCurrentIndex(m_rule);
    showRule();
    m_pCanvas->update();
}

void ZtRuleEditor::showRule()
{
    if (m_pEnable) {
        const QSignalBlocker b(m_pEnable);
        m_pEnable->setChecked((m_ruleSwitch >> m_rule) & 1);
    }
    if (m_pDirection) {
        // Without the blocker, showing a rule would run the direction handler. For stored bits
        // that have no entry in the box, the fallback to index 0 would then overwrite them and
        // mark the record as changed.
        const QSignalBlocker b(m_pDirection);
        const int v = m_shape == RuleShape::CountLines ? (m_direction >> m_rule) & 1 : (m_direction >> (2 * m_rule)) & 3;
        m_pDirection->setCurrentIndex(qMax(0, m_pDirection->findData(v)));
    }
}

QPoint ZtRuleEditor::toEditor(QPoint framePoint) const
{
    // The canvas sits below the row of controls, if there is one, so its own coordinates have to
    // be mapped to the editor.
    return m_pCanvas->mapTo(this, m_pCanvas->toWidget(framePoint).toPoint());
}

// Takes one finished gesture in frame coordinates. The early returns leave the geometry and
// m_changed as they were and emit nothing; the cases that break out of the switch share the two
// lines at its end.
void ZtRuleEditor::drawn(QPoint from, QPoint to, bool click)
{
    switch (m_shape) {
    case RuleShape::Lines:
    case RuleShape::CountLines:
    case RuleShape::PerimeterLines: {
        if (click)
            return;
        const int first = 4 * m_rule;
        // All four slots of the rule must exist. With eight segments in the record, rule index 2
        // would need 8 to 11, so the drag is ignored.
        if (first + 3 >= m_segments.size())
            return;
        if (!m_started[m_rule]) {
            // The first drag on a rule discards the segments loaded from the record; later drags
            // find m_started set and add to what was drawn.
            for (int k = first; k < first + 4; ++k)
                m_segments[k] = QLine();
            m_started[m_rule] = true;
        }
        int k = first;
        // A segment with equal ends counts as a free slot, which is also how Clear leaves them.
        while (k < first + 4 && !m_segments[k].isNull())
            ++k;
        if (k == first + 4)
            return; // four segments: Clear starts the rule again
        m_segments[k] = QLine(from, to);
        m_ruleChanged[m_rule] = true;
        break;
    }
    case RuleShape::Zones:
    case RuleShape::GoodsZones: {
        if (click || 2 * m_rule + 1 >= m_segments.size())
            return;
        const QRect r = spanned(from, to);
        // A zone is stored as its top edge from left to right and its bottom edge from right to
        // left, so the four ends follow the outline. A drag from (100, 50) to (300, 150) gives
        // (100, 50)-(300, 50) and (300, 150)-(100, 150). The far side is left() + width() because
        // QRect::right() is one less.
        m_segments[2 * m_rule] = QLine(r.left(), r.top(), r.left() + r.width(), r.top());
        m_segments[2 * m_rule + 1] = QLine(r.left() + r.width(), r.top() + r.height(), r.left(), r.top() + r.height());
        m_ruleChanged[m_rule] = true;
        break;
    }
    case RuleShape::Polygon:
        // The corners from the record are kept until the first click, which drops them and begins
        // a new outline.
        if (!m_pointsStarted) {
            m_points.clear();
            m_pointsStarted = true;
        }
        if (m_points.size() >= kMaxPoints)
            return;
        m_points << to;
        break;
    case RuleShape::Rect:
    case RuleShape::MeterRect: {
        if (click)
            return;
        m_rect = spanned(from, to);
        break;
    }
    case RuleShape::None:
        return;
    }
    m_changed = true;
    emit edited();
}

void ZtRuleEditor::writeInto(QJsonObject& rec) const
{
    if (!m_changed)
        return;
    if (hasRules()) {
        // Starts from the record's own array, so its length, the untouched rules and any entries
        // beyond the last rule are kept.
        QJsonArray a = rec.value(m_key).toArray();
        const int first = lines() ? 4 : 2;
        for (int n = 0; n < kRules; ++n) {
            if (!m_ruleChanged[n])
                continue;
            // Both sizes are checked because the record passed in need not be the one the editor
            // was built from.
            for (int k = first * n; k < first * (n + 1) && k < a.size() && k < m_segments.size(); ++k)
                a[k] = segmentValue(m_segments[k], a.at(k).toObject());
        }
        rec[m_key] = a;
        // The switch and direction values are written whole, also when just the geometry was
        // edited. Bits above the four rules come through as they were read.
        rec[QStringLiteral("RuleSwitch")] = m_ruleSwitch;
        if (directionMember())
            rec[QLatin1String(directionMember())] = m_direction;
    } else if (m_shape == RuleShape::Polygon) {
        QJsonArray a;
        for (const QPoint& p : m_points)
            a.append(QJsonObject{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
        // The count is written together with the array so that the two agree; after Clear they are
        // 0 and an empty array.
        rec[QStringLiteral("totalPoints")] = m_points.size();
        rec[QStringLiteral("points")] = a;
    } else if (m_shape == RuleShape::Rect) {
        rec[m_key] = QJsonObject{{QStringLiteral("x"), m_rect.x()}, {QStringLiteral("y"), m_rect.y()},
                                 {QStringLiteral("w"), m_rect.width()}, {QStringLiteral("h"), m_rect.height()}};
    } else if (m_shape == RuleShape::MeterRect) {
        rec[QStringLiteral("left")] = m_rect.x();
        rec[QStringLiteral("top")] = m_rect.y();
        rec[QStringLiteral("width")] = m_rect.width();
        rec[QStringLiteral("height")] = m_rect.height();
    }
}

void ZtRuleEditor::paintOn(QPainter& p, const QRectF& picture) const
{
    p.setRenderHint(QPainter::Antialiasing);
    if (!m_background.isNull()) {
        p.drawImage(picture, m_background);
    } else {
        p.fillRect(picture, QColor(128, 128, 128));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        // 704 and 576 are both multiples of 64, so the last grid lines fall exactly on the right
        // and bottom edges of the frame.
        for (int x = 0; x <= kFrameW; x += 64)
            p.drawLine(m_pCanvas->toWidget(QPoint(x, 0)), m_pCanvas->toWidget(QPoint(x, kFrameH)));
        for (int y = 0; y <= kFrameH; y += 64)
            p.drawLine(m_pCanvas->toWidget(QPoint(0, y)), m_pCanvas->toWidget(QPoint(kFrameW, y)));
    }
    auto at = [this](QPoint f) { return m_pCanvas->toWidget(f); };
    if (hasRules()) {
        const int per = lines() ? 4 : 2;
        for (int n = 0; n < kRules; ++n) {
            const bool on = (m_ruleSwitch >> n) & 1;
            // The current rule has the thicker pen and a switched-off rule a dotted one, so a
            // disabled rule remains visible while it is edited.
            QPen pen(kRuleColours[n], n == m_rule ? 3 : 2, on ? Qt::SolidLine : Qt::DotLine);
            p.setPen(pen);
            if (lines()) {
                for (int k = per * n; k < per * (n + 1) && k < m_segments.size(); ++k)
                    if (!m_segments[k].isNull())
                        p.drawLine(at(m_segments[k].p1()), at(m_segments[k].p2()));
            } else if (2 * n + 1 < m_segments.size()) {
                const QLine a = m_segments[2 * n], b = m_segments[2 * n + 1];
                // A rule is not set while either of its segments has two equal ends.
                if (a.p1() == a.p2() || b.p1() == b.p2())
                    continue;
                QPolygonF q;
                // The ends are joined in stored order, which relies on the second segment running
                // back towards the start of the first; with both in the same direction the outline
                // would cross itself.
                q << at(a.p1()) << at(a.p2()) << at(b.p1()) << at(b.p2());
                QColor fill = kRuleColours[n];
                fill.setAlpha(on ? 60 : 20);
                p.setBrush(fill);
                p.drawPolygon(q);
                p.setBrush(Qt::NoBrush);
            }
        }
    } else if (m_shape == RuleShape::Polygon && !m_points.isEmpty()) {
        QPolygonF q;
        for (const QPoint& pt : m_points)
            q << at(pt);
        p.setPen(QPen(kRuleColours[0], 2));
        QColor fill = kRuleColours[0];
        fill.setAlpha(60);
        p.setBrush(fill);
        p.drawPolygon(q);
    } else if (m_shape == RuleShape::Rect || m_shape == RuleShape::MeterRect) {
        p.setPen(QPen(kRuleColours[2], 2));
        // The far corner is computed from the size because QRect::bottomRight() is one unit short:
        // x 100 with width 200 gives 299, not 300.
        p.drawRect(QRectF(at(m_rect.topLeft()), at(m_rect.topLeft() + QPoint(m_rect.width(), m_rect.height()))));
    }
}
