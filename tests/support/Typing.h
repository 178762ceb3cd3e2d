#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

namespace qx::test {

// Types like a Polish keyboard: QTest::keyClicks knows only ASCII letters, so the others go in
// as text events.
inline void typeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), {});
    }
}

} // namespace qx::test
