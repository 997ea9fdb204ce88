// The two modal questions.  Both run a nested event loop, so device events
// keep arriving while they are open.  The texts keep the translation
// contexts they had when the controller built these boxes itself.
#include "widgetdialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

bool WidgetDialogs::confirm(const QString& question)
{
    QMessageBox box;
    // A question may quote a song's title or a singer's name: plain text.
    box.setTextFormat(Qt::PlainText);
    box.setText(question);
    box.setWindowTitle(QStringLiteral("VYN Manager"));
    QPushButton* yes = box.addButton(QObject::tr("Yes"), QMessageBox::YesRole);
    box.addButton(QObject::tr("No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

QVariantMap WidgetDialogs::askForUserName(const QString& question)
{
    QDialog dialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                                Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    dialog.setModal(true);

    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(question, &dialog);
    label->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(&dialog);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit);

    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* okButton = new QPushButton(QCoreApplication::translate("KarCtrl", "&OK"), &dialog);
    okButton->setDefault(true);
    auto* cancelButton =
        new QPushButton(QCoreApplication::translate("KarCtrl", "&Cancel"), &dialog);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    QObject::connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancelButton, &QPushButton::clicked, &dialog, &QDialog::reject);

    edit->setFocus();
    const int result = dialog.exec();

    QVariantMap answer;
    answer.insert(QStringLiteral("accepted"), result == QDialog::Accepted);
    answer.insert(QStringLiteral("text"), edit->text());
    return answer;
}
