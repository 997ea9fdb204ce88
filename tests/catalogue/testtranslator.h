#ifndef TESTTRANSLATOR_H
#define TESTTRANSLATOR_H

#include <QHash>
#include <QPair>
#include <QString>
#include <QTranslator>

// A translation catalogue made in the test: answers only the (context,
// source) pairs it was given, so a text looked up in the wrong context stays
// untranslated and the test notices.
class TestTranslator : public QTranslator
{
public:
    void add(const char *context, const char *source, const QString &translation)
    {
        m_texts.insert(qMakePair(QByteArray(context), QByteArray(source)), translation);
    }

    bool isEmpty() const override { return m_texts.isEmpty(); }

    QString translate(const char *context, const char *source, const char * = nullptr,
                      int = -1) const override
    {
        return m_texts.value(qMakePair(QByteArray(context), QByteArray(source)));
    }

private:
    QHash<QPair<QByteArray, QByteArray>, QString> m_texts;
};

#endif // TESTTRANSLATOR_H
