// The attendance page's strip of chosen persons: one tile per picture record
// ("Image1" base64; "bSelOnUi" starts the tile checked), titled by position,
// in rows that wrap. The page asks which records are checked, checks or
// unchecks all, and removes the checked ones or all of them; every other
// member of a record comes back untouched.
#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QMap>

class ZTFlowlayout;
class ztAttendanceFaceImageWidget;

class ztAttendanceCompareWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ztAttendanceCompareWidget(QWidget* parent = nullptr);
    ~ztAttendanceCompareWidget() override;

    // Replaces every tile; emits picSelReq(0), then addPicFinish().
    void AddPicWidget(QList<QJsonObject> records);
    // `out` becomes the records of all tiles, or of the checked ones, in display order.
    void getSelPic(QList<QJsonObject>& out, bool onlyChecked) const;
    void setAllPicChkStates(bool checked);
    // Removes the checked tiles and appends their records to `out`; the
    // remaining tiles keep their titles.
    void delSelPic(QList<QJsonObject>& out);
    void delAllPic();
    // The kind of the tiles built from now on.
    void setType(int kind) { m_nTileType = kind; }
    int tileCount() const { return m_tileMap.size(); }

    // The tiles in display order, and the record behind one.
    QList<ztAttendanceFaceImageWidget*> tiles() const;
    QJsonObject recordOf(ztAttendanceFaceImageWidget* tile) const { return m_tileMap.value(tile); }

signals:
    void picSelReq(int state);
    // One tile's box changed by the user or by setAllPicChkStates.
    void picChecked(const QJsonObject& record, bool checked);
    void addPicFinish();

private:
    void removeTile(ztAttendanceFaceImageWidget* tile);

    ZTFlowlayout* m_pLayout = nullptr;
    QMap<ztAttendanceFaceImageWidget*, QJsonObject> m_tileMap;
    int m_nTileType = 0;
};
