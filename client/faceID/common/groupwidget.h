// The face-group picker: the devices of the checked channels on the left,
// the face groups of the device shown as check boxes on the right. Only the
// device shown last keeps its picks; the caller keeps the map between openings.
#pragma once

#include "widget_dialogbase.h"

#include <QList>
#include <QMap>

class DeviceIteminfo;
class QCheckBox;
class QGridLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class GroupWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit GroupWidget(QWidget* parent);

    void InitsingerWidget(QMap<DeviceIteminfo*, QMap<qint64, bool>> devGroups, DeviceIteminfo* device,
                          QMap<qint64, bool> groups);
    void getSelGrpIds(QMap<DeviceIteminfo*, QMap<qint64, bool>>& devGroups, QList<qint64>& ids,
                      DeviceIteminfo*& device);

    QListWidget* deviceList() const { return m_pList; }
    QCheckBox* allBox() const { return m_AllGrpBox; }
    const QList<QCheckBox*>& groupBoxes() const { return m_GrpBoxList; }
    QGridLayout* groupLayout() const { return m_GrpLayout; }
    QPushButton* okButton() const { return m_pBtnOK; }
    QPushButton* cancelButton() const { return m_pBtnCancel; }

public slots:
    void ClicksingerGrp();
    void ClickAllGrps();
    void ChangeListItem(QListWidgetItem* item);
    void addGroupFaceInfo();
    void Canceladd();

private:
    void newAllBox();
    void fillBoxes(const QMap<qint64, bool>& groups, bool skipReserved);
    void setAllBoxState();
    void clearOtherDevices();

    QMap<QListWidgetItem*, DeviceIteminfo*> m_ItemDevMap;
    QMap<DeviceIteminfo*, QMap<qint64, bool>> m_DevGrpMap;
    QList<QCheckBox*> m_GrpBoxList;
    QMap<qint64, QCheckBox*> m_GrpBoxMap;
    QListWidgetItem* m_CurItem = nullptr;
    DeviceIteminfo* m_CurDev = nullptr;
    QCheckBox* m_AllGrpBox = nullptr;
    QGridLayout* m_GrpLayout = nullptr;
    QListWidget* m_pList = nullptr;
    QPushButton* m_pBtnOK = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
};
