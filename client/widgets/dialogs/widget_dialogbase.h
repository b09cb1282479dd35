// Base of every dialog content. A content never closes its window itself: it
// emits doneRequest with its result, and the hosting Dialog_Base ends with
// that code (0 confirmed, -1 cancelled, 1 done, optionally with an object
// that the frame keeps for the caller; other values pass through).
#pragma once

#include <QWidget>

enum ResultType : int {
    ResultType_Confirm = 0,
    ResultType_Cancel = -1,
    ResultType_Done = 1,
};

Q_DECLARE_METATYPE(ResultType)

class Widget_DialogBase : public QWidget
{
    Q_OBJECT
public:
    explicit Widget_DialogBase(QWidget* parent = nullptr);
    Widget_DialogBase(QObject* owner, QWidget* parent);

    // A hook for contents; the frame never calls it.
    virtual void closeResponse() {}

    // The stored form of a password (44 characters of base64), or an empty
    // text for an empty secret or one longer than 32 UTF-8 bytes.
    static QString MEncrypt(const QString& text);
    static QString MDecrypt(const QString& text);

    QObject* owner() const { return m_owner; }

signals:
    void doneRequest(ResultType result, QObject* object);
    // The frame's close button enabled (true) or disabled (false).
    void doneClose(bool enabled);
    void setCloseBtnEnable(bool enabled);
    // Move the frame by the delta (contents the user drags).
    void moveMainWindowRequest(QPoint delta);

protected:
    // Lets a style sheet paint the content's background.
    void paintEvent(QPaintEvent* event) override;

private:
    QObject* m_owner = nullptr;
};
