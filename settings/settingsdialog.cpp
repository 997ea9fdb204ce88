/*
 * Builds a settings window whose widgets mirror keys of a settings store in both directions. A
 * user action goes through the handlers set up in connectWidgets(): each writes its key with
 * store() and then emits the matching notify signal. A change of the store comes back through
 * settingChanged into load(), which refreshes just that key's widget with the widgets' signals
 * blocked. The constructor's order matters: the layout and combo entries must exist before the
 * first load, and the handlers are connected only after it.
 */
#include "settingsdialog.h"

#include "languages.h"

#include "ipaddressvalidator.h"
#include "karsettings.h"
#include "settingskeys.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QSpacerItem *expandingSpacer()
{
    return new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// There is no parent. The customize hint leaves only the title and the close button in the title
// bar.
SettingsDialog::SettingsDialog(KarSettings &settings)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_settings(settings)
    , m_ipEdit(new QLineEdit(this))
    , m_capitalizeCheck(new QCheckBox(tr("&Capitalize artist names"), this))
    , m_melodyCombo(new QComboBox(this))
    , m_popularityCheck(new QCheckBox(tr("&Popular songs first in search"), this))
    , m_languageGroup(new QButtonGroup(this))
    , m_themeCombo(new QComboBox(this))
    , m_restartNotice(new QLabel(tr("Application restart is required"), this))
{
    // One dialog lives as long as the application: closing only hides it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // buildLayout fills the combo boxes that load() depends on: setMelodyLevel checks count() and
    // setTheme searches item data.
    buildLayout();
    load();
    // Connected only now, so that showing the stored values is not taken
    // for a user choice.
    connectWidgets();
    // Each later change of a key refreshes only that key's widget. A key this dialog does not show
    // passes none of the shows() tests and changes nothing.
    connect(&m_settings, &KarSettings::settingChanged, this,
            [this](const QString &key) { load(key); });
}

void SettingsDialog::load(const QString &key)
{
    // An empty key means every key the dialog shows.
    const auto shows = [&key](const char *name) {
        return key.isEmpty() || key == QLatin1String(name);
    };
    // The store's own values are no choice of the user: nothing is
    // written back nor reported.
    const QSignalBlocker ip(m_ipEdit);
    const QSignalBlocker capitalize(m_capitalizeCheck);
    const QSignalBlocker melody(m_melodyCombo);
    const QSignalBlocker popularity(m_popularityCheck);
    const QSignalBlocker language(m_languageGroup);
    const QSignalBlocker theme(m_themeCombo);
    if (shows(SettingsKey::DeviceIp))
        setIpAddress(m_settings.read(QString::fromLatin1(SettingsKey::DeviceIp)).toString());
    if (shows(SettingsKey::CapitalizeArtists))
        setCapitalizeArtistNames(
            m_settings.read(QString::fromLatin1(SettingsKey::CapitalizeArtists)).toBool());
    if (shows(SettingsKey::MelodyLevel))
        setMelodyLevel(m_settings.read(QString::fromLatin1(SettingsKey::MelodyLevel)).toInt());
    if (shows(SettingsKey::SearchPopularity))
        setRankByPopularity(
            m_settings.read(QString::fromLatin1(SettingsKey::SearchPopularity)).toBool());
    if (shows(SettingsKey::Language))
        setLanguage(m_settings.read(QString::fromLatin1(SettingsKey::Language)).toInt());
    if (shows(SettingsKey::Theme))
        setTheme(m_settings.read(QString::fromLatin1(SettingsKey::Theme)).toString());
}

void SettingsDialog::store(const char *key, const QVariant &value)
{
    // Every handler writes through here, turning the key constant into the store's QString key.
    m_settings.setValue(QString::fromLatin1(key), value);
}

void SettingsDialog::buildLayout()
{
    auto *layout = new QVBoxLayout(this);

    m_ipEdit->setObjectName(QStringLiteral("ipAddressEdit"));
    // Parented to the edit, so the validator is deleted with it.
    m_ipEdit->setValidator(new IpAddressValidator(m_ipEdit));
    auto *ipLabel = new QLabel(tr("IP &Address:"), this);
    // The label's mnemonic focuses the edit.
    ipLabel->setBuddy(m_ipEdit);
    auto *ipRow = new QHBoxLayout;
    ipRow->addWidget(ipLabel);
    ipRow->addWidget(m_ipEdit);
    layout->addLayout(ipRow);

    m_capitalizeCheck->setObjectName(QStringLiteral("capitalizeCheck"));
    auto *capitalizeRow = new QHBoxLayout;
    capitalizeRow->addItem(expandingSpacer());
    capitalizeRow->addWidget(m_capitalizeCheck);
    layout->addLayout(capitalizeRow);

    m_melodyCombo->setObjectName(QStringLiteral("melodyCombo"));
    // The entry index is the stored level: 0 Mute, 1 Low, 2 Normal, 3 Loud. Reordering the entries
    // changes what stored numbers mean.
    m_melodyCombo->addItems({tr("Mute"), tr("Low"), tr("Normal"), tr("Loud")});
    auto *melodyLabel = new QLabel(tr("Melody &volume:"), this);
    melodyLabel->setBuddy(m_melodyCombo);
    auto *melodyRow = new QHBoxLayout;
    melodyRow->addWidget(melodyLabel);
    melodyRow->addWidget(m_melodyCombo);
    layout->addLayout(melodyRow);

    // Equal matches of a search come most sung first: the device's top
    // list, this computer's history and the favourites.
    m_popularityCheck->setObjectName(QStringLiteral("popularityCheck"));
    auto *popularityRow = new QHBoxLayout;
    popularityRow->addItem(expandingSpacer());
    popularityRow->addWidget(m_popularityCheck);
    layout->addLayout(popularityRow);

    // The language names stay in their own language, so that a user who
    // cannot read the current one still finds theirs.
    auto *russian = new QRadioButton(QStringLiteral("&Русский"), this);
    auto *english = new QRadioButton(QStringLiteral("&English"), this);
    russian->setObjectName(QStringLiteral("russianButton"));
    english->setObjectName(QStringLiteral("englishButton"));
    // Button ids are the AppLanguage values, so checkedId() and idClicked report the stored
    // language number directly.
    m_languageGroup->addButton(russian, int(AppLanguage::Russian));
    m_languageGroup->addButton(english, int(AppLanguage::English));
    auto *languageLabel = new QLabel(tr("&Language:"), this);
    // The mnemonic focuses the Russian button, whichever button is checked.
    languageLabel->setBuddy(russian);
    auto *languageButtons = new QVBoxLayout;
    languageButtons->addWidget(russian);
    languageButtons->addWidget(english);
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addLayout(languageButtons);
    layout->addLayout(languageRow);

    m_themeCombo->setObjectName(QStringLiteral("themeCombo"));
    // The item data holds the stored theme string, which does not change with the translated
    // label.
    m_themeCombo->addItem(tr("White"), QStringLiteral("white"));
    m_themeCombo->addItem(tr("Black"), QStringLiteral("black"));
    auto *themeLabel = new QLabel(tr("&Theme:"), this);
    themeLabel->setBuddy(m_themeCombo);
    auto *themeRow = new QHBoxLayout;
    themeRow->addWidget(themeLabel);
    themeRow->addWidget(m_themeCombo);
    layout->addLayout(themeRow);

    m_restartNotice->setObjectName(QStringLiteral("restartNotice"));
    m_restartNotice->setStyleSheet(QStringLiteral("QLabel { color: red }"));
    m_restartNotice->setAlignment(Qt::AlignCenter);
    // Stays hidden until a language button is clicked.
    m_restartNotice->hide();
    layout->addWidget(m_restartNotice);

    auto *okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    // Closing only hides the dialog. Every choice has already been stored by then, so there is
    // nothing to confirm or cancel.
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addItem(expandingSpacer());
    buttonRow->addWidget(okButton);
    layout->addLayout(buttonRow);
}

void SettingsDialog::connectWidgets()
{
    // The validator lets editing finish only on a complete address.
    connect(m_ipEdit, &QLineEdit::editingFinished, this, [this] {
        // The text is already canonical here, since fixup() removed any leading zeros before the
        // edit could finish.
        store(SettingsKey::DeviceIp, m_ipEdit->text());
        emit ipAddressChanged(m_ipEdit->text());
    });
    // clicked fires only on user action, never on setChecked(), so the stored value is not written
    // back through this handler.
    connect(m_capitalizeCheck, &QCheckBox::clicked, this, [this](bool checked) {
        store(SettingsKey::CapitalizeArtists, checked);
        emit capitalizeArtistNamesChanged(checked);
    });
    // currentIndexChanged also fires on programmatic changes, which is why load() blocks this
    // combo.
    connect(m_melodyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                store(SettingsKey::MelodyLevel, index);
                emit melodyLevelChanged(index);
            });
    connect(m_popularityCheck, &QCheckBox::clicked, this, [this](bool checked) {
        store(SettingsKey::SearchPopularity, checked);
        emit rankByPopularityChanged(checked);
    });
    // idClicked fires even when the already checked button is clicked again. That shows the notice
    // and stores the same number once more.
    connect(m_languageGroup, &QButtonGroup::idClicked, this, [this](int id) {
        showRestartNotice();
        store(SettingsKey::Language, id);
        emit languageChanged(id);
    });
    // The scene follows the stored theme at once: no restart.
    connect(m_themeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                // The stored value is the item data, such as "white", not the translated label.
                const QString theme = m_themeCombo->itemData(index).toString();
                store(SettingsKey::Theme, theme);
                emit themeChanged(theme);
            });
}

