/*
 * Sets up the rows of the search panel and turns the checked boxes into record codes. The
 * constructor must run build(), InitWindows() and CreateConnection() in that order, since the
 * later two dereference the m_rows entries. A click on the All row goes to CheckAll, which pushes
 * its state down to the other rows; a click on another row goes to UpdateCheckBox, which works out
 * the All box again. Both write without signals, so neither sets off the other.
 */
#include "widget_localplayback_option.h"

#include "cxmllanguage.h"
#include "widget_playback_checkbox.h"
#include "ztappsettings.h"
#include "ztswitchcontrol.h"

#include <QCloseEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>

namespace {
// Grid row 6 stays empty.
constexpr PlaybackOptionForm::Box kBoxes[Widget_LocalPlayback_Option::RowCount] = {
    {"m_pChkAllWidget", 0},  {"m_pChkNormalWidget", 1}, {"m_pChkManualWidget", 2}, {"m_pChkAlarmWidget", 3},
    {"m_pChkIOWidget", 4},   {"m_pChkMotionWidget", 5}, {"m_pChkPIRWidget", 7},    {"m_pChkPIDWidget", 8},
    {"m_pChkLCDWidget", 9},  {"m_pChkPDWidget", 10},    {"m_pChkSODWidget", 11},   {"m_pChkFDWidget", 12},
    {"m_pChkCCWidget", 13},
};
// Caption id and swatch colour, indexed by Row, so the entries must keep the enum's order. Alarm's
// entry is empty because InitWindows skips that row.
constexpr struct {
    int text; // 0: none
    QRgb colour;
} kLooks[Widget_LocalPlayback_Option::RowCount] = {
    {14, qRgb(16, 170, 16)},  {159, qRgb(0, 255, 0)},    {133, qRgb(0, 255, 0)},    {0, 0},
    {114, qRgb(0, 102, 178)}, {146, qRgb(255, 255, 0)},  {189, qRgb(158, 51, 255)}, {186, qRgb(50, 160, 225)},
    {120, qRgb(50, 160, 225)}, {179, qRgb(50, 160, 225)}, {250, qRgb(50, 160, 225)}, {83, qRgb(50, 160, 225)},
    {33, qRgb(50, 160, 225)},
};
} // namespace

Widget_LocalPlayback_Option::Widget_LocalPlayback_Option(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("Widget_LocalPlayback_Option"));
    m_form.build(this, kBoxes, RowCount, m_rows, {0, true});
    InitWindows();
    CreateConnection();
}

void Widget_LocalPlayback_Option::InitWindows()
{
    m_form.init();
    for (int r = 0; r < RowCount; ++r)
        if (r != Alarm)
            m_rows[r]->OnInitDlg(LoadStringFromID(kLooks[r].text), QColor(kLooks[r].colour), r == All);
    ZTAppSettings* settings = ZTAppSettings::instance();
    (settings && settings->isVanticEdition() ? m_form.subStream : m_form.mainStream)->setChecked(true);
    m_rows[Alarm]->hide();
    for (int r = 0; r < RowCount; ++r)
        if (r != Alarm)
            m_rows[r]->setCheckedStatus(2);
    m_tracked = {m_rows[Normal], m_rows[IO], m_rows[Motion], m_rows[Manual], m_rows[PIR], m_rows[SOD]};
    // The local recordings have one stream and no synchronous choice here.
    for (QWidget* w : std::initializer_list<QWidget*>{m_form.mainStream, m_form.subStream, m_form.syncLabel, m_form.sync})
        w->hide();
}

void Widget_LocalPlayback_Option::CreateConnection()
{
    connect(m_rows[All], &Widget_Playback_CheckBox::checkAll, this, &Widget_LocalPlayback_Option::CheckAll);
    for (int r : {Normal, IO, Motion, Manual, PID, LCD, SOD, PD, FD, PIR, CC})
        connect(m_rows[r], &Widget_Playback_CheckBox::checked, this, &Widget_LocalPlayback_Option::UpdateCheckBox);
}

void Widget_LocalPlayback_Option::CheckAll(bool state)
{
    for (int r = Normal; r < RowCount; ++r)
        if (r != Alarm)
            m_rows[r]->setChecked(state);
}

void Widget_LocalPlayback_Option::UpdateCheckBox(bool)
{
    int k = 0;
    for (Widget_Playback_CheckBox* b : m_tracked)
        if (b->isChecked())
            ++k;
    // With six tracked boxes, 6 checked give 2, 1 to 5 give 1 and none gives 0. Boxes outside
    // m_tracked do not count.
    m_rows[All]->setCheckedStatus(k == m_tracked.size() ? 2 : k > 0 ? 1 : 0);
}

// With everything checked the result is 400 followed by the single codes, 13 values in the table's
// order; Normal and PIR alone give 100, 2, 8. A partial All box adds nothing, since isChecked()
// wants the full state.
QList<quint64> Widget_LocalPlayback_Option::getRecordType() const
{
    const struct {
        int row;
        QList<quint64> codes;
    } order[] = {{All, {400}}, {Normal, {100}}, {Manual, {200}}, {IO, {1}},  {Motion, {0}}, {PIR, {2, 8}},
                 {PID, {5}},   {LCD, {6}},      {SOD, {7}},      {PD, {10}}, {FD, {11}},    {CC, {12}}};
    QList<quint64> out;
    for (const auto& o : order)
        if (m_rows[o.row]->isChecked())
            out += o.codes;
    return out;
}

QString Widget_LocalPlayback_Option::getStartTime() const
{
    return m_form.startTime();
}

QString Widget_LocalPlayback_Option::getEndTime() const
{
    return m_form.endTime();
}

// InitWindows hides the sub stream radio, so the answer is the main stream unless that radio is
// shown again and checked, and the caller passes true.
QString Widget_LocalPlayback_Option::getStreamType(bool supportsSubStream) const
{
    return supportsSubStream && !m_form.subStream->isHidden() && m_form.subStream->isChecked()
               ? QStringLiteral("sub stream")
               : QStringLiteral("main stream");
}

void Widget_LocalPlayback_Option::closeEvent(QCloseEvent* event)
{
    // Refusing the close and hiding instead keeps the widget and its choices, even under
    // WA_DeleteOnClose.
    event->ignore();
    hide();
}
