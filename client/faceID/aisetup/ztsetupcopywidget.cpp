/*
 * Builds a form with a source channel, day boxes and target channel boxes, and reports the choice
 * through signals. The owner fills the day and channel boxes after construction; ticks then flow
 * through dayChanged and channelChanged, which keep running counts and mirror them in the two
 * "all" boxes. A change of day or source runs curItemChange, which clears or locks the channel
 * boxes. Filling the days before the channels lets the channel boxes start locked, since no day is
 * ticked yet.
 */
#include "ztsetupcopywidget.h"

#include "cxmllanguage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ztSetupCopyWidget::ztSetupCopyWidget(QWidget* parent) : Widget_DialogBase(parent)
{
    resize(449, 272);
    auto* column = new QVBoxLayout(this);
    auto* source = new QHBoxLayout;
    source->setSpacing(20);
    source->setContentsMargins(0, 0, 0, 0);
    m_Labchannel = new QLabel(this);
    m_Labchannel->setObjectName(QStringLiteral("m_Labchannel"));
    m_Combchannel = new QComboBox(this);
    m_Combchannel->setObjectName(QStringLiteral("m_Combchannel"));
    source->addWidget(m_Labchannel);
    source->addWidget(m_Combchannel);
    source->addStretch(1);
    column->addLayout(source);

    auto* days = new QVBoxLayout;
    days->setSpacing(10);
    m_LabTargetParam = new QLabel(this);
    m_LabTargetParam->setObjectName(QStringLiteral("m_LabTargetParam"));
    m_BoxDayAll = new QCheckBox(this);
    m_BoxDayAll->setObjectName(QStringLiteral("m_BoxDayAll"));
    m_BoxDayWidget = new QWidget(this);
    m_BoxDayWidget->setObjectName(QStringLiteral("m_BoxDayWidget"));
    m_BoxDayLayout = new QHBoxLayout(m_BoxDayWidget);
    m_BoxDayLayout->setSpacing(10);
    m_BoxDayLayout->setContentsMargins(0, 0, 0, 0);
    days->addWidget(m_LabTargetParam);
    days->addWidget(m_BoxDayAll);
    days->addWidget(m_BoxDayWidget);
    column->addLayout(days);

    auto* channels = new QVBoxLayout;
    channels->setSpacing(10);
    m_LabParamType = new QLabel(this);
    m_LabParamType->setObjectName(QStringLiteral("m_LabParamType"));
    m_BoxChannelAll = new QCheckBox(this);
    m_BoxChannelAll->setObjectName(QStringLiteral("m_BoxChannelAll"));
    m_BoxChannelWidget = new QWidget(this);
    m_BoxChannelWidget->setObjectName(QStringLiteral("m_BoxChannelWidget"));
    m_BoxChannelLayout = new QGridLayout(m_BoxChannelWidget);
    m_BoxChannelLayout->setContentsMargins(0, 0, 0, 0);
    channels->addWidget(m_LabParamType);
    channels->addWidget(m_BoxChannelAll);
    channels->addWidget(m_BoxChannelWidget);
    column->addLayout(channels);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_BtnSave = new QPushButton(this);
    m_BtnSave->setObjectName(QStringLiteral("m_BtnSave"));
    m_BtnSave->setMinimumSize(60, 30);
    m_BtnCancel = new QPushButton(this);
    m_BtnCancel->setObjectName(QStringLiteral("m_BtnCancel"));
    m_BtnCancel->setMinimumSize(60, 30);
    buttons->addWidget(m_BtnSave);
    buttons->addWidget(m_BtnCancel);
    column->addLayout(buttons);
    // Both calls need the widgets above to exist. The day and channel boxes do not exist yet, so
    // their setters connect them.
    init();
    createConnect();
}

void ztSetupCopyWidget::init()
{
    m_Labchannel->setText(LoadStringFromID(808));
    m_LabTargetParam->setText(LoadStringFromID(1644));
    m_LabParamType->setText(LoadStringFromID(1643));
    m_BoxDayAll->setText(LoadStringFromID(795));
    m_BoxChannelAll->setText(LoadStringFromID(795));
    // Two states suffice: the handlers compare with Qt::Checked and treat the rest as unticked.
    m_BoxDayAll->setTristate(false);
    m_BoxChannelAll->setTristate(false);
    m_BtnSave->setText(LoadStringFromID(757));
    m_BtnCancel->setText(LoadStringFromID(755));
}

