// KarBlackList: the black list, kept the same on the device, in the
// catalogue filter and in its model.
#include "karblacklist.h"

#include "karconnection.h"
#include "karsearch.h"
#include "mediadb.h"
#include "songmodel.h"
#include "vyndevicecontrol.h"

KarBlackList::KarBlackList(VynDeviceControl& device, MediaDB& media, KarSearch& search,
                           const KarConnection& connection, QObject* parent)
    : QObject(parent)
    , m_device(device)
    , m_media(media)
    , m_search(search)
    , m_model(new SongModel(this, &media))
{
    connect(&device, &VynDeviceControl::blackListChanged, this, &KarBlackList::onDeviceList);
    connect(&device, &VynDeviceControl::blackListStateChanged, this, &KarBlackList::onDeviceSwitch);
    connect(&connection, &KarConnection::restarting, m_model, &SongModel::clear);
    connect(&connection, &KarConnection::catalogueOpened, this, &KarBlackList::onCatalogueOpened);
}

KarBlackList::~KarBlackList()
{
    // The model reads the catalogue while it goes, which outlives this part.
    delete m_model;
}

SongModel* KarBlackList::model() const
{
    return m_model;
}

bool KarBlackList::enabled() const
{
    return m_enabled;
}

void KarBlackList::onCatalogueOpened()
{
    m_model->clear();
    m_device.blackListFetch();
    m_device.blackListStateFetch();
    // The device's list follows; until then nothing is hidden.
    m_media.setBlackList({});
}

void KarBlackList::onDeviceList(const std::vector<int>& numbers)
{
    m_model->setItems(numbers);
    m_media.setBlackList(numbers);
    m_media.setBlackListState(!numbers.empty());
    m_search.repeatSearch();
}

void KarBlackList::onDeviceSwitch(bool enabled)
{
    m_enabled = enabled;
    m_media.setBlackListState(enabled);
    m_search.repeatSearch();
    emit enabledChanged(enabled);
}

void KarBlackList::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    // The switch and the signal follow the device's answer.
    m_device.blackListEnable(enabled);
    m_device.blackListStateFetch();
}

void KarBlackList::send(const std::vector<int>& added, const std::vector<int>& removed,
                        bool cleared)
{
    // Only the change goes to the device: the list here may be stale or
    // not yet fetched, and the device's list holds what other remotes did
    // meanwhile.  Its next report replaces the model.
    if (cleared)
        m_device.blackListClear();
    m_device.blackListRemove(removed);
    m_device.blackListAdd(added);
    m_media.setBlackList(m_model->songNumbers());
    m_media.setBlackListState(m_enabled);
    // The device leaves listed songs out of its top list.
    m_device.queryTopList();
}

void KarBlackList::add(int num)
{
    m_model->addItems({num});
    m_search.dropSong(num);
    send({num}, {}, false);
}

void KarBlackList::remove(int num)
{
    m_model->removeNumber(num);
    send({}, {num}, false);
    m_search.repeatSearch();
}

void KarBlackList::clear()
{
    m_model->clear();
    send({}, {}, true);
    m_search.repeatSearch();
}

void KarBlackList::addSearchResult()
{
    const std::vector<int> numbers = m_search.resultNumbers();
    m_model->addItems(numbers);
    send(numbers, {}, false);
    m_search.clearResult(int(numbers.size()));
}

void KarBlackList::sort(uint flags)
{
    if (flags & VYN_SORTBY_ARTIST)
        m_model->setIndexBuildType(SongModel::IndexByArtist);
    else if (flags & VYN_SORTBY_TITLE)
        m_model->setIndexBuildType(SongModel::IndexByTitle);
    else
        m_model->setIndexBuildType(SongModel::IndexByNumber);
}
