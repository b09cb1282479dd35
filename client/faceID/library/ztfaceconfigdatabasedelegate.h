// The delegate of the face database device table: the online icon in
// column 2, an upload and a download button in column 3.
#pragma once

#include <QIcon>
#include <QPoint>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;

class ZTFaceConfigDataBaseDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ZTFaceConfigDataBaseDelegate(QObject* parent = nullptr);
    ~ZTFaceConfigDataBaseDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Button i (0 upload, 1 download) of a button cell.
    QRect buttonRect(const QRect& cell, int i) const;
    int buttonState() const { return m_nBtnState; }

signals:
    void uploadData(int row);
    void downloadData(int row);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    SSPushButton* m_pUploadBtn = nullptr;
    SSPushButton* m_pDownloadBtn = nullptr;
    QIcon m_offline;
    QIcon m_online;
    QPoint m_mousePoint;
    int m_nSpacing = 5;
    int m_nBtnWidth = 25;
    int m_nBtnHeight = 25;
    int m_nBtnState = -1;
    bool m_bResult = false;
};
