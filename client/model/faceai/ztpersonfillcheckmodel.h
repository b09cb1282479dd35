// The corrections of one person as a checkable table. The model shows the
// records of the list it was given; the caller owns and deletes them.
#pragma once

#include "ztcheckabletable.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include "ztpersonelfillchecktable.h"

class ZTPersonFillCheckModel : public ZtCheckableTableModel<FillCheckInfo>
{
    Q_OBJECT
public:
    explicit ZTPersonFillCheckModel(QObject* parent = nullptr);
    ~ZTPersonFillCheckModel() override;


    // Shows the list (sharing its records) and resets the views.
    void getFillCheckInfo(QList<FillCheckInfo*> list);
    // The corrections checked, in row order.
    QList<FillCheckInfo*> getCheckPersonInfo() const;

protected:
    QVariant cell(const FillCheckInfo& row, int column) const override;

private:
    void analyseDataChange();

};
