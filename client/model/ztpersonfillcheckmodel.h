// The corrections of one person as a checkable table. The model shows the
// records of the list it was given; the caller owns and deletes them.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

struct FillCheckInfo;

class ZTPersonFillCheckModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ZTPersonFillCheckModel(QObject* parent = nullptr);
    ~ZTPersonFillCheckModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shows the list (sharing its records) and resets the views.
    void getFillCheckInfo(QList<FillCheckInfo*> list);
    // The corrections checked, in row order.
    QList<FillCheckInfo*> getCheckPersonInfo() const;

signals:
    void checkstatetoheadview(int state);

public slots:
    void oncheckstatechange(int state);

private:
    void analyseDataChange();

    QList<FillCheckInfo*> m_rows;
    QStringList m_headers;
};
