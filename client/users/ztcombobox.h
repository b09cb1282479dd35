// The drop-down list of the login dialog: each entry is a small widget with
// a 64-bit id beside its text and, when deletable, a delete button.
// Picking an entry puts its text into the edit field; deleting one asks and
// then tells the owner which id to forget. It stores nothing itself.
#pragma once

#include <QComboBox>
#include <QWidget>

class QLabel;
class QListWidget;
class SSToolButton;

class ZTComboBoxItem : public QWidget
{
    Q_OBJECT
public:
    ZTComboBoxItem(const QString& text, qint64 id, QWidget* parent, bool deletable);

    qint64 getItemData() const { return m_id; }
    QString getItemStr() const;
    SSToolButton* deleteButton() const { return m_pBtnDelete; }

signals:
    void SignalShowItem(qint64 id);
    void SignalRemoveItem(qint64 id);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    qint64 m_id = 0;
    QLabel* m_pLabText = nullptr;
    SSToolButton* m_pBtnDelete = nullptr;
};

class ZTComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZTComboBox(QWidget* parent = nullptr);

    void insertItem(const QString& text, qint64 id, bool deletable);
    // Selects the row and, unless it is -1, shows its text in the edit field.
    void setCurrentIndex(int index);
    // The text of the entry with that id, or an empty text.
    QString itemTextAt(qint64 id) const;
    int getListWidgetCount() const;
    QListWidget* listWidget() const { return m_pList; }
    ZTComboBoxItem* itemWidgetAt(int row) const;

    void showPopup() override;
    void hidePopup() override;

public slots:
    void SlotShowItem(qint64 id);
    void SlotRemoveItem(qint64 id);

signals:
    void removeItemReq(qint64 id);

private:
    int rowOf(qint64 id) const;

    QListWidget* m_pList = nullptr;
};
