/*
 * Edits the per-channel members of one policy object held in memory. A policy enters through
 * analysisAlarmInfo(), setAlarmInfo() fills the controls for one channel, and TemporarySaveInfo()
 * writes them back before another channel is shown or the object is handed out. m_policy and
 * m_nCurChannel are the shared state: the controls belong to channel m_nCurChannel, so storing has
 * to come before that number changes. Output choices and channel copies bypass the controls and
 * change m_policy directly. File-local helpers handle the two flat array layouts, one number per
 * channel and one bit per channel.
 */
#include "ztfdalarmwidget.h"

#include "cxmllanguage.h"
#include "dialog_base.h"
#include "ztalarmconfigbtn.h"
#include "ztalarmcopywidget.h"
#include "ztalarmoutwidget.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// One number per channel, indexed by channel. SaveImg is itself a set of bits, which a channel
// copy takes over whole.
const char* const lk_kValueKeys[] = {"ChnBuzzerOpt", "LatchTimeOpt", "SaveImg"};
// One bit per channel, eight to an array element. Record and Push have no switch in this widget,
// so here they change only when a channel is copied.
const char* const lk_kFlagKeys[] = {"ShowThumbnail", "SendEmail", "UploadToFtp", "UploadToCloud", "Record", "Push"};
// One nested array per channel, copied as a unit. The length of ChnAlarmOut also sets the channel
// count.
const char* const lk_kWholeKeys[] = {"ChnAlarmOut", "AlarmSchedule"};
// No device has more alarm outputs than this; a bigger number in a name
// would only grow the arrays.
constexpr int lk_kMaxOutput = 1024;

// Device arrays are read and written only within their ends: a missing
// element reads 0, a write pads with zeros up to the element it needs.
int lk_valueAt(const QJsonArray& a, int c)
{
    return c >= 0 && c < a.size() ? a.at(c).toInt() : 0;
}

// Works on its own copy of the array, so the caller has to insert the result into the policy
// again. c must not be negative; the callers check it against channelCount() first.
QJsonArray lk_withValue(QJsonArray a, int c, int v)
{
    while (a.size() <= c)
        a.append(0);
    a[c] = v;
    return a;
}

// Flag k is bit k % 8 of element k / 8, lowest bit first: flag 10 is bit 2 of element 1, so a 4 in
// that element means it is on.
bool lk_flagAt(const QJsonArray& a, int k)
{
    return k >= 0 && k / 8 < a.size() && (a.at(k / 8).toInt() >> (k % 8)) & 1;
}

QJsonArray lk_withFlag(QJsonArray a, int k, bool on)
{
    // A flag beyond the end already reads as off, so clearing it leaves the array at the length
    // the device gave it.
    if (k < 0 || (!on && k / 8 >= a.size()))
        return a; // nothing to clear
    while (a.size() <= k / 8)
        a.append(0);
    int b = a.at(k / 8).toInt();
    // The other flags in the element keep their state: 5 with flag 1 switched on becomes 7, with
    // flag 0 switched off it becomes 4.
    b = on ? b | (1 << (k % 8)) : b & ~(1 << (k % 8));
    a[k / 8] = b;
    return a;
}

// The first run of digits of a name, or -1.
int lk_firstNumber(const QString& name)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch m = digits.match(name);
    // A run of digits too large for an int converts to 0, so a caller that subtracts 1 to get an
    // index sees -1 for it, and -2 for a name without digits.
    return m.hasMatch() ? m.captured(0).toInt() : -1;
}

QLabel* lk_label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

ZTAlarmConfigBtn* lk_onOff(QWidget* parent, const char* name)
{
    auto* b = new ZTAlarmConfigBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumHeight(20);
    b->setMaximumWidth(46);
    return b;
}

QComboBox* lk_combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setMinimumHeight(25);
    return c;
}

QPushButton* lk_button(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(60, 30);
    return b;
}

