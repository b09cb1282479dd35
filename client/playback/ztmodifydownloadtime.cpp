/*
 * Builds a dialog that edits one end of a time clip and checks the entry against the clip's other
 * end and an outer limit. CreateWidget also parses the clip texts and composes the range text,
 * which translateLanguage shows and on_m_pOk_clicked enforces. OK and Cancel both report through
 * doneRequest; a refused time sends no signal, and getTime returns whatever the editor holds.
 */
#include "ztmodifydownloadtime.h"

#include "cxmllanguage.h"
#include "model_msghelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
QString clockText(const QTime& t)
{
    return QString::asprintf("%02d:%02d:%02d", t.hour(), t.minute(), t.second());
}
int msOfDay(const QTime& t)
{
    // An invalid time becomes -1, below midnight's 0. An unreadable start text therefore lets any
    // end time pass the lower check, while an unreadable end text refuses any start time.
    return t.isValid() ? t.msecsSinceStartOfDay() : -1;
}
} // namespace

ztModifyDownloadTime::ztModifyDownloadTime(const QString& startText, const QString& endText, QTime min, QTime max,
                                           bool editStart, QWidget* parent)
    : Widget_DialogBase(parent), m_bStart(editStart), m_startText(startText), m_endText(endText), m_min(min),
      m_max(max)
{
    setObjectName(QStringLiteral("ztModifyDownloadTime"));
    // Must stay first: the later steps use the widgets and the range text made here.
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
}

ztModifyDownloadTime::~ztModifyDownloadTime() = default;

void ztModifyDownloadTime::CreateWidget()
{
    resize(305, 227);
    const auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    m_pLabel3 = label("label_3");
    m_pLabelStartTime = label("label_StartTime");
    m_pLabel2 = label("label_2");
    m_pLabel4 = label("label_4");
    m_pLabelEndTime = label("label_EndTime");
    m_pTimeLabel = label("Timelabel");
    m_pTimeLabel->setMinimumSize(75, 25);
    m_ptimeEdit = new QTimeEdit(this);
    m_ptimeEdit->setObjectName(QStringLiteral("m_ptimeEdit"));
    m_ptimeEdit->setMinimumSize(75, 25);
    m_ptimeEdit->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    m_pRange = label("label");
    m_pOk = new QPushButton(this);
    m_pOk->setObjectName(QStringLiteral("m_pOk"));
    m_pOk->setMinimumSize(75, 25);
    m_pCancel = new QPushButton(this);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    m_pCancel->setMinimumSize(75, 25);

    const QString minText = clockText(m_min);
    const QString maxText = clockText(m_max);
    // An empty end text stands for the outer limit. It is filled in before parsing so that m_end,
    // the range text and the end label agree.
    if (m_endText.isEmpty())
        m_endText = maxText;
    m_start = QTime::fromString(m_startText, QStringLiteral("hh:mm:ss"));
    m_end = QTime::fromString(m_endText, QStringLiteral("hh:mm:ss"));
    // The edited end is bounded by the outer limit on one side and by the clip's opposite end on
    // the other. With limits 08:00:00 and 18:00:00 and a clip from 09:00:00 to 10:00:00, editing
    // the start shows 08:00:00~10:00:00 and editing the end shows 09:00:00~18:00:00.
    if (m_bStart) {
        m_rangeText = QStringLiteral("%1~%2").arg(minText, m_endText);
        m_ptimeEdit->setTime(m_start);
    } else {
        m_rangeText = QStringLiteral("%1~%2").arg(m_startText, maxText);
        m_ptimeEdit->setTime(m_end);
    }
}

