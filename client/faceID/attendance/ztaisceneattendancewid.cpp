/*
 * Fills a fixed-size person card and marks its times against the duty rules. setcurInfo writes the
 * person's texts and picture, then setcurStatus reads the two times back out of the labels, so it
 * has to run after setcurInfo whenever the person or the times change. The prefix helpers and the
 * time format are the link between the two: both sides must use the same ones. The event filter
 * uses the group prefix in the same way to show the bare group name as a tooltip.
 */
#include "ztaisceneattendancewid.h"

#include "ztclock.h"

#include "cxmllanguage.h"
#include "ztaisceneattendancepic.h"
#include "ztattendanceboardtypes.h"

#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Used both to write the times and to parse them back; a format that drops the seconds would also
// make the comparison coarser.
const char kDutyTimeFormat[] = "hh:mm:ss";
const char kLate[] = "color:#e43333;";

QString inTime()
{
    return QString::fromLatin1(byLook("color:#000000", "color:#00b450", "color:#ffffff;"));
}

} // namespace

ztAISceneAttendanceWid::ztAISceneAttendanceWid(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    outer->addLayout(row);
    auto* picBox = new QWidget(this);
    picBox->setObjectName(QStringLiteral("widget"));
    auto* grid = new QGridLayout(picBox);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_pWidPic = new ztAISceneAttendancepic(picBox);
    m_pWidPic->setObjectName(QStringLiteral("m_pWidPic"));
    grid->addWidget(m_pWidPic, 1, 0);
    row->addWidget(picBox);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    m_pLabName = new QLabel(this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pLabName->setMinimumHeight(30);
    m_pLabName->setAlignment(Qt::AlignCenter);
    m_pLabName->setWordWrap(true);
    column->addWidget(m_pLabName);
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    for (QLabel** l : {&m_pLabGroup, &m_pLabOnDuty, &m_pLabOffDuty}) {
        *l = new QLabel(this);
        (*l)->setMinimumHeight(25);
        column->addWidget(*l);
    }
    m_pLabGroup->setObjectName(QStringLiteral("m_pLabGroup"));
    m_pLabOnDuty->setObjectName(QStringLiteral("m_pLabOnDuty"));
    m_pLabOffDuty->setObjectName(QStringLiteral("m_pLabOffDuty"));
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    row->addLayout(column);

    // Without this the palette's window brush, which carries the frame drawing, would not be
    // painted for this child widget.
    setAutoFillBackground(true);
    m_pLabName->installEventFilter(this);
    m_pLabGroup->installEventFilter(this);
    m_pLabName->setStyleSheet(QString::fromLatin1(
        byLook("font-size: 14px;color:#fa4616;", "font-size: 20px;color:#00b450;", "font-size: 20px;color:#0f4cb2;")));
    const QString text = QString::fromLatin1(byLook("color:#000000;", "color:#00b450;", "color:#ffffff;"));
    for (QLabel* l : {m_pLabGroup, m_pLabOnDuty, m_pLabOffDuty})
        l->setStyleSheet(text);
    setFixedSize(280, 174);
    // The fixed size already applies here, so the background is drawn for 280 by 174; a later
    // resize event of the same size finds nothing to do.
    setBackground();
}

// The tooltip cuts off exactly this text, so the separating spaces belong to the prefix.
QString ztAISceneAttendanceWid::groupPrefix() const
{
    return LoadStringFromID(9600) + QStringLiteral("  ");
}

QString ztAISceneAttendanceWid::onPrefix() const
{
    return LoadStringFromID(9601) + QLatin1Char(' ');
}

QString ztAISceneAttendanceWid::offPrefix() const
{
    return LoadStringFromID(9602) + QLatin1Char(' ');
}

void ztAISceneAttendanceWid::setBackground()
{
    // A new palette restyles the whole card: only a new size needs one.
    if (size() == m_backgroundSize)
        return;
    m_backgroundSize = size();
    // Starts from the current palette so that the roles other than the window brush stay as they
    // are.
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, QBrush(boardBackground(QStringLiteral("faceID/attendance_faceImage"), size())));
    setPalette(pal);
}

