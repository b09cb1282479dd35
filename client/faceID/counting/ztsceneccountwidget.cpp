/*
 * Edits one channel's counting rule in a form beside a live picture. The constructor asks for the
 * ranges, their reply triggers the request for the settings, and that second reply fills the form
 * and starts the picture. m_rangeByChannel says what the device offers and m_valuesByChannel holds
 * the working copy. Mouse edits and the rule type go into that copy at once, while the other
 * fields are gathered from the form on Save. Painting reads the rule back from the same copy.
 */
#include "ztsceneccountwidget.h"
#include "ztdebuglog.h"

#include "cxmllanguage.h"
#include "deviceiteminfo.h"
#include "httpobj.h"
#include "model_msghelper.h"
#include "model_servicelocator.h"
#include "previewpicstream.h"
#include "ztalarmconfigbtn.h"
#include "ztdevbase.h"
#include "ztdevevents.h"
#include "ztdevparamwrap.h"
#include "ztequipmentmodel.h"
#include "ztrulepagebase.h"
#include "ztaisetupcodec.h"

#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTime>
#include <QTimeEdit>

ZtPictureGate ztSceneCCountWidget::s_oldtime{200};

ztSceneCCountWidget::ztSceneCCountWidget(DeviceIteminfo* device, int ch, QWidget* parent)
    : QWidget(parent), channel(ch), m_curDev(device)
{
    // The order matters: init and createConnect use the widgets buildForm makes, and the reply
    // slot is connected before the first request goes out.
    buildForm();
    init();
    createConnect();
    sendHttpReq(ZtAiRequests::CountingRange);
}

ztSceneCCountWidget::~ztSceneCCountWidget()
{
    // A late reply reaches nobody; pictures still queued die with the widget.
    disconnect(m_replyConnection);
    stopStream();
}

