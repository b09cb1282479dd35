// A person card of the attendance board: face picture, name, group, on-duty
// and off-duty time, the times in red when the person came late or left
// early against the duty rules.
#pragma once

#include <QTime>
#include <QWidget>

struct AttendancePicInfo;
class QLabel;
class ztAISceneAttendancepic;

class ztAISceneAttendanceWid : public QWidget
{
    Q_OBJECT
public:
    explicit ztAISceneAttendanceWid(QWidget* parent);

    void setcurInfo(AttendancePicInfo* info);
    void setcurStatus(QTime onDutyRule, QTime offDutyRule);

    // Whether a label shows the late or early colour.
    bool onDutyMarked() const { return m_bOnLate; }
    bool offDutyMarked() const { return m_bOffEarly; }
    qint64 faceId() const { return m_faceId; }

    ztAISceneAttendancepic* m_pWidPic = nullptr;
    QLabel* m_pLabName = nullptr;
    QLabel* m_pLabGroup = nullptr;
    QLabel* m_pLabOnDuty = nullptr;
    QLabel* m_pLabOffDuty = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setBackground();
    QSize m_backgroundSize; // the size the background was drawn for
    QString groupPrefix() const;
    QString onPrefix() const;
    QString offPrefix() const;

    bool m_bOnLate = false;
    bool m_bOffEarly = false;
    qint64 m_faceId = 0;
};
