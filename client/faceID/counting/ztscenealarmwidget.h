// The alarm linkage of one counting channel or group: buzzer, latch time and
// the alarm outputs, picked in a check-box list under the output button.
// It has no confirm button: what it shows when its frame closes is taken.
#pragma once

#include "widget_dialogbase.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class ztScenePopupWidget;

class ztSceneAlarmWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztSceneAlarmWidget(QWidget* parent);
    ~ztSceneAlarmWidget() override;

    void setBuzzer(QString value);
    void setLatchTime(QString value);
    void setAlarmOut(QString tag, QStringList outputs, QStringList tickedOutputs);
    QString getBuzzer() const;
    QString getLatchTime() const;
    QStringList getAlarmOut() const { return m_AlarmOutTicked; }

    QLabel* m_LabBuzzer = nullptr;
    QLabel* m_LabAlarmOut = nullptr;
    QLabel* m_LabLatchTime = nullptr;
    QComboBox* m_CombBuzzer = nullptr;
    QPushButton* m_BtnAlarmOut = nullptr;
    QComboBox* m_CombLatchTime = nullptr;
    ztScenePopupWidget* m_PopupWidget = nullptr;
    QString m_AlarmOutTag;
    QStringList m_AlarmOutList;
    QStringList m_AlarmOutTicked;

public slots:
    void alarmOutClicked();
    void popupItemChanged(QString tag, QString item, int state);

private:
    void init();
    void createConnect();
    // Fills a choice list; a value that is none of its choices gets an entry
    // of its own, so reading back returns it unchanged.
    static void fill(QComboBox* box, const QStringList& numbers, bool withOff, const QString& value);
    static QString read(const QComboBox* box);
};
