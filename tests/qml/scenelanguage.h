#ifndef SCENELANGUAGE_H
#define SCENELANGUAGE_H

#include <QObject>
#include <QPointer>
#include <QTranslator>

class QQmlEngine;

// Switches the scene under test between English and the Russian catalogue
// the program ships, so that a test can lay the window out in both.
class SceneLanguage : public QObject
{
    Q_OBJECT
public:
    explicit SceneLanguage(QQmlEngine *engine);
    ~SceneLanguage() override;

    // "ru" loads the Russian catalogue, anything else goes back to the
    // source texts.  False when the catalogue cannot be loaded.
    Q_INVOKABLE bool use(const QString &language);

private:
    QPointer<QQmlEngine> m_engine;
    QTranslator m_translator;
    bool m_installed = false;
};

#endif // SCENELANGUAGE_H