// The policy stores the position in this list, not the number shown: index 2 is the entry with 20.
// Reordering or inserting entries would change what stored values mean.
QStringList lk_buzzerEntries()
{
    QStringList out{LoadStringFromID(70)};
    for (int s : {10, 20, 40, 60})
        out << QString::number(s) + LoadStringFromID(1587);
    return out;
}

// Stored by position as well: index 5 is the entry with 10.
QStringList lk_latchEntries()
{
    QStringList out;
    for (int s : {0, 1, 2, 3, 5, 10, 20, 40, 60})
        out << QString::number(s) + LoadStringFromID(1587);
    return out;
}

} // namespace

ztFDAlarmwidget::ztFDAlarmwidget(QWidget* parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("ztFDAlarmwidget"));
    resize(497, 337);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(10);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    m_LaChannel = lk_label(this, "m_LaChannel");
    m_LaBuzzer = lk_label(this, "m_LaBuzzer");
    m_LaLatchTime = lk_label(this, "m_LaLatchTime");
    m_LaSavePicture = lk_label(this, "m_LaSavePicture");
    m_LaSavetheBackg = lk_label(this, "m_LaSavetheBackg");
    m_LaShowthumbnall = lk_label(this, "m_LaShowthumbnall");
    m_LaSendEmall = lk_label(this, "m_LaSendEmall");
    m_LaFtp = lk_label(this, "m_LaFtp");
    m_LaCloudPicture = lk_label(this, "m_LaCloudPicture");
    m_comChannel = lk_combo(this, "m_comChannel");
    m_comChannel->setMinimumSize(100, 25);
    m_comBuzzer = lk_combo(this, "m_comBuzzer");
    m_comLatchTime = lk_combo(this, "m_comLatchTime");
    m_BtnSavePicture = lk_onOff(this, "m_BtnSavePicture");
    m_BtnSavethebackg = lk_onOff(this, "m_BtnSavethebackg");
    m_BtnShowthumbnall = lk_onOff(this, "m_BtnShowthumbnall");
    m_BtnSendEmall = lk_onOff(this, "m_BtnSendEmall");
    m_BtnFtp = lk_onOff(this, "m_BtnFtp");
    m_BtnCloudPicture = lk_onOff(this, "m_BtnCloudPicture");
    // The position in this list is the grid row, so the order here is the order on screen.
    const QList<QPair<QLabel*, QWidget*>> rows{
        {m_LaChannel, m_comChannel},         {m_LaBuzzer, m_comBuzzer},           {m_LaLatchTime, m_comLatchTime},
        {m_LaSavePicture, m_BtnSavePicture}, {m_LaSavetheBackg, m_BtnSavethebackg}, {m_LaShowthumbnall, m_BtnShowthumbnall},
        {m_LaSendEmall, m_BtnSendEmall},     {m_LaFtp, m_BtnFtp},                 {m_LaCloudPicture, m_BtnCloudPicture}};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows.at(r).first, r, 0);
        grid->addWidget(rows.at(r).second, r, 1);
    }
    // The stretching third column takes the spare width, which keeps the controls next to their
    // labels.
    grid->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    outer->addLayout(grid);
    outer->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_BtnTriggerAlarm = lk_button(this, "m_BtnTriggerAlarm");
    m_BtnCopy = lk_button(this, "m_BtnCopy");
    m_BtnSave = lk_button(this, "m_BtnSave");
    m_BtnCancel = lk_button(this, "m_BtnCancel");
    for (QPushButton* b : {m_BtnTriggerAlarm, m_BtnCopy, m_BtnSave, m_BtnCancel})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    // Both calls use the widgets created above, so they have to stay at the end.
    init();
    createConnect();
}

ztFDAlarmwidget::~ztFDAlarmwidget() = default;

