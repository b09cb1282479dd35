/*
 * Fills the hot-key table from the settings and turns key presses into key indexes. A function
 * number from 0 to 10 ties functionItems, kFunctionTexts and functionsOfMode together, so the
 * three must keep the same numbering. initModel copies the settings into the row values; an edit
 * goes through ModifyHotRes into that copy, and setData then repaints the cell. Nothing here
 * writes the copy back to the settings: rowValues hands it out.
 */
#include "hotkeyitemmodel.h"

#include "cxmllanguage.h"
#include "model_servicelocator.h"
#include "ztappsettings.h"

namespace {
QStringList keyNames()
{
    // The order of the two loops fixes the meaning of each stored index and must match keyIndexOf:
    // F5 is 4, Ctrl+C is 12 + 2 = 14.
    QStringList names;
    for (int i = 1; i <= 12; ++i)
        names << QStringLiteral("F%1").arg(i);
    for (char c = 'A'; c <= 'Z'; ++c)
        names << QStringLiteral("Ctrl+") + QLatin1Char(c);
    return names;
}

// Row text of each function 0 to 10.
const int kFunctionTexts[] = {1534, 132, 216, 279, 4, 653, 919, 1541, 277, 1543, 1152};
} // namespace

const QStringList HotkeyItemModel::m_KeyList = keyNames();

QList<SettingItem<int>*> HotkeyItemModel::functionItems()
{
    ZTAppSettings* s = ZTAppSettings::instance();
    return {&s->hotkeyRecordType,  &s->hotkeyOpenPreview,   &s->hotkeyOpenPlayBack, &s->hotkeyOpenSystem,
            &s->hotkeyOpenEvent,   &s->hotkeyOpenMoniton,   &s->hotkeyOpenEquipment, &s->hotkeyLockScreen,
            &s->hotkeySwitchUser, &s->hotkeyAlarmSound,    &s->hotkeyLocalRecord};
}

QList<int> HotkeyItemModel::functionsOfMode()
{
    // Row and function number differ here: row 1 is function 4, so a row value belongs to the item
    // functionItems()[functionsOfMode()[row]].
    if (Model_ServiceLocator::zt_nLoginType == 1)
        return {0, 4, 7, 9};
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
}

int HotkeyItemModel::keyIndexOf(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag comes with some keyboards' letters; it is no modifier a person chose.
    modifiers &= ~Qt::KeypadModifier;
    // Qt::Key_A is 65, so Ctrl+A gives 65 - 53 = 12, the entry right after F12, and Ctrl+Z gives
    // 37.
    if (key >= Qt::Key_A && key <= Qt::Key_Z && modifiers == Qt::ControlModifier)
        return key - 53;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return key - Qt::Key_F1;
    return -1;
}

HotkeyItemModel::HotkeyItemModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_headers << LoadStringFromID(1545) << LoadStringFromID(1546);
    initModel(false);
}

void HotkeyItemModel::initModel(bool defaults)
{
    // The reset brackets all the row lists: their lengths change together, and a view must not
    // read rows while they are half filled.
    beginResetModel();
    m_rowTexts.clear();
    m_values.clear();
    m_keys.clear();
    const QList<SettingItem<int>*> items = functionItems();
    for (int f : functionsOfMode()) {
        m_rowTexts << LoadStringFromID(kFunctionTexts[f]);
        m_values << (defaults ? items[f]->defaultValue() : items[f]->value());
    }
    m_keys = m_KeyList;
    endResetModel();
}

int HotkeyItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_values.size();
}

int HotkeyItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headers.size();
}

QVariant HotkeyItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_values.size())
        return QVariant();
    const int value = m_values[index.row()];
    const QString keyName = value >= 0 && value < m_keys.size() ? m_keys[value] : QString();
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? m_rowTexts[index.row()] : keyName;
    if (role == Qt::EditRole && index.column() == 1)
        return keyName;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

bool HotkeyItemModel::setData(const QModelIndex& index, const QVariant&, int)
{
    // The editor stored the key already (ModifyHotRes); this only repaints.
    if (!index.isValid() || index.row() >= m_values.size())
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant HotkeyItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers[section];
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

Qt::ItemFlags HotkeyItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 1)
        return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

// Changes the row value without telling the view; the repaint comes from setData. A row out of
// range is ignored.
void HotkeyItemModel::ModifyHotRes(int row, int keyIndex)
{
    if (row >= 0 && row < m_values.size())
        m_values[row] = keyIndex;
}
