#pragma once

#include "foundation/store/Bookmark.h"

#include <QDialog>
#include <QList>

class QCheckBox;

namespace qx {

class InvoicingDataModule;
class TextPrintModule;

// "Ustawienie parametrów wydruku dokumentu.": asked before a document is printed, with
// "Drukuj duplikat"; one dialog for the program's life, so the check box keeps its state.
class DocumentPrintDialog : public QDialog {
    Q_OBJECT
public:
    enum class Answer { Print, Cancel, Closed };

    explicit DocumentPrintDialog(QWidget *parent = nullptr);
    static DocumentPrintDialog &shared();

    Answer ask();
    bool duplicate() const;
    QCheckBox *duplicateBox() const { return duplicate_; }

    // The main window's "Drukuj": the marked documents, or the current one, each printed in
    // turn: with Windows printing as the graphic printout (in the preview, or straight to the
    // printer twice when the settings ask for a copy), otherwise as text through the print
    // module. Only kinds that have a printout are printed.
    static void printDocuments(InvoicingDataModule &dm, const QList<Bookmark> &marked, QWidget *parent);
    // The editors' "Wydruk dokumentu": the current document of any kind, after the dialog said
    // "&Drukuj".
    static void printCurrent(InvoicingDataModule &dm, QWidget *parent);
    // The sales editor's "Wydruk dokumentu": the graphic printout of the current document in
    // the preview, whatever the print module's output, after the dialog said "&Drukuj".
    static void previewCurrent(InvoicingDataModule &dm, QWidget *parent);
    // The program's print module, its page header naming the company, program, day and user.
    static TextPrintModule &printModule(InvoicingDataModule &dm);

private:
    QCheckBox *duplicate_;
    Answer answer_ = Answer::Closed;
};

} // namespace qx
