#pragma once

#include <QDialog>
#include <QString>

class QAction;
class QTextBrowser;

namespace qx {

// The user guide: HTML pages shipped with the program as resources under ":/help/", one page
// per topic ("pierwsza-faktura", or "pierwsza-faktura#zaplata" for a place on the page). Each
// window names its topic; F1 there, and "Pomoc" in the main window's menu, open the guide on
// it. The help window stays open beside the window it was called from.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *TopicProperty = "qxHelpTopic";
    static constexpr const char *ContentsTopic = "index";

    explicit HelpWindow(QWidget *parent = nullptr);

    // Gives the window its topic and the F1 key that opens the guide on it; the returned
    // action ("Pomoc", F1) may also stand in the window's menu.
    static QAction *install(QWidget *window, const QString &topic);
    // The topic of a window: its own, or the nearest of the windows it was opened from; the
    // contents when none names one.
    static QString topicOf(const QWidget *window);
    // Whether the guide has a page for the topic.
    static bool hasPage(const QString &topic);
    // Opens the guide on the topic of the window (the active window when none is given).
    static HelpWindow *showFor(QWidget *window = nullptr);

    void showTopic(const QString &topic);
    QString topic() const { return topic_; }
    QTextBrowser *browser() const { return browser_; }

private:
    QTextBrowser *browser_;
    QString topic_;
};

} // namespace qx
