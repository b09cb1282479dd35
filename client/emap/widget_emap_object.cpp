/*
 * Shows one map object as an icon area with a name strip, plus alarm labels to its right. The icon
 * area is a plain child widget whose paint events are caught by eventFilter and drawn in
 * paintIconArea, so the setters just store a value and ask that child to repaint. Alarms go
 * through setHotSpotWithLight, which picks a label by type. Mouse presses on the icon area reach
 * this widget because a plain QWidget ignores them and Qt passes them to the parent.
 */
#include "widget_emap_object.h"

#include "alarm_modelitem.h"
#include "resfun.h"
#include "ztemapobject.h"
#include "ztlabelforalarm.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
// Equals the width given to the icon area in the constructor; change the two together. Names are
// fitted to 58, two pixels less.
constexpr int kNameStripWidth = 60;

// Hundreds of objects repaint on every zoom or pan step: each picture is
// read and scaled once.
const QPixmap& objectPicture(const char* name)
{
    // A picture that fails to load is cached as a null pixmap too, so it is not tried again. The
    // returned reference points into this hash; use it before asking for another picture.
    static QHash<QString, QPixmap> cache;
    const QString key = QLatin1String(name);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QPixmap p(ResFun::GetPngResUrlByName(key, true));
        // Scaling a null pixmap would only make Qt print a warning.
        if (!p.isNull())
            p = p.scaled(44, 44, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        it = cache.insert(key, p);
    }
    return it.value();
}

// Creates a hidden label owned by its parent. The picture is stretched to the geometry given here.
ZTLabelForAlarm* alarmLabel(QWidget* parent, const char* name, const QRect& geometry, int type)
{
    auto* l = new ZTLabelForAlarm(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->m_alarmType = type;
    l->setScaledContents(true);
    l->hide();
    return l;
}

} // namespace

// The object is kept as a plain pointer and read again at each paint, so it has to outlive this
// widget.
Widget_emap_Object::Widget_emap_Object(ZTEmapObject* object, QWidget* parent, std::function<bool()> editing)
    : QWidget(parent), m_pObject(object), m_editing(std::move(editing))
{
    setObjectName(QStringLiteral("Widget_emap_Object"));
    resize(124, 78);
    setMinimumSize(124, 78);
    setMaximumSize(130, 78);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_name = object ? object->Name : QString();
    // ColorName decides for both colours: when it is empty, Reserve4 is not read and the object is
    // drawn black on white.
    if (object && !object->ColorName.isEmpty()) {
        m_paintColor.setNamedColor(object->ColorName);
        m_backgroundColor.setNamedColor(object->Reserve4);
    } else {
        m_paintColor.setNamedColor(QStringLiteral("Black"));
        m_backgroundColor.setNamedColor(QStringLiteral("White"));
    }
    m_pIconArea = new QWidget(this);
    m_pIconArea->setObjectName(QStringLiteral("m_Emapobject"));
    m_pIconArea->setGeometry(0, 0, 60, 76);
    m_pIconArea->setToolTip(m_name);
    m_pIconArea->installEventFilter(this);
    // The labels stand in two columns, at x 60 and 84, beside the icon area. Their type numbers
    // must agree with labelForType.
    m_motion = alarmLabel(this, "m_motion", QRect(60, 0, 24, 24), 0);
    m_inputIO = alarmLabel(this, "m_inputIO", QRect(60, 24, 24, 24), 1);
    m_covered = alarmLabel(this, "m_covered", QRect(60, 48, 24, 24), 9);
    m_PIR = alarmLabel(this, "m_PIR", QRect(84, 0, 24, 24), 8);
    m_intelligent = alarmLabel(this, "m_intelligent", QRect(84, 24, 40, 32), 5);
    m_intelligent->setMinimumSize(32, 32);
    m_intelligent->setMaximumSize(40, 36);
}

QList<ZTLabelForAlarm*> Widget_emap_Object::labels() const
{
    return {m_motion, m_inputIO, m_covered, m_PIR, m_intelligent};
}

// Sets the selection mark and nothing else. The real press arrives in mousePressEvent, which emits
// a signal and leaves selecting to the listener.
void Widget_emap_Object::mousePress()
{
    m_bSelected = true;
    m_pIconArea->update();
}

void Widget_emap_Object::clearMousePress()
{
    m_bSelected = false;
    m_pIconArea->update();
}

void Widget_emap_Object::setpaintColor(const QColor& color)
{
    m_paintColor = color;
    m_pIconArea->update();
}

void Widget_emap_Object::setbackgroundColor(const QColor& color)
{
    m_backgroundColor = color;
    m_pIconArea->update();
}

// Changes the drawn name but neither the object nor the tooltip; the next paint fits the new text.
void Widget_emap_Object::setEmapObjectName(const QString& name)
{
    m_name = name;
    m_pIconArea->update();
}

