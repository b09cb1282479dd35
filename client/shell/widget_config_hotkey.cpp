#include "widget_config_hotkey.h"

#include "cxmllanguage.h"
#include "hotkeyitemdelegate.h"
#include "hotkeyitemmodel.h"
#include "model_msghelper.h"
#include "ztappsettings.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QMap>
#include <QTableView>

widget_config_hotkey::widget_config_hotkey(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("widget_config_hotkey"));
    resize(400, 300);
    auto* grid = new QGridLayout(this);
    m_pTableView = new QTableView(this);
    m_pTableView->setObjectName(QStringLiteral("tableView"));
    grid->addWidget(m_pTableView, 0, 0);
    init();
    connect(m_pDelegate, &HotkeyItemDelegate::ModifyHotReq, m_pModel, &HotkeyItemModel::ModifyHotRes);
}

void widget_config_hotkey::init()
{
    m_pModel = new HotkeyItemModel(this);
    m_pDelegate = new HotkeyItemDelegate(this);
    m_pTableView->setModel(m_pModel);
    m_pTableView->setItemDelegate(m_pDelegate);
    m_pTableView->setFocusPolicy(Qt::NoFocus);
    m_pTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableView->horizontalHeader()->setFixedHeight(30);
    m_pTableView->verticalHeader()->hide();
    m_pTableView->setMouseTracking(true);
    m_pTableView->horizontalHeader()->setMouseTracking(true);
    m_pTableView->setAlternatingRowColors(true);
    m_pTableView->setShowGrid(false);
    m_pTableView->resizeColumnsToContents();
    m_pTableView->setColumnWidth(0, 400);
    m_pTableView->setColumnWidth(1, 100);
}

void widget_config_hotkey::setDefault()
{
    m_pModel->initModel(true);
}

QString widget_config_hotkey::clashText(const QList<int>& values)
{
    QMap<int, bool> shared;
    for (int v : values)
        shared[v] = shared.contains(v);
    QString names;
    bool clash = false;
    for (auto it = shared.cbegin(); it != shared.cend(); ++it) {
        if (!it.value())
            continue;
        // A stored value outside the key list binds no key a person can press.
        if (it.key() < 0 || it.key() >= HotkeyItemModel::m_KeyList.size())
            continue;
        clash = true;
        names += HotkeyItemModel::m_KeyList[it.key()] + QLatin1Char(' ');
    }
    return clash ? QStringLiteral("%1%2").arg(names, LoadStringFromID(1533)) : QString();
}

bool widget_config_hotkey::SaveCurHotConfig()
{
    const QList<int>& values = m_pModel->rowValues();
    const QString clash = clashText(values);
    if (!clash.isEmpty()) {
        Msg().error(clash);
        return false;
    }
    const QList<SettingItem<int>*> items = HotkeyItemModel::functionItems();
    const QList<int> functions = HotkeyItemModel::functionsOfMode();
    for (int row = 0; row < values.size() && row < functions.size(); ++row)
        ZTAppSettingItemBase::settings()->setValue(items[functions[row]]->key(), values[row]);
    return true;
}
