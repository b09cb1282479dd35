/*
 * Draws and edits the cells of the alarm policy table. Columns 1 to 4 get editors from
 * createEditor, filled by setEditorData; name and policy come back through setModelData, while the
 * switch and the similarity are reported by signal. Columns 0, 5, 6 and 7 have no editor: paint
 * draws an icon square and editorEvent acts on a left press inside it, toggling the policy or
 * opening a dialog. The schedule and linkage dialogs write the cell first and then emit a save
 * signal, so a listener finds the new value in the model.
 */
#include "ztalarmfddelegate.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "resfun.h"
#include "ztalarmconfigbtn.h"
#include "ztalarmoutwidget.h"
#include "ztfdalarmschedulewidget.h"
#include "ztfdalarmwidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleOptionButton>

namespace {

constexpr int kSquare = 25;

// The first run of digits of a name, or 0.
int channelOf(const QString& name)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(name);
    return m.hasMatch() ? m.captured(0).toInt() : 0;
}

// Channels are bits, eight to an array element, lowest first: channel 10 is bit 1 of element 1. A
// channel below 1 or past the end of the array reads as clear.
bool flagSet(const QJsonArray& flags, int n)
{
    const int element = (n - 1) / 8;
    return n >= 1 && element < flags.size() && (flags.at(element).toInt() >> ((n - 1) % 8)) & 1;
}

} // namespace

ztFaceAlarmEnable::ztFaceAlarmEnable(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_pBtn = new ZTAlarmConfigBtn(this);
    row->addStretch(1);
    row->addWidget(m_pBtn);
    row->addStretch(1);
    connect(m_pBtn, &ZTAlarmConfigBtn::statusChange, this, [this](bool on) { emit EnableStatusChanged(on ? 1 : 0); });
}

ZTFaceAlarmSimilarity::ZTFaceAlarmSimilarity(const QString& prefix, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_pPrefix = new QLabel(prefix, this);
    m_pSpin = new QSpinBox(this);
    m_pSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A similarity is a percentage: 100 must show as 100 and be settable.
    m_pSpin->setRange(0, 100);
    auto* suffix = new QLabel(QStringLiteral("%"), this);
    row->addStretch(1);
    row->addWidget(m_pPrefix);
    row->addWidget(m_pSpin);
    row->addWidget(suffix);
    row->addStretch(1);
    connect(m_pSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &ZTFaceAlarmSimilarity::Spinboxchanged);
}

// The status button has no parent and is not shown; paint borrows its style, so that rules for
// StatusButton can apply to the drawn icon, and the destructor has to delete it.
ztalarmFDdelegate::ztalarmFDdelegate(QWidget* parent)
    : QStyledItemDelegate(parent),
      m_pStatusButton(new QPushButton),
      m_policyNames{LoadStringFromID(1021), LoadStringFromID(1022)},
      m_strLastScheduleChannel(LoadStringFromID(1573) + QStringLiteral("1"))
{
    m_pStatusButton->setObjectName(QStringLiteral("StatusButton"));
}

ztalarmFDdelegate::~ztalarmFDdelegate()
{
    delete m_pStatusButton;
}

// QRect::right is left + width - 1, hence the + 1. A cell 100 wide starting at 0 gives (99 - 25 +
// 1) / 2 = 37, so the square covers 37 to 61. paint and editorEvent both call this, which keeps
// the clickable area on the icon.
QRect ztalarmFDdelegate::iconSquare(const QRect& cell)
{
    const int left = cell.left() + (cell.right() - cell.left() - kSquare + 1) / 2;
    const int top = cell.top() + (cell.bottom() - cell.top() - kSquare + 1) / 2;
    return QRect(left, top, kSquare, kSquare);
}

QStringList ztalarmFDdelegate::getTriggerList(const QJsonObject& alarmOut)
{
    QStringList out;
    for (const QJsonValue& v : alarmOut.value("Local").toArray())
        out << v.toString();
    // Channel is shown one higher, while AlarmOutCnt is shown as it is: 1 and 3 end in 2->3.
    for (const QJsonValue& v : alarmOut.value("Ipc").toArray()) {
        const QJsonObject o = v.toObject();
        out << QStringLiteral("IP") + LoadStringFromID(1573) +
                   QStringLiteral("%1->%2").arg(o.value("Channel").toInt() + 1).arg(o.value("AlarmOutCnt").toInt());
    }
    return out;
}

// Keeps the order of names. A name without digits gives channel 0 and is left out.
QStringList ztalarmFDdelegate::getChannelList(const QStringList& names, const QJsonArray& flags)
{
    QStringList out;
    for (const QString& name : names) {
        const int n = channelOf(name);
        if (n > 0 && flagSet(flags, n))
            out << name;
    }
    return out;
}

