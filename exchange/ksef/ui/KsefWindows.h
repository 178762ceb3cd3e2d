#pragma once

#include "foundation/store/Bookmark.h"
#include "foundation/ui/MenuEntries.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace qx {
class InvoicingDataModule;
}

namespace qx::ksef {

// "Ustawienia KSeF": the environment with its address, the company's NIP (from the company
// record) and its KSeF token, typed hidden and kept in the owner's private file; the token is
// never shown back, only whether one is kept.
class KsefSettingsDialog : public QDialog {
public:
    KsefSettingsDialog(InvoicingDataModule &dm, QWidget *parent = nullptr);
    QComboBox *environmentBox() const { return environment_; }
    QLineEdit *tokenField() const { return token_; }
    QLabel *tokenState() const { return tokenState_; }
    // Saves what the page shows; false and the reason said when it could not.
    bool save();

private:
    void showState();
    QString nip_;
    QComboBox *environment_;
    QLabel *address_;
    QLineEdit *token_;
    QLabel *tokenState_;
};

// "Pobierz z KSeF": the period ("Data od", "Data do") and the purchase register.
class KsefReceiveDialog : public QDialog {
public:
    KsefReceiveDialog(InvoicingDataModule &dm, QWidget *parent = nullptr);
    QLineEdit *fromField() const { return from_; }
    QLineEdit *toField() const { return to_; }
    QComboBox *registerBox() const { return register_; }
    std::optional<QDate> from() const;
    std::optional<QDate> to() const;
    QString registerCode() const;

private:
    QLineEdit *from_;
    QLineEdit *to_;
    QComboBox *register_;
};

// The report of an errand: one line per document or the counts, in a window.
class KsefReportDialog : public QDialog {
public:
    KsefReportDialog(const QString &title, const QString &text, QWidget *parent = nullptr);
    QPlainTextEdit *text() const { return text_; }

private:
    QPlainTextEdit *text_;
};

struct KsefWindowHooks {
    std::function<QList<Bookmark>()> marked;        // the main window's marked documents
    std::function<void()> refresh;                  // after the documents changed
    std::function<bool(QDialog &)> ask;             // tests answer the dialogs; true = accepted
    std::function<void(KsefReportDialog &)> report; // tests read the report
};

// "Wyślij do KSeF" of the marked documents, or the current one when none is marked, with the
// progress window; the report lists each document's number or the refusal.
void runKsefSend(InvoicingDataModule &dm, QWidget *parent, const KsefWindowHooks &hooks);
// "Pobierz z KSeF": the period and register asked, the invoices read, the counts reported.
void runKsefReceive(InvoicingDataModule &dm, QWidget *parent, const KsefWindowHooks &hooks);

// The commands in the main window's "Zadania": "Wyślij do KSeF", "Pobierz z KSeF",
// "Ustawienia KSeF".
MenuEntries ksefMenuEntries(InvoicingDataModule &dm, QWidget *parent, KsefWindowHooks hooks = {});

} // namespace qx::ksef
