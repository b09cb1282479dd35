// The item classes of the leave types page: the list of leave groups with
// its delegate (highlight, hover edit button, in-place name editor), and the
// table of the shown group's child types with its delegate (check boxes and
// edit buttons); the page's header (ZtCheckBoxHeaderView) holds its check-all box.
#pragma once

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

class SSPushButton;

class ztLeaveTypeModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static const int kCheckRole = 1280;

    explicit ztLeaveTypeModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setTypeInfo(const QStringList& names);
    QStringList getTypeinfoList() const { return m_names; }
    void addTypeInfo(const QString& name);
    // Deletes the checked child types.
    void deleteGroupInfo();
    void updateHeaderView();

public slots:
    void changeSubCheckBox(Qt::CheckState state);

signals:
    void changeCheckBox(Qt::CheckState state);
    void deleteBtnEnableSig(bool enable);

private:
    QStringList m_headers;
    QStringList m_names;
    QList<int> m_checked; // in the order they were checked
};

class ztLeaveTypeListWidgetModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static const int kNameRole = Qt::UserRole + 1;

    explicit ztLeaveTypeListWidgetModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    void setSrcData(const QStringList& names);
    void addListItem(const QString& name);
    void deleteItem(int row);
    QString getData(int row) const;

public slots:
    void updateWidgetSlot();

signals:
    void closeEditor(int row);

private:
    QStringList m_names;
};

class ztLeaveTypeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztLeaveTypeDelegate(QObject* parent = nullptr);
    ~ztLeaveTypeDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    static QRect buttonRect(const QRect& cell);

signals:
    void Modifyitemindex(int row, int column);
    void closeTypeEditor(int row, int column);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    bool OperateEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index);

    SSPushButton* m_pButton;
    int m_editRow = -1;
    int m_editColumn = -1;
};

class ztLeaveTypeListWidgetDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztLeaveTypeListWidgetDelegate(QObject* parent = nullptr);
    ~ztLeaveTypeListWidgetDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    void setSearchItemCheck(int row);
    int highlightedRow() const { return m_highlight; }
    // Where a release opens the name editor.
    static QRect editHitRect(const QRect& cell);

signals:
    void openPersistentEditorReq(int row);
    void getCurrentIndex(const QModelIndex& index);
    void updateListWidget();
    void closeEditor();

private:
    int m_highlight = -1;
    int m_hover = -1;
    SSPushButton* m_pButton;
};

