/*
 * Installs a loaded Russian translator on the application, and takes off whatever was installed
 * before, both on each use() and when destroyed.
 */
#include "scenelanguage.h"

#include <QCoreApplication>

SceneLanguage::~SceneLanguage()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

bool SceneLanguage::use(const QString &language)
{
    if (m_installed) {
        QCoreApplication::removeTranslator(&m_translator);
        m_installed = false;
    }
    if (language != QLatin1String("ru"))
        return true;
    if (!m_translator.load(QStringLiteral(":/lang_ru")))
        return false;
    m_installed = QCoreApplication::installTranslator(&m_translator);
    return m_installed;
}
