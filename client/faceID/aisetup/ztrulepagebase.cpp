#include "ztrulepagebase.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"
#include "ztrulechannel.h"
#include "ztrulegeometry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

ztRulePageBase::ztRulePageBase(QWidget* parent) : QWidget(parent) {}

QString ztRulePageBase::displayKey(const QString& key)
{
    QString k = key;
    return k.replace(QStringLiteral("CH"), LoadStringFromID(1573), Qt::CaseSensitive);
}

QString ztRulePageBase::channelKey(const QString& shown)
{
    QString k = shown;
    return k.replace(LoadStringFromID(1573), QStringLiteral("CH"), Qt::CaseSensitive);
}

QJsonObject ztRulePageBase::envelope(const QJsonObject& data)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

void ztRulePageBase::clearData()
{
    m_rangeMap.clear();
    m_valueMap.clear();
}

void ztRulePageBase::readRange(const QJsonObject& reply)
{
    if (reply.isEmpty())
        return;
    m_rangeMap.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject().value("items").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it)
        m_rangeMap.insert(displayKey(it.key()), rangeMembers(it.value().toObject()));
}

QMap<QString, QJsonObject> ztRulePageBase::rangeMembers(const QJsonObject& channel)
{
    QMap<QString, QJsonObject> inner;
    const QJsonObject members = channel.value("items").toObject();
    for (auto m = members.begin(); m != members.end(); ++m) {
        if (m.key() == QLatin1String("rule_info"))
            inner.insert(m.key(), m.value()
                                      .toObject()
                                      .value("items")
                                      .toObject()
                                      .value("rule_number1")
                                      .toObject()
                                      .value("items")
                                      .toObject());
        else
            inner.insert(m.key(), m.value().toObject());
    }
    return inner;
}

void ztRulePageBase::readValues(const QJsonObject& reply, const Members& members)
{
    if (reply.isEmpty())
        return;
    m_valueMap.clear();
    const QJsonObject channels = reply.value("data").toObject().value("channel_info").toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const QJsonObject ch = it.value().toObject();
        if (ch.contains(QLatin1String("reason")))
            continue;
        m_valueMap.insert(displayKey(it.key()), readChannel(ch, members));
    }
}

QMap<QString, QVariant> ztRulePageBase::readChannel(const QJsonObject& ch, const Members& members)
{
    return ZtRuleChannel::read(ch, members);
}

QJsonObject ztRulePageBase::channelBody(const QMap<QString, QVariant>& values, const Members& members)
{
    return ZtRuleChannel::body(values, members);
}

QJsonObject ztRulePageBase::setBody(const Members& members) const
{
    QJsonObject channels;
    for (auto it = m_valueMap.begin(); it != m_valueMap.end(); ++it)
        channels.insert(channelKey(it.key()), channelBody(it.value(), members));
    return envelope(QJsonObject{{"channel_info", channels}, {"page_type", "ChannelConfig"}});
}

void ztRulePageBase::setPixmap(const QPixmap& picture)
{
    m_snapshot = picture;
    update();
}

void ztRulePageBase::fillBackground()
{
    ZTAppSettings* s = Model_ServiceLocator::getSettings();
    const QColor back = s && s->editionDarkPanel    ? QColor(119, 119, 119)
                        : s && s->editionUsbControl ? QColor(185, 185, 185)
                                                    : QColor(214, 226, 236);
    QPalette p = palette();
    p.setBrush(QPalette::All, QPalette::Window, back);
    setPalette(p);
    setAutoFillBackground(true);
}

QPixmap ztRulePageBase::placeholder()
{
    QPixmap p(320, 240);
    p.fill(Qt::gray);
    return p;
}

QJsonObject ztRulePageBase::ruleObject() const
{
    return m_valueMap.value(m_curChannel).value(QStringLiteral("rule_info")).toJsonObject();
}

void ztRulePageBase::storeRule(const QJsonObject& rule)
{
    m_valueMap[m_curChannel].insert(QStringLiteral("rule_info"), rule);
}

int ztRulePageBase::ruleExtent(const char* shape, const char* axis) const
{
    return m_rangeMap.value(m_curChannel)
        .value(QStringLiteral("rule_info"))
        .value(QLatin1String(shape))
        .toObject()
        .value(QStringLiteral("items"))
        .toObject()
        .value(QLatin1String(axis))
        .toObject()
        .value(QStringLiteral("max"))
        .toInt();
}

QJsonObject ztRulePageBase::ruleForSet(QJsonObject rule)
{
    return ZtRuleChannel::ruleForSet(rule);
}

