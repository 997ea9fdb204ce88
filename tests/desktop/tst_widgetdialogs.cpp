// The Widgets boxes behind the controller's two questions: what they show
// and what they answer for each way of closing them.
#include "widgetdialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `act` on the next modal dialog that opens.
void onNextModal(std::function<void(QWidget*)> act)
{
    // The timer polls every 10 ms because the dialog is opened by a blocking call made after this
    // returns. When a modal widget exists, the timer stops, schedules its own deletion and only
    // then runs act, so act runs at most once per call. If no modal widget ever appears, the timer
    // keeps polling.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            act(modal);
        }
    });
    timer->start();
}

// Matches the exact button text, including any '&' mnemonic marker, which is why the rows use
// "&OK" and "&Cancel". It returns nullptr when no button matches, and the callers then click
// nothing.
QPushButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class TestWidgetDialogs : public QObject
{
    Q_OBJECT
private slots:
    void confirmAnswers_data();
    void confirmAnswers();
    void askForUserName_data();
    void askForUserName();
};

void TestWidgetDialogs::confirmAnswers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << "Yes" << true;
    QTest::newRow("no") << "No" << false;
    // An empty button name means closing with Escape, which must answer false, the same as No.
    QTest::newRow("escape") << "" << false;
}

void TestWidgetDialogs::confirmAnswers()
{
    QFETCH(QString, button);
    QFETCH(bool, answer);
    WidgetDialogs dialogs;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    // The lambda runs inside confirm's modal loop and writes into these locals by reference. The
    // static_cast assumes the modal widget is a QMessageBox.
    onNextModal([&](QWidget* modal) {
        title = modal->windowTitle();
        text = static_cast<QMessageBox*>(modal)->text();
        format = static_cast<QMessageBox*>(modal)->textFormat();
        if (button.isEmpty())
            QTest::keyClick(modal, Qt::Key_Escape);
        else if (QPushButton* b = buttonWithText(modal, button))
            b->click();
    });
    // A question quoting a song's title shows it as written.
    const QString question = QStringLiteral("Remove <b>Kalinka</b> from the list?");
    // confirm blocks until the lambda has closed the box, so the checks below read what the lambda
    // recorded while it was open.
    QCOMPARE(dialogs.confirm(question), answer);
    QCOMPARE(title, QStringLiteral("VYN Manager"));
    QCOMPARE(text, question);
    // The question holds <b> tags, and plain text format keeps them as literal characters instead
    // of bold.
    QCOMPARE(format, Qt::PlainText);
}

void TestWidgetDialogs::askForUserName_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("ok button") << "&OK" << true;
    QTest::newRow("cancel button") << "&Cancel" << false;
    // "close" names no button; it closes the window itself, as its title-bar button would.
    QTest::newRow("window closed") << "close" << false;
}

void TestWidgetDialogs::askForUserName()
{
    QFETCH(QString, how);
    QFETCH(bool, accepted);
    WidgetDialogs dialogs;
    Qt::TextFormat format = Qt::AutoText;
    onNextModal([&](QWidget* modal) {
        if (auto* label = modal->findChild<QLabel*>())
            format = label->textFormat();
        auto* edit = modal->findChild<QLineEdit*>();
        // The name is typed before every way of closing, and the check at 116 expects it in each
        // row. So the typed text comes back even when the dialog was not accepted.
        if (edit)
            edit->setText(QStringLiteral("Маша"));
        if (how == QLatin1String("close"))
            modal->close();
        else if (QPushButton* b = buttonWithText(modal, how))
            b->click();
    });
    // The answer is a map whose "accepted" and "text" keys carry the outcome and the typed name.
    const QVariantMap result = dialogs.askForUserName(QStringLiteral("Your name?"));
    QCOMPARE(result.value(QStringLiteral("accepted")), QVariant(accepted));
    QCOMPARE(result.value(QStringLiteral("text")).toString(), QStringLiteral("Маша"));
    QCOMPARE(format, Qt::PlainText);
}

QTEST_MAIN(TestWidgetDialogs)
#include "tst_widgetdialogs.moc"