void Widget_emap_Object::fitName() const
{
    // Hundreds of hotspots paint on every zoom or pan step; the fitting
    // measures the name at up to eight sizes, so it is done again only when
    // the name or the base font has changed.
    const QFont base = m_pIconArea->font();
    // The flag is needed for the first call, when an empty name would match the empty cached one.
    if (m_fitValid && m_fitName == m_name && m_fitBase == base)
        return;
    // A name a little wider than the strip is drawn smaller, down to two
    // thirds of the default size, rather than cut to a letter on each side
    // (five Chinese characters are wider than the strip at the default size).
    QFont f = base;
    // Tries 20/20 down to 13/20 of the base size and stops at the first that fits. A 12 pixel font
    // goes from 12 to 11 and at the end to 7 (156 / 20, rounded down). If none fits, f keeps the
    // smallest.
    for (int twentieths = 20; twentieths >= 13; --twentieths) {
        // pixelSize() is -1 for a font set in points, which is then scaled by its point size. The
        // minimum of 1 is there because Qt rejects a pixel size of 0.
        if (base.pixelSize() > 0)
            f.setPixelSize(std::max(1, base.pixelSize() * twentieths / 20));
        else
            f.setPointSizeF(base.pointSizeF() * twentieths / 20);
        if (QFontMetrics(f).horizontalAdvance(m_name) <= kNameStripWidth - 2)
            break;
    }
    m_fitFont = f;
    // Cut in the middle, by the strip's width: hotspots are told apart by the
    // end of their names ("Analog Camera 1", "Analog Camera 2"), which a cut
    // after the first letters would drop. The tooltip keeps the whole name.
    m_fitDrawn = QFontMetrics(f).elidedText(m_name, Qt::ElideMiddle, kNameStripWidth - 2);
    m_fitName = m_name;
    m_fitBase = base;
    m_fitValid = true;
}

// Fits first, so the answer is current even before the first paint.
QFont Widget_emap_Object::nameFont() const
{
    fitName();
    return m_fitFont;
}

QString Widget_emap_Object::drawnName() const
{
    fitName();
    return m_fitDrawn;
}

// Unlike the colour and name setters, this writes into the object in memory.
void Widget_emap_Object::setPicType(int type)
{
    if (m_pObject)
        m_pObject->picType = quint8(type);
    m_pIconArea->update();
}

// Reads the object's own name, not m_name, so the object must be renamed before this call.
void Widget_emap_Object::updatehotSpotToolTips()
{
    m_pIconArea->setToolTip(m_pObject ? m_pObject->Name : QString());
}

// Six types share m_intelligent, so it shows whichever of them was reported last.
ZTLabelForAlarm* Widget_emap_Object::labelForType(int alarmType) const
{
    switch (alarmType) {
    case 0: return m_motion;
    case 1: return m_inputIO;
    case 8: return m_PIR;
    case 9: return m_covered;
    case 5: case 6: case 7: case 10: case 11: case 12: return m_intelligent;
    default: return nullptr;
    }
}

void Widget_emap_Object::setHotSpotWithLight(alarm_modelitem* item)
{
    if (!item)
        return;
    ZTLabelForAlarm* label = labelForType(item->type);
    if (!label)
        return;
    // The shared label must carry this item's type before its picture path is requested below.
    if (label == m_intelligent)
        label->m_alarmType = item->type;
    // When begun is 0 the label loses its picture and its timer is told to stop, though the empty
    // label stays shown.
    const bool active = item->begun != 0;
    label->setPixmap(active ? QPixmap(label->getPngPathByType()) : QPixmap());
    label->show();
    label->timerStart(active);
    update();
}

void Widget_emap_Object::clearAlarmLight()
{
    for (ZTLabelForAlarm* l : labels()) {
        l->setPixmap(QPixmap());
        l->hide();
        l->timerStart(false);
    }
}

// Hides the labels but leaves their pictures and timers alone, unlike clearAlarmLight.
void Widget_emap_Object::setEmapObjectOnly()
{
    for (ZTLabelForAlarm* l : labels())
        l->hide();
}

// Returning true for a paint event keeps the child's own painting from running afterwards. Its
// other events go on as usual.
bool Widget_emap_Object::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pIconArea && event->type() == QEvent::Paint) {
        paintIconArea();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Widget_emap_Object::paintIconArea()
{
    QPainter p(m_pIconArea);
    const int w = m_pIconArea->width();
    const int h = m_pIconArea->height();
    p.setPen(m_paintColor);
    if (m_bSelected) {
        // With the area at 60 by 76, the marks start at x 10 and 44 and y 0 and 51. Each outline
        // covers 5 by 5 pixels.
        const QPoint corners[] = {{10, 0}, {w - 16, 0}, {10, h - 25}, {w - 16, h - 25}};
        for (const QPoint& c : corners)
            p.drawRect(QRect(c, QPoint(c.x() + 4, c.y() + 4)).adjusted(0, 0, -1, -1));
    }
    // An object of another type, or none, gets no picture, just the name strip.
    const char* picture = nullptr;
    if (m_pObject && m_pObject->Type == 1)
        picture = "emap/emap-hot-region";
    else if (m_pObject && m_pObject->Type == 0)
        picture = m_pObject->picType == 0 ? "emap/emap-hotspot" : "emap/emap-hotspot_ball";
    if (picture)
        p.drawPixmap(QRect(8, 5, 44, 44), objectPicture(picture));
    const QRect strip(0, 55, kNameStripWidth, 20);
    p.fillRect(strip, m_backgroundColor);
    // Must run before m_fitFont and m_fitDrawn are used; it is cheap while name and font stay the
    // same.
    fitName();
    p.setFont(m_fitFont);
    p.drawText(strip, Qt::AlignHCenter | Qt::AlignVCenter, m_fitDrawn);
}

void Widget_emap_Object::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // An empty std::function would throw when called, hence the first test. Alarms are cleared
    // before the signal, so its listeners find the labels already hidden.
    if (m_editing && !m_editing())
        clearAlarmLight();
    emit eMapObjectPress();
    event->accept();
}

// Qt delivers the first click as an ordinary press, so eMapObjectPress has already been emitted,
// and alarms cleared in view mode, by the time this runs.
void Widget_emap_Object::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    emit eMapObjectDBPress();
    event->accept();
}
