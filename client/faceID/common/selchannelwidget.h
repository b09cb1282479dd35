// Pop-ups that choose channels of one device: a select-all box over the
// checkable channel list (SelChannelWidget), or over a grid of "CH<n>" boxes
// (CreatChkBoxForDevWidget).
#pragma once

#include <QFrame>
#include <QList>
#include <QWidget>

class DeviceIteminfo;
class PreviewDevList;
class QCheckBox;
class QGridLayout;
class QListWidgetItem;

class SelChannelWidget : public QFrame
{
    Q_OBJECT
public:
    explicit SelChannelWidget(QWidget* parent = nullptr);
    ~SelChannelWidget() override;

    // Replaces the rows by the device's channels, all checked.
    void initChsList(DeviceIteminfo* dev, bool defaultNames);
    // Row positions from 0 (the device's "Chn"), then from 1, of the checked rows.
    void getChkChannels(QList<int>& out);
    void getChkChannelinfo(QList<int>& out);
    void setChkChannels(QList<int> rows);
    // Unchecks every row whose channel number (from 1) is not listed.
    void setChsList(QList<quint64> channelNos);

    DeviceIteminfo* m_pDev = nullptr;
    QCheckBox* m_pChkChAll = nullptr;
    PreviewDevList* m_pListCh = nullptr;

public slots:
    void checkChannel(QListWidgetItem* item);

signals:
    void channelCheck(QListWidgetItem* item);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void checkAll(bool checked);
    void followCount(int checked);
};

class CreatChkBoxForDevWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CreatChkBoxForDevWidget(QWidget* parent = nullptr);
    ~CreatChkBoxForDevWidget() override;

    void setDev(DeviceIteminfo* dev);
    void CreateLayout();
    void getChNo(QList<int>& out) const;

    QCheckBox* m_pSelAllBox = nullptr;
    QList<QCheckBox*> m_chkBoxes;
    QGridLayout* m_pGridLayout = nullptr;

public slots:
    void changedAllState(int state);

private:
    DeviceIteminfo* m_pDev = nullptr;
    int m_nCheckedCount = 0;
};
