#include "ztdatetimeedit.h"

#include "cxmllanguage.h"
#include "ztcalendar.h"
#include "ztclock.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// The enlargement of large screens: heights that are a multiple of 1080 above it.
bool largeScreen(const QRect& screen)
{
    return screen.height() > 1080 && screen.height() % 1080 == 0;
}
QRect defaultScreen()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}
} // namespace

// --- popup ----------------------------------------------------------------------

ZtDateTimeEditPopup::ZtDateTimeEditPopup(QWidget* parent) : QFrame(parent)
{
    CreateWidget();
    CreateConnection();
    CreateLayout();
    SetStyle();
    translateLanguage();
    m_lastHidden = ZtClock::now();
}

void ZtDateTimeEditPopup::CreateWidget()
{
    m_pCalendar = new ZtCalendar(this);
    m_pTitle = new QLabel(this);
    m_pTitle->setFixedHeight(28);
    m_pTitle->setObjectName(QStringLiteral("title"));
    m_pTimes = new QListWidget(this);
    m_pTimes->setObjectName(QStringLiteral("timeList"));
    m_pTimes->setFocusPolicy(Qt::NoFocus);
    for (int i = 0; i < 48; ++i)
        m_pTimes->addItem(QTime(0, 0).addSecs(i * 1800).toString(QStringLiteral("hh:mm")));
    m_pTimeEdit = new QTimeEdit(this);
    m_pTimeEdit->setObjectName(QStringLiteral("timeEdit"));
    m_pTimeEdit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_pFrame = new QFrame(this);
    m_pFrame->setObjectName(QStringLiteral("frame"));
    m_pFrame->setFixedHeight(kFrameHeight);
    m_pOk = new QPushButton(this);
    m_pOk->setFixedHeight(25);
}

void ZtDateTimeEditPopup::CreateConnection()
{
    connect(m_pTimes, &QListWidget::currentItemChanged, this, &ZtDateTimeEditPopup::currentItemChanged);
    connect(m_pOk, &QPushButton::clicked, this, &ZtDateTimeEditPopup::yesResponse);
}

void ZtDateTimeEditPopup::CreateLayout()
{
    auto* frame = new QVBoxLayout(m_pFrame);
    frame->setContentsMargins(3, 1, 3, 3);
    frame->setSpacing(0);
    frame->addWidget(m_pTitle);
    frame->addWidget(m_pTimes);
    frame->addWidget(m_pTimeEdit);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pCalendar);
    top->addWidget(m_pFrame);
    outer->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_pOk);
    outer->addLayout(bottom);

    int w = kWidth;
    int h = kHeight;
    const QRect screen = defaultScreen();
    if (largeScreen(screen)) {
        w = kWidth * screen.width() / (kWidth + 1920);
        h = kHeight * screen.height() / (kHeight + 1080);
        m_pFrame->setFixedHeight(kFrameHeight * screen.height() / (kFrameHeight + 1080));
    }
    setFixedSize(w, h);
}

void ZtDateTimeEditPopup::SetStyle()
{
    m_pOk->setObjectName(QStringLiteral("tablebtn"));
    setWindowFlags(Qt::Popup);
    setObjectName(QStringLiteral("ZtDateTimeEditPopup"));
}

void ZtDateTimeEditPopup::translateLanguage()
{
    m_pTitle->setText(LoadStringFromID(204));
    m_pOk->setText(LoadStringFromID(315));
}

void ZtDateTimeEditPopup::setCurrentDateTime(const QDateTime& value)
{
    m_pTimeEdit->setTime(value.time());
    m_pCalendar->setSelectDate(value.date());
}

void ZtDateTimeEditPopup::sethideTime()
{
    m_pTimeEdit->hide();
    m_pTimes->hide();
    m_pTitle->hide();
}

void ZtDateTimeEditPopup::currentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    if (!current)
        return;
    const QString text = current->text() + QLatin1Char(':') + QString::number(m_pTimeEdit->time().second());
    m_pTimeEdit->setTime(QTime::fromString(text, QStringLiteral("H:mm:s")));
}

void ZtDateTimeEditPopup::yesResponse()
{
    const QList<QDate> dates = m_pCalendar->getSelectDates();
    if (!dates.isEmpty()) {
        const QString day = dates.first().toString(QStringLiteral("yyyy-M-d"));
        QDateTime value;
        if (m_onlyDate)
            value = QDateTime::fromString(day, QStringLiteral("yyyy-M-d"));
        else
            value = QDateTime::fromString(day + QLatin1Char(' ') + m_pTimeEdit->time().toString(QStringLiteral("HH:mm:ss")),
                                          QStringLiteral("yyyy-M-d HH:mm:ss"));
        emit currentDateTimeChanged(value);
    }
    hide();
}

void ZtDateTimeEditPopup::hideEvent(QHideEvent* event)
{
    m_lastHidden = ZtClock::now();
    QFrame::hideEvent(event);
}

void ZtDateTimeEditPopup::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

// --- edit -----------------------------------------------------------------------

ZtDateTimeEdit::ZtDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent)
{
    m_pPopup = new ZtDateTimeEditPopup(nullptr);
    connect(m_pPopup, &ZtDateTimeEditPopup::currentDateTimeChanged, this, &ZtDateTimeEdit::currentDateTimeChanged);
}

ZtDateTimeEdit::~ZtDateTimeEdit()
{
    delete m_pPopup;
}

void ZtDateTimeEdit::setonlydate(bool on)
{
    m_onlyDate = on;
    if (on) {
        m_pPopup->setOnlyDate(true);
        m_pPopup->sethideTime();
    }
}

void ZtDateTimeEdit::currentDateTimeChanged(const QDateTime& value)
{
    setDateTime(value);
    emit dateChangeEvent(value);
}

void ZtDateTimeEdit::mousePressEvent(QMouseEvent* event)
{
    if (qRound(event->localPos().x()) > width() - 18) {
        // The press that closed the popup must not open it again at once.
        if (m_pPopup->lastHidden().msecsTo(ZtClock::now()) > 300)
            openPopup();
        return;
    }
    QDateTimeEdit::mousePressEvent(event);
}

void ZtDateTimeEdit::openPopup()
{
    const QRect screen = defaultScreen();
    const QPoint g = mapToGlobal(QPoint(0, 0));
    const int x = g.x() <= screen.width() / 2 ? g.x() + width() : g.x() - ZtDateTimeEditPopup::kWidth;
    const int y = g.y() <= screen.height() / 2 ? g.y() : g.y() + height() - ZtDateTimeEditPopup::kHeight;
    m_pPopup->setGeometry(x, y, ZtDateTimeEditPopup::kWidth, ZtDateTimeEditPopup::kHeight);
    m_pPopup->setCurrentDateTime(dateTime());
    m_pPopup->show();
}

void ZtDateTimeEdit::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
