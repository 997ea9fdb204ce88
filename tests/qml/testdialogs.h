#ifndef TESTDIALOGS_H
#define TESTDIALOGS_H

#include "kardialogs.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The controller's questions answered by the scene tests ("dialogs"): each
// question asked is kept in `asked`, and the answers are what a case set.
class TestDialogs : public QObject, public KarDialogs
{
    Q_OBJECT
    Q_PROPERTY(bool confirmAnswer MEMBER m_confirmAnswer)
    Q_PROPERTY(QVariantMap userNameAnswer MEMBER m_userNameAnswer)
    Q_PROPERTY(QStringList asked MEMBER m_asked)
public:
    using QObject::QObject;

    bool confirm(const QString& question) override;
    QVariantMap askForUserName(const QString& question) override;

    // The answers back to yes and a cancelled name, and nothing asked.
    Q_INVOKABLE void reset();

private:
    bool m_confirmAnswer = true;
    QVariantMap m_userNameAnswer;
    QStringList m_asked;
};

#endif // TESTDIALOGS_H
