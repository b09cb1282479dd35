// The record searches of the remote playback page: the month marks of the
// calendar and the day segments of the time line.
#include "widget_playback.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "recfile_info.h"
#include "waitingdialog.h"
#include "widget_playback_searchconfig.h"
#include "widget_playback_timectrl.h"
#include "widget_playback_video.h"
#include "ztappsettings.h"
#include "ztcalendar.h"
#include "ztchanneldata.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "zttreemodel.h"

#include <QCheckBox>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QToolButton>
#include "sstoolbutton.h"
#include <QStackedWidget>
#include <QTimer>
#include <QCoreApplication>

namespace {
// Asks the devices of the checked channels for recordings and turns the answers into coloured
// segments on the time line or marked days in the calendar. A request carries a
// PlaybackSearchRecord as its user pointer; customEvent gets it back, accepts it only while it is
// still known, and hands the answer to onDayAnswer or onMonthAnswer. Both count ends in
// m_nSearchFinished, while StartWaitForDialg holds its caller in a modal wait until the count is
// complete or searchTimeOut gives up. StopWaitForDialg then judges the batch by m_nSearchMode (0
// month, 1 or 2 day) and retires its records.
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";
// Records of ended batches kept for late answers.
constexpr int kRetiredKept = 64;

QString compact(const QJsonObject& o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// A null channel and a channel without a device both give null, so callers have one pointer to
// test.
devBase* facadeOf(ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    return d ? d->facade() : nullptr;
}

// The device plays back its sub stream, and the channel has one.
bool supportsSubStream(ztChannelData* channel)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    return d && d->isSupportSubType() && d->m_pParamWrap->isSupportSubStream(quint64(channel->m_chNo));
}

// The year sits in bits 0 to 15, the month in 16 to 23 and the day in 24 to 31: 0x050307E8 is 5
// March 2024. With the year in the lowest bits, packed values do not sort by time, so dates are
// compared as QDate.
QDate dateOf(DateTime v)
{
    return QDate(int(v & 0xFFFF), int((v >> 16) & 0xFF), int((v >> 24) & 0xFF));
}

QTime timeOf(DateTime v)
{
    return QTime(recHour(v), recMinute(v), recSecond(v));
}

DateTime packed(const QDate& d, const QTime& t)
{
    return makeRecDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}
} // namespace

// Two sources for the same answer: the check boxes in the device login layout, otherwise the group
// tree. Without a tree the list is empty, which the searches treat as nothing checked.
QList<ztChannelData*> Widget_Playback::checkedChannels() const
{
    if (m_bDevLoginLayout)
        return getDevLoginCkChannel();
    ztTreeModel* tree = Model_ServiceLocator::getGroupModel();
    return tree ? tree->getPlaybackCheckLs() : QList<ztChannelData*>();
}

QList<ztChannelData*> Widget_Playback::getDevLoginCkChannel() const
{
    QList<ztChannelData*> out;
    DeviceIteminfo* d = Model_ServiceLocator::getDevForDevLogin();
    if (!d)
        return out;
    // A box's position is the device's channel index. Boxes whose channel the device does not
    // return are skipped, so positions in the result can differ from box positions.
    for (int i = 0; i < m_chBoxes.size(); ++i)
        if (m_chBoxes[i]->isChecked())
            if (ztChannelData* c = d->getDevRemoteChannel(i))
                out << c;
    return out;
}

// Matches the window's own index, not its place in m_windows; null when no window carries that
// index.
ztChannelData* Widget_Playback::getVideoChannel(int windowIndex) const
{
    for (Widget_Playback_Video* w : m_windows)
        if (w->getWndIndex() == windowIndex)
            return w->getChannel();
    return nullptr;
}

QString Widget_Playback::getChannelstream(int windowIndex) const
{
    for (Widget_Playback_Video* w : m_windows)
        if (w->getWndIndex() == windowIndex)
            return w->StringToInt();
    return QString();
}

