// A text shown as a QR code (libqrencode: level H, 8-bit mode, case kept,
// at least version 2), drawn edge to edge into a 90 by 90 white square; and
// the small dialog content that shows one device ID with its code.
#pragma once

#include "widget_dialogbase.h"

class QLineEdit;

class QBarcode : public QWidget
{
    Q_OBJECT
public:
    explicit QBarcode(QWidget* parent = nullptr);
    ~QBarcode() override;

    void setString(const QString& text);
    QString text() const { return m_text; }
    // Modules per side of the current code; 0 without one.
    int modules() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QWidget* drawingArea() const { return m_pArea; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    void* m_pCode = nullptr; // the library's QRcode, owned
    QWidget* m_pArea = nullptr;
};

class Widget_QBarcode : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit Widget_QBarcode(QWidget* parent = nullptr);
    void InitWindows(const QString& id);
    QBarcode* barcode() const { return m_pQBarcode; }

private:
    QLineEdit* m_pP2PShowEdit = nullptr;
    QBarcode* m_pQBarcode = nullptr;
};
