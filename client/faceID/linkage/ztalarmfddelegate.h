// Cells of the face-detection alarm policy table: the status, linkage,
// schedule and channel icons, the name, alarm switch, policy and similarity
// editors, and the dialogs the icons open.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;
class ZTAlarmConfigBtn;

class ztFaceAlarmEnable : public QWidget
{
    Q_OBJECT
public:
    explicit ztFaceAlarmEnable(QWidget* parent = nullptr);
    ZTAlarmConfigBtn* button() const { return m_pBtn; }
signals:
    void EnableStatusChanged(int on);

private:
    ZTAlarmConfigBtn* m_pBtn = nullptr;
};

class ZTFaceAlarmSimilarity : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFaceAlarmSimilarity(const QString& prefix, QWidget* parent = nullptr);
    QSpinBox* spinBox() const { return m_pSpin; }
    QLabel* prefix() const { return m_pPrefix; }
signals:
    void Spinboxchanged(int value);

private:
    QLabel* m_pPrefix = nullptr;
    QSpinBox* m_pSpin = nullptr;
};

class ztalarmFDdelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ztalarmFDdelegate(QWidget* parent = nullptr);
    ~ztalarmFDdelegate() override;

    // The 25-pixel square centred in a cell, for drawing and clicks.
    static QRect iconSquare(const QRect& cell);
    static QStringList getTriggerList(const QJsonObject& alarmOut);
    static QStringList getChannelList(const QStringList& names, const QJsonArray& flags);
    // The flags with the chosen names' channels set and the other offered
    // names' channels cleared; channels past the policy's are left alone.
    static QJsonArray channelFlags(const QStringList& all, const QStringList& chosen, QJsonArray flags);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void SaveAlarm();
    void SaveAlarmSchedule();
    void ChangeSimilarityData(int row, int value);
    void ChangeEnableData(int row, int value);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void chooseChannels(QAbstractItemModel* model, const QModelIndex& index);
    void editSchedule(QAbstractItemModel* model, const QModelIndex& index);
    void editLinkage(QAbstractItemModel* model, const QModelIndex& index);

    QPushButton* m_pStatusButton = nullptr;
    QStringList m_policyNames;
    QString m_strLastScheduleChannel;
    int m_nLastLinkageChannel = 0;

public:
    QString lastScheduleChannel() const { return m_strLastScheduleChannel; }
    int lastLinkageChannel() const { return m_nLastLinkageChannel; }
};
