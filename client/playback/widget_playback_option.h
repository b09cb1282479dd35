// The search option panels of the remote playback page. Widget_Playback_Option
// is the pop-up one: record-type boxes with an All box, the time of day and
// the stream, read by the page at search time; the synchronous switch is
// built but kept hidden.
#pragma once

#include "playbackoptionform.h"
#include "widget_playback_searchconfig.h"

#include <QList>

class QComboBox;
class QRadioButton;
class ZTDevParamWrap;
class QTimeEdit;
class QLabel;
class QGroupBox;
class Widget_Playback_CheckBox;
class ZTSwitchControl;

class Widget_Playback_Option : public Widget_Playback_SearchConfig
{
    Q_OBJECT
public:
    explicit Widget_Playback_Option(QWidget* parent = nullptr);

    void InitWindows() override;
    void CreateConnection() override;
    void updateStreamRadio() override;
    void setRemotePlayWay(bool synchronous) override;
    void setRemoteEnable(bool enable) override;
    quint64 getRecordType(bool newEncoding) override;
    QString getEndTime() override;
    QString getStartTime() override;
    QString getStreamType(bool supportsSubStream) override;

    bool remotePlayWay() const;

    // The record-type rows in table order (0 is the All box).
    enum Row { All, Normal, IO, Motion, Alarm, Smart, PIR, Manual, Sensor, Pea, Avd, Osc, InAll, SD, Person, RowCount };
    Widget_Playback_CheckBox* row(int r) const { return m_rows[r]; }
    QRadioButton* mainStream() const { return m_form.mainStream; }
    QRadioButton* subStream() const { return m_form.subStream; }
    QTimeEdit* beginEdit() const { return m_form.begin; }
    QTimeEdit* endEdit() const { return m_form.end; }
    // The model name for which the panel offers only some types and no sub stream.
    static const char* const kSecondExemptModel;

public slots:
    void CheckAll(bool state);
    void UpdateCheckBox(bool);

private:
    PlaybackOptionForm m_form;
    Widget_Playback_CheckBox* m_rows[RowCount] = {};
    QList<Widget_Playback_CheckBox*> m_tracked;
};

// The compact panel of device-login devices of UiType 3: one stream list and
// one record-type list whose entries carry a small code.
class Widget_Playback_Optionl : public Widget_Playback_SearchConfig
{
    Q_OBJECT
public:
    explicit Widget_Playback_Optionl(bool embedded, QWidget* parent = nullptr);

    void InitWindows() override;
    void CreateConnection() override;
    void updateStreamRadio() override;
    void setRemotePlayWay(bool synchronous) override;
    void setRemoteEnable(bool enable) override;
    quint64 getRecordType(bool newEncoding) override;
    QString getEndTime() override;
    QString getStartTime() override;
    QString getStreamType(bool supportsSubStream) override;

    static quint64 GetRightRecordType(quint64 code);
    static quint64 GetNewRightRecordType(quint64 code);
    bool embedded() const { return m_bEmbedded; }
    QComboBox* streamList() const { return m_pComStreamType; }
    QComboBox* recordList() const { return m_pComRecordType; }
    static const char* const kFirstExemptModel;

private:
    bool m_bEmbedded = false;
    QComboBox* m_pComStreamType = nullptr;
    QComboBox* m_pComRecordType = nullptr;
    QTimeEdit* m_pEditBeginTime = nullptr;
    QTimeEdit* m_pEditEndTime = nullptr;
    QLabel* m_SynchronousLab = nullptr;
    ZTSwitchControl* m_pSynchronous = nullptr;
    ZTDevParamWrap* m_pParam = nullptr;
};
