// The hot-key tab of the local settings: the table of functions and their
// keys. Keys captured in the table are written only by SaveCurHotConfig.
#pragma once

#include <QWidget>

class HotkeyItemDelegate;
class HotkeyItemModel;
class QTableView;

class widget_config_hotkey : public QWidget
{
    Q_OBJECT
public:
    explicit widget_config_hotkey(QWidget* parent = nullptr);

    void setDefault();
    // The clash check; with no two rows on one key every row's key is
    // written and true returned, otherwise the clashing key names are shown
    // and nothing is written.
    bool SaveCurHotConfig();
    // The clash message for those row values, empty when no key is shared.
    static QString clashText(const QList<int>& values);

    HotkeyItemModel* model() const { return m_pModel; }
    QTableView* tableView() const { return m_pTableView; }

private:
    void init();

    QTableView* m_pTableView = nullptr;
    HotkeyItemModel* m_pModel = nullptr;
    HotkeyItemDelegate* m_pDelegate = nullptr;
};
