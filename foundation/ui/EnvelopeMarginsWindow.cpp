/*
 * Lets the user edit the top and left envelope margins in millimetres. The constructor reads the
 * stored values once and shows them as text; save() parses both fields, writes them together and
 * closes the dialog only when everything succeeded.
 */
#include "foundation/ui/EnvelopeMarginsWindow.h"

#include "foundation/contractors/EnvelopeMargins.h"
#include "foundation/core/Messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx {

EnvelopeMarginsWindow::EnvelopeMarginsWindow(const QString &workingDirectory, QWidget *parent)
    : QDialog(parent), workingDirectory_(workingDirectory)
{
    setWindowTitle(QStringLiteral("Ustawienie marginesów"));
    setObjectName(QStringLiteral("envelopeMarginsWindow"));

    const EnvelopeMargins stored = EnvelopeMargins::read(workingDirectory_);
    // Both fields are built alike; the name given becomes the object name by which the editor can
    // be found.
    auto makeEdit = [this](const QString &name, double value) {
        auto *edit = new QLineEdit(EnvelopeMargins::formatMillimetres(value), this);
        edit->setObjectName(name);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFixedWidth(80);
        return edit;
    };
    top_ = makeEdit(QStringLiteral("top"), stored.top);
    left_ = makeEdit(QStringLiteral("left"), stored.left);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const struct {
        const char *label;
        QLineEdit *edit;
    } rows[] = {{"Margines górny", top_}, {"Margines lewy", left_}};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[r].label), this), r, 0);
        grid->addWidget(rows[r].edit, r, 1);
        grid->addWidget(new QLabel(QStringLiteral("mm"), this), r, 2);
    }

    abandon_ = new QPushButton(QStringLiteral("Zrezygnuj"), this);
    save_ = new QPushButton(QStringLiteral("Zapisz"), this);
    // Enter in either field triggers saving.
    save_->setDefault(true);
    connect(abandon_, &QPushButton::clicked, this, &QDialog::reject);
    connect(save_, &QPushButton::clicked, this, &EnvelopeMarginsWindow::save);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(abandon_);
    buttons->addWidget(save_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedSize(sizeHint());
}

// Values are gathered in a local EnvelopeMargins, and writing starts only after both have parsed.
// With a valid top and "abc" as the left margin, the loop stops at the second field and the file
// keeps both old values.
void EnvelopeMarginsWindow::save()
{
    EnvelopeMargins margins;
    // Each pair ties an editor to the address of the member it fills, so the parser writes
    // straight into margins. The top field is checked first, so its error is the one reported when
    // both are wrong.
    for (const auto &[edit, value] : {std::pair{top_, &margins.top}, std::pair{left_, &margins.left}}) {
        const QString message = EnvelopeMargins::parseMillimetres(edit->text(), value);
        // An empty message means the text was accepted; otherwise the faulty field is selected,
        // ready to be overtyped.
        if (!message.isEmpty()) {
            showError(message);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    QString error;
    // A failed write leaves the dialog open, so the typed margins are not lost and saving can be
    // tried again.
    if (!EnvelopeMargins::write(workingDirectory_, margins, &error)) {
        showError(error);
        return;
    }
    accept();
}

} // namespace qx