void ztSceneCCountWidget::buildForm()
{
    setObjectName(QStringLiteral("ztSceneCCountWidget"));
    resize(1300, 700);
    QFont f = font();
    f.setPointSize(9);
    setFont(f);
    auto* outer = new QGridLayout(this);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 0);
    auto* form = new QGridLayout;
    form->setHorizontalSpacing(15);
    form->setVerticalSpacing(10);
    form->setContentsMargins(5, 0, 0, 0);
    static const char* const names[] = {"m_LabCCenable",  "m_LabCCtype",    "m_LabCCsensitivity", "m_LabCCruleType",
                                        "m_LabCCstartTime", "m_LabCCendTime", "m_LabCCdynamic"};
    // The index is both grid row and label number, so names here, the text numbers in init() and
    // the rows of the fields below must keep the same order.
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(names[i]));
        m_labels << l;
        form->addWidget(l, i, 0);
    }
    m_BtnCCenable = new ZTAlarmConfigBtn(this);
    m_BtnCCenable->setObjectName(QStringLiteral("m_BtnCCenable"));
    auto* switchRow = new QHBoxLayout;
    switchRow->addItem(new QSpacerItem(0, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    switchRow->addWidget(m_BtnCCenable);
    switchRow->addStretch(1);
    form->addLayout(switchRow, 0, 1);
    // Takes the member pointer by reference, so one call both sets the member and hands the new
    // widget to the layout.
    auto combo = [this](QComboBox*& slot, const char* name) {
        slot = new QComboBox(this);
        slot->setObjectName(QLatin1String(name));
        slot->setMinimumWidth(120);
        return slot;
    };
    auto time = [this](QTimeEdit*& slot, const char* name) {
        slot = new QTimeEdit(this);
        slot->setObjectName(QLatin1String(name));
        slot->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        slot->setButtonSymbols(QAbstractSpinBox::NoButtons);
        slot->setMinimumWidth(120);
        return slot;
    };
    form->addWidget(combo(m_CombCCtype, "m_CombCCtype"), 1, 1);
    form->addWidget(combo(m_CombCCsensitivity, "m_CombCCsensitivity"), 2, 1);
    form->addWidget(combo(m_CombCCruleType, "m_CombCCruleType"), 3, 1);
    form->addWidget(time(m_TimeCCstartTime, "m_TimeCCstartTime"), 4, 1);
    m_TimeCCstartTime->setMinimumTime(QTime(0, 0, 0));
    form->addWidget(time(m_TimeCCendTime, "m_TimeCCendTime"), 5, 1);
    form->addWidget(combo(m_CombCCdynamic, "m_CombCCdynamic"), 6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    for (auto pair : {std::make_pair(&m_BtnCCRemove, "m_BtnCCRemove"), std::make_pair(&m_BtnCCsave, "m_BtnCCsave")}) {
        *pair.first = new QPushButton(this);
        (*pair.first)->setObjectName(QLatin1String(pair.second));
        (*pair.first)->setMinimumSize(85, 25);
        buttons->addWidget(*pair.first);
    }
    form->addLayout(buttons, 8, 0, 1, 2);
    outer->addLayout(form, 1, 0);
    m_labHint = new QLabel(this);
    m_labHint->setObjectName(QStringLiteral("m_labHint"));
    m_labHint->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_labHint, 2, 0);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    // Spare height is split 1 to 4 above and below, which puts the form in the upper part: of 250
    // spare pixels, 50 go above it.
    outer->setRowStretch(0, 1);
    outer->setRowStretch(3, 4);
    outer->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
    outer->setColumnStretch(1, 1);
}

void ztSceneCCountWidget::init()
{
    static const int texts[] = {75, 1629, 1625, 1610, 267, 77, 1594};
    for (int i = 0; i < 7; ++i)
        m_labels.at(i)->setText(LoadStringFromID(texts[i]));
    m_BtnCCsave->setText(LoadStringFromID(224));
    m_BtnCCRemove->setText(LoadStringFromID(1047));
    m_labHint->hide();
    m_labHint->setStyleSheet(QStringLiteral("QLabel{font-size:15px;}"));
    m_labHint->setWordWrap(true);
    // Nothing can be edited or saved until updateCCInterface has filled the form and switches it
    // on.
    setWidgetEnable(false);
}

void ztSceneCCountWidget::createConnect()
{
    if (m_curDev)
        m_replyConnection = connect(m_curDev, &DeviceIteminfo::sendHttpObjSigSceneCountWidget, this,
                                    &ztSceneCCountWidget::HttpRespSlot);
    // stopStream is overloaded, so the cast picks the version that takes a device id.
    if (ZTEquipmentModel* devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &ZTEquipmentModel::delDevForVMSOpReq, this,
                static_cast<void (ztSceneCCountWidget::*)(quint64)>(&ztSceneCCountWidget::stopStream));
    // textActivated reports the user's choices alone. Filling the list in updateCCInterface
    // therefore doesn't write a rule type back into the values.
    connect(m_CombCCruleType, &QComboBox::textActivated, this, &ztSceneCCountWidget::ruleTypeChange);
    // Removal changes the working copy and the drawing; the device learns of it with the next
    // Save.
    connect(m_BtnCCRemove, &QPushButton::clicked, this, [this] {
        if (m_rule.selected) {
            deleteRect();
            update();
        }
    });
    connect(m_BtnCCsave, &QPushButton::clicked, this, [this] {
        // Times that do not run forward are refused and nothing is sent.
        if (saveCCountChannelConfig())
            sendHttpReq(ZtAiRequests::CountingSet);
    });
}

void ztSceneCCountWidget::setWidgetEnable(bool on)
{
    m_BtnCCenable->setEnable(on);
    for (QWidget* w : QList<QWidget*>{m_CombCCtype, m_CombCCsensitivity, m_CombCCruleType, m_CombCCdynamic,
                                      m_TimeCCstartTime, m_TimeCCendTime, m_BtnCCRemove, m_BtnCCsave})
        w->setEnabled(on);
}

void ztSceneCCountWidget::hideWidget()
{
    for (QLabel* l : m_labels)
        l->hide();
    for (QWidget* w : QList<QWidget*>{m_BtnCCenable, m_CombCCtype, m_CombCCsensitivity, m_CombCCruleType,
                                      m_CombCCdynamic, m_TimeCCstartTime, m_TimeCCendTime, m_BtnCCRemove, m_BtnCCsave})
        w->hide();
}

void ztSceneCCountWidget::refreshTimeOut()
{
    hideWidget();
    m_labHint->setText(LoadStringFromID(378));
    m_labHint->show();
    update();
}

// ---- requests

void ztSceneCCountWidget::sendHttpReq(const ZtAiRequest& request)
{
    // m_curDev is a QPointer and turns null when the device object is destroyed, so a request
    // after that is dropped silently.
    if (!m_curDev || !m_curDev->m_pHttp)
        return;
    qCDebug(ztDebugLog) << "scene setup request" << request.index << "to device" << m_curDev->m_ID;
    // The set request carries the whole working copy. The range and get requests share one small
    // body that just names the page.
    const QJsonObject body = request.index == ZtAiRequests::CountingSet.index
                                 ? getJsonObject()
                                 : QJsonObject{{"version", "1.0"}, {"data", QJsonObject{{"page_type", "ChannelConfig"}}}};
    m_curDev->m_pHttp->postAPI(QLatin1String(request.path), body, request.index, 20, -1);
}

// Drives the loading sequence by request index: a range reply leads to the get request, and a get
// reply fills the form and opens the stream. The settings are asked for second because
// updateCCInterface needs the ranges to know which fields to fill.
void ztSceneCCountWidget::HttpRespSlot(int index, QJsonObject reply, int error)
{
    qCDebug(ztDebugLog) << "scene setup reply" << index << "result" << reply.value(QStringLiteral("result")).toString();
    if (error != 0 || reply.isEmpty()) {
        // A failed load leaves nothing to edit, so the form gives way to the hint. A failed save
        // keeps the form and its entries, and the user can try again.
        if (index == ZtAiRequests::CountingRange.index || index == ZtAiRequests::CountingGet.index)
            refreshTimeOut();
        Msg().error(LoadStringFromID(378));
        return;
    }
    if (index == ZtAiRequests::CountingRange.index) {
        analysisCCRange(reply);
        sendHttpReq(ZtAiRequests::CountingGet);
    } else if (index == ZtAiRequests::CountingGet.index) {
        analysisCCData(reply);
        updateCCInterface();
        startStream();
    } else if (index == ZtAiRequests::CountingSet.index) {
        using ZtAiSetupCodec::analysisRes;
        if (reply.value("result").toString() == QLatin1String("success"))
            Msg().success(LoadStringFromID(225));
        else
            Msg().error(analysisRes(reply));
    }
}

void ztSceneCCountWidget::analysisCCRange(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    // Ranges are replaced as a whole, keyed by the channel names of the reply, which channelKey()
    // must match: channel 0 looks up "CH1".
    m_rangeByChannel.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject().value("items").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it)
        m_rangeByChannel.insert(it.key(), ztRulePageBase::rangeMembers(it.value().toObject()));
}

