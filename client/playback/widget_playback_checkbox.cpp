/*
 * Lays out one row and turns clicks on its box into the row's own signals. It listens to the inner
 * box's clicked(), which Qt does not emit for setCheckState(), so setting states from code cannot
 * start a loop between the All row and the rest. OnInitDlg decides which of the two signals a
 * click sends.
 */
#include "widget_playback_checkbox.h"

#include "widget_record_color.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>

Widget_Playback_CheckBox::Widget_Playback_CheckBox(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(180, 25);
    setMaximumHeight(35);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_pCheckBox = new QCheckBox(this);
    m_pCheckBox->setFixedSize(16, 16);
    m_pColorWidget = new Widget_Record_color(this);
    m_pColorWidget->setMaximumSize(30, 16);
    m_pColorWidget->setMinimumSize(30, 16);
    m_pLabel = new QLabel(this);
    h->addWidget(m_pCheckBox);
    h->addWidget(m_pColorWidget);
    h->addWidget(m_pLabel, 1);
    connect(m_pCheckBox, &QCheckBox::clicked, this, [this] { onClicked(); });
}

void Widget_Playback_CheckBox::OnInitDlg(const QString& text, const QColor& colour, bool isAll)
{
    m_pLabel->setText(text);
    m_pColorWidget->setBackground(colour);
    m_pColorWidget->update();
    m_bAll = isAll;
    m_pCheckBox->setTristate(isAll);
}

QString Widget_Playback_CheckBox::text() const
{
    return m_pLabel->text();
}

bool Widget_Playback_CheckBox::isChecked() const
{
    // QCheckBox::isChecked() is also true for a partial box, so the full state is compared
    // instead.
    return m_pCheckBox->checkState() == Qt::Checked;
}

void Widget_Playback_CheckBox::setChecked(bool on)
{
    const QSignalBlocker block(m_pCheckBox);
    m_pCheckBox->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void Widget_Playback_CheckBox::setCheckedStatus(int state)
{
    const QSignalBlocker block(m_pCheckBox);
    m_pCheckBox->setCheckState(state == 2 ? Qt::Checked : state == 1 ? Qt::PartiallyChecked : Qt::Unchecked);
}

int Widget_Playback_CheckBox::checkedStatus() const
{
    return int(m_pCheckBox->checkState());
}

// A three-state box steps 0, 1, 2, 0 on clicks. From 0 it lands on 1 and is raised to 2, from 1 it
// reaches 2, and both send checkAll(true); from 2 it drops to 0 and sends false.
void Widget_Playback_CheckBox::onClicked()
{
    if (!m_bAll) {
        emit checked(m_pCheckBox->isChecked());
        return;
    }
    // A click that leaves the All box partial counts as checking it.
    if (m_pCheckBox->checkState() == Qt::PartiallyChecked)
        setCheckedStatus(2);
    emit checkAll(m_pCheckBox->checkState() == Qt::Checked);
}