// The key under which onMonthAnswer files a channel's days and searchRecFilesByMonth finds them
// again, so both sides have to go through here. With login type 1 it is the channel number,
// otherwise m_id. The channel must not be null.
quint64 Widget_Playback::channelKey(ztChannelData* channel) const
{
    return Model_ServiceLocator::zt_nLoginType == 1 ? quint64(channel->m_chNo) : channel->m_id;
}

// The type is compared as a whole value, not bit by bit: 3, which is 1 and 2 together, matches no
// case and gets the default green. For one edition the colours of types 2 and 8 change places.
QColor Widget_Playback::getRecordFileFillColor(quint64 type)
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const bool swap = s && s->isVanticEdition();
    switch (type) {
    case 1: return QColor(0xff00ff00u);
    case 2: return QColor(swap ? 0xff0081c7u : 0xffff0000u);
    case 4: return QColor(0xffffff00u);
    case 8: return QColor(swap ? 0xffff0000u : 0xff0081c7u);
    case 16:
    case 32:
    case 64: return QColor(0xff0066b2u);
    case 128: return QColor(0xff32a0e1u);
    case 256: return QColor(0xffb10000u);
    case 0x10000: return QColor(0xff9e33ffu);
    case 0x40000: return QColor(0xff00ff00u);
    case 0x80000: return QColor(0xff0606fbu);
    case 0x200000: return QColor(0xff4799dau);
    case 0x1927270: return QColor(0xff0066b2u);
    case 0x7fffffff: return QColor(0xffff7800u);
    case 0xffffffffu: return QColor(0xff10aa10u);
    default: return QColor(0xff00ff00u);
    }
}

void Widget_Playback::freeSearchRecords()
{
    // The devices may still answer a record of an ended batch; it stays known
    // for a while, so that answer finds it, and is freed later.
    m_retiredRecords += m_searchRecords;
    m_searchRecords.clear();
    // Deletes from the front, so the oldest go first: 60 retired records and a batch of 10 make
    // 70, and the 6 oldest are freed. A pointer to a record must not be used after this without
    // asking knownRecord.
    while (m_retiredRecords.size() > kRetiredKept)
        delete m_retiredRecords.takeFirst();
}

// Compares the address and does not read through it, since the pointer of a late answer may belong
// to a record already deleted.
bool Widget_Playback::knownRecord(PlaybackSearchRecord* record) const
{
    return record && (m_searchRecords.contains(record) || m_retiredRecords.contains(record));
}

// --- day search

