/*
 * Presents a borrowed list of record files as a flat table and draws its special columns. Checks
 * are kept as row numbers in the model, while download state and percent are written straight into
 * the borrowed records. A click in the delegate goes through setData, which updates the record,
 * resets the view and tells the header its new state; a click on the header comes back through
 * headerViewStateToTable. The delegate reads the check, percent and path through the three custom
 * roles, so it needs no access to the list.
 */
#include "ztpbdownloadfilemodel.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "widget_popup.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
constexpr int kHeaderTexts[6] = {107, 267, 77, 248, 268, 1115};
// Marks a row that has no local file yet; pathOf turns it into an empty string.
const QString kNoPath = QStringLiteral("null");
} // namespace

ZTPBDownloadFileModel::ZTPBDownloadFileModel(QObject* parent) : ZtTableModel(parent)
{
    // The header count is also the column count, so this table fixes the model at six columns.
    for (int t : kHeaderTexts)
        m_headers << LoadStringFromID(t);
}

ZTPBDownloadFileModel::~ZTPBDownloadFileModel()
{
    // The page's records outlive the dialog: they forget the download.
    if (m_pList)
        for (_recfile_info_t& r : *m_pList) {
            r.downloadState = 0;
            r.downloadPercent = 0;
        }
}

QString ZTPBDownloadFileModel::timeText(DateTime v, bool withMarker)
{
    // The year takes the low 16 bits; month, day, hour, minute, second and marker follow with 8
    // bits each. Bytes of 2024, 3, 5, 10, 15, 30 and marker 1 give "2024-03-05 DST1-10:15:30",
    // because the date and its space fill the first 11 characters.
    QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int(v & 0xFFFF), int((v >> 16) & 0xFF),
                                     int((v >> 24) & 0xFF), int((v >> 32) & 0xFF), int((v >> 40) & 0xFF),
                                     int((v >> 48) & 0xFF));
    const int marker = int((v >> 56) & 0xFF);
    if (withMarker && (marker == 1 || marker == 2))
        text.insert(11, marker == 1 ? QStringLiteral("DST1-") : QStringLiteral("DST2-"));
    return text;
}

QModelIndex ZTPBDownloadFileModel::index(int row, int column, const QModelIndex& parent) const
{
    // rowCount ignores its parent, so refusing valid parents here is what keeps the table flat.
    if (parent.isValid() || !hasIndex(row, column, parent))
        return QModelIndex();
    return createIndex(row, column);
}

int ZTPBDownloadFileModel::rowCount(const QModelIndex&) const
{
    return m_pList ? m_pList->size() : 0;
}

int ZTPBDownloadFileModel::columnCount(const QModelIndex&) const
{
    return m_headers.size();
}

QString ZTPBDownloadFileModel::pathOf(int row) const
{
    return row >= 0 && row < m_paths.size() && m_paths[row] != kNoPath ? m_paths[row] : QString();
}

QVariant ZTPBDownloadFileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_pList || index.row() >= m_pList->size())
        return QVariant();
    const _recfile_info_t& r = m_pList->at(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        switch (column) {
        case 1: return timeText(r.begin, true);
        case 2: return timeText(r.end, false);
        case 3: return QString::asprintf("%0.2fM", double(r.size) / 1048576.0);
        case 4:
            // State 0 is unchecked, 1 checked and 2 in progress. State 2 returns no text because
            // the delegate paints a bar there; 3, which counts as finished, and any other value
            // share the last text.
            switch (r.downloadState) {
            case 0: return LoadStringFromID(835);
            case 1: return LoadStringFromID(836);
            case 2: return QVariant();
            default: return LoadStringFromID(838);
            }
        default: return QVariant();
        }
    }
    if (role == CheckRole && column == 0)
        return m_checked.contains(index.row());
    if (role == PercentRole && column == 4) {
        // Zero percent yields no value, so the bar first appears at 1 percent.
        if (r.downloadState == 2 && r.downloadPercent > 0)
            return r.downloadPercent;
        return QVariant();
    }
    if (role == PathRole && column == 5) {
        const QString p = pathOf(index.row());
        return p.isEmpty() ? QVariant() : QVariant(p);
    }
    return QVariant();
}

