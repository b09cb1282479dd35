// The strip of comparison pictures of the face search page (least form until
// the comparison with the library is built: it holds no tiles, so nothing is
// checked and the search button searches).
#pragma once

#include <QFrame>
#include <QJsonObject>
#include <QList>

class ZTComparePicWidget : public QFrame
{
    Q_OBJECT
public:
    explicit ZTComparePicWidget(QWidget* parent = nullptr) : QFrame(parent) {}

    void getSelPic(QList<QJsonObject>& list, bool checkedOnly) const { Q_UNUSED(list) Q_UNUSED(checkedOnly) }
    void getAllPic(QList<QJsonObject>& list) const { Q_UNUSED(list) }
    void setAllPicChkStates(bool checked) { Q_UNUSED(checked) }
    void delSelPic(QList<QJsonObject>& list) { Q_UNUSED(list) }
    void SortPic() {}
    void setType(int kind) { m_nType = kind; }
    int tileCount() const { return 0; }

signals:
    void addPicFinish();
    void picSelReq(int state);
    void uploadPicReq(QJsonObject picture);
    void updataCurPicStatus(QJsonObject picture);

private:
    int m_nType = 0;
};
