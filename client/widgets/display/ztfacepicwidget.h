// A picture shown scaled over the whole widget: face pictures, playback
// tiles, the About box's program icon. The owner assigns the encoded bytes
// to m_picData (and m_bPlayMark for a recording) and calls update(). The
// bytes come from a device or a file, so they are decoded through the bounded
// decoder: only the formats the owner accepts (JPEG and PNG unless set), only
// after the declared size passed the bound; bytes that do not decode paint
// nothing. Decoding happens once per new bytes, not on every paint.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QVector>
#include <QWidget>

class ZTFacePicWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ZTFacePicWidget(QWidget* parent = nullptr);
    ~ZTFacePicWidget() override;

    // Assigns m_picData and decodes it at once; true when it held a picture.
    // Call update() to repaint.
    bool setPicData(const QByteArray& data);
    // The decoded form of m_picData (decoded now when the bytes changed).
    const QImage& picture();
    // The formats accepted (zt::PictureFormat bits).
    void setPictureFormats(int formats);
    // A decoded picture larger than this is kept scaled down to it (it is
    // only ever painted into the widget); an empty size keeps it whole.
    void setKeptSize(const QSize& size);
    // With on, the widget says it paints every pixel itself while it holds
    // an opaque picture set through setPicData or setDecodedPicData, so the
    // widgets behind it are not painted under it. For owners that never
    // assign m_picData directly.
    void setOpaqueWhenFilled(bool on);
    // How many times bytes were decoded (each new m_picData once).
    int decodeCount() const { return m_nDecodes; }

    // A page of pictures decoded at once, spread over the thread pool's free
    // threads and this one, as setPicData would decode each (the default
    // formats, no kept size): a null image for bytes that do not decode.
    static QVector<QImage> decodeAll(const QList<QByteArray>& pictures);
    // Assigns m_picData with its picture already decoded by decodeAll.
    void setDecodedPicData(const QByteArray& data, const QImage& picture);

    QByteArray m_picData;
    bool m_bPlayMark = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void decodeIfChanged();
    void updateOpaque();

    QImage m_picture;
    // The bytes m_picture was decoded from (shares m_picData's buffer).
    QByteArray m_decodedFrom;
    bool m_bDecoded = false;
    int m_formats;
    QSize m_keptSize;
    int m_nDecodes = 0;
    bool m_opaqueWhenFilled = false;
};
