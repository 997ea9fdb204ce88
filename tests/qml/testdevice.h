#ifndef TESTDEVICE_H
#define TESTDEVICE_H

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <vector>

class DevSimProcess;
class KarCtrl;

// The simulated device of the scene tests as the scene sees it ("device"):
// the lines it received since a mark, a wait for a line, and its control
// commands, of which send(line) makes it report something to the
// controller.  `songs` are the catalogue's song numbers, ascending, for a
// case that needs real songs.  The test files share the device and the
// controller: reset() brings both to a known state through the controller.
// offerDevices() hands the controller's chooser the rows a search that
// reached several devices would report.
class TestDevice : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList songs READ songs CONSTANT)
    Q_PROPERTY(QVariantList longSongs READ longSongs CONSTANT)
    Q_PROPERTY(QVariantList markupSongs READ markupSongs CONSTANT)
    Q_PROPERTY(QString markup READ markup CONSTANT)
    Q_PROPERTY(QString address READ address CONSTANT)
public:
    TestDevice(DevSimProcess& sim, KarCtrl& ctrl, const QString& address, const QString& markup,
               QObject* parent = nullptr);

    // Songs of the catalogue whose title and artist are long Russian texts
    // (for layout), and songs whose title and artist are `markup`, an image
    // pointing at the scene tests' fetch listener.
    void setSpecialSongs(const std::vector<int>& longSongs, const std::vector<int>& markupSongs);

    QVariantList songs() const { return m_songs; }
    QVariantList longSongs() const { return m_longSongs; }
    QVariantList markupSongs() const { return m_markupSongs; }
    QString markup() const { return m_markup; }
    QString address() const { return m_address; }

    // How many lines the device has received so far.
    Q_INVOKABLE int mark() const;
    // The lines received from the mark on, without the connection's
    // keep-alive ("player-state" alone), which comes every 10 s whatever a
    // case does.
    Q_INVOKABLE QStringList linesSince(int mark) const;
    // What the controller sent from the mark on, every line of it: asks
    // the device's song counter and returns the lines before that question
    // once it arrived (the connection keeps the order), without the
    // keep-alive.  Empty when the question did not arrive in 10 s.
    Q_INVOKABLE QStringList sentSince(int mark) const;
    // Waits, serving events, until a line from the mark on starts with
    // prefix; false after timeoutMs.
    Q_INVOKABLE bool waitForLine(const QString& prefix, int mark, int timeoutMs = 10000) const;
    // The device sends line to every connection, as if it reported it.
    Q_INVOKABLE bool send(const QString& line);
    // Any other control command of the simulated device ("karaoke off").
    Q_INVOKABLE bool control(const QString& command);
    // Stops the player, empties the queue and the black list and switches
    // the black list off, through the controller, and waits until the
    // device has reported each back; then forgets the undo steps.  False
    // when the device did not report within timeoutMs.
    Q_INVOKABLE bool reset(int timeoutMs = 20000);
    // The controller's list of devices found ("karctrl.devices") is set to
    // rows of {name, address}, as a search that reached them reports it.
    // False, with the list unchanged, for a row without an address.
    Q_INVOKABLE bool offerDevices(const QVariantList& rows);

private:
    DevSimProcess& m_sim;
    KarCtrl& m_ctrl;
    QString m_address;
    QVariantList m_songs;
    QVariantList m_longSongs;
    QVariantList m_markupSongs;
    QString m_markup;
};

#endif // TESTDEVICE_H
