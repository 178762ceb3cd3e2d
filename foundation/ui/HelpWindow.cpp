/*
 * Shows HTML help pages from the program's resources in a non-modal window. install() tags a
 * window with a topic and gives it an F1 action; that action calls showFor(), which finds the
 * topic through topicOf() and opens a new HelpWindow on it. A topic is a page name with an
 * optional "#anchor", and a topic without a page falls back to the contents.
 */
#include "foundation/ui/HelpWindow.h"

#include "foundation/ui/ScreenFit.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qx {

namespace {

// Only the part before "#" names the file: "invoice#vat" gives ":/help/invoice.html".
QString pageFile(const QString &topic)
{
    return QStringLiteral(":/help/") + topic.section(QLatin1Char('#'), 0, 0) + QStringLiteral(".html");
}

// The resource path already starts with a colon, so the "qrc" prefix makes it a URL: "invoice#vat"
// becomes "qrc:/help/invoice.html#vat".
QUrl pageUrl(const QString &topic)
{
    QUrl url(QStringLiteral("qrc") + pageFile(topic));
    const QString anchor = topic.section(QLatin1Char('#'), 1);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

} // namespace

HelpWindow::HelpWindow(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Pomoc"));
    // The window deletes itself when closed, so the pointer returned by showFor() must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpText"));
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(false);
    browser_->setSearchPaths({QStringLiteral(":/help")});

    auto *back = new QPushButton(QStringLiteral("&Wstecz"), this);
    auto *contents = new QPushButton(QStringLiteral("&Spis treści"), this);
    auto *close = new QPushButton(QStringLiteral("&Zamknij"), this);
    // Otherwise a dialog's push buttons are auto-default, and Enter could press one of them while
    // the user is reading.
    for (QPushButton *b : {back, contents, close})
        b->setAutoDefault(false);
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    // There is no history yet; from here on backwardAvailable switches the button.
    back->setEnabled(false);
    connect(contents, &QPushButton::clicked, this, [this] { showTopic(QLatin1String(ContentsTopic)); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addLayout(buttons);
    fitToScreen(this, QSize(760, 640));
}

// The topic is stored as a dynamic property, where topicOf() later looks for it. The action must
// also be added to the window, or F1 would not reach it.
QAction *HelpWindow::install(QWidget *window, const QString &topic)
{
    window->setProperty(TopicProperty, topic);
    auto *help = new QAction(QStringLiteral("Pomoc"), window);
    help->setObjectName(QStringLiteral("helpAction"));
    help->setShortcut(Qt::Key_F1);
    help->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(help, &QAction::triggered, window, [window] { showFor(window); });
    window->addAction(help);
    return help;
}

// The nearest widget whose topic has a page wins, searching from the given one up through its
// parents; a topic without a page is passed over. A null window goes straight to the contents.
QString HelpWindow::topicOf(const QWidget *window)
{
    for (const QWidget *w = window; w; w = w->parentWidget()) {
        const QString topic = w->property(TopicProperty).toString();
        if (!topic.isEmpty() && hasPage(topic))
            return topic;
    }
    return QLatin1String(ContentsTopic);
}

// Only the page is checked; an anchor missing from it goes unnoticed.
bool HelpWindow::hasPage(const QString &topic)
{
    return QFile::exists(pageFile(topic));
}

HelpWindow *HelpWindow::showFor(QWidget *window)
{
    if (!window)
        window = QApplication::activeWindow();
    // A child of the window asking, so that it takes input beside a modal window.
    auto *help = new HelpWindow(window ? window->window() : nullptr);
    // The search starts from the widget passed in, not from its top-level window, so a topic set
    // on an inner widget takes precedence.
    help->showTopic(topicOf(window));
    help->show();
    help->raise();
    help->activateWindow();
    return help;
}

void HelpWindow::showTopic(const QString &topic)
{
    topic_ = hasPage(topic) ? topic : QLatin1String(ContentsTopic);
    // Reached when even the contents page is absent; the notice replaces the page.
    if (!hasPage(topic_)) {
        browser_->setPlainText(QStringLiteral("Brak pliku pomocy programu."));
        return;
    }
    browser_->setSource(pageUrl(topic_));
}

} // namespace qx