void Widget_Playback::searchRecFilesByDay()
{
    if (m_pRadioTag->isChecked()) {
        searchTags();
        return;
    }
    if (m_pRadioImage->isChecked()) {
        searchPictures();
        return;
    }
    // The previous batch is retired before the checks below, so a refused search has already given
    // it up. Page mode 0 is what makes StopWaitForDialg judge records at all.
    m_nPageMode = 0;
    freeSearchRecords();
    m_nSearchMode = 1;
    const QList<ztChannelData*> channels = checkedChannels();
    m_pBtnSearch->setEnabled(false);
    // Every refusal has to pass through here, because the button was disabled just above and no
    // wait will follow to enable it again.
    auto refuse = [this](int text) {
        Msg().warning(LoadStringFromID(text));
        m_pBtnSearch->setEnabled(true);
    };
    if (channels.isEmpty())
        return refuse(1225);
    // With one channel the device itself is checked for smart search. Several channels in this
    // mode are turned away further down, after the checks on month, window limit, sync play and
    // running windows, so those messages come first.
    if (m_bSmartSearch && channels.size() == 1) {
        DeviceIteminfo* d = channels.first()->getDevice();
        if (d && d->m_pParamWrap) {
            if (d->m_pParamWrap->isIPCDevice())
                return refuse(1412);
            if (!d->m_pParamWrap->isSupportSmartSearch())
                return refuse(1437);
        }
    }
    if (!m_pCalendar->curMonthHasRecord())
        return refuse(825);
    if (channels.size() > m_nWndLimit)
        return refuse(285);
    if (m_bSyncPlay && channels.size() > 1)
        for (int i = 1; i < channels.size(); ++i) {
            DeviceIteminfo* d = channels[i]->getDevice();
            if (d && d->m_FactoryType != VendorType_ZT)
                return refuse(278);
        }
    if (anyWindowPlaying())
        return refuse(826);
    if (m_bSmartSearch && channels.size() > 1)
        return refuse(1381);

    // Reached only when nothing was refused; until here the windows and their segments stay as
    // they were.
    for (Widget_Playback_Video* w : m_windows) {
        m_pTimeCtrl->ClearWndRecFile(w->getWndIndex());
        w->showVideoCtrlBar(false);
        w->clearChannel();
    }
    // Both counters must be zero before the loop, since search() already raises m_nSearchFinished
    // for a channel it could not ask.
    m_nWndCursor = 0;
    m_nSearchFinished = 0;
    int started = 0;
    for (ztChannelData* c : channels) {
        // A null entry uses up no window: the list A, null, B goes to windows 0 and 1. A channel
        // whose search fails does keep its window, because the cursor moves on either way.
        if (!c)
            continue;
        int index = m_nWndCursor;
        if (m_bSmartSearch) {
            Widget_Playback_Video* cur = currentWindow();
            // Smart search stays in the current window. Without one, the selected position
            // decides, with a negative value taken as 0 and one past the end replaced by the first
            // window.
            index = cur ? cur->getWndIndex() : m_windows.value(qMax(0, m_nSelPos), m_windows.first())->getWndIndex();
        }
        if (search(c, index, true))
            ++started;
        ++m_nWndCursor;
    }
    if (started > 0) {
        // Returns after the modal wait, when StopWaitForDialg has already reported, retired the
        // records and enabled the button, so nothing is left to do here.
        StartWaitForDialg();
        return;
    }
    // No request went out, so no answer will ever close this batch; the reporting and clearing are
    // done on the spot.
    reportSearchFailures();
    freeSearchRecords();
    m_pBtnSearch->setEnabled(true);
}