void ztSceneCCountWidget::analysisCCData(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_valuesByChannel.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        // A channel that comes with a reason instead of settings gets no entry. The mouse handlers
        // then ignore it, no rule is drawn over its picture, and getJsonObject leaves it out.
        if (ch.contains(QLatin1String("reason")))
            continue;
        const QMap<QString, QVariant> inner = ZtAiSetupCodec::readChannel(ch);
        m_valuesByChannel.insert(it.key(), inner);
    }
}

// Sends every channel held in the working copy, not just the one being edited; the others go back
// with the values that were read.
QJsonObject ztSceneCCountWidget::getJsonObject() const
{
    QJsonObject channels;
    for (auto it = m_valuesByChannel.begin(); it != m_valuesByChannel.end(); ++it) {
        const QJsonObject ch = ZtAiSetupCodec::channelBody(it.value());
        channels.insert(it.key(), ch);
    }
    return QJsonObject{{"version", "1.0"},
                       {"data", QJsonObject{{"channel_info", channels}, {"page_type", "ChannelConfig"}}}};
}

// ---- form

void ztSceneCCountWidget::updateCCInterface()
{
    // A channel without ranges can't be set up here, so the fields are hidden and a hint takes
    // their place.
    if (m_rangeByChannel.isEmpty() || !m_rangeByChannel.contains(channelKey())) {
        hideWidget();
        m_labHint->setText(LoadStringFromID(1147));
        m_labHint->show();
        update();
        return;
    }
    const QMap<QString, QJsonObject> range = m_rangeByChannel.value(channelKey());
    const QMap<QString, QVariant> values = m_valuesByChannel.value(channelKey());
    // The ranges decide which fields are filled, not the values. A member that has a range but no
    // value yields an invalid QVariant, which reads as off or as empty text.
    for (auto it = range.begin(); it != range.end(); ++it) {
        const QString& k = it.key();
        const QJsonObject& r = it.value();
        const QVariant v = values.value(k);
        if (k == QLatin1String("switch")) {
            m_BtnCCenable->setBtnStatus(v.toBool());
        } else if (k == QLatin1String("iva_lines")) {
            m_CombCCdynamic->addItem(LoadStringFromID(70));
            m_CombCCdynamic->addItem(LoadStringFromID(75));
            // Entry 0 is off and entry 1 is on; saveCCountChannelConfig relies on this order when
            // it tests for an index above 0.
            m_CombCCdynamic->setCurrentIndex(v.toBool() ? 1 : 0);
        } else if (k == QLatin1String("type")) {
            ztRulePageBase::fillChoices(m_CombCCtype, r, v.toString(), &ZtAiSetupCodec::kindText);
        } else if (k == QLatin1String("sensitivity")) {
            ztRulePageBase::fillNumbers(m_CombCCsensitivity, r, v.toString());
        } else if (k == QLatin1String("rule_info")) {
            const QJsonObject rule = v.toJsonObject();
            m_rule.takeOffsets(rule.value("rule_rect").toObject(), rule.value("rule_line").toObject(), frame());
            for (const QJsonValue& item : r.value("rule_type").toObject().value("items").toArray())
                m_CombCCruleType->addItem(item.toString());
            // A stored rule type that isn't among the choices leaves the list on its first entry,
            // but the working copy keeps the stored type until the user picks another.
            const int at = m_CombCCruleType->findText(rule.value("rule_type").toString());
            if (at >= 0)
                m_CombCCruleType->setCurrentIndex(at);
        } else if (k == QLatin1String("start_time") || k == QLatin1String("end_time")) {
            QTimeEdit* edit = k == QLatin1String("start_time") ? m_TimeCCstartTime : m_TimeCCendTime;
            edit->show();
            const QTime t = QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss"));
            // Text that doesn't parse as HH:mm:ss leaves the editor's time as it was.
            if (t.isValid())
                edit->setTime(t);
        }
    }
    setWidgetEnable(true);
    update();
}

