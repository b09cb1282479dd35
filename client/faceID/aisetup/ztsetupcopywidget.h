// The dialog content that copies days of one channel's AI week schedule to
// other channels: the source channel, the days and the target channels.
// It only collects the choice; the schedule page copies.
#pragma once

#include "widget_dialogbase.h"

#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

class ztSetupCopyWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztSetupCopyWidget(QWidget* parent = nullptr);

    void setDayItems(QStringList days);
    void setChannelItems(QStringList channels, QString current, QString label);
    void DayChecked();

    QLabel* m_Labchannel = nullptr;
    QComboBox* m_Combchannel = nullptr;
    QLabel* m_LabTargetParam = nullptr;
    QCheckBox* m_BoxDayAll = nullptr;
    QWidget* m_BoxDayWidget = nullptr;
    QHBoxLayout* m_BoxDayLayout = nullptr;
    QLabel* m_LabParamType = nullptr;
    QCheckBox* m_BoxChannelAll = nullptr;
    QWidget* m_BoxChannelWidget = nullptr;
    QGridLayout* m_BoxChannelLayout = nullptr;
    QPushButton* m_BtnSave = nullptr;
    QPushButton* m_BtnCancel = nullptr;
    QList<QCheckBox*> m_dayBoxes;
    QList<QCheckBox*> m_channelBoxes;

    int m_DayTickedCount = 0;
    int m_ChannelTickedCount = 0;
    int m_DayUntickedCount = 0;

public slots:
    void curItemChange(QString current);

signals:
    void copyRequest(QString source, QStringList channels, QStringList days);

private:
    void init();
    void createConnect();
    void dayChanged(int state);
    void channelChanged(int state);
    void allDays(int state);
    void allChannels(int state);
};
