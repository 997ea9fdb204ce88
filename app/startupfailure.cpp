/*
 * Shows a modal critical message box with one OK button.
 */
#include "startupfailure.h"

#include <QMessageBox>

void showStartupFailure(const QString& title, const QString& text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}