void ztSceneCCountWidget::ruleTypeChange(const QString& text)
{
    // The reference reaches into the stored map, but the JSON object taken from it is a copy and
    // has to be inserted again for the change to last.
    QMap<QString, QVariant>& values = m_valuesByChannel[channelKey()];
    QJsonObject rule = values.value("rule_info").toJsonObject();
    rule.insert("rule_type", text);
    values.insert("rule_info", rule);
    update();
}

bool ztSceneCCountWidget::saveCCountChannelConfig()
{
    // With no values for this channel there is nothing to gather, and true lets the caller send
    // the working copy as it stands.
    if (!m_valuesByChannel.contains(channelKey()))
        return true;
    // The period has to lie within one day: 22:00:00 to 06:00:00 is refused, while equal times
    // pass.
    if (m_TimeCCstartTime->time() > m_TimeCCendTime->time()) {
        Msg().error(LoadStringFromID(484));
        return false;
    }
    // Only members the device sent are updated; none is added. rule_info is passed over because
    // the mouse handlers and ruleTypeChange already keep it current. The work is done on a copy,
    // which replaces the stored values at the end.
    QMap<QString, QVariant> v = m_valuesByChannel.value(channelKey());
    for (auto it = v.begin(); it != v.end(); ++it) {
        const QString& k = it.key();
        if (k == QLatin1String("sensitivity"))
            it.value() = ZtAiSetupCodec::kindWord(m_CombCCsensitivity->currentText());
        else if (k == QLatin1String("type"))
            it.value() = ZtAiSetupCodec::kindWord(m_CombCCtype->currentText());
        else if (k == QLatin1String("switch"))
            it.value() = m_BtnCCenable->getBtnStatus();
        else if (k == QLatin1String("iva_lines"))
            it.value() = m_CombCCdynamic->currentIndex() > 0;
        else if (k == QLatin1String("start_time"))
            it.value() = m_TimeCCstartTime->text();
        else if (k == QLatin1String("end_time"))
            it.value() = m_TimeCCendTime->text();
    }
    m_valuesByChannel.insert(channelKey(), v);
    return true;
}