void ztAISceneAttendanceWid::resizeEvent(QResizeEvent* event)
{
    setBackground();
    QWidget::resizeEvent(event);
}

// A null person leaves the card as it was. Colours are not touched here, so a reused card shows
// the previous person's marks until setcurStatus runs.
void ztAISceneAttendanceWid::setcurInfo(AttendancePicInfo* info)
{
    if (!info)
        return;
    m_faceId = info->faceId;
    m_pLabName->setText(info->name);
    m_pLabGroup->setText(groupPrefix() + info->groupName);
    m_pLabOnDuty->setText(onPrefix() + info->onDutyTime.toString(QLatin1String(kDutyTimeFormat)));
    // Equal times mean a single sighting: seen only at 08:55:10, the person has that on-duty time
    // and a text in place of the off-duty time. Two null times are equal too and end up here.
    if (info->offDutyTime == info->onDutyTime)
        m_pLabOffDuty->setText(offPrefix() + LoadStringFromID(9603));
    else
        m_pLabOffDuty->setText(offPrefix() + info->offDutyTime.toString(QLatin1String(kDutyTimeFormat)));
    // An already decoded image is handed over to spare the cell the decoding; otherwise the cell
    // decodes the bytes itself.
    m_pWidPic->setImage(info->picture, info->decoded ? &info->image : nullptr);
}

void ztAISceneAttendanceWid::setcurStatus(QTime onDutyRule, QTime offDutyRule)
{
    // Compared to the second; an unparsable time (seen once) or no rule is in time.
    auto parse = [](const QString& text, const QString& prefix) {
        // The prefix is cut only if it is there; otherwise the whole text is parsed. A text that
        // is not a time gives an invalid QTime.
        return QTime::fromString(text.mid(text.startsWith(prefix) ? prefix.size() : 0), QLatin1String(kDutyTimeFormat));
    };
    // An invalid time would count as 0, the same as midnight, which is why both conditions test
    // validity first.
    auto secs = [](const QTime& t) { return t.msecsSinceStartOfDay() / 1000; };
    const QTime on = parse(m_pLabOnDuty->text(), onPrefix());
    // With a rule of 09:00:00 (32400 s), a sighting at 09:00:00 is in time and one at 09:00:01
    // (32401 s) is late.
    m_bOnLate = on.isValid() && onDutyRule.isValid() && secs(on) > secs(onDutyRule);
    // A style sheet set again restyles the label even when unchanged.
    auto style = [](QLabel* label, const QString& sheet) {
        if (label->styleSheet() != sheet)
            label->setStyleSheet(sheet);
    };
    style(m_pLabOnDuty, m_bOnLate ? QString::fromLatin1(kLate) : inTime());
    // With a rule of 18:00:00, a last sighting at 17:30:00 stays unmarked while the clock shows
    // 17:45 and is marked from 18:00:00 on. The clock is read only during this call, so the mark
    // appears with the next call after that moment, not by itself.
    const QTime off = parse(m_pLabOffDuty->text(), offPrefix());
    // Before off-duty nobody has left early yet: the last sighting is only the latest so far.
    m_bOffEarly = off.isValid() && offDutyRule.isValid() && secs(off) < secs(offDutyRule) &&
                  secs(ZtClock::now().time()) >= secs(offDutyRule);
    style(m_pLabOffDuty, m_bOffEarly ? QString::fromLatin1(kLate) : inTime());
}

bool ztAISceneAttendanceWid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter && (watched == m_pLabName || watched == m_pLabGroup)) {
        QString text = static_cast<QLabel*>(watched)->text();
        // Only the group label carries a prefix; the name is shown as it stands.
        if (watched == m_pLabGroup && text.startsWith(groupPrefix()))
            text = text.mid(groupPrefix().size());
        QToolTip::showText(static_cast<QEnterEvent*>(event)->globalPos(), text);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
