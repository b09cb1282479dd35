// A tab of a row of tabs (devices of a page, or sub-pages): a name and a
// small close icon in a frame whose look follows the dynamic properties
// "hover", "selected" and "pressed" of the application style sheet.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class SSToolButton;

class ZTFaceDevBtn : public QFrame
{
    Q_OBJECT
public:
    explicit ZTFaceDevBtn(QWidget* parent = nullptr);

    void setName(const QString& name);
    QString name() const { return m_name; }
    void setNameDirection(Qt::Alignment alignment);
    void setWordWrap(bool wrap);
    void hideClose();
    // force re-applies a state the tab already has.
    void setSelectedEx(bool selected, bool force);
    bool isSelectedEx() const { return m_bSelected; }
    QLabel* nameLabel() const { return m_pLabName; }

public slots:
    void updateBtnName(int count);

signals:
    void btnClicked();
    void closeTabReq();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void repolish();

    QLabel* m_pLabName = nullptr;
    SSToolButton* m_pBtnClose = nullptr;
    QString m_name;
    bool m_bSelected = false;
    bool m_bArmed = false;
};
