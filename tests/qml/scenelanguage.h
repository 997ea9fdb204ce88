#ifndef SCENELANGUAGE_H
#define SCENELANGUAGE_H

#include <QObject>
#include <QTranslator>

// Switches between English and the Russian catalogue the program ships,
// so that a test can lay the window out in both.  Like the program, which
// loads its catalogue before the scene, a test chooses the language before
// it creates the scene.
class SceneLanguage : public QObject
{
    Q_OBJECT
public:
    SceneLanguage() = default;
    ~SceneLanguage() override;

    // "ru" loads the Russian catalogue, anything else goes back to the
    // source texts.  False when the catalogue cannot be loaded.
    Q_INVOKABLE bool use(const QString &language);

private:
    QTranslator m_translator;
    bool m_installed = false;
};

#endif // SCENELANGUAGE_H
