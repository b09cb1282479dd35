// The alarm panel, the alarm dock's content: the alarm table (the alarm
// table model's rows) and the event table in a stacked area, above the row
// of alarm type filters. A click on a row's snapshot opens the picture, on
// its recording plays it.
#pragma once

#include <QFrame>
#include <QTableView>
#include <QWidget>
#include <QDateTime>

class QCheckBox;
class QModelIndex;
class QStackedWidget;
class QStandardItemModel;
class QHBoxLayout;

class alarm_tableview : public QTableView
{
    Q_OBJECT
public:
    using QTableView::QTableView;
};

// The filter row: six boxes, all checked at creation.
class Widget_StatusBottom : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_StatusBottom(QWidget* parent = nullptr);
    // Box 1 to 6: motion, video loss and cover, PIR, alarm input, smart, person.
    QCheckBox* box(int position) const { return m_boxes.value(position - 1); }
    // The shown types of the checked boxes, in the panel's order.
    QList<int> checkedTypes() const;

signals:
    void stateChanged(int state);

private:
    void CreateWidget();
    void CreateLayout();
    void applyVisibility();
    QList<QCheckBox*> m_boxes;
};

// One event of the event table.
class Model_Event : public QObject
{
    Q_OBJECT
public:
    explicit Model_Event(const QString& text, QObject* parent = nullptr);
    QList<class QStandardItem*> toRowItems() const;
    QDateTime time;
    QString text;
};

class Model_Events : public QObject
{
    Q_OBJECT
public:
    static Model_Events* getETModel();
    void addEvent(const QString& text);
    void refresh();
    QStandardItemModel* model() const { return m_pModel; }

private:
    Model_Events();
    QList<Model_Event*> m_events;
    QStandardItemModel* m_pModel = nullptr;
};

class alarm_widget : public QWidget
{
    Q_OBJECT
public:
    explicit alarm_widget(QWidget* parent = nullptr);

    int currentIndex() const;
    void setColumnWidth();
    int columnWidthResets() const { return m_nWidthResets; }

    QCheckBox* ioAlarmFilter() const { return m_pBottom->box(4); }
    QCheckBox* pirAlarmFilter() const { return m_pBottom->box(3); }
    Widget_StatusBottom* filterRow() const { return m_pBottom; }
    alarm_tableview* alarmTable() const { return m_pAlarmTable; }
    alarm_tableview* eventTable() const { return m_pEventTable; }

    // Plays an alarm recording (the main window's local player; set by the
    // main window).
    static void (*s_openVideo)(const QString& file);

public slots:
    void setCurrentIndex(int index);
    void clicked(const QModelIndex& index);
    void stateChanged(int state);
    void SetHideIoAlarm();
    void SetHidePirAlarm();

signals:
    // A snapshot file to show (the picture window).
    void openPicture(const QString& file);

private:
    QStackedWidget* m_pPages = nullptr;
    alarm_tableview* m_pAlarmTable = nullptr;
    alarm_tableview* m_pEventTable = nullptr;
    Widget_StatusBottom* m_pBottom = nullptr;
    int m_nWidthResets = 0;
};
