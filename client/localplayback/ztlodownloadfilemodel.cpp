#include "ztlodownloadfilemodel.h"

#include "cxmllanguage.h"
#include "resfun.h"
#include "widget_popup.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace {
const char kNoPath[] = "null";
}

ZTLoDownloadFileModel::ZTLoDownloadFileModel(QObject* parent) : ZtTableModel(parent)
{
    for (int t : {107, 267, 77, 248, 268, 1115})
        m_headers << LoadStringFromID(t);
}

ZTLoDownloadFileModel::~ZTLoDownloadFileModel() = default;

QModelIndex ZTLoDownloadFileModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

int ZTLoDownloadFileModel::rowCount(const QModelIndex&) const
{
    return m_files.size();
}

int ZTLoDownloadFileModel::columnCount(const QModelIndex&) const
{
    return m_headers.size();
}

double ZTLoDownloadFileModel::sizeMiB(const QString& path, bool* ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return 0;
    }
    const double mib = double(f.size()) / 1048576.0;
    f.close();
    if (ok)
        *ok = true;
    return mib;
}

QVariant ZTLoDownloadFileModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_files.size())
        return QVariant();
    const ZTLocalRecordFileInfo* f = m_files.at(index.row());
    if (index.column() == 0 && role == CheckRole)
        return m_selection.contains(index.row());
    if (index.column() == 5 && role == PathRole) {
        const QString p = m_paths.value(index.row());
        return p == QLatin1String(kNoPath) ? QVariant() : QVariant(p);
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case 1: return f->SaveStartTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 2: return f->SaveTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case 3: {
        bool ok = false;
        const double mib = sizeMiB(f->filePath, &ok);
        return ok ? QString::asprintf("%0.2fM", mib) : QStringLiteral("1");
    }
    case 4: {
        const int s = stateOf(index.row());
        return LoadStringFromID(s == 3 ? 838 : s == 1 ? 836 : 835);
    }
    default: return QVariant();
    }
}

bool ZTLoDownloadFileModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != CheckRole || !index.isValid() || index.row() >= m_files.size())
        return ZtTableModel::setData(index, value, role);
    const int row = index.row();
    beginResetModel();
    {
        QMutexLocker lock(&m_stateLock);
        if (value.toInt() == 2) {
            m_selection.append(row);
            m_states[row] = 1;
        } else {
            m_selection.removeOne(row);
            m_states[row] = 0;
        }
    }
    endResetModel();
    emit checkStateToHeaderView(m_selection.isEmpty() ? 0 : m_selection.size() == m_files.size() ? 2 : 1);
    return true;
}

QVariant ZTLoDownloadFileModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QVariant();
}

Qt::ItemFlags ZTLoDownloadFileModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

void ZTLoDownloadFileModel::setRecfileInfo(QList<ZTLocalRecordFileInfo*> files)
{
    beginResetModel();
    m_files = files;
    m_paths.clear();
    m_selection.clear();
    for (int i = 0; i < m_files.size(); ++i) {
        m_paths << QLatin1String(kNoPath);
    }
    {
        QMutexLocker lock(&m_stateLock); // the export's thread reads the states
        m_states.fill(0, m_files.size());
    }
    endResetModel();
}

bool ZTLoDownloadFileModel::IsDownloadCompleted() const
{
    for (int row : m_selection)
        if (stateOf(row) != 3)
            return false;
    return true;
}

int ZTLoDownloadFileModel::stateOf(int row) const
{
    QMutexLocker lock(&m_stateLock);
    return row >= 0 && row < m_states.size() ? m_states.at(row) : -1;
}

QString ZTLoDownloadFileModel::sourceOf(int row) const
{
    return row >= 0 && row < m_files.size() ? m_files.at(row)->filePath : QString();
}

void ZTLoDownloadFileModel::updateDownloadState(int row, int percent, int state)
{
    beginResetModel();
    if (row >= 0 && row < m_files.size()) {
        QMutexLocker lock(&m_stateLock);
        Q_UNUSED(percent)
        m_states[row] = state;
    }
    endResetModel();
}

void ZTLoDownloadFileModel::updateDownloadFilePath(int row, const QString& path)
{
    if (row >= 0 && row < m_paths.size())
        m_paths[row] = path;
}

void ZTLoDownloadFileModel::headerViewStateToTable(int state)
{
    double total = 0;
    {
        QMutexLocker lock(&m_stateLock);
        m_selection.clear();
        for (int row = 0; row < m_files.size(); ++row) {
            m_states[row] = state == 2 ? 1 : 0;
            if (state == 2) {
                total += sizeMiB(m_files[row]->filePath);
                m_selection.append(row);
            }
        }
    }
    emit updateSelectFileSizeReq(state == 2 && total > 0 ? total : 0);
    beginResetModel();
    endResetModel();
}

// --- delegate

QRect ZTLoDownloadFileDelegate::getCheckBoxRect(const QStyleOptionViewItem& option)
{
    QStyleOptionButton button;
    const QRect indicator = QApplication::style()->subElementRect(QStyle::SE_CheckBoxIndicator, &button, nullptr);
    const QRect& cell = option.rect;
    return QRect(cell.left() + cell.width() / 4 - indicator.width() / 2,
                 cell.top() + cell.height() / 2 - indicator.height() / 2, indicator.width(), indicator.height());
}

void ZTLoDownloadFileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.column() == 0) {
        const bool on = index.data(ZTLoDownloadFileModel::CheckRole).toBool();
        QStyleOptionButton box;
        box.rect = getCheckBoxRect(option);
        box.icon = QIcon(ResFun::GetPngResUrlByName(
            on ? QStringLiteral("playback/Checkbox_selected") : QStringLiteral("playback/Checkbox_unselected"), true,
            QStringLiteral("svg")));
        box.iconSize = QSize(14, 14);
        box.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawControl(QStyle::CE_PushButtonLabel, &box, painter, nullptr);
        painter->save();
        painter->setPen(Qt::black);
        painter->drawText(QRect(box.rect.right() + 6, box.rect.top() - 2, 50, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(index.row() + 1));
        painter->restore();
    } else if (index.column() == 5) {
        const QString path = index.data(ZTLoDownloadFileModel::PathRole).toString();
        if (path.isEmpty())
            return;
        const QRect& c = option.rect;
        const int w = c.right() - c.left() - 15;
        const int h = c.bottom() - c.top() - 15;
        painter->save();
        painter->setPen(QPen(Qt::blue, 1));
        painter->drawText(QRect(c.left() + 8, c.top() + 8, w, h), Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(path, Qt::ElideMiddle, w));
        painter->drawLine(c.left() + 8, c.bottom() - 8, c.right() - 8, c.bottom() - 8);
        painter->restore();
    }
}

bool ZTLoDownloadFileDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                           const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (!index.isValid() || !model || index.row() < 0 || index.column() < 0)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (index.column() == 0 && me->button() == Qt::LeftButton &&
            getCheckBoxRect(option).contains(me->localPos().toPoint())) {
            const bool on = index.data(ZTLoDownloadFileModel::CheckRole).toBool();
            model->setData(index, on ? 0 : 2, ZTLoDownloadFileModel::CheckRole);
            return true;
        }
        if (index.column() == 5) {
            const QString path = index.data(ZTLoDownloadFileModel::PathRole).toString();
            if (!path.isEmpty())
                revealFileInFolder(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
