// A single row of picture tiles between two arrow buttons: the pictures a
// picker dialog's user has chosen so far, or the head pictures of the persons
// a repeat-visitor picker works on. The owner reads the ticked ones back
// with getSelPic.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class ZTFaceImageWidget;

class ztPicSelwidget : public QWidget
{
    Q_OBJECT
public:
    explicit ztPicSelwidget(QWidget* parent = nullptr);
    ~ztPicSelwidget() override;

    void AddPicWidget(QList<QJsonObject> records, bool replace);
    void AddHeadPicByMore(QList<QJsonObject> records);
    void AddHeadPicBySingle(QList<QJsonObject> records);
    void setChkStatus(QVariant id);
    // Every ticked tile with an ordinal, by ordinal; tiles of equal ordinal
    // (possible after a removal and an addition) in row order.
    void getSelPic(QList<QJsonObject>& out) const;
    void delPicById(QJsonObject record);
    void delSelPic(QJsonObject record);
    void setBtn(bool disable);

    // The tiles and the records they show (owners may take a copy).
    QMap<ZTFaceImageWidget*, QJsonObject> picMap() const { return m_mapPic; }
    QListWidget* list() const { return m_pList; }
    QToolButton* forwardButton() const { return m_pBtnForward; }
    QToolButton* backwardButton() const { return m_pBtnBackward; }

public slots:
    void selPic(bool checked);
    void delSelPic();
    void on_btn_forward_clicked();
    void on_btn_backward_clicked();

signals:
    void HeadPicSelReq(int state);
    void HeadPicClickReq(QVariant id);
    void CurPicSel();

private:
    bool shows(const QJsonObject& record) const;
    ZTFaceImageWidget* addTile(const QJsonObject& record, const QByteArray& picture, int kind, int ordinal,
                               const QString& title);
    ZTFaceImageWidget* addHeadTile(const QJsonObject& record, int ordinal);
    void removeTile(ZTFaceImageWidget* tile);
    void removeAll();
    void highlight(ZTFaceImageWidget* tile);

    QHBoxLayout* m_pLayout = nullptr;
    QToolButton* m_pBtnForward = nullptr;
    QListWidget* m_pList = nullptr;
    QToolButton* m_pBtnBackward = nullptr;
    QMap<ZTFaceImageWidget*, QJsonObject> m_mapPic;
    QMap<ZTFaceImageWidget*, QListWidgetItem*> m_mapItem;
};