int ZTPBDownloadFileModel::headerState() const
{
    if (m_checked.isEmpty())
        return 0;
    // 0, 1 and 2 stand for none, some and all, the same numbers as Qt::CheckState. Comparing sizes
    // relies on each checked row being in the list once. An empty table gives 0.
    return m_checked.size() == rowCount() ? 2 : 1;
}

bool ZTPBDownloadFileModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != CheckRole || !index.isValid() || !m_pList || index.row() >= m_pList->size())
        return ZtTableModel::setData(index, value, role);
    const int row = index.row();
    // Only 2 checks the row; any other value unchecks it. Either way the record's state is
    // overwritten, so this must not run for a row being downloaded; the delegate blocks clicks
    // during a download.
    if (value.toInt() == 2) {
        m_checked.append(row);
        (*m_pList)[row].downloadState = 1;
    } else {
        m_checked.removeOne(row);
        (*m_pList)[row].downloadState = 0;
    }
    // A full reset makes the views read everything again, at the price of their selection and
    // current item.
    beginResetModel();
    endResetModel();
    emit checkStateToHeaderView(headerState());
    return true;
}

QVariant ZTPBDownloadFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    return QVariant();
}

Qt::ItemFlags ZTPBDownloadFileModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Passing null empties the table. The model keeps the pointer, so later changes to the records
// show up here without a copy.
void ZTPBDownloadFileModel::setRecfileInfo(QList<_recfile_info_t>* list)
{
    beginResetModel();
    m_pList = list;
    if (list)
        for (int i = 0; i < list->size(); ++i)
            m_paths << kNoPath;
    endResetModel();
}

void ZTPBDownloadFileModel::headerViewStateToTable(int state)
{
    // Any state but 2 clears all checks, the partial state included. The selected size is summed
    // in bytes and sent in units of 1048576: files of 1048576 and 524288 bytes give 1.5. The
    // header is not signalled back, since the change came from it.
    m_checked.clear();
    double bytes = 0;
    if (m_pList)
        for (int i = 0; i < m_pList->size(); ++i) {
            (*m_pList)[i].downloadState = state == 2 ? 1 : 0;
            if (state == 2) {
                m_checked.append(i);
                bytes += double(m_pList->at(i).size);
            }
        }
    const double mib = bytes / 1048576.0;
    emit updateSelectFileSizeReq(mib > 0 ? mib : 0);
    beginResetModel();
    endResetModel();
}

void ZTPBDownloadFileModel::updateDownloadState(int row, int percent, int state)
{
    // A row out of range changes no record, though the views are still reset.
    if (m_pList && row >= 0 && row < m_pList->size()) {
        (*m_pList)[row].downloadState = state;
        (*m_pList)[row].downloadPercent = percent;
    }
    beginResetModel();
    endResetModel();
}

void ZTPBDownloadFileModel::updateDownloadFilePath(int row, const QString& path)
{
    // Sends no signal, so the path becomes visible when the cell is next repainted, for instance
    // after updateDownloadState.
    if (row >= 0 && row < m_paths.size())
        m_paths[row] = path;
}

void ZTPBDownloadFileModel::updateHeaderView()
{
    emit checkStateToHeaderView(headerState());
}

bool ZTPBDownloadFileModel::IsDownloadCompleted() const
{
    // Counts the checked rows in state 3. With nothing checked, 0 equals 0 and the answer is true.
    int done = 0;
    for (int row : m_checked)
        if (m_pList && row >= 0 && row < m_pList->size() && m_pList->at(row).downloadState == 3)
            ++done;
    return done == m_checked.size();
}

// --- delegate

QRect ZTPBDownloadFileDelegate::getCheckBoxRect(const QStyleOptionViewItem& option)
{
    QStyleOptionButton button;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button);
    const QRect& r = option.rect;
    // Centres the box a quarter of the way across the cell. A cell 80 wide starting at 0 with a
    // 14-wide indicator puts it at 20 - 7 = 13. Painting and hit testing share this rectangle, so
    // the clickable area matches the picture.
    return QRect(r.left() + r.width() / 4 - indicator.width() / 2, r.top() + r.height() / 2 - indicator.height() / 2,
                 indicator.width(), indicator.height());
}

void ZTPBDownloadFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    // The base class draws the background, selection and plain text first; the rest goes on top.
    QStyledItemDelegate::paint(painter, option, index);
    const QRect& r = option.rect;
    if (index.column() == 0) {
        const bool checked = index.data(ZTPBDownloadFileModel::CheckRole).toBool();
        QString name = checked ? QStringLiteral("playback/Checkbox_selected") : QStringLiteral("playback/Checkbox_unselected");
        if (m_bDownloading)
            name += QStringLiteral("_disabled");
        QStyleOptionButton button;
        button.rect = getCheckBoxRect(option);
        button.icon = QIcon(ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")));
        button.iconSize = QSize(14, 14);
        button.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        // Draws just the button's icon, without a frame. The row number, counted from 1, goes to
        // its right.
        QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &button, painter);
        painter->save();
        painter->setPen(Qt::black);
        painter->drawText(QRect(button.rect.right() + 6, button.rect.top() - 2, 50, 20), QString::number(index.row() + 1));
        painter->restore();
        return;
    }
    if (index.column() == 4) {
        const QVariant p = index.data(ZTPBDownloadFileModel::PercentRole);
        if (!p.isValid())
            return;
        const int percent = p.toInt();
        const QRect bar(r.left() + 8, r.top() + 8, r.width() - 16, r.height() - 16);
        painter->save();
        painter->setPen(Qt::white);
        painter->setBrush(QColor(189, 189, 189));
        painter->drawRect(bar);
        painter->setBrush(QColor(0, 255, 51));
        // The fill is the truncated share of the bar: a cell 116 wide leaves a bar of 100, so 40
        // percent fills 40 pixels.
        painter->drawRect(QRect(bar.left(), bar.top(), int(percent / 100.0 * bar.width()), bar.height()));
        painter->restore();
        const QString text = QStringLiteral("%1%").arg(percent);
        const QFontMetrics fm(option.font);
        const int tw = fm.horizontalAdvance(text);
        painter->drawText(QRect(bar.left() + (bar.width() - tw - 5) / 2, bar.top() + (bar.height() - fm.height()) / 2,
                                tw + 5, fm.height()),
                          text);
        return;
    }
    if (index.column() == 5) {
        const QVariant p = index.data(ZTPBDownloadFileModel::PathRole);
        if (!p.isValid())
            return;
        // Measured in the font it is drawn in: the table's font (the style
        // sheet's) is not the application's, and a path elided for the
        // other font ran past the cell and lost its end.
        const QString shown = QFontMetrics(option.font).elidedText(p.toString(), Qt::ElideMiddle, r.width() - 16);
        painter->save();
        painter->setFont(option.font);
        painter->setPen(QPen(Qt::blue, 1));
        painter->drawText(QRect(r.left() + 8, r.top() + 8, r.width() - 16, r.height() - 16), shown);
        painter->drawLine(r.left() + 8, r.bottom() - 8, r.right() - 8, r.bottom() - 8);
        painter->restore();
    }
}

bool ZTPBDownloadFileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                           const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!index.isValid() || !model)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (index.column() == 5) {
            const QString path = index.data(ZTPBDownloadFileModel::PathRole).toString();
            // Reacts to any mouse button, then still falls through to the base class so that the
            // press is handled as usual.
            if (!path.isEmpty())
                revealFileInFolder(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
        } else if (index.column() == 0 && me->button() == Qt::LeftButton) {
            // Checks are frozen during a download, which keeps the set of rows behind
            // IsDownloadCompleted unchanged by clicks.
            if (m_bDownloading)
                return false;
            if (getCheckBoxRect(option).contains(me->pos())) {
                const bool checked = index.data(ZTPBDownloadFileModel::CheckRole).toBool();
                model->setData(index, checked ? 0 : 2, ZTPBDownloadFileModel::CheckRole);
                return true;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
