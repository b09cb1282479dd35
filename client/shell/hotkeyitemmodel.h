// The hot-key table's model: one row per function of the login mode (eleven
// after an account login, four after a device login), column 0 the function,
// column 1 its key. Row values are key indexes into m_KeyList; a value
// outside the list shows an empty key cell.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

template <class T>
class SettingItem;

class HotkeyItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // "F1" to "F12" (0 to 11), then "Ctrl+A" to "Ctrl+Z" (12 to 37).
    static const QStringList m_KeyList;

    // The settings item of each function 0 to 10, in function order.
    static QList<SettingItem<int>*> functionItems();
    // The functions the table offers in the current login mode, in row order.
    static QList<int> functionsOfMode();
    // The key index of a key press (F1 to F12 with any modifiers, a letter
    // with exactly the control modifier); -1 for any other.
    static int keyIndexOf(int key, Qt::KeyboardModifiers modifiers);

    explicit HotkeyItemModel(QObject* parent = nullptr);

    // Rebuilds rows and key list from the stored values, or the defaults.
    void initModel(bool defaults);
    // The key index of each row, in row order.
    const QList<int>& rowValues() const { return m_values; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

public slots:
    void ModifyHotRes(int row, int keyIndex);

private:
    QStringList m_headers;
    QStringList m_rowTexts;
    QList<int> m_values;
    QStringList m_keys;
};
