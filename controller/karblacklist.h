#ifndef KARBLACKLIST_H
#define KARBLACKLIST_H

#include <QObject>

#include <vector>

class KarConnection;
class KarSearch;
class MediaDB;
class SongModel;
class VynDeviceControl;

// The black list part of the controller, the one owner of the list: the
// device holds the authoritative list and its switch, the model shows the
// list, and the catalogue filter hides listed songs from searches while the
// switch is on.  Local changes go to the device, as changes and never as a
// whole list, and to the filter at once; the device's reports replace them.
class KarBlackList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)

public:
    KarBlackList(VynDeviceControl& device, MediaDB& media, KarSearch& search,
                 const KarConnection& connection, QObject* parent = nullptr);
    ~KarBlackList() override;

    SongModel* model() const;
    // The device's switch as last reported.
    bool enabled() const;

public slots:
    void add(int num);
    void remove(int num);
    void clear();
    // Lists every song of the search result.
    void addSearchResult();
    // flags: VYN_SORTBY_ARTIST before VYN_SORTBY_TITLE; anything else by number.
    void sort(uint flags);
    // Asks the device to switch its list; enabled() follows its answer.
    void setEnabled(bool enabled);

signals:
    void enabledChanged(bool enabled);

private slots:
    void onDeviceList(const std::vector<int>& numbers);
    void onDeviceSwitch(bool enabled);
    void onCatalogueOpened();

private:
    // Sends the device what changed and brings the filter up to date;
    // cleared sends the clear command before the rest.
    void send(const std::vector<int>& added, const std::vector<int>& removed, bool cleared);

    VynDeviceControl& m_device;
    MediaDB& m_media;
    KarSearch& m_search;
    SongModel* m_model = nullptr;
    bool m_enabled = false;
};

#endif // KARBLACKLIST_H
