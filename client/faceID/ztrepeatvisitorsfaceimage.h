// One extra face picture of a library face in the picture strip: the
// picture (decoded through the bounded decoder) with a delete button in its
// corner. The strip's add tile is one too, with its add flag set: a left
// press on it asks for new pictures.
#pragma once

#include <QByteArray>
#include <QFrame>

class QPushButton;
class ZTFacePicWidget;

class ZTRepeatVisitorsFaceImage : public QFrame
{
    Q_OBJECT
public:
    ZTRepeatVisitorsFaceImage(QByteArray picture, QWidget* parent);
    ~ZTRepeatVisitorsFaceImage() override;

    void ShowBtn(bool show);
    QPushButton* deleteButton() const { return m_pBtnDel; }
    ZTFacePicWidget* pictureWidget() const { return m_pPic; }

    int m_nId = 0;
    // While set, a left press emits RepeatPicIsClick.
    bool m_bAdd = true;

signals:
    void DelPicReq(ZTRepeatVisitorsFaceImage* tile);
    void RepeatPicIsClick(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ZTFacePicWidget* m_pPic = nullptr;
    QPushButton* m_pBtnDel = nullptr;
};
