// One object on the map view: its picture and name, selection marks while
// selected, and five alarm icons for the hotspot's channel. Reports a left
// press and a left double click; moving, saving and live video are the view's.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>

class ZTEmapObject;
class ZTLabelForAlarm;
class alarm_modelitem;

class Widget_emap_Object : public QWidget
{
    Q_OBJECT
public:
    // editing: whether the view edits now, asked at each press (a press in
    // view mode clears the alarms first); without it a press never clears.
    Widget_emap_Object(ZTEmapObject* object, QWidget* parent, std::function<bool()> editing = {});

    ZTEmapObject* getEmapObject() const { return m_pObject; }
    void mousePress();
    void clearMousePress();
    bool isSelectedObject() const { return m_bSelected; }
    void setpaintColor(const QColor& color);
    void setbackgroundColor(const QColor& color);
    QColor paintColor() const { return m_paintColor; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setEmapObjectName(const QString& name);
    // The text drawn under the picture, in nameFont(): cut in the middle
    // with an ellipsis where even the smallest size leaves it too wide.
    QString drawnName() const;
    QFont nameFont() const;
    void setPicType(int type);
    void updatehotSpotToolTips();
    void setHotSpotWithLight(alarm_modelitem* item);
    void clearAlarmLight();
    void setEmapObjectOnly();
    QWidget* iconArea() const { return m_pIconArea; }
    // The label of an alarm type's family (null for types a map does not show).
    ZTLabelForAlarm* labelForType(int alarmType) const;

signals:
    void eMapObjectPress();
    void eMapObjectDBPress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void paintIconArea();
    // Works out nameFont() and drawnName() when the name or base font changed.
    void fitName() const;
    QList<ZTLabelForAlarm*> labels() const;

    ZTEmapObject* m_pObject = nullptr;
    std::function<bool()> m_editing;
    bool m_bSelected = false;
    QString m_name;
    mutable bool m_fitValid = false;
    mutable QString m_fitName;
    mutable QFont m_fitBase;
    mutable QFont m_fitFont;
    mutable QString m_fitDrawn;
    QColor m_paintColor;
    QColor m_backgroundColor;
    QWidget* m_pIconArea = nullptr;
    ZTLabelForAlarm* m_motion = nullptr;
    ZTLabelForAlarm* m_inputIO = nullptr;
    ZTLabelForAlarm* m_covered = nullptr;
    ZTLabelForAlarm* m_PIR = nullptr;
    ZTLabelForAlarm* m_intelligent = nullptr;
};
