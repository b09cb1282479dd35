/*
 * Edits a weekly alarm schedule per channel as a grid of on/off cells. setScheduleData unpacks the
 * policy's "AlarmSchedule" bytes into one block of cells per channel, and getScheduleData packs
 * the blocks back into a copy of that policy. In between, the frame shows the current channel's
 * block, its edits come back through saveChannelConfig, and the two copy actions work on the
 * blocks directly. m_names and m_cells run in parallel: a channel's position in one is its
 * position in the other, so they must be filled and cleared together.
 */
#include "ztfdalarmschedulewidget.h"

#include "cxmllanguage.h"
#include "ztscheduleframe.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kDays = 7;
constexpr int kCells = 48;
// Cells in one channel's block, 7 * 48 = 336. A block spends a whole quint8 on each cell, so this
// is not the packed size.
constexpr int kBytes = kDays * kCells;
// Packed bytes per day. 6 * 8 bits must equal kCells, or the unpacking and packing loops would
// leave cells out or run into the next day.
constexpr int kDayBytes = 6;

QLabel* smallLabel(QWidget* parent, const char* name, int text)
{
    auto* l = new QLabel(LoadStringFromID(text), parent);
    l->setObjectName(QLatin1String(name));
    QFont f = l->font();
    f.setPointSize(10);
    l->setFont(f);
    return l;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumHeight(30);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, int text)
{
    auto* b = new QPushButton(LoadStringFromID(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(60, 30);
    return b;
}

} // namespace

ztFDAlarmSchedulewidget::ztFDAlarmSchedulewidget(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ztFDAlarmSchedulewidget"));
    resize(806, 296);
    auto* outer = new QVBoxLayout(this);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(smallLabel(this, "m_pLaChannel", 808));
    m_pComChannel = combo(this, "m_pComChannel");
    row1->addWidget(m_pComChannel);
    row1->addStretch(1);
    outer->addLayout(row1);
    m_Schedulefram = new ztScheduleFrame(this);
    m_Schedulefram->setObjectName(QStringLiteral("m_Schedulefram"));
    m_Schedulefram->setMinimumHeight(150);
    outer->addWidget(m_Schedulefram, 1);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(smallLabel(this, "m_pLaCopyDay", 756));
    m_pComFromDay = combo(this, "m_pComFromDay");
    row3->addWidget(m_pComFromDay);
    row3->addWidget(smallLabel(this, "m_pLaToDay", 1560));
    m_pComToDay = combo(this, "m_pComToDay");
    row3->addWidget(m_pComToDay);
    m_pBtnCopyDay = button(this, "m_pBtnCopyDay", 756);
    row3->addWidget(m_pBtnCopyDay);
    row3->addStretch(1);
    row3->addWidget(smallLabel(this, "m_pLaCopyChannel", 756));
    m_pComFromChannel = combo(this, "m_pComFromChannel");
    row3->addWidget(m_pComFromChannel);
    row3->addWidget(smallLabel(this, "m_pLaTochannel", 1560));
    m_pComToChannel = combo(this, "m_pComToChannel");
    row3->addWidget(m_pComToChannel);
    m_pBtnCopyChannel = button(this, "m_pBtnCopyChannel", 756);
    row3->addWidget(m_pBtnCopyChannel);
    row3->addStretch(1);
    outer->addLayout(row3);
    auto* row4 = new QHBoxLayout;
    row4->addStretch(1);
    m_pBtnSave = button(this, "m_pBtnSave", 224);
    m_pBtnCancel = button(this, "m_pBtnCancel", 28);
    row4->addWidget(m_pBtnSave);
    row4->addWidget(m_pBtnCancel);
    outer->addLayout(row4);
    // Both calls use the controls created above, so they come last.
    init();
    createConnent();
}

ztFDAlarmSchedulewidget::~ztFDAlarmSchedulewidget() = default;

void ztFDAlarmSchedulewidget::init()
{
    // The combo index doubles as the day index in a block, so the days must be added in grid
    // order.
    for (int d = 0; d < kDays; ++d) {
        m_pComFromDay->addItem(LoadStringFromID(1325 + d));
        m_pComToDay->addItem(LoadStringFromID(1325 + d));
    }
    // This extra entry lands at index 7, equal to kDays, which copyDayFromDay takes as every day.
    m_pComToDay->addItem(LoadStringFromID(14));
}

void ztFDAlarmSchedulewidget::createConnent()
{
    connect(m_pComChannel, &QComboBox::currentTextChanged, this, &ztFDAlarmSchedulewidget::channelChange);
    connect(m_Schedulefram, &ztScheduleFrame::ChangeScheduleReq, this, &ztFDAlarmSchedulewidget::saveChannelConfig);
    connect(m_pBtnCopyDay, &QPushButton::clicked, this, &ztFDAlarmSchedulewidget::copyDayFromDay);
    connect(m_pBtnCopyChannel, &QPushButton::clicked, this, &ztFDAlarmSchedulewidget::copyChannelFromChannel);
    connect(m_pBtnSave, &QPushButton::clicked, this, &ztFDAlarmSchedulewidget::saveRequest);
    // Cancelling does not undo edits in m_cells; they stay until the next setScheduleData.
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

void ztFDAlarmSchedulewidget::setScheduleData(const QJsonObject& policy)
{
    // An empty policy leaves the previous schedule and lists in place.
    if (policy.isEmpty())
        return;
    m_policy = policy;
    m_names.clear();
    m_cells.clear();
    m_strCurChannel.clear();
    const QJsonArray channels = policy.value("AlarmSchedule").toArray();
    for (int n = 0; n < channels.size(); ++n) {
        // Starts with every cell off, so days or bytes absent from the reply read as off.
        QVector<quint8> block(kBytes, 0);
        const QJsonArray days = channels.at(n).toArray();
        // The device's arrays never reach past the grid: days after the
        // seventh and bytes after the sixth are ignored.
        for (int d = 0; d < days.size() && d < kDays; ++d) {
            const QJsonArray bytes = days.at(d).toArray();
            // The lowest bit is the earliest cell. For day 2, byte 1 with value 5 turns on cells 2
            // * 48 + 8 + 0 = 104 and 106.
            for (int m = 0; m < bytes.size() && m < kDayBytes; ++m)
                for (int k = 0; k < 8; ++k)
                    block[d * kCells + m * 8 + k] = quint8((bytes.at(m).toInt() >> k) & 1);
        }
        m_cells << block;
        m_names << LoadStringFromID(1573) + QString::number(n + 1);
    }
    for (QComboBox* c : {m_pComChannel, m_pComFromChannel, m_pComToChannel}) {
        // Without the blocker, refilling m_pComChannel would run channelChange in the middle of
        // the update.
        QSignalBlocker block(c);
        c->clear();
        c->addItems(m_names);
    }
    m_pComToChannel->addItem(LoadStringFromID(14));
    m_pComToChannel->setCurrentText(LoadStringFromID(14));
    // Nothing to copy between when the policy names no channel.
    m_pBtnCopyDay->setEnabled(!m_names.isEmpty());
    m_pBtnCopyChannel->setEnabled(!m_names.isEmpty());
    // The blocked signals announced no selection, so the first channel is shown explicitly.
    if (!m_names.isEmpty())
        channelChange(m_names.first());
}

// Selects through the combo box, whose change signal runs channelChange. Unknown names are
// ignored.
void ztFDAlarmSchedulewidget::setCurChannel(const QString& name)
{
    if (!name.isEmpty() && m_names.contains(name))
        m_pComChannel->setCurrentText(name);
}

// Does not read the frame back before switching: edits reach m_cells only through
// ChangeScheduleReq.
void ztFDAlarmSchedulewidget::channelChange(const QString& name)
{
    if (!m_names.contains(name))
        return;
    m_strCurChannel = name;
    showCurrent();
}

void ztFDAlarmSchedulewidget::showCurrent()
{
    const int at = m_names.indexOf(m_strCurChannel);
    if (at >= 0)
        m_Schedulefram->setData(m_cells.at(at).constData());
}

// Overwrites the current channel's whole block, so cells must point to at least 336 values in day
// order.
void ztFDAlarmSchedulewidget::saveChannelConfig(quint8* cells)
{
    const int at = m_names.indexOf(m_strCurChannel);
    if (at < 0 || !cells)
        return;
    std::copy(cells, cells + kBytes, m_cells[at].begin());
}

// Works within the current channel only. Copying day 1 to day 3 moves cells 48 to 95 onto 144 to
// 191.
void ztFDAlarmSchedulewidget::copyDayFromDay()
{
    const int at = m_names.indexOf(m_strCurChannel);
    const int from = m_pComFromDay->currentIndex(), to = m_pComToDay->currentIndex();
    if (at < 0 || from == to || from < 0 || from >= kDays)
        return;
    QVector<quint8>& block = m_cells[at];
    for (int d = 0; d < kDays; ++d) {
        if (d == from || (to != kDays && d != to))
            continue;
        std::copy(block.begin() + from * kCells, block.begin() + (from + 1) * kCells, block.begin() + d * kCells);
    }
    showCurrent();
}

// Copies the blocks as edited so far, including changes not yet packed by getScheduleData.
void ztFDAlarmSchedulewidget::copyChannelFromChannel()
{
    const QString from = m_pComFromChannel->currentText(), to = m_pComToChannel->currentText();
    const int source = m_names.indexOf(from);
    if (from.isEmpty() || to.isEmpty() || from == to || source < 0)
        return;
    const bool all = to == LoadStringFromID(14);
    for (int i = 0; i < m_names.size(); ++i)
        if (i != source && (all || m_names.at(i) == to))
            m_cells[i] = m_cells.at(source);
    // The channel on show may be among the targets, so the frame is reloaded.
    showCurrent();
}

QJsonObject ztFDAlarmSchedulewidget::getScheduleData() const
{
    // Without channels the policy goes back as it came, so nothing of it is lost.
    if (m_policy.isEmpty() || m_cells.isEmpty())
        return m_policy;
    // Each channel is written as a full 7 days of 6 bytes, even if fewer came in.
    QJsonArray channels;
    for (const QVector<quint8>& block : m_cells) {
        QJsonArray days;
        for (int d = 0; d < kDays; ++d) {
            QJsonArray bytes;
            for (int m = 0; m < kDayBytes; ++m) {
                int b = 0;
                // Reverses the unpacking: cells 104 and 106 on give 1 + 4 = 5 for day 2, byte 1.
                // Any nonzero cell counts as on.
                for (int k = 0; k < 8; ++k)
                    b |= block.at(d * kCells + m * 8 + k) ? 1 << k : 0;
                bytes.append(b);
            }
            days.append(bytes);
        }
        channels.append(days);
    }
    // Starting from the stored policy keeps its other keys; m_policy itself stays as received.
    QJsonObject out = m_policy;
    out.insert("AlarmSchedule", channels);
    return out;
}
