// A page's filtered view of the shared group and channel tree (least form:
// the view of all groups and channels, a name pattern, update()).
#pragma once

#include <QHash>
#include <QRegExp>
#include <QSortFilterProxyModel>

class ztItemData;

class ztTreeModelProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ztTreeModelProxy(bool groupDisplay = true, QObject* parent = nullptr);

    void setRegExp(const QRegExp& pattern) { m_regExp = pattern; }
    QRegExp regExp() const { return m_regExp; }
    void setRexType(int kind) { m_rexType = kind; }
    int rexType() const { return m_rexType; }
    // Recomputes which nodes match and refilters every view.
    void update();
    bool updateCompare(ztItemData* node);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    bool ownCompare(const ztItemData* node) const;

    QRegExp m_regExp;
    int m_rexType = 2;
    bool m_bGroupDisplay = true;
    QHash<const ztItemData*, bool> m_matches;
};
