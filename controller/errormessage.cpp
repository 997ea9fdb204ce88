#include "errormessage.h"

#include <QCoreApplication>

QString formatErrorMessage(const QString& message, int code)
{
    // The texts keep the translation context they have always had.
    QString text = QCoreApplication::translate(
                       "KarCtrl", "%1\nShould the error persist, please contact technical support.")
                       .arg(message);
    if (code != 0)
        text += QCoreApplication::translate("KarCtrl", "\n\nError code: %1.").arg(code);
    return text;
}