void SettingsDialog::showRestartNotice()
{
    // Once shown it stays: restoring the earlier choice does not undo the
    // need to restart if the user changed it twice in between.
    m_restartNotice->show();
}

QString SettingsDialog::ipAddress() const
{
    return m_ipEdit->text();
}

bool SettingsDialog::capitalizeArtistNames() const
{
    return m_capitalizeCheck->isChecked();
}

int SettingsDialog::melodyLevel() const
{
    return m_melodyCombo->currentIndex();
}

bool SettingsDialog::rankByPopularity() const
{
    return m_popularityCheck->isChecked();
}

int SettingsDialog::language() const
{
    // Returns -1 when no button is checked, for example when the stored number matched no button.
    return m_languageGroup->checkedId();
}

QString SettingsDialog::theme() const
{
    return m_themeCombo->currentData().toString();
}

void SettingsDialog::setIpAddress(const QString &value)
{
    m_ipEdit->setText(value);
}

void SettingsDialog::setCapitalizeArtistNames(bool value)
{
    m_capitalizeCheck->setChecked(value);
}

void SettingsDialog::setMelodyLevel(int value)
{
    // A level outside the four entries would leave the combo box without a
    // current entry and report -1 as the new default melody level.
    if (value < 0 || value >= m_melodyCombo->count())
        return;
    // Called outside load(), this fires currentIndexChanged, so the level is stored and emitted.
    // Setting the index that is already current emits nothing.
    m_melodyCombo->setCurrentIndex(value);
}

void SettingsDialog::setRankByPopularity(bool value)
{
    m_popularityCheck->setChecked(value);
}

void SettingsDialog::setLanguage(int value)
{
    // button() gives null for an unknown id. In the exclusive group, checking one button unchecks
    // the other.
    if (QAbstractButton *button = m_languageGroup->button(value))
        button->setChecked(true);
}

void SettingsDialog::setTheme(const QString &value)
{
    const int index =
        m_themeCombo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // As with the melody combo, a call outside load() that changes the index also stores and emits
    // the theme.
    m_themeCombo->setCurrentIndex(index < 0 ? 0 : index);
}
