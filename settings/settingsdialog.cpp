#include "settingsdialog.h"

#include "languages.h"

#include "ipaddressvalidator.h"
#include "karsettings.h"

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
    buildLayout();
    setTheme(m_settings.read(QStringLiteral("main/theme")).toString());
    // Connected only now, so that restoring the stored theme is not taken
    // for a user choice.
    connectWidgets();
}

void SettingsDialog::buildLayout()
{
    auto *layout = new QVBoxLayout(this);

    m_ipEdit->setObjectName(QStringLiteral("ipAddressEdit"));
    m_ipEdit->setValidator(new IpAddressValidator(m_ipEdit));
    auto *ipLabel = new QLabel(tr("IP &Address:"), this);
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
    m_languageGroup->addButton(russian, int(AppLanguage::Russian));
    m_languageGroup->addButton(english, int(AppLanguage::English));
    auto *languageLabel = new QLabel(tr("&Language:"), this);
    languageLabel->setBuddy(russian);
    auto *languageButtons = new QVBoxLayout;
    languageButtons->addWidget(russian);
    languageButtons->addWidget(english);
    auto *languageRow = new QHBoxLayout;
    languageRow->addWidget(languageLabel);
    languageRow->addLayout(languageButtons);
    layout->addLayout(languageRow);

    m_themeCombo->setObjectName(QStringLiteral("themeCombo"));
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
    m_restartNotice->hide();
    layout->addWidget(m_restartNotice);

    auto *okButton = new QPushButton(tr("OK"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addItem(expandingSpacer());
    buttonRow->addWidget(okButton);
    layout->addLayout(buttonRow);
}

void SettingsDialog::connectWidgets()
{
    // The validator lets editing finish only on a complete address.
    connect(m_ipEdit, &QLineEdit::editingFinished, this,
            [this] { emit ipAddressChanged(m_ipEdit->text()); });
    connect(m_capitalizeCheck, &QCheckBox::clicked, this,
            &SettingsDialog::capitalizeArtistNamesChanged);
    connect(m_melodyCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SettingsDialog::melodyVolumeChanged);
    connect(m_popularityCheck, &QCheckBox::clicked, this, &SettingsDialog::rankByPopularityChanged);
    connect(m_languageGroup, &QButtonGroup::idClicked, this, [this](int id) {
        showRestartNotice();
        emit languageChanged(id);
    });
    connect(m_themeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) {
                showRestartNotice();
                emit themeChanged(m_themeCombo->itemData(index).toString());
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

int SettingsDialog::melodyVolume() const
{
    return m_melodyCombo->currentIndex();
}

bool SettingsDialog::rankByPopularity() const
{
    return m_popularityCheck->isChecked();
}

int SettingsDialog::language() const
{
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

void SettingsDialog::setMelodyVolume(int value)
{
    // A level outside the four entries would leave the combo box without a
    // current entry and report -1 as the new default melody level.
    if (value < 0 || value >= m_melodyCombo->count())
        return;
    m_melodyCombo->setCurrentIndex(value);
}

void SettingsDialog::setRankByPopularity(bool value)
{
    m_popularityCheck->setChecked(value);
}

void SettingsDialog::setLanguage(int value)
{
    if (QAbstractButton *button = m_languageGroup->button(value))
        button->setChecked(true);
}

void SettingsDialog::setTheme(const QString &value)
{
    const int index =
        m_themeCombo->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_themeCombo->setCurrentIndex(index < 0 ? 0 : index);
}