QString ztRulePageBase::detectionRangeWord(const QString& shown)
{
    if (shown == LoadStringFromID(1624))
        return QStringLiteral("FullScreen");
    if (shown == LoadStringFromID(1061))
        return QStringLiteral("Customize");
    return shown;
}

// ---- the form

QGridLayout* ztRulePageBase::beginForm(QHBoxLayout*& outer, QVBoxLayout*& column)
{
    outer = new QHBoxLayout(this);
    outer->setSpacing(30);
    outer->setContentsMargins(0, 0, 0, 0);
    column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(20, 15, -1, 20);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(25);
    grid->setVerticalSpacing(20);
    return grid;
}

QHBoxLayout* ztRulePageBase::addRow(QGridLayout* grid, QLabel* caption, const QList<QWidget*>& controls, bool direct)
{
    FormRow r;
    r.widgets << caption << controls;
    const int at = m_rows.size();
    grid->addWidget(caption, at, 0);
    QHBoxLayout* h = nullptr;
    if (direct) {
        grid->addWidget(controls.first(), at, 1);
    } else {
        h = new QHBoxLayout;
        for (QWidget* w : controls)
            h->addWidget(w);
        r.spacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        h->addItem(r.spacer);
        grid->addLayout(h, at, 1);
    }
    m_rows << r;
    return h;
}

void ztRulePageBase::setRowShown(int row, bool shown)
{
    const FormRow& r = m_rows.at(row);
    for (QWidget* w : r.widgets)
        w->setVisible(shown);
    if (r.spacer) {
        const QSizePolicy::Policy p = shown ? QSizePolicy::Expanding : QSizePolicy::Fixed;
        r.spacer->changeSize(0, 0, p, p);
    }
}

void ztRulePageBase::setAllRowsShown(bool shown)
{
    for (int row = 0; row < m_rows.size(); ++row)
        setRowShown(row, shown);
}

QHBoxLayout* ztRulePageBase::addHint(QVBoxLayout* column, QLabel* hint, int spacerWidth)
{
    m_hint = hint;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 10, 0, 10);
    row->addWidget(hint);
    m_hintSpacer = new QSpacerItem(spacerWidth, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addItem(m_hintSpacer);
    column->addLayout(row);
    return row;
}

void ztRulePageBase::addButtons(QVBoxLayout* column, std::initializer_list<NamedButton> buttons)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->setContentsMargins(0, 10, 0, 0);
    for (const NamedButton& b : buttons) {
        *b.slot = new QPushButton(this);
        (*b.slot)->setObjectName(QLatin1String(b.name));
        (*b.slot)->setMinimumSize(60, 25);
        row->addWidget(*b.slot);
    }
    row->addStretch(1);
    column->addLayout(row);
}

QHBoxLayout* ztRulePageBase::deleteRow(QPushButton*& del, QPushButton*& all, const char* name)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(QLatin1String(name));
    row->setSpacing(20);
    for (auto b : {std::make_pair(&del, "m_BtnDelete"), std::make_pair(&all, "m_BtnDeleteAll")}) {
        *b.first = new QPushButton(this);
        (*b.first)->setObjectName(QLatin1String(b.second));
        (*b.first)->setFixedSize(80, 30);
        (*b.first)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(*b.first);
    }
    return row;
}

