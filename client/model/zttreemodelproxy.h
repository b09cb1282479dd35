// A page's filtered (and on one page sorted) view of the shared group and
// channel tree. The page sets its view kind and search pattern and calls
// update(): a node is shown when its own rule accepts it in that view, or
// when anything below it is shown.
#pragma once

#include <QHash>
#include <QPointer>
#include <QRegExp>
#include <QSortFilterProxyModel>

class ztItemData;

class ztTreeModelProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    // groupDisplay clear: group rows show their bare name and no tooltip.
    explicit ztTreeModelProxy(bool groupDisplay = true, QObject* parent = nullptr);

    void setRegExp(const QRegExp& pattern) { m_regExp = pattern; }
    QRegExp regExp() const { return m_regExp; }
    // 1 all groups and channels, 2 groups only, 3 channel source, 4 local
    // record schedule, 5 face-capable devices, 6 face picture devices, 7 AI
    // analysis devices.
    void setRexType(int kind) { m_rexType = kind; }
    int rexType() const { return m_rexType; }
    // Recomputes which nodes match and refilters every view.
    void update();
    bool updateCompare(ztItemData* node);
    // Lists the rows A to Z by name. The name rule compares backwards (made
    // for a header's default descending sort), so this sorts descending.
    void sortAToZ() { sort(0, Qt::DescendingOrder); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // A node's result of the last update. The guard tells a node destroyed
    // since from a new one made at the same address.
    struct Match {
        QPointer<ztItemData> node;
        bool shown = false;
    };

    QRegExp m_regExp;
    int m_rexType = 2;
    bool m_bGroupDisplay = true;
    QHash<const ztItemData*, Match> m_matches;
};
