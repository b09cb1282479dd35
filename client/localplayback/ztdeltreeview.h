// The tree view of the channels of deleted devices that the local playback
// page (kind 2) and the log page (kind 1) embed. It relays the month-search
// requests of the model it shows, and only of that one.
#pragma once

#include <QList>
#include <QMetaObject>
#include <QTreeView>

class ztChannelData;
class ztDelTreeModel;

class ZTDelTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit ZTDelTreeView(QWidget* parent);

    void Init();
    // Makes the connection to the shown model's requests (settreetype calls it).
    void CreateConnect();
    // 2 the local playback model, 1 the log model, anything else none.
    void settreetype(int kind);
    int treeType() const { return m_treeType; }
    void clearChk();
    QList<ztChannelData*> getmodelList();

signals:
    void localPbMonthSearchReqsig(ztChannelData* channel, bool checked);

public slots:
    void localPbMonthSearch(ztChannelData* channel, bool checked);

private:
    ztDelTreeModel* shownModel() const;

    int m_treeType = 0;
    QMetaObject::Connection m_relay;
};
