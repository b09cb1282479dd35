// The item delegate of the playback trees: draws and toggles the check box of
// one playback feature from that feature's role of the shared tree model, so
// that several trees on one model each keep their own marks.
#pragma once

#include <QStyledItemDelegate>

class ZTPlayBackModelDelege : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // kind 0 picture playback (role 369), 1 remote playback (359), 2 tag
    // playback (378); any other kind shows and changes no check box.
    explicit ZTPlayBackModelDelege(int kind, QObject* parent = nullptr);

    static int roleOfKind(int kind);
    int kind() const { return m_kind; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_kind;
};
