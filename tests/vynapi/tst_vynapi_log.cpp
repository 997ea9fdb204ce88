// The client's log writer: one formatted line on standard error.
#include "vynapi.h"

#include <QTemporaryFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

class TestVynapiLog : public QObject
{
    Q_OBJECT
private slots:
    void writesOneLine();
};

void TestVynapiLog::writesOneLine()
{
    QTemporaryFile capture;
    QVERIFY(capture.open());
    fflush(stderr);
    const int saved = dup(fileno(stderr));
    QVERIFY(saved >= 0);
    QVERIFY(dup2(int(capture.handle()), fileno(stderr)) >= 0);

    int tag = 0;
    vyn_log_write(3, &tag, "state %d of %s", 4, "device");
    // The message is text: a percent sign in an argument stays as it is.
    vyn_log_write(0, nullptr, "%s", "100%s done %n");

    fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    capture.seek(0);
    QCOMPARE(capture.readAll(), QByteArray("state 4 of device\n100%s done %n\n"));
}

QTEST_GUILESS_MAIN(TestVynapiLog)
#include "tst_vynapi_log.moc"
