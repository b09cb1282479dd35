// One extra face picture of a library face in the picture strip: a small
// delete button above the picture. The strip's add tile is one too, made
// clickable: a left press on it asks for new pictures. Hover, press and
// selection are dynamic properties the style sheet colours the border by.
#pragma once

#include <QByteArray>
#include <QFrame>

class SSToolButton;
class ZTFacePicWidget;

class ZTRepeatVisitorsFaceImage : public QFrame
{
    Q_OBJECT
public:
    ZTRepeatVisitorsFaceImage(QByteArray picture, QWidget* parent);
    ~ZTRepeatVisitorsFaceImage() override;

    void ShowBtn(bool show);
    void setSelectRes(bool selected);
    bool selectRes() const { return m_bSelected; }
    SSToolButton* deleteButton() const { return m_pBtnDel; }
    ZTFacePicWidget* pictureWidget() const { return m_FacePic; }

    // While set, a left press emits RepeatPicIsClick with m_nPicId.
    bool m_bClickable = true;
    int m_nPicId = 0;

public slots:
    void OnDelBtnClick();

signals:
    void DelPicReq(ZTRepeatVisitorsFaceImage* tile);
    void RepeatPicIsClick(int id);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setLook(const char* property, bool on);

    bool m_bPressing = false;
    bool m_bSelected = false;
    ZTFacePicWidget* m_FacePic = nullptr;
    SSToolButton* m_pBtnDel = nullptr;
};
