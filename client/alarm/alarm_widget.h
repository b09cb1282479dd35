// The alarm panel, the alarm dock's content (least form until alarm handling
// is built): the alarm and event pages with the type filters; it lists no
// alarms yet.
#pragma once

#include <QWidget>

class QCheckBox;
class QStackedWidget;
class QTableView;

class alarm_widget : public QWidget
{
    Q_OBJECT
public:
    explicit alarm_widget(QWidget* parent = nullptr);

    // 0 the alarm page, 1 the event page.
    void setCurrentIndex(int index);
    int currentIndex() const;
    void setColumnWidth();
    int columnWidthResets() const { return m_nWidthResets; }

    QCheckBox* ioAlarmFilter() const { return m_pIoFilter; }
    QCheckBox* pirAlarmFilter() const { return m_pPirFilter; }

public slots:
    void SetHideIoAlarm();
    void SetHidePirAlarm();

private:
    QStackedWidget* m_pPages = nullptr;
    QTableView* m_pAlarmTable = nullptr;
    QTableView* m_pEventTable = nullptr;
    QCheckBox* m_pMotionFilter = nullptr;
    QCheckBox* m_pIoFilter = nullptr;
    QCheckBox* m_pPirFilter = nullptr;
    int m_nWidthResets = 0;
};
