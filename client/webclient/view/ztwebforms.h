// What the built-in client draws its settings pages from, published on the
// web channel beside the bridge: the parameter forms as JSON, the texts the
// client shows, the bound device's channel names and the choices that
// depend on a record. Plain data: it never reaches the device.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>

#include <functional>

class ztWebForms : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QJsonObject forms READ forms CONSTANT)
    Q_PROPERTY(QJsonObject texts READ texts CONSTANT)
    Q_PROPERTY(QJsonArray channels READ channels CONSTANT)
    Q_PROPERTY(int startTimeout READ startTimeout CONSTANT)
    Q_PROPERTY(QString deviceName READ deviceName CONSTANT)
    Q_PROPERTY(bool pirSupported READ pirSupported CONSTANT)
    Q_PROPERTY(QJsonArray zeroPositions READ zeroPositions CONSTANT)
public:
    // The device's name and its channel names as the program shows them;
    // pirSupported: its login announces PIR sensors.
    ztWebForms(const QString& deviceName, const QStringList& channels, bool pirSupported, QObject* parent);

    QJsonObject forms() const { return m_forms; }
    QJsonObject texts() const { return m_texts; }
    QJsonArray channels() const { return m_channels; }
    QString deviceName() const { return m_deviceName; }
    bool pirSupported() const { return m_pirSupported; }
    // By zero channel layout code: the mosaic positions this device's channels use.
    QJsonArray zeroPositions() const;
    // How long the client waits for the device's login reply (the window's start time-out).
    int startTimeout() const;
    // The numbers of the language table the built-in client's pages show.
    static const QList<int>& clientTexts();
    // Which paths the operator chose in this window's own file chooser.
    void setChosenFileCheck(std::function<bool(const QString&)> chosen) { m_chosen = std::move(chosen); }
    // A PEM text of at most `bytes` bytes from a file: {"ok": true, "text": t}
    // or {"ok": false, "error": text number}.
    static QJsonObject readPemFile(const QString& path, int bytes);

public slots:
    // The choices of a record-dependent key: [{"value": n, "text": t}, ...].
    QJsonArray choices(int dynamic, const QJsonObject& record, int index) const;
    // An address member (4, 6 or 16 bytes) as text, and the member with a
    // typed address written into it in the same shape.
    QString addressText(const QJsonValue& value, int bytes) const;
    // {"ok": true, "value": the value with the address written} or {"ok": false}
    // (a null value reaches the page as an empty array).
    QJsonObject addressValue(const QString& text, int bytes, const QJsonValue& value) const;
    // A PEM text from a file chosen in this window's chooser (readPemFile);
    // any other path is refused unread.
    QJsonObject pemText(const QString& path, int bytes) const;

private:
    QJsonObject m_forms;
    QJsonObject m_texts;
    QJsonArray m_channels;
    QString m_deviceName;
    bool m_pirSupported = false;
    std::function<bool(const QString&)> m_chosen;
};
