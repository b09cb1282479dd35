/*
 * Fills a flow layout with group tiles or person cards. Tiles are built anew with each list, while
 * cards are reused by position and only the difference in number is created or deleted. The duty
 * rules are stored as well as passed on, so that cards made later get them too.
 */
#include "ztaiscenewidgetshow.h"

#include "model_servicelocator.h"
#include "ztaisceneattendancedata.h"
#include "ztaisceneattendancewid.h"
#include "ztappsettings.h"
#include "ztflowlayout.h"

// The light colours win when both flags are set; without settings the look is Standard.
BoardLook boardLook()
{
    const ZTAppSettings* s = Model_ServiceLocator::getSettings();
    if (!s)
        return BoardLook::Standard;
    if (s->m_bLightBoardColours)
        return BoardLook::Light;
    if (s->m_bGreenBoardColours)
        return BoardLook::Green;
    return BoardLook::Standard;
}

ztAISceneWidgetShow::ztAISceneWidgetShow(QWidget* parent) : QWidget(parent)
{
    m_pLayout = new ZTFlowlayout(this, -1, -1, -1);
    setLayout(m_pLayout);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ztAISceneWidgetShow::removeGroups()
{
    for (ztAIsceneAttendancedata* t : m_groups) {
        m_pLayout->removeWidget(t);
        delete t;
    }
    // The list is emptied after the deletes, so no dangling pointer is left for the next pass.
    m_groups.clear();
}

void ztAISceneWidgetShow::removeCards()
{
    for (ztAISceneAttendanceWid* c : m_cards) {
        m_pLayout->removeWidget(c);
        delete c;
    }
    m_cards.clear();
}

void ztAISceneWidgetShow::AddGroupData(QList<AttendanceStruct*> groups)
{
    removeGroups();
    // Each entry is read without a test, so the list must not hold null.
    for (const AttendanceStruct* g : groups) {
        auto* t = new ztAIsceneAttendancedata(this, g->name);
        t->setCurData(g->total, g->present, g->absent, g->colourIndex);
        m_groups.append(t);
        m_pLayout->addWidget(t);
        t->show();
    }
}

void ztAISceneWidgetShow::AddImagePic(QList<AttendancePicInfo*> persons)
{
    // The cards shown take the new persons in place: a pushed face reorders
    // the cards many times a second, and a new card costs its background,
    // its layout and its picture.
    while (m_cards.size() > persons.size()) {
        // Surplus cards go from the end: with 10 cards and 7 persons, the last three are deleted
        // and cards 0 to 6 are refilled below.
        ztAISceneAttendanceWid* c = m_cards.takeLast();
        m_pLayout->removeWidget(c);
        delete c;
    }
    for (int i = 0; i < persons.size(); ++i) {
        ztAISceneAttendanceWid* c = i < m_cards.size() ? m_cards.at(i) : nullptr;
        const bool fresh = !c;
        if (fresh)
            c = new ztAISceneAttendanceWid(this);
        c->setcurInfo(persons.at(i));
        // Set on reused cards as well, since the card may now show another person.
        c->setcurStatus(m_onDutyRule, m_offDutyRule);
        if (fresh) {
            m_cards.append(c);
            m_pLayout->addWidget(c);
            c->show();
        }
    }
}

void ztAISceneWidgetShow::curdutyTimeChange(QTime onDutyRule, QTime offDutyRule)
{
    m_onDutyRule = onDutyRule;
    m_offDutyRule = offDutyRule;
    for (ztAISceneAttendanceWid* c : m_cards)
        c->setcurStatus(onDutyRule, offDutyRule);
}

void ztAISceneWidgetShow::clearRayout()
{
    removeGroups();
    removeCards();
}