void ztFDAlarmwidget::init()
{
    const QList<QPair<QWidget*, int>> texts{
        {m_LaChannel, 808},       {m_LaBuzzer, 1051},        {m_LaLatchTime, 1575},   {m_LaSavePicture, 1569},
        {m_LaSavetheBackg, 1570}, {m_LaShowthumbnall, 1571}, {m_LaSendEmall, 1574},   {m_LaFtp, 1578},
        {m_LaCloudPicture, 1580}, {m_BtnTriggerAlarm, 1562}, {m_BtnCopy, 756},        {m_BtnSave, 757},
        {m_BtnCancel, 28}};
    for (const auto& t : texts) {
        // QLabel and QPushButton have no common base with setText(), so the cast picks the type;
        // an entry of another type would be passed over without a message.
        if (auto* l = qobject_cast<QLabel*>(t.first))
            l->setText(LoadStringFromID(t.second));
        else if (auto* b = qobject_cast<QPushButton*>(t.first))
            b->setText(LoadStringFromID(t.second));
    }
}

void ztFDAlarmwidget::createConnect()
{
    // activated is sent only for a user's choice, so the setCurrentIndex() in setAlarmInfo() does
    // not come back here as another channel change.
    connect(m_comChannel, QOverload<int>::of(&QComboBox::activated), this, &ztFDAlarmwidget::currentChannelChange);
    connect(m_BtnCopy, &QPushButton::clicked, this, &ztFDAlarmwidget::OnCopyClicke);
    connect(m_BtnTriggerAlarm, &QPushButton::clicked, this, &ztFDAlarmwidget::OnTriggerAlarmOutClick);
    // The click is only passed on as a signal. The shown channel is stored when the receiver calls
    // getObject().
    connect(m_BtnSave, &QPushButton::clicked, this, &ztFDAlarmwidget::SendAlarmInfo);
    connect(m_BtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

int ztFDAlarmwidget::channelCount() const
{
    // A policy without ChnAlarmOut counts as having no channels, even if its other arrays hold
    // values.
    return m_policy.value(QLatin1String("ChnAlarmOut")).toArray().size();
}

void ztFDAlarmwidget::analysisAlarmInfo(const QJsonObject& policy, int channel)
{
    // An empty object leaves the earlier policy, channel and controls as they are.
    if (policy.isEmpty())
        return;
    m_policy = policy;
    m_bLoaded = true;
    // Nothing is stored before this refill: the controls still show the earlier policy, and
    // storing them now would write its values into the new one.
    setAlarmInfo(channel);
}

void ztFDAlarmwidget::getTriggerList(const QStringList& names)
{
    // An empty list keeps the names given before.
    if (!names.isEmpty())
        m_triggers = names;
}

void ztFDAlarmwidget::hideWidget()
{
    // setAlarmInfo() calls this first and then shows the controls the policy has members for;
    // without it, a control needed by an earlier policy would stay visible.
    for (QWidget* w : std::initializer_list<QWidget*>{m_comBuzzer, m_comLatchTime, m_BtnSavePicture, m_BtnSavethebackg,
                                                      m_BtnShowthumbnall, m_BtnSendEmall, m_BtnFtp, m_BtnCloudPicture})
        w->hide();
}

void ztFDAlarmwidget::setChannel()
{
    // Clearing and refilling moves the current index; with signals blocked, nothing connected to
    // the box sees these states in between.
    const QSignalBlocker block(m_comChannel);
    m_comChannel->clear();
    for (int c = 0; c < channelCount(); ++c)
        m_comChannel->addItem(LoadStringFromID(1573) + QString::number(c + 1));
}

void ztFDAlarmwidget::setAlarmInfo(int channel)
{
    if (!m_bLoaded)
        return;
    hideWidget();
    setChannel();
    m_comChannel->show();
    const int channels = channelCount();
    // A policy without channels has nothing to show, choose or copy.
    m_BtnTriggerAlarm->setEnabled(channels > 0);
    m_BtnCopy->setEnabled(channels > 0);
    // With channel 0 of 0 current, TemporarySaveInfo() fails its range check, so the hidden
    // controls are never written into such a policy.
    if (channels == 0) {
        m_nCurChannel = 0;
        return;
    }
    // A channel the policy does not have falls back to the first one.
    const int c = channel >= 0 && channel < channels ? channel : 0;
    {
        const QSignalBlocker block(m_comChannel);
        m_comChannel->setCurrentIndex(c);
    }
    // From here on the controls stand for channel c, and the next TemporarySaveInfo() stores them
    // there.
    m_nCurChannel = c;
    auto fill = [](QComboBox* box, const QStringList& entries, int value) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(entries);
        // A stored index outside the list shows the first entry.
        box->setCurrentIndex(value >= 0 && value < entries.size() ? value : 0);
        box->show();
    };
    if (m_policy.contains(QLatin1String("ChnBuzzerOpt")))
        fill(m_comBuzzer, lk_buzzerEntries(), lk_valueAt(m_policy.value(QLatin1String("ChnBuzzerOpt")).toArray(), c));
    if (m_policy.contains(QLatin1String("LatchTimeOpt")))
        fill(m_comLatchTime, lk_latchEntries(), lk_valueAt(m_policy.value(QLatin1String("LatchTimeOpt")).toArray(), c));
    if (m_policy.contains(QLatin1String("SaveImg"))) {
        // Bit 0 belongs to the picture switch and bit 2 to the background switch: 5 means both on,
        // 4 only the background.
        const int v = lk_valueAt(m_policy.value(QLatin1String("SaveImg")).toArray(), c);
        m_BtnSavePicture->setBtnStatus(v & 1);
        m_BtnSavethebackg->setBtnStatus(v & 4);
        m_BtnSavePicture->show();
        m_BtnSavethebackg->show();
    }
    const QList<QPair<const char*, ZTAlarmConfigBtn*>> flags{{"ShowThumbnail", m_BtnShowthumbnall},
                                                             {"UploadToCloud", m_BtnCloudPicture},
                                                             {"UploadToFtp", m_BtnFtp},
                                                             {"SendEmail", m_BtnSendEmall}};
    for (const auto& f : flags) {
        if (!m_policy.contains(QLatin1String(f.first)))
            continue;
        // One of these members is enough to show all four switches. A switch whose own member is
        // absent is not set here and not stored later, because TemporarySaveInfo() skips absent
        // members too.
        for (const auto& g : flags)
            g.second->show();
        f.second->setBtnStatus(lk_flagAt(m_policy.value(QLatin1String(f.first)).toArray(), c));
    }
}

// Writes the controls into m_policy for channel c. The controls must still show that channel, so
// callers pass m_nCurChannel before it changes.
void ztFDAlarmwidget::TemporarySaveInfo(int c)
{
    if (!m_bLoaded || c < 0 || c >= channelCount())
        return;
    auto store = [this](const char* key, const QJsonArray& a) { m_policy.insert(QLatin1String(key), a); };
    auto array = [this](const char* key) { return m_policy.value(QLatin1String(key)).toArray(); };
    // Only members the policy came with are written, so none is added that the device did not
    // send. An empty box has index -1, which is stored as 0.
    if (m_policy.contains(QLatin1String("ChnBuzzerOpt")))
        store("ChnBuzzerOpt", lk_withValue(array("ChnBuzzerOpt"), c, qMax(0, m_comBuzzer->currentIndex())));
    if (m_policy.contains(QLatin1String("LatchTimeOpt")))
        store("LatchTimeOpt", lk_withValue(array("LatchTimeOpt"), c, qMax(0, m_comLatchTime->currentIndex())));
    if (m_policy.contains(QLatin1String("SaveImg"))) {
        int v = lk_valueAt(array("SaveImg"), c);
        // Starting from the stored number keeps the bits that have no switch here: 2 with both
        // switches on becomes 7, with both off it stays 2.
        v = m_BtnSavePicture->getBtnStatus() ? v | 1 : v & ~1;
        v = m_BtnSavethebackg->getBtnStatus() ? v | 4 : v & ~4;
        store("SaveImg", lk_withValue(array("SaveImg"), c, v));
    }
    const QList<QPair<const char*, ZTAlarmConfigBtn*>> flags{{"ShowThumbnail", m_BtnShowthumbnall},
                                                             {"UploadToCloud", m_BtnCloudPicture},
                                                             {"UploadToFtp", m_BtnFtp},
                                                             {"SendEmail", m_BtnSendEmall}};
    for (const auto& f : flags)
        if (m_policy.contains(QLatin1String(f.first)))
            store(f.first, lk_withFlag(array(f.first), c, f.second->getBtnStatus()));
}

void ztFDAlarmwidget::currentChannelChange(int channel)
{
    // Storing comes first, because setAlarmInfo() overwrites the controls and m_nCurChannel.
    TemporarySaveInfo(m_nCurChannel);
    setAlarmInfo(channel);
}

QJsonObject ztFDAlarmwidget::getObject()
{
    if (!m_bLoaded)
        return QJsonObject();
    // Edits to the shown channel may exist only in the controls until now.
    TemporarySaveInfo(m_nCurChannel);
    return m_policy;
}

void ztFDAlarmwidget::OnCopyClicke()
{
    const int channels = channelCount();
    if (!m_bLoaded || channels == 0)
        return;
    // These names carry the channel number counted from 1, which copyChannelToChannels() reads
    // back out of them.
    QStringList names;
    for (int c = 0; c < channels; ++c)
        names << LoadStringFromID(1573) + QString::number(c + 1);
    auto* copy = new ztAlarmCopyWidget;
    copy->setItems(names, names.value(m_nCurChannel), LoadStringFromID(1572));
    connect(copy, &ztAlarmCopyWidget::copyRequest, this, [this](const QString& from, const QStringList& to) {
        if (!from.isEmpty() && !to.isEmpty())
            copyChannelToChannels(from, to);
    });
    Dialog_Base frame(copy, LoadStringFromID(1576), this, true, 0);
    frame.exec();
}

void ztFDAlarmwidget::copyChannelToChannels(const QString& from, const QStringList& to)
{
    const int channels = channelCount();
    const int source = qMax(0, lk_firstNumber(from) - 1);
    if (source >= channels)
        return;
    for (const QString& name : to) {
        // Names count from 1 and the arrays from 0: a name with 3 gives index 2. A name without
        // digits gives -2 and is passed over, as is the source itself.
        const int target = lk_firstNumber(name) - 1;
        if (target < 0 || target >= channels || target == source)
            continue;
        for (const char* key : lk_kWholeKeys) {
            if (!m_policy.contains(QLatin1String(key)))
                continue;
            QJsonArray a = m_policy.value(QLatin1String(key)).toArray();
            // A source without an entry leaves the target's entry as it was.
            if (source >= a.size())
                continue;
            // Empty arrays fill the gap so that each index still stands for its channel. Only
            // AlarmSchedule can need this, since ChnAlarmOut has an entry for every channel.
            while (a.size() <= target)
                a.append(QJsonArray());
            a[target] = a.at(source);
            m_policy.insert(QLatin1String(key), a);
        }
        for (const char* key : lk_kValueKeys)
            if (m_policy.contains(QLatin1String(key))) {
                // Here a missing source value counts as 0 and is copied as such, unlike the nested
                // entries above.
                const QJsonArray a = m_policy.value(QLatin1String(key)).toArray();
                m_policy.insert(QLatin1String(key), lk_withValue(a, target, lk_valueAt(a, source)));
            }
        for (const char* key : lk_kFlagKeys)
            if (m_policy.contains(QLatin1String(key))) {
                const QJsonArray a = m_policy.value(QLatin1String(key)).toArray();
                m_policy.insert(QLatin1String(key), lk_withFlag(a, target, lk_flagAt(a, source)));
            }
    }
}

// Element 0 holds one flag per local output; element n holds, for camera output n, one flag per
// camera channel. element and flag are set only when the result is true.
bool ztFDAlarmwidget::outputFlag(const QString& name, int& element, int& flag) const
{
    static const QRegularExpression pattern(QStringLiteral("(Local|\\d+)->(\\d+)"));
    if (name.contains(QLatin1String("Local"))) {
        const QRegularExpressionMatch m = pattern.match(name);
        const int n = m.hasMatch() ? m.captured(2).toInt() : 0;
        // A number too large for an int converts to 0 and is refused here as well.
        if (n < 1 || n > lk_kMaxOutput)
            return false;
        element = 0;
        flag = n - 1;
        return true;
    }
    if (name.contains(QLatin1String("IP"))) {
        const QRegularExpressionMatch m = pattern.match(name.mid(3));
        if (!m.hasMatch())
            return false;
        const int ch = m.captured(1).toInt(), n = m.captured(2).toInt();
        // A camera output of a channel the policy does not have is never stored.
        if (ch < 1 || ch > channelCount() || n < 1 || n > lk_kMaxOutput)
            return false;
        // The output picks the element and the channel picks the flag: channel 10, output 2 gives
        // element 2, flag 9, which is bit 1 of that element's second number.
        element = n;
        flag = ch - 1;
        return true;
    }
    return false;
}

QStringList ztFDAlarmwidget::getSelectedList(const QStringList& names) const
{
    const QJsonArray entry = m_policy.value(QLatin1String("ChnAlarmOut")).toArray().at(m_nCurChannel).toArray();
    QStringList local, camera;
    for (const QString& name : names) {
        int element = 0, flag = 0;
        // An element the entry does not have reads as an empty array, so its outputs count as off.
        if (!outputFlag(name, element, flag) || !lk_flagAt(entry.at(element).toArray(), flag))
            continue;
        (element == 0 ? local : camera) << name;
    }
    // Local outputs come first, then camera outputs, each group in the order of names.
    return local + camera;
}

void ztFDAlarmwidget::OnTriggerAlarmOutClick()
{
    if (!m_bLoaded || channelCount() == 0)
        return;
    const QStringList names = m_triggers;
    auto* chooser = new ztAlarmOutWidget(names, getSelectedList(names), false);
    Dialog_Base frame(chooser, LoadStringFromID(1562), this, true, 0);
    // On any other result the policy stays untouched.
    if (frame.exec() == ResultType_Confirm)
        setOutputFlags(chooser->getSelectedItems());
}

void ztFDAlarmwidget::setOutputFlags(const QStringList& chosen)
{
    QJsonArray outs = m_policy.value(QLatin1String("ChnAlarmOut")).toArray();
    if (m_nCurChannel < 0 || m_nCurChannel >= outs.size())
        return;
    // outs and entry are copies, so the changes reach the policy only through the two write-backs
    // at the end.
    QJsonArray entry = outs.at(m_nCurChannel).toArray();
    auto write = [&](const QString& name, bool on) {
        int element = 0, flag = 0;
        if (!outputFlag(name, element, flag))
            return;
        if (!on && element >= entry.size())
            return; // nothing to clear
        while (entry.size() <= element)
            entry.append(QJsonArray());
        entry[element] = lk_withFlag(entry.at(element).toArray(), flag, on);
    };
    // Offered names that were not chosen are switched off. Flags of outputs that are not in
    // m_triggers keep their state.
    QStringList left = m_triggers;
    for (const QString& name : chosen) {
        left.removeOne(name);
        write(name, true);
    }
    for (const QString& name : left)
        write(name, false);
    // The entry goes back into the array before the array goes back into the policy.
    outs[m_nCurChannel] = entry;
    m_policy.insert(QLatin1String("ChnAlarmOut"), outs);
}