// Sends one channel's day search and binds its answers to a window. True means the device took the
// request and an end is awaited. False covers a missing channel or device, a reversed time span
// and a request that was not sent; the caller goes on with the next channel. The list m_windows
// must not be empty.
bool Widget_Playback::search(ztChannelData* channel, int windowIndex, bool wholePicture)
{
    DeviceIteminfo* d = channel ? channel->getDevice() : nullptr;
    devBase* facade = d ? d->facade() : nullptr;
    if (!facade) {
        if (channel) {
            // No device to ask: named in the batch's message like a search
            // that could not be sent.
            m_searchRecords << new PlaybackSearchRecord{this, windowIndex, quint64(channel->m_chNo), true,
                                                        channel->itemName(), LoadStringFromID(10042)};
            // The record is part of the batch, so its end must be counted as well. With three
            // channels, one of them without a device, the count stands at 1 of 3 when the wait
            // opens and the two real ends complete it.
            ++m_nSearchFinished;
        }
        return false;
    }
    // onDayAnswer fills both again as answers arrive, and StopWaitForDialg reads them when the
    // batch closes.
    m_noRight.reset();
    m_bAnyNoRight = false;
    // The second argument picks the kind of search to stop: 0 for the day search, 1 for the month
    // search.
    channel->stopRemoteRecordSearch(facade, 0);
    auto* record = new PlaybackSearchRecord{this, windowIndex, quint64(channel->m_chNo), false, channel->itemName(), {}};
    Widget_Playback_Video* target = m_windows.first();
    for (Widget_Playback_Video* w : m_windows)
        if (w->getWndIndex() == windowIndex) {
            target = w;
            break;
        }
    target->setChannel(channel);
    const quint64 recordType = m_pOption->getRecordType(d->isIPCDevice());
    const QString streamType = m_pOption->getStreamType(supportsSubStream(channel));
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    if (s && s->isVanticEdition() && d->m_RelayMode == 1 && streamType == QLatin1String("main stream"))
        Msg().warning(LoadStringFromID(1459));
    const QString date = m_pCalendar->getSelectDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Kept as members because compareTheRecFileTime later clips the answers to the same span that
    // is sent here.
    m_strSearchEnd = m_pOption->getEndTime();
    m_strSearchStart = m_pOption->getStartTime();
    const QString begin = date + QLatin1Char(' ') + m_strSearchStart;
    const QString end = date + QLatin1Char(' ') + m_strSearchEnd;
    target->setStartRecoedInfo(begin, end, streamType, recordType);
    // The format has to match the texts built above. Equal times pass; 18:00:00 to 09:00:00 is
    // refused. The record can be deleted directly since it has not joined the batch yet.
    if (QDateTime::fromString(end, QLatin1String(kTimeFormat)) < QDateTime::fromString(begin, QLatin1String(kTimeFormat))) {
        Msg().error(LoadStringFromID(641));
        delete record;
        return false;
    }
    QJsonObject o;
    o.insert(QStringLiteral("begin time"), begin);
    o.insert(QStringLiteral("channel"), double(channel->m_chNo));
    o.insert(QStringLiteral("end time"), end);
    // A double holds whole numbers exactly up to 2^53, so a 32-bit type value goes through
    // unchanged.
    o.insert(QStringLiteral("record type"), double(recordType));
    o.insert(QStringLiteral("stream type"), streamType);
    if (d->m_pParamWrap && d->m_pParamWrap->isNewRecordSearch())
        o.insert(QStringLiteral("detail info"), true);
    if (m_bSmartSearch) {
        o.insert(QStringLiteral("enable_smart_search"), 1);
        // This call also wipes the drawing of the current window when wholePicture is set, so it
        // belongs inside the smart search branch.
        o.insert(QStringLiteral("smart_region"), smartRegionOfSearch(wholePicture));
    }
    // The parameters hold a bare pointer into this buffer, so it has to outlive the call that
    // sends them.
    const QByteArray json = compact(o).toUtf8();
    _Record_Params_ p;
    p.receiver = this;
    p.user = record;
    p.json = json.constData();
    // Known before the first answer can arrive (answers are posted events).
    m_searchRecords << record;
    void* handle = facade->searchRecordByDay(p);
    if (!handle) {
        // Not sent (the connection is down or being made again): the
        // batch's message names it instead of leaving the day empty.
        record->ended = true;
        record->failure = LoadStringFromID(10042);
        ++m_nSearchFinished;
        return false;
    }
    channel->setRecordDayID(handle);
    return true;
}

// Cuts the segment in place, first to the selected day, then to the searched span, and returns
// false when no part of it falls on that day. With 5 March selected, a record from the 4th
// 23:50:00 to the 5th 00:10:00 begins at 00:00:00 afterwards.
bool Widget_Playback::compareTheRecFileTime(_recfile_info_t& segment) const
{
    const QDate selected = m_pCalendar->getSelectDate();
    // The day's share of a record that crosses its midnight: the line
    // places a record by its time of day alone.
    if (dateOf(segment.end) < selected || dateOf(segment.begin) > selected)
        return false;
    if (dateOf(segment.begin) != selected)
        segment.begin = packed(selected, QTime(0, 0, 0));
    if (dateOf(segment.end) != selected)
        segment.end = packed(selected, QTime(23, 59, 59));
    // A text that does not parse gives an invalid time, and that side is then left unclipped. With
    // a span from 08:00:00 to 18:00:00, a record from 07:30:00 to 09:15:00 becomes 08:00:00 to
    // 09:15:00.
    const QTime start = QTime::fromString(m_strSearchStart, QStringLiteral("hh:mm:ss"));
    const QTime stop = QTime::fromString(m_strSearchEnd, QStringLiteral("hh:mm:ss"));
    if (start.isValid() && timeOf(segment.begin) < start)
        segment.begin = packed(selected, start);
    if (stop.isValid() && !(timeOf(segment.end) < stop))
        segment.end = packed(selected, stop);
    return true;
}