void ztRulePageBase::showHint(int text)
{
    m_hintSpacer->changeSize(0, 5, QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_hint->setText(LoadStringFromID(text));
    m_hint->show();
    layout()->invalidate();
    update();
}

void ztRulePageBase::hideHint()
{
    m_hint->hide();
    m_hintSpacer->changeSize(0, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ztRulePageBase::setFormButtons(QPushButton* refresh, const QList<QWidget*>& withForm, bool refreshWithoutForm)
{
    m_refresh = refresh;
    m_formButtons = withForm;
    m_refreshWithoutForm = refreshWithoutForm;
}

void ztRulePageBase::hideWidget()
{
    setAllRowsShown(false);
    hideHint();
    for (QWidget* w : m_formButtons)
        w->hide();
    if (m_refresh)
        m_refresh->setVisible(m_refreshWithoutForm);
    layout()->invalidate();
}

void ztRulePageBase::showHintAlone(int text)
{
    hideWidget();
    if (m_refresh)
        m_refresh->show();
    showHint(text);
}

bool ztRulePageBase::beginShow(QComboBox* channels, QString& key)
{
    hideWidget();
    if (m_rangeMap.isEmpty()) {
        showHintAlone(1147);
        return false;
    }
    key = showChannels(channels, key);
    for (QWidget* w : m_formButtons)
        w->show();
    if (m_refresh)
        m_refresh->show();
    return true;
}

void ztRulePageBase::endShow()
{
    layout()->invalidate();
    update();
    emit channelChange(m_curChannel);
}

bool ztRulePageBase::storeForm(const QString& key)
{
    if (!m_valueMap.contains(key) || m_valueMap.value(key).isEmpty() || !formAccepted())
        return false;
    QMap<QString, QVariant> v = m_valueMap.value(key);
    for (auto it = v.begin(); it != v.end(); ++it)
        it.value() = formValue(it.key(), it.value());
    m_valueMap.insert(key, v);
    return true;
}

void ztRulePageBase::connectSave(QPushButton* save)
{
    connect(save, &QPushButton::clicked, this, [this] {
        if (m_curChannel.isEmpty())
            return;
        // A channel the device sent no settings for keeps nothing, and the
        // others still go out.
        storeForm(m_curChannel);
        emit saveReq();
    });
}

void ztRulePageBase::switchChannel(const QString& key)
{
    storeForm(m_curChannel);
    updateInterface(key);
}

QString ztRulePageBase::showChannels(QComboBox* box, QString key)
{
    if (key.isEmpty())
        key = m_rangeMap.firstKey();
    m_curChannel = key;
    setRowShown(0, true);
    box->clear();
    box->addItems(m_rangeMap.keys());
    box->setCurrentText(key);
    return key;
}

bool ztRulePageBase::showSpin(const QList<SpinMember>& spins, const QString& key, const QJsonObject& range,
                              const QVariant& value)
{
    for (const SpinMember& s : spins) {
        if (key != QLatin1String(s.key))
            continue;
        setSpinRange(s.spin, s.range, range, value.toInt());
        if (s.row >= 0)
            setRowShown(s.row, true);
        return true;
    }
    return false;
}

void ztRulePageBase::setSpinRange(QSpinBox* spin, QLabel* rangeLabel, const QJsonObject& range, int value)
{
    const int lo = range.value("min").toInt(), hi = range.value("max").toInt();
    spin->setMinimum(lo);
    spin->setMaximum(hi);
    spin->setValue(value);
    rangeLabel->setText(QStringLiteral("(%1~%2)").arg(lo).arg(hi));
}

void ztRulePageBase::fillChoices(QComboBox* box, const QJsonObject& range, const QString& value,
                                 QString (*shown)(const QString&))
{
    box->clear();
    int chosen = 0;
    const QJsonArray items = range.value("items").toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QString word = items.at(i).toString();
        box->addItem(shown ? shown(word) : word);
        if (word == value)
            chosen = i;
    }
    box->setCurrentIndex(items.isEmpty() ? -1 : chosen);
}

void ztRulePageBase::fillNumbers(QComboBox* box, const QJsonObject& range, const QString& value)
{
    box->clear();
    int chosen = 0;
    const QJsonArray items = range.value("items").toArray();
    for (int i = 0; i < items.size(); ++i) {
        const QString text = QString::number(items.at(i).toInt());
        box->addItem(text);
        if (text == value)
            chosen = i;
    }
    box->setCurrentIndex(items.isEmpty() ? -1 : chosen);
}

// ---- the picture

void ztRulePageBase::beginPicture(QPainter& p, QPoint offset)
{
    m_picOffset = offset;
    p.setFont(QFont(QStringLiteral("Arial"), 12));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(m_picOffset);
    p.setClipRect(QRect(0, 0, m_snapshot.width(), m_snapshot.height()), Qt::ReplaceClip);
    p.drawPixmap(0, 0, m_snapshot);
}

ZtAreaCore::Frame ztRulePageBase::areaFrame() const
{
    ZtAreaCore::Frame f;
    f.xmax = ruleExtent("rule_rect", "x1");
    f.ymax = ruleExtent("rule_rect", "y1");
    f.W = m_snapshot.width();
    f.H = m_snapshot.height();
    return f;
}

void ztRulePageBase::applyArea(ZtAreaCore::Result r, const QJsonObject& rect)
{
    if (r == ZtAreaCore::Write) {
        QJsonObject rule = ruleObject();
        rule.insert("rule_rect", rect);
        storeRule(rule);
    }
    if (r != ZtAreaCore::Nothing)
        update();
}

void ztRulePageBase::dropHalfDrawnArea(ZtAreaCore& area)
{
    if (area.abandonDrawing() && m_valueMap.contains(m_curChannel)) {
        QJsonObject rule = ruleObject();
        rule.insert("rule_rect", ZtAreaCore::zeroRect(rule.value("rule_rect").toObject()));
        storeRule(rule);
    }
}
