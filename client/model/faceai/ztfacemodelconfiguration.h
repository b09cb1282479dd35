// The recognition model of each channel of one device, as a table: channel,
// face recognition model, face detection model and the recognition switch
// (the only value the operator changes). The registry makes one and shares it.
#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

struct Configuration {
    QString channel;
    QString face_recognition;
    QString face_detection;
    bool enable_face_recognition = false;
    // The device named the channel by a number: it goes back as that number,
    // so a save never rewrites the device's row with a text.
    bool channelIsNumber = false;
};

class ZTFaceModelConfiguration : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kEnabledRole = Qt::UserRole + 1;

    explicit ZTFaceModelConfiguration(QObject* parent = nullptr);
    ~ZTFaceModelConfiguration() override;

    // Takes the rows over (and deletes the ones held).
    void initData(QList<Configuration*> rows);
    QList<Configuration*> rows() const { return m_rows; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<Configuration*> m_rows;
    QStringList m_header;
};