// Handles one answer of a day search. Null data or text that is not JSON marks the end; an object
// is either a status or one recorded segment. A status does not end the search, so its end is
// still counted separately.
void Widget_Playback::onDayAnswer(PlaybackSearchRecord* record, const char* data)
{
    QJsonParseError error{};
    const QJsonDocument doc = data ? QJsonDocument::fromJson(QByteArray(data), &error) : QJsonDocument();
    if (!data || error.error != QJsonParseError::NoError) {
        // A device that answers in several groups may send several ends:
        // only the first of a search counts toward its batch.
        if (record->ended)
            return;
        record->ended = true;
        // A record that has been retired is marked as ended but must not count, or it would close
        // the wait of a newer batch too early.
        if (!m_searchRecords.contains(record))
            return;
        ++m_nSearchFinished;
        if (m_nSearchFinished == m_searchRecords.size())
            StopWaitForDialg();
        return;
    }
    if (!doc.isObject())
        return;
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority")) {
        m_bAnyNoRight = true;
        // The set has 256 places. A higher channel number still raises m_bAnyNoRight, so the
        // message appears without naming that channel.
        if (record->channel < 256)
            m_noRight.set(size_t(record->channel));
        return;
    }
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("failed")) {
        record->failure = searchFailureText(o);
        return;
    }
    const QString time = o.value(QStringLiteral("time")).toString();
    // Two stamps of 19 characters with three characters between them make 41, which is why the
    // second one starts at 22. A shorter text cannot hold both and is dropped.
    if (time.size() < 41)
        return;
    _recfile_info_t segment;
    // Read as a double because toInt() falls back to 0 for values above 2147483647, while quint32
    // reaches twice as far.
    segment.searchIndex = quint32(o.value(QStringLiteral("index")).toDouble());
    segment.begin = Model_ServiceLocator::getDateTime(time.mid(0, 19));
    segment.end = Model_ServiceLocator::getDateTime(time.mid(22, 19));
    segment.recordType = quint32(o.value(QStringLiteral("type")).toDouble());
    segment.size = quint32(o.value(QStringLiteral("size")).toDouble());
    if (!compareTheRecFileTime(segment))
        return;
    // Smart search results share one blue, whatever their record type.
    segment.fillColor = m_bSmartSearch ? QColor(0, 85, 255) : getRecordFileFillColor(quint64(segment.recordType));
    if (record->window >= 0 && record->window < m_nWndLimit)
        m_pTimeCtrl->AddWndRecTime(int(record->window), segment, segment.recordType);
}

// --- month search

void Widget_Playback::searchCalendarRecFilesByMonth()
{
    // Days and marks go before the channel check, so unchecking the last channel leaves an empty
    // calendar.
    m_monthDays.clear();
    m_nSearchMode = 0;
    m_nMonthStarted = 0;
    m_nSearchFinished = 0;
    m_pCalendar->clearAllRecordFlag();
    const QList<ztChannelData*> channels = checkedChannels();
    if (channels.isEmpty() || channels.size() > m_nWndLimit)
        return;
    freeSearchRecords();
    for (ztChannelData* c : channels) {
        devBase* facade = facadeOf(c);
        if (!c || !facade)
            continue;
        if (startMonthSearch(c, facade))
            ++m_nMonthStarted;
    }
    // startMonthSearch removes the records of requests that were not sent, so there is nothing to
    // report channel by channel and one common message is shown.
    if (m_nMonthStarted == 0) {
        Msg().error(LoadStringFromID(229));
        return;
    }
    m_nPageMode = 0;
    StartWaitForDialg();
}

// One channel's month search of the calendar's month; its record is kept
// only while the search runs.
bool Widget_Playback::startMonthSearch(ztChannelData* channel, devBase* facade)
{
    channel->stopRemoteRecordSearch(facade, 1);
    QJsonObject o;
    o.insert(QStringLiteral("channel"), double(channel->m_chNo));
    o.insert(QStringLiteral("record type"), 4294967295.0);
    o.insert(QStringLiteral("stream type"), m_pOption->getStreamType(supportsSubStream(channel)));
    o.insert(QStringLiteral("time"), m_pCalendar->GetCurrentDate().toString(QStringLiteral("yyyy-MM")));
    const QByteArray json = compact(o).toUtf8();
    // Window -1 stands for no window: searchTimeOut skips such records when it looks for windows
    // to stop.
    auto* record = new PlaybackSearchRecord{this, -1, channelKey(channel), false, channel->itemName(), {}};
    // Remembered so that onMonthAnswer can tell whether the calendar has moved on since the
    // request was sent.
    record->month = m_pCalendar->GetCurrentDate();
    _Record_Params_ p;
    p.receiver = this;
    p.user = record;
    p.json = json.constData();
    // Listed before sending, as in the day search, but taken out again on failure, so the batch
    // holds only month searches that really run.
    m_searchRecords << record;
    void* handle = facade->searchRecordByMonth(p);
    channel->setRecordMonID(handle);
    if (!handle) {
        m_searchRecords.removeAll(record);
        delete record;
    }
    return handle != nullptr;
}

