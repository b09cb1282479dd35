// A result tile of the face picture grids: one picture with a title line
// (time or name, info button, check box) and a bottom line (channel and
// similarity). The grids set its texts and id and listen to its signals; the
// tile knows nothing of devices or requests.
#pragma once

#include <QByteArray>
#include <QFont>
#include <QFrame>
#include <QVariant>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QImage;
class QLabel;
class QVBoxLayout;
class SSToolButton;
class ZTFacePicWidget;
class ztPopMenuWidget;

namespace Ui {
struct ZTFaceImageWidget
{
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* m_pFrameTitle = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* m_pLabTime = nullptr;
    SSToolButton* m_pBtnInfo = nullptr;
    QCheckBox* m_pChkSel = nullptr;
    ZTFacePicWidget* m_pWidgetPic = nullptr;
    QFrame* m_pFrameBottom = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* m_pLabCh = nullptr;
    QLabel* m_pLabSimilarity = nullptr;
    void setupUi(QFrame* tile);
};
} // namespace Ui

class ZTFaceImageWidget : public QFrame
{
    Q_OBJECT
public:
    ZTFaceImageWidget(QByteArray picture, int kind, QWidget* parent = nullptr, bool showInfo = false);
    ~ZTFaceImageWidget() override;

    void setTitleText(QString text);
    // Cuts a title ahead (while a page's pictures decode) without showing
    // it; setTitleText takes the cut while the title, room and font are
    // still those it was made for.
    void prepareTitle(const QString& text);
    void setLabText(QString text);
    QString getTitleText() const;
    QString getName() const;
    bool geteElidedText(QFont font, QString& text, int width);
    void setChNameText(QString text);
    void setSimilarityText(QString text);
    bool isSel() const;
    void setChkState(bool checked);
    void setChkVisible(bool visible);
    void setUploadSuccess(bool success);
    void setSelectRes(bool current);
    int kind() const { return m_kind; }
    // The tile as new for another record of its grid: its picture, nothing
    // ticked (no signal for the untick), not current nor pressed. The grid
    // sets the texts and ids again. With decoded, the picture as
    // ZTFacePicWidget::decodeAll decoded it.
    void reuse(const QByteArray& picture, const QImage* decoded = nullptr);
    Ui::ZTFaceImageWidget* form() const { return ui; }
    const QByteArray& picData() const { return m_picData; }
    ztPopMenuWidget* menu() const { return m_pMenu; }
    // How many times a look property changed (each change repolishes).
    int repolishCount() const { return m_nRepolish; }

    QVariant m_picId;
    bool m_bCurrent = false;
    qint64 m_objectId = -1;
    int m_listRow = 0;

public slots:
    void OnInfoClick();

signals:
    void picIsClick(QVariant id);
    void DoubleClicked(QVariant id);
    void sendChkStatus(int state);
    void SendCurPicStatus(ZTFaceImageWidget* tile, int state);
    void LeftbtnClicked();
    void OpenInfo(QVariant id);
    void setFaceInfoEdit();
    void setFaceInfoDelete();
    void setFaceInfoMoveTo();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The title cut to the label's width as laid out now: a tile is titled
    // before its grid lays it out, when the label still has its first width.
    void fitTitle();
    // geteElidedText, with the dots' width kept for the font.
    bool elide(const QFont& font, QString& text, int width);
    QString m_fullTitle;
    // What the title was last cut for.
    bool m_fitValid = false;
    int m_fitWidth = 0;
    QString m_fitTitle;
    QFont m_fitFont;
    QString m_fitShown;
    // prepareTitle's cut, and what it was made for.
    bool m_prepValid = false;
    bool m_prepElided = false;
    int m_prepWidth = 0;
    QString m_prepTitle;
    QFont m_prepFont;
    QString m_prepShown;
    bool m_dotsValid = false;
    int m_dotsWidth = 0;
    QFont m_dotsFont;
    // Sets a style-sheet property; repolishes only when the value changes.
    void setLook(const char* property, bool value);
    bool isPlaceholderPicture() const;

    int m_kind;
    Ui::ZTFaceImageWidget* ui;
    bool m_bLeftPressed = false;
    bool m_bShowInfo;
    bool m_bTitleElided = false;
    QByteArray m_picData;
    ztPopMenuWidget* m_pMenu = nullptr;
    QAction* m_pActMoveTo = nullptr;
    QAction* m_pActEdit = nullptr;
    QAction* m_pActDelete = nullptr;
    int m_nRepolish = 0;
};