void ztModifyDownloadTime::CreateConnection()
{
    connect(m_pOk, &QPushButton::clicked, this, &ztModifyDownloadTime::on_m_pOk_clicked);
    connect(m_pCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

void ztModifyDownloadTime::CreateLayout()
{
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    // The four expanding spacers surround cell (1, 1) and take up extra room, which keeps the
    // content in the middle as the dialog grows.
    outer->addItem(new QSpacerItem(20, 45, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    outer->addItem(new QSpacerItem(12, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    auto* inner = new QGridLayout;
    inner->setObjectName(QStringLiteral("gridLayout"));
    outer->addLayout(inner, 1, 1);
    outer->addItem(new QSpacerItem(12, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    outer->addItem(new QSpacerItem(20, 44, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    auto* row0 = new QHBoxLayout;
    row0->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto* startCol = new QVBoxLayout;
    startCol->setObjectName(QStringLiteral("verticalLayout"));
    startCol->addWidget(m_pLabel3);
    startCol->addWidget(m_pLabelStartTime);
    row0->addLayout(startCol);
    row0->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row0->addWidget(m_pLabel2);
    row0->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* endCol = new QVBoxLayout;
    endCol->setObjectName(QStringLiteral("verticalLayout_2"));
    endCol->addWidget(m_pLabel4);
    endCol->addWidget(m_pLabelEndTime);
    row0->addLayout(endCol);
    inner->addLayout(row0, 0, 0);

    auto* row1 = new QHBoxLayout;
    row1->setObjectName(QStringLiteral("horizontalLayout_2"));
    row1->addWidget(m_pTimeLabel);
    row1->addWidget(m_ptimeEdit);
    row1->addWidget(m_pRange);
    inner->addLayout(row1, 1, 0);

    auto* row2 = new QHBoxLayout;
    row2->setObjectName(QStringLiteral("horizontalLayout"));
    row2->addWidget(m_pOk);
    row2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row2->addWidget(m_pCancel);
    inner->addLayout(row2, 2, 0);
}

// Replaces the object names given in CreateWidget, so the buttons can no longer be looked up by
// those.
void ztModifyDownloadTime::SetStyle()
{
    // The application style sheet styles the buttons by this name.
    m_pOk->setObjectName(QStringLiteral("tablebtn"));
    m_pCancel->setObjectName(QStringLiteral("tablebtn"));
}

void ztModifyDownloadTime::translateLanguage()
{
    m_pLabel2->setText(QStringLiteral("~"));
    m_pTimeLabel->setText(LoadStringFromID(m_bStart ? 798 : 799));
    m_pRange->setText(m_rangeText);
    m_pLabel3->setText(LoadStringFromID(798));
    m_pLabel4->setText(LoadStringFromID(799));
    m_pLabelStartTime->setText(m_startText);
    m_pLabelEndTime->setText(m_endText);
    m_pOk->setText(LoadStringFromID(45));
    m_pCancel->setText(LoadStringFromID(28));
}

void ztModifyDownloadTime::SetTime(QTime t)
{
    m_ptimeEdit->setTime(t);
}

QString ztModifyDownloadTime::getTime() const
{
    // Same format as the constructor parses, so the result can serve as a clip text again.
    return m_ptimeEdit->time().toString(QStringLiteral("hh:mm:ss"));
}

void ztModifyDownloadTime::on_m_pOk_clicked()
{
    const int t = msOfDay(m_ptimeEdit->time());
    if (m_bStart) {
        // The outer limit itself is allowed, the clip's other end is not, so an accepted clip has
        // some length. With min 08:00:00 and end 10:00:00, 08:00:00 and 09:59:59 pass, while
        // 10:00:00 gets message 1250.
        if (t < msOfDay(m_min))
            Msg().error(LoadStringFromID(1247));
        else if (t < msOfDay(m_end))
            emit doneRequest(ResultType_Done, nullptr);
        else
            Msg().error(LoadStringFromID(1250));
    } else {
        // Mirror case: with start 09:00:00 and max 18:00:00, 09:00:00 gets message 1249, 09:00:01
        // and 18:00:00 pass, and 18:00:01 gets message 1248.
        if (t <= msOfDay(m_start))
            Msg().error(LoadStringFromID(1249));
        else if (t <= msOfDay(m_max))
            emit doneRequest(ResultType_Done, nullptr);
        else
            Msg().error(LoadStringFromID(1248));
    }
}