// Reacts to a channel's check state. State 2 starts a month search, and true tells the caller that
// one is running; the wait is not opened here. In any other state the channel's days are dropped
// and the result is false.
bool Widget_Playback::searchRecFilesByMonth(ztChannelData* channel)
{
    m_monthSearches.append(channel);
    if (!channel)
        return false;
    if (channel->m_nPlaybackCheck == 2) {
        m_nSearchMode = 0;
        m_nMonthStarted = 0;
        m_nSearchFinished = 0;
        devBase* facade = facadeOf(channel);
        if (!facade) {
            Msg().error(LoadStringFromID(229));
            return false;
        }
        if (startMonthSearch(channel, facade)) {
            ++m_nMonthStarted;
            return true;
        }
        Msg().error(LoadStringFromID(229));
        return false;
    }
    const quint64 key = channelKey(channel);
    const QDate month = m_pCalendar->GetCurrentDate();
    // A copy is walked because the loop removes entries from m_monthDays itself.
    const QVector<QPair<quint64, quint32>> days = m_monthDays;
    for (const auto& pair : days) {
        if (pair.first != key)
            continue;
        // A day stays marked while another channel has recordings on it. If A has days 5 and 7 and
        // B has day 5, dropping A clears the 7 and keeps the 5.
        bool other = false;
        for (const auto& q : qAsConst(m_monthDays))
            if (q.first != key && q.second == pair.second)
                other = true;
        if (!other)
            m_pCalendar->clearRecordFlag(QDate(month.year(), month.month(), int(pair.second)));
        m_monthDays.removeOne(pair);
    }
    return false;
}

// Handles one answer of a month search. Null data, unreadable text and an empty object all mean
// the end; an object with a day adds that day for the channel, and the calendar is marked when an
// end arrives.
void Widget_Playback::onMonthAnswer(PlaybackSearchRecord* record, const char* data)
{
    const QJsonObject o = data ? QJsonDocument::fromJson(QByteArray(data)).object() : QJsonObject();
    if (o.isEmpty()) {
        if (record->ended)
            return;
        record->ended = true;
        // Each end marks the days known so far, also after the month's wait
        // ended (timed out) or a day search began meanwhile.
        markMonthDays();
        // Only an end of the running month batch counts toward it: a late
        // end of a search it replaced, or one arriving while a day search
        // waits, ends neither wait.
        if (m_nSearchMode != 0 || !m_searchRecords.contains(record))
            return;
        ++m_nSearchFinished;
        // A channel checked while another's search runs restarts the count;
        // every end after it marks the days known so far.
        if (m_nSearchFinished >= m_nMonthStarted)
            StopWaitForDialg();
        return;
    }
    // Shown at once, unlike in the day search, which collects the channels without rights for one
    // message at the end.
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority")) {
        Msg().error(LoadStringFromID(183));
        return;
    }
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("failed")) {
        record->failure = searchFailureText(o);
        return;
    }
    // A late answer of another month's search marks nothing here.
    if (record->month != m_pCalendar->GetCurrentDate())
        return;
    const int day = o.value(QStringLiteral("day")).toInt();
    if (day >= 1 && day <= 31)
        m_monthDays.append(qMakePair(record->channel, quint32(day)));
}

