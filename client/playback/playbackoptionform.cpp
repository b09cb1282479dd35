/*
 * Creates the option widgets as children of the panel and later reads the chosen times back from
 * them. build has to run first, because init, startTime and endTime use the widget pointers it
 * sets; init then gives texts and starting values. togglePanel is static and needs only the panel
 * itself.
 */
#include "playbackoptionform.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "widget_playback_checkbox.h"
#include "ztswitchcontrol.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

void PlaybackOptionForm::build(QFrame* panel, const Box* rows, int count, Widget_Playback_CheckBox** boxes,
                               const Look& look)
{
    panel->resize(260, 456);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);

    auto* v = new QVBoxLayout(panel);
    auto* streams = new QHBoxLayout;
    mainStream = new QRadioButton(panel);
    mainStream->setObjectName(QStringLiteral("m_pCbMainStreamType"));
    subStream = new QRadioButton(panel);
    subStream->setObjectName(QStringLiteral("m_pCbSubStreamType"));
    streams->addWidget(mainStream);
    streams->addWidget(subStream);
    v->addLayout(streams);

    group = new QGroupBox(panel);
    auto* grid = new QGridLayout(group);
    grid->setSpacing(2);
    grid->setContentsMargins(3, 5, 3, 3);
    // The order of rows decides the index in boxes, and gridRow alone decides the place on screen:
    // rows[2] with gridRow 0 becomes boxes[2] yet stands at the top. The caller's boxes array
    // needs room for count pointers.
    for (int r = 0; r < count; ++r) {
        auto* box = new Widget_Playback_CheckBox(group);
        box->setObjectName(QLatin1String(rows[r].name));
        box->setMinimumHeight(22);
        grid->addWidget(box, rows[r].gridRow, 0);
        boxes[r] = box;
    }
    v->addWidget(group);

    auto* times = new QGridLayout;
    begin = new QTimeEdit(panel);
    begin->setObjectName(QStringLiteral("m_pEditBeginTime"));
    end = new QTimeEdit(panel);
    end->setObjectName(QStringLiteral("m_pEditEndTime"));
    for (QTimeEdit* e : {begin, end})
        e->setMinimumSize(80, 22);
    times->addWidget(new QLabel(LoadStringFromID(798), panel), 0, 0);
    times->addWidget(begin, 0, 1);
    times->addWidget(new QLabel(LoadStringFromID(799), panel), 1, 0);
    times->addWidget(end, 1, 1);
    v->addLayout(times);

    auto* switchRow = new QHBoxLayout;
    syncLabel = new QLabel(LoadStringFromID(842), panel);
    sync = new ZTSwitchControl(panel);
    if (look.namedSync) {
        syncLabel->setObjectName(QStringLiteral("m_SynchronousLab"));
        sync->setObjectName(QStringLiteral("m_pSynchronous"));
    }
    sync->setMinimumSize(look.syncMinimumWidth, 20);
    sync->setMaximumHeight(25);
    switchRow->addWidget(syncLabel);
    switchRow->addWidget(sync);
    v->addLayout(switchRow);
    v->addStretch(1);

    // A pop-up is a window of its own, so its position is in screen coordinates, and it closes on
    // a press outside it. Changing the window flags also leaves the panel hidden until it is
    // shown.
    panel->setWindowFlags(Qt::Popup);
}

void PlaybackOptionForm::init()
{
    mainStream->setText(LoadStringFromID(839));
    subStream->setText(LoadStringFromID(840));
    sync->setImage(ResFun::GetPngResUrlByName(QStringLiteral("common/switch_on"), true),
                   ResFun::GetPngResUrlByName(QStringLiteral("common/switch_off"), true));
    group->setObjectName(QStringLiteral("Widget_Playback_SearchConfig_"));
    group->setTitle(LoadStringFromID(841));
    for (QTimeEdit* e : {begin, end})
        e->setDisplayFormat(QStringLiteral("hh:mm"));
    // The fields show hours and minutes only, but the seconds set here stay in the value: an
    // untouched end field reads 23:59 while endTime answers 23:59:59.
    begin->setTime(QTime(0, 0, 0));
    end->setTime(QTime(23, 59, 59));
    sync->setChecked(false, false);
}

void PlaybackOptionForm::togglePanel(QWidget* panel, const QPoint& bottomLeft, bool shown,
                                     const std::function<void()>& beforeShow)
{
    // The panel grows upwards from the given point: with bottomLeft.y() at 900 and a height of 456
    // its top lies at 444. The point must be in screen coordinates.
    panel->move(bottomLeft.x(), bottomLeft.y() - panel->height());
    // The caller says whether the panel counts as shown; its visibility is not asked here.
    // beforeShow runs only on the way to opening and must hold a function, since calling an empty
    // std::function throws.
    if (shown) {
        panel->hide();
    } else {
        beforeShow();
        panel->show();
    }
}

QString PlaybackOptionForm::startTime() const
{
    return begin->time().toString(QStringLiteral("hh:mm:ss"));
}

QString PlaybackOptionForm::endTime() const
{
    return end->time().toString(QStringLiteral("hh:mm:ss"));
}
