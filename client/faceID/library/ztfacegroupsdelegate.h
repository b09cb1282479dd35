// The face-group table's delegate: the policy swatch (a click switches a
// removable group between green and red), the delete and edit buttons drawn
// in their cells, the name editor with its clear button and the enable switch.
#pragma once

#include <QPoint>
#include <QSize>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;
class ZTAlarmConfigBtn;

class ZTFaceGroupsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTFaceGroupsDelegate(QObject* parent);
    ~ZTFaceGroupsDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    bool PolicyColorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                          const QModelIndex& index);
    bool DeleteEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index);
    bool EditEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index);

    int mouseState() const { return m_MouseState; }

public slots:
    void setModelDateslot(bool on);

signals:
    void setModelDatesig(ZTAlarmConfigBtn* sw);
    // Group ids travel whole (a device may give ids beyond 32 bits).
    void DeleteGroupFace(qint64 groupId);
    void EditFGroupFace(qint64 groupId, QString groupName);

private:
    QRect buttonRect(const QRect& cell) const;
    void drawButton(QPainter* painter, const QStyleOptionViewItem& option, QPushButton* button) const;
    bool buttonEvent(QEvent* event, const QStyleOptionViewItem& option, const QModelIndex& index, bool edit);

    QPushButton* m_pColorBtn = nullptr;
    SSPushButton* m_pDelBtn = nullptr;
    SSPushButton* m_pEditBtn = nullptr;
    QSize m_BtnSize{25, 25};
    int m_MouseState = -1;
    QPoint m_MousePos{0, 0};
};
