// Title bar of dialogs and pop-ups: icon, a floating centred title, the
// size-menu and maximise buttons (hidden until asked for) and the close
// button. Dragging it with the left button asks the frame to move.
#pragma once

#include <QFrame>
#include <QPoint>

class QAction;
class QLabel;
class QToolButton;
class SSToolButton;
class ztPopMenuWidget;

class Dialog_TitleBar : public QFrame
{
    Q_OBJECT
    // Read by the style sheet service, which sits below the widgets.
    Q_PROPERTY(int styleIndex READ getStyleIndex)
public:
    // Style index 0 shows the info icon, 1 the urgent-alarm icon, others none.
    Dialog_TitleBar(int styleIndex, QWidget* parent);

    void setTitle(const QString& title);
    QString title() const;
    void setTitleIcon(const QString& name);
    void hideInfo();
    void setCloseBtnEnabled(bool visible);
    void setMaxOrMinxBtnEnable(bool enable);
    void setMoreBtnVisble(bool visible);
    int getStyleIndex() const { return m_styleIndex; }
    bool isMaximised() const { return m_bMax; }

    QToolButton* closeButton() const { return m_pBtnClose; }
    QToolButton* sizeMenuButton() const { return m_pBtnMore; }
    SSToolButton* maxButton() const { return m_pBtnMax; }
    QAction* cifAction() const { return m_pAct1CIF; }
    QAction* cif4Action() const { return m_pAct4CIF; }
    QLabel* titleLabel() const { return m_pLabTitle; }
    QLabel* iconLabel() const { return m_pLabIcon; }

    QSize minimumSizeHint() const override { return QSize(0, 30); }

signals:
    void closeRequest();
    void moveWindowRequest(QPoint delta);
    void maxOrRestoredRequest(bool maximised);
    void onChangedDialogSize(int preset);

public slots:
    void setCloseStatus(bool enabled);
    void onBtnMaxMinClicked();
    void onCIFBtnClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeTitle();
    void showSizeMenu();
    void setMaxPicture(bool maximised);

    int m_styleIndex = 0;
    bool m_bMax = false;
    bool m_bDragging = false;
    QPoint m_lastPos;
    QPoint m_curPos;
    QLabel* m_pLabTitle = nullptr;
    QLabel* m_pLabIcon = nullptr;
    QToolButton* m_pBtnClose = nullptr;
    QToolButton* m_pBtnMore = nullptr;
    SSToolButton* m_pBtnMax = nullptr;
    ztPopMenuWidget* m_pSizeMenu = nullptr;
    QAction* m_pAct1CIF = nullptr;
    QAction* m_pAct4CIF = nullptr;
    QAction* m_pRememberedAction = nullptr;
};
