// A container of the attendance board: group tiles or person cards in
// wrapping rows, given the new records in place whenever they come (the
// records stay the caller's).
#pragma once

#include "ztattendanceboardtypes.h"

#include <QList>
#include <QTime>
#include <QWidget>

class ZTFlowlayout;
class ztAIsceneAttendancedata;
class ztAISceneAttendanceWid;

class ztAISceneWidgetShow : public QWidget
{
    Q_OBJECT
public:
    explicit ztAISceneWidgetShow(QWidget* parent);

    void AddGroupData(QList<AttendanceStruct*> groups);
    void AddImagePic(QList<AttendancePicInfo*> persons);
    // Makes one card frame ahead, hidden, while fewer than `wanted` exist;
    // false when there are enough. The next cards shown take these first.
    bool prepareCard(int wanted);
    void curdutyTimeChange(QTime onDutyRule, QTime offDutyRule);
    void clearRayout();

    const QList<ztAIsceneAttendancedata*>& groupTiles() const { return m_groups; }
    const QList<ztAISceneAttendanceWid*>& cards() const { return m_cards; }

private:
    void removeGroups();
    void removeCards();
    void retireCard(ztAISceneAttendanceWid* card);

    QTime m_onDutyRule;
    QTime m_offDutyRule;
    QList<ztAIsceneAttendancedata*> m_groups;
    QList<ztAISceneAttendanceWid*> m_cards;
    QList<ztAISceneAttendanceWid*> m_spareCards;
    ZTFlowlayout* m_pLayout = nullptr;
};
