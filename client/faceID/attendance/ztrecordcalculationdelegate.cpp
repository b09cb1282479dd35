#include "ztrecordcalculationdelegate.h"

#include "resfun.h"
#include "sspushbutton.h"
#include "ztcellbuttons.h"

#include <QToolTip>

namespace {
constexpr int kReportCellButton = 25;
constexpr int kReportCellTipMs = 5000;
} // namespace

ZTRecordCalculationDelegate::ZTRecordCalculationDelegate(int kind, QObject* parent)
    : ztAttendanceButtonDelegate(parent), m_kind(kind)
{
    m_pointer.state = 0;
    m_playButton = ztcell::styledButton("playback/TagPlay");
    m_detailButton = new SSPushButton(nullptr);
    m_detailButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_detail"), true), 3,
                                   48, 6, 0);
}

ZTRecordCalculationDelegate::~ZTRecordCalculationDelegate()
{
    delete m_playButton;
    delete m_detailButton;
}

QRect ZTRecordCalculationDelegate::buttonRect(const QRect& cell)
{
    return QRect(cell.x() + (cell.width() - kReportCellButton) / 2, cell.y() + (cell.height() - kReportCellButton) / 2, kReportCellButton, kReportCellButton);
}

QWidget* ZTRecordCalculationDelegate::buttonSource(int) const
{
    return m_kind == 0 ? m_playButton : m_detailButton;
}

bool ZTRecordCalculationDelegate::buttonEvent(QEvent* event, const QStyleOptionViewItem& option,
                                              const QModelIndex& index)
{
    return m_kind == 0 ? PlayEvent(event, option, index) : DetailEvent(event, option, index);
}

bool ZTRecordCalculationDelegate::PlayEvent(QEvent* event, const QStyleOptionViewItem& option,
                                            const QModelIndex& index)
{
    return handleButtons(event, option, index);
}

bool ZTRecordCalculationDelegate::DetailEvent(QEvent* event, const QStyleOptionViewItem& option,
                                              const QModelIndex& index)
{
    return handleButtons(event, option, index);
}

void ZTRecordCalculationDelegate::clicked(int, int row)
{
    if (m_kind == 0)
        emit playVideo(row);
    else
        emit detailinfo(row);
}

void ZTRecordCalculationDelegate::hovered(int, const QPoint& global)
{
    QToolTip::showText(global, m_kind == 0 ? tr("Play") : tr("details"), nullptr, QRect(), kReportCellTipMs);
}
