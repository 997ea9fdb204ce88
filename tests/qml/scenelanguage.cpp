#include "scenelanguage.h"

#include <QCoreApplication>
#include <QQmlEngine>

SceneLanguage::SceneLanguage(QQmlEngine *engine)
    : m_engine(engine)
{
}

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
    bool loaded = true;
    if (language == QLatin1String("ru")) {
        loaded = m_translator.load(QStringLiteral(":/lang_ru"));
        if (loaded)
            m_installed = QCoreApplication::installTranslator(&m_translator);
    }
    if (m_engine)
        m_engine->retranslate();
    return loaded;
}
