// The alarm linkage of one face-group alarm policy, channel by channel:
// buzzer, latch time, pictures, thumbnail, e-mail, FTP and cloud, and the
// alarm outputs each channel switches. It edits a copy of the policy's
// linkage object and sends nothing itself: the caller takes getObject().
#pragma once

#include "widget_dialogbase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class ZTAlarmConfigBtn;

class ztFDAlarmwidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit ztFDAlarmwidget(QWidget* parent = nullptr);
    ~ztFDAlarmwidget() override;

    void analysisAlarmInfo(const QJsonObject& policy, int channel);
    void getTriggerList(const QStringList& names);
    // The edited linkage object, the shown channel stored first.
    QJsonObject getObject();
    int currentChannel() const { return m_nCurChannel; }
    int channelCount() const;
    // The alarm-output names switched for the shown channel.
    QStringList getSelectedList(const QStringList& names) const;
    void copyChannelToChannels(const QString& from, const QStringList& to);
    // The entry of an output name: element (0 local, n the camera's output n)
    // and flag of the channel's "ChnAlarmOut" entry; false for a name that
    // does not parse or names no output this policy can hold.
    bool outputFlag(const QString& name, int& element, int& flag) const;

    QLabel *m_LaChannel = nullptr, *m_LaBuzzer = nullptr, *m_LaLatchTime = nullptr, *m_LaSavePicture = nullptr,
           *m_LaSavetheBackg = nullptr, *m_LaShowthumbnall = nullptr, *m_LaSendEmall = nullptr, *m_LaFtp = nullptr,
           *m_LaCloudPicture = nullptr;
    QComboBox *m_comChannel = nullptr, *m_comBuzzer = nullptr, *m_comLatchTime = nullptr;
    ZTAlarmConfigBtn *m_BtnSavePicture = nullptr, *m_BtnSavethebackg = nullptr, *m_BtnShowthumbnall = nullptr,
                     *m_BtnSendEmall = nullptr, *m_BtnFtp = nullptr, *m_BtnCloudPicture = nullptr;
    QPushButton *m_BtnTriggerAlarm = nullptr, *m_BtnCopy = nullptr, *m_BtnSave = nullptr, *m_BtnCancel = nullptr;

signals:
    void SendAlarmInfo();

public slots:
    void setAlarmInfo(int channel = 0);
    void currentChannelChange(int channel);
    void OnCopyClicke();
    void OnTriggerAlarmOutClick();

private:
    void init();
    void createConnect();
    void TemporarySaveInfo(int channel);
    void setChannel();
    void hideWidget();
    void setOutputFlags(const QStringList& chosen);

    // The linkage object as given, its recognised keys edited in place;
    // members this editor does not know go back unchanged.
    QJsonObject m_policy;
    bool m_bLoaded = false;
    int m_nCurChannel = 0;
    QStringList m_triggers;
};
