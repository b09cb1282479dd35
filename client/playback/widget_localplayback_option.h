// The search option panel of the local playback page: record kinds of the
// local recordings (normal, manual and the local alarm kinds) with an All
// box, and the time of day. It answers the page's questions at search time.
#pragma once

#include "playbackoptionform.h"

#include <QFrame>
#include <QList>

class Widget_Playback_CheckBox;

class Widget_LocalPlayback_Option : public QFrame
{
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Option(QWidget* parent = nullptr);

    void InitWindows();
    void CreateConnection();
    void updateStreamRadio() {}
    void setRemotePlayWay(bool) {}
    void setRemoteEnable(bool) {}
    // The codes of the checked boxes: 400 all, 100 normal, 200 manual, and
    // the local alarm kinds (PIR gives 2 and 8).
    QList<quint64> getRecordType() const;
    QString getEndTime() const;
    QString getStartTime() const;
    QString getStreamType(bool supportsSubStream) const;

    // The boxes in grid-row order (row 6 stays empty).
    enum Row { All, Normal, Manual, Alarm, IO, Motion, PIR, PID, LCD, PD, SOD, FD, CC, RowCount };
    Widget_Playback_CheckBox* row(int r) const { return m_rows[r]; }
    QTimeEdit* beginEdit() const { return m_form.begin; }
    QTimeEdit* endEdit() const { return m_form.end; }

public slots:
    void CheckAll(bool state);
    void UpdateCheckBox(bool);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    PlaybackOptionForm m_form;
    Widget_Playback_CheckBox* m_rows[RowCount] = {};
    QList<Widget_Playback_CheckBox*> m_tracked;
};
