// A picture tile with, for a tour step, a bottom bar showing the name and an
// edit and a delete button.
#pragma once

#include <QFrame>
#include <QSize>
#include <QString>

class QLabel;
class SSToolButton;

class ZTCruiseTaskWidget : public QFrame
{
    Q_OBJECT
public:
    ZTCruiseTaskWidget(const QString& picture, bool taskTile, QWidget* parent = nullptr);

    void setLabDrawPic(const QString& picture);
    void setNameText(const QString& name);
    void setWidgetSize(QSize size, bool wholeTile);

    QLabel* picture() const { return m_pLabPic; }
    QLabel* nameLabel() const { return m_pLabName; }
    QFrame* bottomBar() const { return m_pFrameBottom; }
    SSToolButton* modifyButton() const { return m_pBtnModify; }
    SSToolButton* deleteButton() const { return m_pBtnDel; }

signals:
    // true: edit; false: delete.
    void ModifyOrDelReq(bool modify);

private:
    static QPixmap loadPicture(const QString& path);

    QLabel* m_pLabPic = nullptr;
    QFrame* m_pFrameBottom = nullptr;
    QLabel* m_pLabName = nullptr;
    SSToolButton* m_pBtnModify = nullptr;
    SSToolButton* m_pBtnDel = nullptr;
};