void ztSetupCopyWidget::createConnect()
{
    connect(m_Combchannel, &QComboBox::currentTextChanged, this, &ztSetupCopyWidget::curItemChange);
    connect(m_BoxDayAll, &QCheckBox::stateChanged, this, &ztSetupCopyWidget::allDays);
    connect(m_BoxChannelAll, &QCheckBox::stateChanged, this, &ztSetupCopyWidget::allChannels);
    connect(m_BtnSave, &QPushButton::clicked, this, [this] {
        QStringList channels;
        for (QCheckBox* b : m_channelBoxes)
            if (b->isChecked())
                channels << b->text();
        QStringList days;
        for (QCheckBox* b : m_dayBoxes)
            if (b->isChecked())
                days << b->text();
        // The choice goes out before doneRequest reports the confirm. Either list may be empty;
        // nothing is checked here.
        emit copyRequest(m_Combchannel->currentText(), channels, days);
        emit doneRequest(ResultType_Confirm, nullptr);
    });
    connect(m_BtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType_Cancel, nullptr); });
}

// Appends to the boxes already present, so a second call adds days instead of replacing them.
void ztSetupCopyWidget::setDayItems(QStringList days)
{
    for (const QString& d : days) {
        auto* b = new QCheckBox(d, m_BoxDayWidget);
        m_BoxDayLayout->addWidget(b);
        m_dayBoxes << b;
        connect(b, &QCheckBox::stateChanged, this, &ztSetupCopyWidget::dayChanged);
    }
}

void ztSetupCopyWidget::setChannelItems(QStringList channels, QString current, QString label)
{
    for (const QString& c : channels) {
        auto* b = new QCheckBox(c, m_BoxChannelWidget);
        const int i = m_channelBoxes.size();
        // Eight boxes to a row: the tenth, i = 9, lands in row 1, column 1.
        m_BoxChannelLayout->addWidget(b, i / 8, i % 8);
        m_channelBoxes << b;
        connect(b, &QCheckBox::stateChanged, this, &ztSetupCopyWidget::channelChanged);
    }
    // Filling the combo box fires curItemChange, which walks m_channelBoxes, so the boxes have to
    // be made first.
    m_Combchannel->clear();
    m_Combchannel->addItems(channels);
    if (!current.isEmpty() && channels.contains(current))
        m_Combchannel->setCurrentText(current);
    if (!label.isEmpty())
        m_Labchannel->setText(label);
}

// Counts from the boxes themselves, so the result does not depend on m_DayTickedCount.
void ztSetupCopyWidget::DayChecked()
{
    m_DayUntickedCount = 0;
    for (QCheckBox* b : m_dayBoxes)
        if (!b->isChecked())
            ++m_DayUntickedCount;
}

void ztSetupCopyWidget::curItemChange(QString current)
{
    DayChecked();
    for (QCheckBox* b : m_channelBoxes) {
        // Seven unticked boxes mean no day of a full week is chosen, so there is nothing to copy
        // and the targets are locked. Otherwise old ticks are dropped and the source channel alone
        // is locked, as it cannot be its own target.
        if (m_DayUntickedCount == 7) {
            b->setEnabled(false);
            m_BoxChannelAll->setEnabled(false);
        } else {
            m_BoxChannelAll->setEnabled(true);
            b->setChecked(false);
            b->setEnabled(true);
            if (b->text() == current)
                b->setEnabled(false);
        }
    }
}

void ztSetupCopyWidget::dayChanged(int state)
{
    // Boxes start unticked and stateChanged fires on real changes, so steps of one keep the count
    // exact.
    m_DayTickedCount += state == Qt::Checked ? 1 : -1;
    // Without the blocker, mirroring the count into the "all" box would call allDays again.
    const QSignalBlocker block(m_BoxDayAll);
    m_BoxDayAll->setChecked(m_DayTickedCount == m_dayBoxes.size());
    curItemChange(m_Combchannel->currentText());
}

void ztSetupCopyWidget::channelChanged(int state)
{
    m_ChannelTickedCount += state == Qt::Checked ? 1 : -1;
    const QSignalBlocker block(m_BoxChannelAll);
    // The source channel's box is locked and unticked, hence the minus one: with 8 channels, 7
    // ticks are complete.
    m_BoxChannelAll->setChecked(m_ChannelTickedCount == m_channelBoxes.size() - 1);
}

void ztSetupCopyWidget::allDays(int state)
{
    // Taken before the loops, because each setChecked runs dayChanged and alters the count.
    // Unticking the first of 7 days already leaves 6, yet the loop must go on to the rest.
    const bool complete = m_DayTickedCount == m_dayBoxes.size();
    if (state == Qt::Checked) {
        for (QCheckBox* b : m_dayBoxes)
            if (b->isEnabled())
                b->setChecked(true);
    } else if (complete) {
        for (QCheckBox* b : m_dayBoxes)
            if (b->isEnabled())
                b->setChecked(false);
    }
}

void ztSetupCopyWidget::allChannels(int state)
{
    const bool complete = m_ChannelTickedCount == m_channelBoxes.size() - 1;
    if (state == Qt::Checked) {
        // Locked boxes are skipped, which keeps the source channel out of the targets.
        for (QCheckBox* b : m_channelBoxes)
            if (b->isEnabled())
                b->setChecked(true);
    } else if (complete) {
        for (QCheckBox* b : m_channelBoxes)
            if (b->isEnabled())
                b->setChecked(false);
    }
}