void Widget_Playback::markMonthDays()
{
    const QDate month = m_pCalendar->GetCurrentDate();
    for (const auto& pair : qAsConst(m_monthDays)) {
        const QDate day(month.year(), month.month(), int(pair.second));
        // The answers are checked against 1 to 31 only, so day 31 in a month of 30 days is sorted
        // out here.
        if (day.isValid())
            m_pCalendar->setRecordFlag(day);
    }
}

void Widget_Playback::customEvent(QEvent* event)
{
    const int type = int(event->type());
    if (type != DevEvent_RecordByDay && type != DevEvent_RecordByMonth && type != DevEvent_RemotePlayback)
        return;
    // The cast relies on the type test above; other events must not get this far.
    auto* e = static_cast<QDevDataEvent*>(event);
    if (type == DevEvent_RemotePlayback) {
        // Only the synchronous session reports to the page.
        onSyncStatus(e->GetData());
        return;
    }
    auto* record = static_cast<PlaybackSearchRecord*>(e->GetUser());
    // Must come before either handler, since both read and write the record.
    if (!knownRecord(record))
        return;
    if (type == DevEvent_RecordByDay)
        onDayAnswer(record, e->GetData());
    else
        onMonthAnswer(record, e->GetData());
}

// --- the batch

void Widget_Playback::StartWaitForDialg()
{
    // One wait at a time: a further search joins the dialog already open and returns to its caller
    // at once.
    if (m_pWaitDlg)
        return;
    m_pSearchTimer->start();
    auto* dlg = new WaitingDialog(nullptr, 1);
    dlg->setObjectName(QStringLiteral("playbackWaitDialog"));
    m_pWaitDlg = dlg;
    dlg->Start();
    const QPoint p = mapToGlobal(m_pVideosStackedWidget->pos());
    // Centres the dialog at about 77 percent of the width: for a stack 1300 wide and a dialog 200
    // wide, x lies 1000 - 100 = 900 to the right of the stack's edge.
    const int x = p.x() + int(m_pVideosStackedWidget->width() / 1.3) - dlg->width() / 2;
    const int y = p.y() + m_pVideosStackedWidget->height() / 2 - dlg->height() / 2;
    dlg->move(x, y);
    // Runs its own event loop, in which the answers are delivered. It returns once
    // StopWaitForDialg calls done(), so code after StartWaitForDialg sees a finished batch.
    dlg->exec();
}

QString Widget_Playback::searchFailureText(const QJsonObject& status)
{
    const QString reason = status.value(QStringLiteral("reason")).toString();
    if (reason == QLatin1String("refused")) {
        // The code text is the result number, followed by the device's error code if there is one:
        // result 5 with code "x" gives "5, x". A missing number reads as 0.
        QString code = QString::number(status.value(QStringLiteral("result")).toInt());
        const QString error = status.value(QStringLiteral("error code")).toString();
        if (!error.isEmpty())
            code += QStringLiteral(", ") + error;
        return LoadStringFromID(10036).arg(code);
    }
    if (reason == QLatin1String("unreadable"))
        return LoadStringFromID(10037);
    return LoadStringFromID(10038);
}

// One message for the searches of the batch that failed, channel by
// channel: a failed search is never shown as a day without recordings.
bool Widget_Playback::reportSearchFailures()
{
    QStringList lines;
    // The two-argument arg() fills both places in one pass, so a percent sign in a channel name is
    // not taken for a place marker. The return value lets callers leave out their "nothing found"
    // message.
    for (const PlaybackSearchRecord* r : qAsConst(m_searchRecords))
        if (!r->failure.isEmpty())
            lines << LoadStringFromID(10035).arg(r->name, r->failure);
    if (lines.isEmpty())
        return false;
    Msg().warning(lines.join(QLatin1Char('\n')));
    return true;
}

