#include "alarmgrpwidget.h"

#include "cxmllanguage.h"
#include "resfun.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

AlarmGrpWidget::AlarmGrpWidget(QWidget* parent) : QFrame(parent)
{
    qRegisterMetaType<QList<QListWidgetItem*>>();
    setObjectName(QStringLiteral("AlarmGrpWidget"));
    resize(218, 451);
    setWindowFlags(Qt::Popup);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLabStatus = new QLabel(this);
    m_pLabStatus->setObjectName(QStringLiteral("m_pLabStatus"));
    m_pBtnUpdata = new QPushButton(this);
    m_pBtnUpdata->setFixedSize(25, 25);
    top->addWidget(m_pLabStatus);
    top->addWidget(m_pBtnUpdata);
    layout->addLayout(top);
    m_pListAlarmGrp = new QListWidget(this);
    m_pListAlarmGrp->setObjectName(QStringLiteral("m_pListAlarmGrp"));
    layout->addWidget(m_pListAlarmGrp);
    m_pBtnUpdata->setObjectName(QStringLiteral("updataBtn"));
    m_pBtnUpdata->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/updateGroup"), true, QString())));
    addEntry(LoadStringFromID(230), -1);
    connect(m_pListAlarmGrp, &QListWidget::itemClicked, this, &AlarmGrpWidget::OnListItemClicked);
    connect(m_pBtnUpdata, &QPushButton::clicked, this, &AlarmGrpWidget::OnUpdataBtnClick);
    m_pBtnUpdata->hide();
    m_pLabStatus->hide();
}

AlarmGrpWidget::~AlarmGrpWidget() = default;

QListWidgetItem* AlarmGrpWidget::addEntry(const QString& text, qint64 id)
{
    auto* item = new QListWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(0, 30));
    item->setCheckState(Qt::Unchecked);
    m_pListAlarmGrp->addItem(item);
    m_items.insert(item, id);
    return item;
}

void AlarmGrpWidget::updateAlarmGrpItem(const QMap<qint64, QJsonObject>& groups, bool filterStranger, bool extraFlag,
                                        bool keepStranger)
{
    Q_UNUSED(extraFlag)
    m_pListAlarmGrp->clear();
    m_items.clear();
    addEntry(LoadStringFromID(230), -1);
    m_allState = Qt::Unchecked;
    const bool offerAll = !filterStranger || keepStranger;
    for (auto it = groups.constBegin(); it != groups.constEnd(); ++it) {
        const QString name = it.value().value(QStringLiteral("Name")).toString();
        if (!offerAll && (it.key() == 4 || name == QLatin1String("Stranger")))
            continue;
        addEntry(name, it.key());
    }
}

QList<QListWidgetItem*> AlarmGrpWidget::getItems() const
{
    QList<QListWidgetItem*> out;
    for (int i = 0; i < m_pListAlarmGrp->count(); ++i)
        out << m_pListAlarmGrp->item(i);
    return out;
}

void AlarmGrpWidget::haveItemList(const QList<QListWidgetItem*>& items)
{
    for (QListWidgetItem* item : items)
        if (item && !item->listWidget())
            m_pListAlarmGrp->addItem(item);
}

void AlarmGrpWidget::getCheckedItems(QList<qint64>& ids) const
{
    for (int i = 1; i < m_pListAlarmGrp->count(); ++i) {
        QListWidgetItem* item = m_pListAlarmGrp->item(i);
        if (item->checkState() == Qt::Checked)
            ids << m_items.value(item, 0);
    }
}

void AlarmGrpWidget::setCheckedItems(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return;
    if (m_pListAlarmGrp->count() == ids.size() + 1)
        m_pListAlarmGrp->item(0)->setCheckState(Qt::Checked);
    for (qint64 id : ids)
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
            if (it.value() == id && it.key() != m_pListAlarmGrp->item(0)) {
                it.key()->setCheckState(Qt::Checked);
                break;
            }
}

void AlarmGrpWidget::setItemStatus(bool show)
{
    m_pBtnUpdata->setVisible(show);
    m_pLabStatus->setVisible(show);
}

void AlarmGrpWidget::setLabText(const QString& text)
{
    m_pLabStatus->setText(text);
}

bool AlarmGrpWidget::LabHaveText() const
{
    return !m_pLabStatus->text().isEmpty();
}

void AlarmGrpWidget::OnListItemClicked(QListWidgetItem* item)
{
    if (!item || m_pListAlarmGrp->count() == 0)
        return;
    QListWidgetItem* all = m_pListAlarmGrp->item(0);
    if (item != all) {
        int checked = 0;
        for (int i = 1; i < m_pListAlarmGrp->count(); ++i)
            checked += m_pListAlarmGrp->item(i)->checkState() == Qt::Checked ? 1 : 0;
        all->setCheckState(checked == m_pListAlarmGrp->count() - 1 ? Qt::Checked : Qt::Unchecked);
        return;
    }
    const Qt::CheckState state = all->checkState();
    for (int i = 1; i < m_pListAlarmGrp->count(); ++i)
        m_pListAlarmGrp->item(i)->setCheckState(state);
    m_allState = state;
}

void AlarmGrpWidget::OnUpdataBtnClick()
{
    emit updateGroup();
}

void AlarmGrpWidget::hideEvent(QHideEvent* event)
{
    QList<QListWidgetItem*> checked;
    for (int i = 0; i < m_pListAlarmGrp->count(); ++i)
        if (m_pListAlarmGrp->item(i)->checkState() == Qt::Checked)
            checked << m_pListAlarmGrp->item(i);
    emit clickedGroup(checked);
    QFrame::hideEvent(event);
}

void AlarmGrpWidget::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}