// flags comes by value, so the caller's array is untouched. With channels 1 to 3 offered, 2 chosen
// and flags [13], setting 2 gives 15, clearing 1 gives 14 and clearing 3 gives 10: channel 4,
// which was not offered, keeps its bit.
QJsonArray ztalarmFDdelegate::channelFlags(const QStringList& all, const QStringList& chosen, QJsonArray flags)
{
    const int channels = all.size();
    auto write = [&](int n, bool on) {
        // Only the policy's own channels: an element the array lacks is
        // grown with zeros up to the policy's channels, never beyond.
        if (n < 1 || n > channels)
            return;
        const int element = (n - 1) / 8;
        while (flags.size() <= element)
            flags.append(0);
        int b = flags.at(element).toInt();
        b = on ? b | (1 << ((n - 1) % 8)) : b & ~(1 << ((n - 1) % 8));
        flags[element] = b;
    };
    QStringList left = all;
    for (const QString& name : chosen) {
        // A chosen name leaves the list, so the second loop does not clear its bit again.
        left.removeOne(name);
        write(channelOf(name), true);
    }
    for (const QString& name : left)
        write(channelOf(name), false);
    return flags;
}

void ztalarmFDdelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    QStyleOptionViewItem plain(option);
    // Without this the cell under focus would get the style's focus frame.
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    const QRect square = iconSquare(option.rect);
    const int column = index.column();
    if (column == 0) {
        static const char* const icons[] = {"common/Allow", "common/Deny", "common/Stranger"};
        const int policy = index.data(Qt::EditRole).toInt();
        QStyleOptionButton button;
        button.rect = square;
        button.state = QStyle::State_Enabled;
        button.iconSize = QSize(19, 19);
        // A value outside 0 to 2 has no icon and draws an empty button, which also keeps the array
        // index in range.
        if (policy >= 0 && policy <= 2)
            button.icon = QIcon(ResFun::GetPngResUrlByName(QLatin1String(icons[policy]), true, QStringLiteral("png")));
        QStyle* style = m_pStatusButton->style() ? m_pStatusButton->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, m_pStatusButton);
    } else if (column == 5 || column == 6 || column == 7) {
        const QPixmap pm(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/SystemTab"), true, QStringLiteral("png")));
        painter->drawPixmap(square, pm);
    }
}

bool ztalarmFDdelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // A disabled cell, another event or button, or a press outside the icon square is left to the
    // view by returning false.
    if (!(model->flags(index) & Qt::ItemIsEnabled) || event->type() != QEvent::MouseButtonPress)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const bool inside = iconSquare(option.rect).contains(mouse->pos());
    if (!inside)
        return false;
    if (index.column() == 7) {
        chooseChannels(model, index);
        return true;
    }
    if (index.column() == 6) {
        editSchedule(model, index);
        return true;
    }
    if (index.column() == 5) {
        editLinkage(model, index);
        return true;
    }
    // The first three rows keep their policy. Below them a press swaps 0 and 1; another value
    // stays as it is, though the press still counts as handled.
    if (index.column() == 0 && index.row() >= 3) {
        const int policy = index.data(Qt::EditRole).toInt();
        if (policy == 0 || policy == 1)
            model->setData(index, policy == 1 ? 0 : 1, Qt::EditRole);
        return true;
    }
    return false;
}

void ztalarmFDdelegate::chooseChannels(QAbstractItemModel* model, const QModelIndex& index)
{
    // The number of channels offered is the length of ChnAlarmOut in the first config of column 5;
    // without a config the chooser is empty.
    const QJsonArray configs = model->index(index.row(), 5).data(Qt::EditRole).toJsonArray();
    const int channels = configs.at(0).toObject().value("ChnAlarmOut").toArray().size();
    QStringList names;
    for (int i = 1; i <= channels; ++i)
        names << LoadStringFromID(1573) + QString::number(i);
    const QJsonArray flags = index.data(Qt::EditRole).toJsonArray();
    const QString title = model->index(index.row(), 1).data(Qt::EditRole).toString();
    auto* chooser = new ztAlarmOutWidget(names, getChannelList(names, flags), false);
    Dialog_Base frame(chooser, title, nullptr, true, 0);
    if (frame.exec() == 0)
        model->setData(index, channelFlags(names, chooser->getSelectedItems(), flags), Qt::EditRole);
}

void ztalarmFDdelegate::editSchedule(QAbstractItemModel* model, const QModelIndex& index)
{
    const QJsonArray configs = index.data(Qt::EditRole).toJsonArray();
    const QString title = model->index(index.row(), 1).data(Qt::EditRole).toString();
    auto* editor = new ztFDAlarmSchedulewidget;
    editor->setScheduleData(configs.at(0).toObject());
    // The channel shown when the dialog last ended, so the next row's schedule opens on it.
    editor->setCurChannel(m_strLastScheduleChannel);
    // The dialog runs its own event loop, in which rows may be inserted or removed; a persistent
    // index follows its cell or becomes invalid.
    const QPersistentModelIndex cell(index);
    connect(editor, &ztFDAlarmSchedulewidget::saveRequest, this, [this, editor, model, cell, configs] {
        // Only the first config is replaced; further entries go back as they came. The cell is
        // written before the signal because the save it triggers builds its body from the model.
        QJsonArray saved = configs;
        if (saved.isEmpty())
            saved.append(editor->getScheduleData());
        else
            saved[0] = editor->getScheduleData();
        model->setData(cell, saved, Qt::EditRole);
        emit SaveAlarmSchedule();
    });
    Dialog_Base frame(editor, title, nullptr, true, 0);
    frame.exec();
    // Closed or cancelled: what was not saved is dropped, the cell keeps
    // what it held or what Save wrote; the channel shown is remembered.
    m_strLastScheduleChannel = editor->currentChannel().isEmpty() ? m_strLastScheduleChannel : editor->currentChannel();
}