void Widget_Playback::StopWaitForDialg()
{
    // Tag and other page modes have no record batch to judge; for them only the closing steps at
    // the end apply.
    if (m_nPageMode == 0) {
        bool succeeded = false;
        const bool failures = reportSearchFailures();
        if (m_nSearchMode == 1 || m_nSearchMode == 2) {
            int found = 0;
            Widget_Playback_Video* last = nullptr;
            // Success is judged by what the time line holds, not by how a search ended: a window
            // with segments counts as found even if its search timed out halfway.
            for (PlaybackSearchRecord* r : qAsConst(m_searchRecords)) {
                if (m_pTimeCtrl->getAllRecFilesCount(int(r->window)) <= 0)
                    continue;
                ++found;
                for (Widget_Playback_Video* w : m_windows)
                    if (w->getWndIndex() == r->window) {
                        w->showVideoCtrlBar(true);
                        last = w;
                        break;
                    }
            }
            // At most one of the messages below appears. Missing rights go first, then failures,
            // which were already reported above and silence the rest, and only then the plain
            // "nothing found".
            if (m_nSearchMode == 2) {
                if (last) {
                    QCoreApplication::postEvent(last, new QEvent(QEvent::Enter));
                    succeeded = true;
                } else if (m_bAnyNoRight) {
                    notifyForNoAuthority();
                } else if (!failures) {
                    Msg().warning(LoadStringFromID(155));
                }
            } else if (found > 0) {
                succeeded = true;
                // Some channels gave records and others did not, for example 2 of 3; the missing
                // ones are explained without calling the search a failure.
                if (found < m_searchRecords.size()) {
                    if (m_bAnyNoRight)
                        notifyForNoAuthority();
                    else if (!failures)
                        Msg().warning(LoadStringFromID(156));
                }
            } else if (m_bAnyNoRight) {
                notifyForNoAuthority();
            } else if (!failures) {
                Msg().warning(LoadStringFromID(155));
            }
        } else {
            markMonthDays();
        }
        // Has to wait until the failures are reported and the windows checked, because both read
        // m_searchRecords.
        freeSearchRecords();
        Widget_Playback_Video* cur = currentWindow();
        // The buttons follow the current window: records in another window alone do not enable
        // them, and after a month search they are disabled since succeeded stays false.
        setControlBtnEnable(cur && succeeded && m_pTimeCtrl->getAllRecFilesCount(cur->getWndIndex()) > 0);
    }
    m_pSearchTimer->stop();
    if (WaitingDialog* dlg = m_pWaitDlg) {
        // Cleared before the dialog is closed, so a second call finds no dialog to close.
        // deleteLater() is needed because the dialog's exec() is still on the stack at this point.
        m_pWaitDlg = nullptr;
        dlg->Stop();
        dlg->done(0);
        dlg->deleteLater();
    }
    m_pBtnSearch->setEnabled(true);
}

void Widget_Playback::searchTimeOut()
{
    if (m_nPageMode == 0) {
        // A search still running gets the timeout as its failure, so the report names it. A reason
        // the device already gave is kept.
        for (PlaybackSearchRecord* r : qAsConst(m_searchRecords))
            if (!r->ended && r->failure.isEmpty())
                r->failure = LoadStringFromID(10039);
        for (PlaybackSearchRecord* r : qAsConst(m_searchRecords)) {
            // Only windows that received nothing have their search stopped; the argument again
            // picks month or day search.
            if (r->window < 0 || m_pTimeCtrl->getAllRecFilesCount(int(r->window)) > 0)
                continue;
            for (Widget_Playback_Video* w : m_windows) {
                if (w->getWndIndex() != r->window || !w->getChannel())
                    continue;
                if (devBase* facade = facadeOf(w->getChannel()))
                    w->getChannel()->stopRemoteRecordSearch(facade, m_nSearchMode == 0 ? 1 : 0);
            }
        }
        StopWaitForDialg();
        return;
    }
    Msg().error(LoadStringFromID(1224));
    StopWaitForDialg();
}

void Widget_Playback::notifyForNoAuthority()
{
    QString text;
    // Channel numbers start at 0 and are shown from 1: channels 0 and 4 give "CH1,CH5," in front
    // of the message.
    for (int n = 0; n < 256; ++n)
        if (m_noRight.test(size_t(n)))
            text += QStringLiteral("CH%1").arg(n + 1) + QLatin1Char(',');
    text += LoadStringFromID(183);
    Msg().warning(text);
}
