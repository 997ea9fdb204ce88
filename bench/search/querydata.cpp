/*
 * Reads and writes benchmark query files of one tab-separated query per line; queryLine writes the
 * form that readQueries reads back.
 */
#include "querydata.h"

#include <QFile>

bool readQueries(const QString &path, QVector<BenchQuery> *queries, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        ++lineNumber;
        // Both line-end bytes are stripped, so files with CRLF line ends read the same.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> fields = line.split('\t');
        bool ok = true;
        BenchQuery q;
        if (fields.size() >= 2 && fields.size() <= 3) {
            q.kind = QString::fromUtf8(fields[0]);
            q.text = fields[1];
            if (fields.size() == 3)
                q.expected = fields[2].toInt(&ok);
        }
        // A third field must be a whole number; an explicit 0 passes and means no expected song.
        // The message gives the 1-based line number, and queries read before it stay in *queries.
        if (fields.size() < 2 || fields.size() > 3 || !ok || q.kind.isEmpty()) {
            *error = QStringLiteral("%1:%2: expected CLASS<TAB>QUERY[<TAB>SONG]")
                         .arg(path)
                         .arg(lineNumber);
            return false;
        }
        queries->append(q);
    }
    return true;
}

QByteArray queryLine(const BenchQuery &query)
{
    QByteArray line = query.kind.toUtf8() + '\t' + query.text;
    // A zero number is left out and two fields are written, which readQueries reads back as 0.
    if (query.expected != 0)
        line += '\t' + QByteArray::number(query.expected);
    return line + '\n';
}
