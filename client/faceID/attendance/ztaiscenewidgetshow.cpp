#include "ztaiscenewidgetshow.h"

#include "model_servicelocator.h"
#include "ztaisceneattendancedata.h"
#include "ztaisceneattendancewid.h"
#include "ztappsettings.h"
#include "ztflowlayout.h"

#include <algorithm>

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
    m_groups.clear();
}

void ztAISceneWidgetShow::removeCards()
{
    retireCardsFrom(0);
}

void ztAISceneWidgetShow::retireCard(ztAISceneAttendanceWid* c)
{
    // Kept for the next cards: a new frame costs more than new texts.
    m_pLayout->removeWidget(c);
    park(c);
    m_spareCards.prepend(c);
}

void ztAISceneWidgetShow::park(ztAISceneAttendanceWid* c)
{
    // A spare card stays shown, out of the view: the first show of a card
    // lays the whole page out again, and a page of cards shown at once
    // held the event loop for milliseconds.
    c->move(-c->width() - 100, -c->height() - 100);
    c->show();
}

void ztAISceneWidgetShow::AddGroupData(QList<AttendanceStruct*> groups)
{
    // The tiles shown take the new groups in place, as the cards do.
    while (m_groups.size() > groups.size()) {
        ztAIsceneAttendancedata* t = m_groups.takeLast();
        m_pLayout->removeWidget(t);
        delete t;
    }
    for (int i = 0; i < groups.size(); ++i) {
        const AttendanceStruct* g = groups.at(i);
        if (i < m_groups.size()) {
            m_groups.at(i)->setName(g->name);
            m_groups.at(i)->setCurData(g->total, g->present, g->absent, g->colourIndex);
            continue;
        }
        auto* t = new ztAIsceneAttendancedata(this, g->name);
        t->setCurData(g->total, g->present, g->absent, g->colourIndex);
        m_groups.append(t);
        m_pLayout->addWidget(t);
        t->show();
    }
}

bool ztAISceneWidgetShow::prepareCard(int wanted)
{
    if (m_cards.size() + m_spareCards.size() >= wanted)
        return false;
    auto* c = new ztAISceneAttendanceWid(this);
    // Styled and laid out now, not when it is first shown.
    c->ensurePolished();
    if (c->layout())
        c->layout()->activate();
    park(c);
    m_spareCards.append(c);
    return true;
}

void ztAISceneWidgetShow::AddImagePic(QList<AttendancePicInfo*> persons)
{
    // The cards shown take the new persons in place: a pushed face reorders
    // the cards many times a second, and a new card costs its background,
    // its layout and its picture.
    retireCardsFrom(persons.size());
    placeCards(persons, 0, persons.size());
}

bool ztAISceneWidgetShow::stageCard(int place, AttendancePicInfo* person)
{
    const int spare = place - m_cards.size();
    if (spare < 0 || spare >= m_spareCards.size())
        return false;
    ztAISceneAttendanceWid* c = m_spareCards.at(spare);
    c->setcurInfo(person);
    c->setcurStatus(m_onDutyRule, m_offDutyRule);
    // Its labels laid out for the new texts now, not in the turn it shows.
    if (c->layout())
        c->layout()->activate();
    return true;
}

void ztAISceneWidgetShow::retireCardsFrom(int count)
{
    while (m_cards.size() > std::max(0, count))
        retireCard(m_cards.takeLast());
}

void ztAISceneWidgetShow::placeCards(const QList<AttendancePicInfo*>& persons, int from, int to)
{
    to = std::min(to, int(persons.size()));
    bool added = false;
    for (int i = std::min(from, int(m_cards.size())); i < to; ++i) {
        ztAISceneAttendanceWid* c = i < m_cards.size() ? m_cards.at(i) : nullptr;
        const bool fresh = !c;
        if (fresh)
            c = m_spareCards.isEmpty() ? new ztAISceneAttendanceWid(this) : m_spareCards.takeFirst();
        c->setcurInfo(persons.at(i));
        c->setcurStatus(m_onDutyRule, m_offDutyRule);
        if (fresh) {
            m_cards.append(c);
            m_pLayout->addWidget(c);
            c->show();
            added = true;
        }
    }
    // A spare is shown already: laying out this container alone (not the
    // page, as a first show does) moves it into the view.
    if (added) {
        m_pLayout->invalidate();
        m_pLayout->activate();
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