void ztalarmFDdelegate::editLinkage(QAbstractItemModel* model, const QModelIndex& index)
{
    const QJsonArray configs = index.data(Qt::EditRole).toJsonArray();
    // Role 264, which is Qt::UserRole + 8, yields the row's alarm outputs as an object;
    // getTriggerList turns them into the names handed to the editor.
    const QJsonObject alarmOut = index.data(264).toJsonObject();
    const QString title = model->index(index.row(), 1).data(Qt::EditRole).toString();
    auto* editor = new ztFDAlarmwidget;
    editor->analysisAlarmInfo(configs.at(0).toObject(), m_nLastLinkageChannel);
    editor->getTriggerList(getTriggerList(alarmOut));
    const QPersistentModelIndex cell(index);
    connect(editor, &ztFDAlarmwidget::SendAlarmInfo, this, [this, editor, model, cell, configs] {
        QJsonArray saved = configs;
        if (saved.isEmpty())
            saved.append(editor->getObject());
        else
            saved[0] = editor->getObject();
        model->setData(cell, saved, Qt::EditRole);
        emit SaveAlarm();
    });
    Dialog_Base frame(editor, title, nullptr, true, 0);
    frame.exec();
    // Closed or cancelled: what was not saved is dropped, the cell keeps
    // what it held or what Save wrote; the channel shown is remembered.
    m_nLastLinkageChannel = editor->currentChannel();
}

QWidget* ztalarmFDdelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    switch (index.column()) {
    case 1: {
        auto* edit = new QLineEdit(parent);
        edit->setFocus();
        // A persistent editor commits on Return and when it loses the focus.
        auto* self = const_cast<ztalarmFDdelegate*>(this);
        connect(edit, &QLineEdit::editingFinished, self, [self, edit] { emit self->commitData(edit); });
        return edit;
    }
    case 2:
        return new ztFaceAlarmEnable(parent);
    case 3: {
        auto* combo = new QComboBox(parent);
        combo->addItems(m_policyNames);
        // A persistent combo box commits as soon as a policy is picked.
        auto* self = const_cast<ztalarmFDdelegate*>(this);
        connect(combo, QOverload<int>::of(&QComboBox::activated), self, [self, combo] { emit self->commitData(combo); });
        return combo;
    }
    case 4:
        // Row 2 shows its similarity as an upper bound, the other rows as a lower one.
        return new ZTFaceAlarmSimilarity(index.row() == 2 ? QStringLiteral("<=") : QStringLiteral(">="), parent);
    default:
        return nullptr;
    }
}

void ztalarmFDdelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const int row = index.row();
    auto* self = const_cast<ztalarmFDdelegate*>(this);
    switch (index.column()) {
    case 1:
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(index.data(Qt::EditRole).toString());
        break;
    case 2:
        if (auto* enable = qobject_cast<ztFaceAlarmEnable*>(editor)) {
            enable->button()->setBtnStatus(index.data(Qt::EditRole).toInt() == 1);
            // The view calls this again when the cell's data changes; dropping the earlier
            // connection first keeps one connection per editor, so one click is reported once.
            disconnect(enable, &ztFaceAlarmEnable::EnableStatusChanged, self, nullptr);
            connect(enable, &ztFaceAlarmEnable::EnableStatusChanged, self,
                    [self, row](int on) { emit self->ChangeEnableData(row, on); });
        }
        break;
    case 3:
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentIndex(index.data(Qt::EditRole).toInt());
        break;
    case 4:
        if (auto* similarity = qobject_cast<ZTFaceAlarmSimilarity*>(editor)) {
            // QSpinBox emits valueChanged only for a value that differs, so refreshing with the
            // number already shown reports nothing back. A value outside 0 to 100 is clamped by
            // the range.
            similarity->spinBox()->setValue(index.data(Qt::EditRole).toInt());
            disconnect(similarity, &ZTFaceAlarmSimilarity::Spinboxchanged, self, nullptr);
            connect(similarity, &ZTFaceAlarmSimilarity::Spinboxchanged, self,
                    [self, row](int v) { emit self->ChangeSimilarityData(row, v); });
        }
        break;
    default:
        break;
    }
}

void ztalarmFDdelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // Columns 2 and 4 are not written here: their values leave through ChangeEnableData and
    // ChangeSimilarityData as soon as they change.
    if (index.column() == 1) {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            model->setData(index, edit->text(), Qt::EditRole);
    } else if (index.column() == 3) {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            model->setData(index, combo->currentIndex(), Qt::EditRole);
    }
}

// Persistent editors are moved along with their cell through this when columns are resized or the
// table scrolls.
void ztalarmFDdelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
