// The week schedule of one face-group alarm policy, channel by channel, on
// the weekly grid; days and channels can be copied. It edits a copy: the
// caller takes the schedule back when it wants it.
#pragma once

#include "widget_dialogbase.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVector>

class QComboBox;
class QLabel;
class QPushButton;
class ztScheduleFrame;

class ztFDAlarmSchedulewidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztFDAlarmSchedulewidget(QWidget* parent = nullptr);
    ~ztFDAlarmSchedulewidget() override;

    void setScheduleData(const QJsonObject& policy);
    void setCurChannel(const QString& name);
    QJsonObject getScheduleData() const;
    QString currentChannel() const { return m_strCurChannel; }
    QStringList channelNames() const { return m_names; }
    // The cell bytes of a channel by position (336, day x 48 + cell).
    QVector<quint8> cells(int channel) const { return m_cells.value(channel); }

    QComboBox *m_pComChannel = nullptr, *m_pComFromDay = nullptr, *m_pComToDay = nullptr,
              *m_pComFromChannel = nullptr, *m_pComToChannel = nullptr;
    QPushButton *m_pBtnCopyDay = nullptr, *m_pBtnCopyChannel = nullptr, *m_pBtnSave = nullptr,
                *m_pBtnCancel = nullptr;
    ztScheduleFrame* m_Schedulefram = nullptr;

signals:
    void saveRequest();

public slots:
    void channelChange(const QString& name);
    void saveChannelConfig(quint8* cells);
    void copyDayFromDay();
    void copyChannelFromChannel();

private:
    void init();
    void createConnent();
    void showCurrent();

    QJsonObject m_policy;
    QStringList m_names;
    QList<QVector<quint8>> m_cells;
    QString m_strCurChannel;
};