// ---- live picture

void ztSceneCCountWidget::startStream()
{
    // Any earlier session is closed first, so its handle isn't overwritten while it is still open.
    stopStream();
    previewHandle = s_oldtime.open(m_curDev, channel, this, &ztSceneCCountWidget::pictureCb, previewFacade);
}

void ztSceneCCountWidget::stopStream()
{
    // The session leaves the facade's list under its lock: no callback
    // posts for it once this returns.
    ZtPictureGate::close(m_curDev, previewHandle, previewFacade);
}

void ztSceneCCountWidget::stopStream(quint64 deviceId)
{
    // The signal tells of any removed device, so the id is compared before this editor's picture
    // is stopped.
    if (m_curDev && quint64(m_curDev->m_ID) == deviceId)
        stopStream();
}

// Static because it serves as a plain callback; the user pointer tells the gate which editor the
// picture is for. The picture then reaches event() on the widget.
void ztSceneCCountWidget::pictureCb(const PICTURE_RENDER_INFO* info, void* user)
{
    s_oldtime.pass(info, user);
}

bool ztSceneCCountWidget::event(QEvent* e)
{
    if (e->type() == QEvent::Type(DevEvent_RenderPicture)) {
        auto* pic = static_cast<QPicDataEvent*>(e);
        // A picture event delivered when no session is open is consumed without being shown.
        if (previewHandle)
            setPixmap(pic->GetData(), pic->GetLen());
        return true;
    }
    return QWidget::event(e);
}

void ztSceneCCountWidget::setPixmap(const char* data, int length)
{
    const QImage image = PreviewPicStream::decode(reinterpret_cast<const unsigned char*>(data), length);
    // Until the first paint has sized m_snapshot there is no target size, so pictures are dropped,
    // as are those that fail to decode.
    if (image.isNull() || m_snapshot.isNull())
        return;
    // The picture is stretched to the existing snapshot size rather than kept in proportion.
    // frame() takes its pixel size from the snapshot, so the rule stays in place whatever
    // resolution arrives.
    m_snapshot = QPixmap::fromImage(image).scaled(m_snapshot.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

// ---- drawing

ZtLineAreaCore::Frame ztSceneCCountWidget::frame() const
{
    // Collects what is needed to convert between device coordinates and picture pixels: the
    // largest values the device allows, read separately for line and area, and the snapshot's
    // size. A missing range entry reads as 0.
    const QJsonObject r = m_rangeByChannel.value(channelKey()).value("rule_info");
    auto max = [&r](const char* shape, const char* axis) {
        return r.value(QLatin1String(shape))
            .toObject()
            .value("items")
            .toObject()
            .value(QLatin1String(axis))
            .toObject()
            .value("max")
            .toInt();
    };
    ZtLineAreaCore::Frame f;
    f.lxmax = max("rule_line", "x1");
    f.lymax = max("rule_line", "y1");
    f.axmax = max("rule_rect", "x1");
    f.aymax = max("rule_rect", "y1");
    f.W = m_snapshot.width();
    f.H = m_snapshot.height();
    return f;
}

// Returns a copy. Callers that change the geometry must hand it to storeGeometry, or the change is
// lost.
QJsonObject ztSceneCCountWidget::ruleObject() const
{
    return m_valuesByChannel.value(channelKey()).value("rule_info").toJsonObject();
}

void ztSceneCCountWidget::storeGeometry(const QJsonObject& rect, const QJsonObject& line)
{
    // Starts from the stored rule so that its other members, such as rule_type, survive the new
    // geometry.
    QJsonObject rule = ruleObject();
    rule.insert("rule_rect", rect);
    rule.insert("rule_line", line);
    m_valuesByChannel[channelKey()].insert("rule_info", rule);
}

void ztSceneCCountWidget::deleteRect()
{
    const QJsonObject rule = ruleObject();
    QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
    m_rule.clear(rect, line);
    storeGeometry(rect, line);
}

void ztSceneCCountWidget::mousePressEvent(QMouseEvent* event)
{
    if (!m_valuesByChannel.contains(channelKey()))
        return;
    const QJsonObject rule = ruleObject();
    const QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
    // Mouse positions are relative to the widget, while the rule is drawn relative to the picture.
    // With the picture starting at x 260, a press at 360 becomes 100.
    const auto r = m_rule.press(event->pos() - m_pictureOrigin, rect, line, frame());
    if (r == ZtAreaCore::Write)
        storeGeometry(rect, line);
    if (r != ZtAreaCore::Nothing) {
        update();
        event->accept();
    }
}

void ztSceneCCountWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_valuesByChannel.contains(channelKey()))
        return;
    const QJsonObject rule = ruleObject();
    QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
    // The changed shape is stored at each step of a drag, so the repaint that follows already
    // shows it.
    if (m_rule.move(event->pos() - m_pictureOrigin, rect, line, frame()) == ZtAreaCore::Write) {
        storeGeometry(rect, line);
        update();
        event->accept();
    }
}

void ztSceneCCountWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_valuesByChannel.contains(channelKey())) {
        const QJsonObject rule = ruleObject();
        QJsonObject rect = rule.value("rule_rect").toObject(), line = rule.value("rule_line").toObject();
        if (m_rule.release(rect, line, frame()))
            storeGeometry(rect, line);
    } else {
        // Without values the rule's own release can't run, so the drag state is reset here and no
        // drag stays open.
        m_rule.drawing = false;
        m_rule.dragMode = -1;
    }
    update();
    event->accept();
}

void ztSceneCCountWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture area is measured once, at the first paint, so the widget is held at one size.
    // Setting the size it already has triggers no further resize.
    setFixedSize(1300, 700);
}

void ztSceneCCountWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    // The layout has placed the widgets by the first paint, so the form's width can be measured
    // now. With the combo box at x 100 and 150 wide, r is 249, the picture starts at 260 and is
    // 1040 wide in a 1300 widget. The lower limit of 1 keeps the pixmap from being null, which
    // setPixmap would take as not ready.
    if (firstPaint) {
        firstPaint = false;
        const int r = m_CombCCtype->x() + m_CombCCtype->width() - 1;
        m_pictureOrigin = QPoint(r + 11, 0);
        m_snapshot = QPixmap(qMax(1, width() - (r + 11)), qMax(1, height()));
        m_snapshot.fill(Qt::gray);
        m_labHint->setFixedWidth(r + 1);
    }
    QPainter p(this);
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(m_pictureOrigin);
    // Set after the translation, so the rectangle is in picture coordinates; it keeps lines and
    // handles from spilling over the form.
    p.setClipRect(QRect(0, 0, m_snapshot.width(), m_snapshot.height()), Qt::ReplaceClip);
    p.drawPixmap(0, 0, m_snapshot);
    // The picture is still shown when the rule can't be: drawing it takes both the values and the
    // ranges that scale them.
    if (!m_valuesByChannel.contains(channelKey()) || !m_rangeByChannel.contains(channelKey()))
        return;
    const QJsonObject rule = ruleObject();
    // The picture starts at the editor's top: the warning sits inside it.
    m_rule.paint(p, rule.value("rule_rect").toObject(), rule.value("rule_line").toObject(),
                 rule.value("rule_type").toString(), frame(), QRect(0, 0, 500, 30), QPoint(0, 25));
}
