// A small picture tile with a title row (title and check box), the picture
// and a bottom row for channel and similarity. The kind, fixed at
// construction, chooses which parts show and whether a left press toggles
// the check box. The style sheet reads the properties "upload", "hover",
// "pressed" and "selected".
#pragma once

#include <QByteArray>
#include <QFrame>
#include <QString>

class QCheckBox;
class QLabel;
class ZTFacePicWidget;

class ztAttendanceFaceImageWidget : public QFrame
{
    Q_OBJECT
public:
    ztAttendanceFaceImageWidget(QByteArray picture, int kind, QWidget* parent = nullptr);
    ~ztAttendanceFaceImageWidget() override;

    void setTitleText(const QString& text);
    QString getTitleText() const;
    void setChNameText(const QString& text);
    void setSimilarityText(const QString& text);
    // Emits sendChkStatus when the state changes.
    void setChkState(bool checked);
    bool isSel() const;
    // The uploaded (true) or failed look; kind 0 only.
    void setUploadSuccess(bool uploaded);
    // Marks the tile as the current one.
    void setSelectRes(bool selected);
    bool selectRes() const { return m_bSelected; }
    int kind() const { return m_nKind; }

    QCheckBox* checkBox() const { return m_pChkSel; }
    QLabel* titleLabel() const { return m_pLabTime; }
    QLabel* channelLabel() const { return m_pLabCh; }
    QLabel* similarityLabel() const { return m_pLabSimilarity; }
    QFrame* titleFrame() const { return m_pFrameTitle; }
    QFrame* bottomFrame() const { return m_pFrameBottom; }
    ZTFacePicWidget* pictureWidget() const { return m_pWidgetPic; }

    // Position in a compare widget, 0-based.
    int m_nIndex = 0;

signals:
    void sendChkStatus(int state);
    void LeftbtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setLook(const char* name, bool value);

    int m_nKind;
    bool m_bPressing = false;
    bool m_bSelected = false;
    QFrame* m_pFrameTitle = nullptr;
    QLabel* m_pLabTime = nullptr;
    QCheckBox* m_pChkSel = nullptr;
    ZTFacePicWidget* m_pWidgetPic = nullptr;
    QFrame* m_pFrameBottom = nullptr;
    QLabel* m_pLabCh = nullptr;
    QLabel* m_pLabSimilarity = nullptr;
};
