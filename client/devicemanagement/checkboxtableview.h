// The group tab's channel table: the channel table model through its sort
// proxy, a check-all header and the row delegate whose edit button opens the
// channel modify dialog.
#pragma once

#include "tableview.h"

#include <QList>

class ZtCheckBoxHeaderView;
class ModelTablePushbuttonDelegate;
#include "ztchanneldata.h"

class CheckBoxTableView : public TableView
{
    Q_OBJECT
public:
    explicit CheckBoxTableView(QWidget* parent = nullptr);
    void setModelAndDelegate(QAbstractItemModel* model, int checkColumn, bool deleteFlag, int value);
    ZtCheckBoxHeaderView* getHeaderView() const { return m_pHeader; }
    ModelTablePushbuttonDelegate* rowDelegate() const { return m_pDelegate; }

public slots:
    void ShowCurrentChannel(QList<ztChannelData*> channels);
    void checkStateChange(Qt::CheckState state);
    void headerCheckBoxChange(Qt::CheckState state);
    void sortByColumnRes(int column);
    void modifyChannel(int viewRow);

private:
    ztChannelData* channelOfViewRow(int viewRow) const;

    ZtCheckBoxHeaderView* m_pHeader = nullptr;
    ModelTablePushbuttonDelegate* m_pDelegate = nullptr;
};
