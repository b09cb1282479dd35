/*
 * Builds a one-row counter tile whose name label gives way to the icons and counts. The
 * constructor creates the labels and passes its name through setName, which fixes the tile's width
 * and stores the full text. The label holds only a copy shortened to fit, made anew by the event
 * filter when the label is resized, so the tooltip reads the stored name. setCurData can be called
 * again at any time to update the counts and the group colour in place.
 */
#include "ztaisceneattendancedata.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "ztattendanceboardtypes.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPixmapCache>
#include <QToolTip>

namespace {

// groupColour tests its index against the literal 16, so the two must change together. The last
// entry also serves every position outside the table.
const char* const kPalette[16] = {
    "rgb(0, 51, 102)",    "rgb(228, 51, 51)",  "rgb(133, 123, 255)", "rgb(204, 153, 0)",
    "rgb(153, 51, 153)",  "rgb(102, 104, 0)",  "rgb(51, 102, 204)",  "rgb(102, 153, 0)",
    "rgb(255, 153, 102)", "rgb(0, 204, 102)",  "rgb(51, 0, 51)",     "rgb(0, 153, 153)",
    "rgb(153, 255, 21)",  "rgb(201, 103, 41)", "rgb(102, 102, 153)", "rgb(153, 102, 153)"};

QLabel* iconLabel(QWidget* parent, const char* image, int tip)
{
    auto* l = new QLabel(parent);
    // Every tile shows the same three icons: read and scaled once.
    const QString file = ResFun::GetPngResUrlByName(QString::fromLatin1(image), true, QStringLiteral("png"));
    // The prefix keeps these scaled icons apart from other pixmaps cached for the same file. The
    // entry is stored after scaling, so a hit needs no further work.
    const QString key = QStringLiteral("boardtile|") + file;
    QPixmap p;
    if (!QPixmapCache::find(key, &p)) {
        p = QPixmap(file);
        // Small enough to leave the group's name and four-digit counts their room.
        if (p.width() > 24)
            p = p.scaledToWidth(24, Qt::SmoothTransformation);
        QPixmapCache::insert(key, p);
    }
    l->setPixmap(p);
    l->setMaximumWidth(24);
    l->setToolTip(LoadStringFromID(tip));
    return l;
}

} // namespace


ztAIsceneAttendancedata::ztAIsceneAttendancedata(QWidget* parent, QString name) : QWidget(parent)
{
    // Counts keep this look-dependent text colour, as setCurData changes only the name label's
    // sheet.
    const QString text = QString::fromLatin1(byLook("color:#000000;", "color:#00b450;", "color:#ffffff;"));
    m_pLabName = new QLabel(this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pIconTotal = iconLabel(this, "faceID/attendance_sum", 1683);
    m_pIconPresent = iconLabel(this, "faceID/attendance_attend", 1761);
    m_pIconAbsent = iconLabel(this, "faceID/attendance_sbsence", 1339);
    for (QLabel** l : {&m_pLabTotal, &m_pLabPresent, &m_pLabAbsent}) {
        *l = new QLabel(QStringLiteral(" 0 "), this);
        (*l)->setMinimumWidth(33);
        (*l)->setStyleSheet(text);
    }
    m_pLabTotal->setObjectName(QStringLiteral("m_pLabTotal"));
    m_pLabPresent->setObjectName(QStringLiteral("m_pLabPresent"));
    m_pLabAbsent->setObjectName(QStringLiteral("m_pLabAbsent"));
    m_pLabName->setStyleSheet(text);
    m_pLabName->installEventFilter(this);
    auto* box = new QHBoxLayout(this);
    box->setSpacing(4);
    box->setContentsMargins(4, 2, 4, 2);
    m_pLabName->setMinimumWidth(0);
    // With an ignored width hint and the only stretch in the row, the name gets what the counts
    // leave. A long name therefore cannot push them out, and setting a text does not resize the
    // label again.
    m_pLabName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    box->addWidget(m_pLabName, 1);
    box->addWidget(m_pIconTotal);
    box->addWidget(m_pLabTotal);
    box->addWidget(m_pIconPresent);
    box->addWidget(m_pLabPresent);
    box->addWidget(m_pIconAbsent);
    box->addWidget(m_pLabAbsent);
    m_name = QStringLiteral("\n"); // differs from every name, so the first one applies
    setName(name);
}

void ztAIsceneAttendancedata::setName(const QString& name)
{
    if (name == m_name)
        return;
    // Stored before showName, which shortens from this copy and not from the label's text.
    m_name = name;
    m_pLabName->setVisible(!name.isEmpty());
    setFixedWidth(name.isEmpty() ? 219 : 280);
    showName();
}

void ztAIsceneAttendancedata::showName()
{
    // A name longer than its place ends in "…" (the whole name is its
    // tooltip), never cut off mid-letter.
    const int room = m_pLabName->contentsRect().width();
    // Before the first layout there may be no room to measure; the full name is set then and
    // shortened on the label's resize.
    m_pLabName->setText(room > 0 ? m_pLabName->fontMetrics().elidedText(m_name, Qt::ElideRight, room) : m_name);
}

QString ztAIsceneAttendancedata::groupColour(int index)
{
    // Positions 0 to 15 have their own colour; 16 and -1 both get entry 15.
    return QString::fromLatin1(index >= 0 && index < 16 ? kPalette[index] : kPalette[15]);
}

void ztAIsceneAttendancedata::setCurData(int total, int present, int absent, int colourIndex)
{
    m_pLabTotal->setText(QString::number(total));
    m_pLabPresent->setText(QString::number(present));
    m_pLabAbsent->setText(QString::number(absent));
    // With -1 the name label keeps the sheet it has, so a colour set earlier is not cleared.
    if (colourIndex == -1)
        return;
    // A style sheet set again restyles the label even when unchanged.
    const QString sheet = QStringLiteral("background-color: %1").arg(groupColour(colourIndex));
    if (m_pLabName->styleSheet() != sheet)
        m_pLabName->setStyleSheet(sheet);
}

bool ztAIsceneAttendancedata::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pLabName && event->type() == QEvent::Resize)
        showName();
    if (watched == m_pLabName && event->type() == QEvent::Enter) {
        QToolTip::showText(static_cast<QEnterEvent*>(event)->globalPos(), m_name);
        // The label itself does not receive the enter event; a resize above is still passed on.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
