/*
 * Answers the controller's questions with values a case preset, logging each question in `asked`,
 * prefixed by the asking method's name.
 */
#include "testdialogs.h"

bool TestDialogs::confirm(const QString& question)
{
    m_asked.append(QStringLiteral("confirm: ") + question);
    return m_confirmAnswer;
}

QVariantMap TestDialogs::askForUserName(const QString& question)
{
    m_asked.append(QStringLiteral("askForUserName: ") + question);
    // An unset answer counts as a cancelled name dialog.
    if (m_userNameAnswer.isEmpty())
        return {{QStringLiteral("accepted"), false}, {QStringLiteral("text"), QString()}};
    return m_userNameAnswer;
}

void TestDialogs::reset()
{
    m_confirmAnswer = true;
    m_userNameAnswer.clear();
    m_asked.clear();
}
