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
    // Shows persons [from, to) on the cards at those places, leaving the
    // cards before and after as they are: a page shown a few cards a turn.
    // `from` is at most the number of cards shown.
    void placeCards(const QList<AttendancePicInfo*>& persons, int from, int to);
    // Gives the spare card that would show at `place` its person ahead, out
    // of the view; false when that place shows a card already or has no spare.
    bool stageCard(int place, AttendancePicInfo* person);
    // Takes the cards from `count` on out of the view.
    void retireCardsFrom(int count);
    // Makes one card frame ahead while fewer than `wanted` exist; false when
    // there are enough. The next cards shown take these first.
    bool prepareCard(int wanted);
    void curdutyTimeChange(QTime onDutyRule, QTime offDutyRule);
    void clearRayout();

    const QList<ztAIsceneAttendancedata*>& groupTiles() const { return m_groups; }
    const QList<ztAISceneAttendanceWid*>& cards() const { return m_cards; }

private:
    void removeGroups();
    void removeCards();
    void retireCard(ztAISceneAttendanceWid* card);
    void park(ztAISceneAttendanceWid* card);

    QTime m_onDutyRule;
    QTime m_offDutyRule;
    QList<ztAIsceneAttendancedata*> m_groups;
    QList<ztAISceneAttendanceWid*> m_cards;
    QList<ztAISceneAttendanceWid*> m_spareCards;
    ZTFlowlayout* m_pLayout = nullptr;
};
