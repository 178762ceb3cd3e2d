#pragma once

#include "foundation/ui/TableModel.h"
#include "invoicing/documents/DocumentTotals.h"

#include <QDialog>
#include <QHash>

class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qx {

struct AppContext;
class InvoicingDataModule;
class RecordForm;
class TableGrid;
class TableNavigator;

// The document editor, "SPRZEDAŻ" for sales registers and "ZAKUPY" for purchase registers
// (first letter C, D, G or Z). It edits the header under dm.headers (saved or being inserted)
// and its lines in dm.lines. The calculations are the data module's field-change rules
// (InvoiceRules), which this window installs; the window only binds widgets to fields.
class InvoiceEditorWindow : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Sales, Purchase };

    InvoiceEditorWindow(InvoicingDataModule &dm, QWidget *parent = nullptr);
    ~InvoiceEditorWindow() override;

    static Mode modeOf(const QString &registerCode);
    // A document dated in a month the bookkeeping ledger has closed opens read-only.
    bool isReadOnly() const { return readOnly_; }
    static QString captionOf(Mode mode);
    Mode mode() const { return mode_; }

    // The line grid's columns for a register kind (its first letter) and pricing: titles,
    // read-only value column, and which columns bills hide.
    struct LineColumns {
        QList<GridColumn> columns;
        QStringList hidden;
    };
    static LineColumns lineColumns(QChar kind, bool netPricing, bool fourDecimalPrices,
                                   bool valuesEditable);

    // The editor bound to a header field (its object name is the field name): a QLineEdit or
    // a QComboBox.
    QWidget *editor(const QString &field) const;
    TableGrid *grid() const { return grid_; }
    // The current line's field below the grid (KWIU, KONTO, L1, KKONTO, DEK).
    QWidget *lineEditor(const QString &field) const;
    TableModel *lineModel() const { return lineModel_; }
    TableNavigator *navigator() const { return navigator_; }
    QPushButton *saveButton() const { return saveButton_; }
    // The shown header totals: "NETTO", "VAT", "KWOTA", "DOZAP".
    QString totalText(const QString &field) const;
    // The saved lines the grid shows (for "Rozliczenie VAT").
    QList<DocumentTotals::Line> shownLines() const;

    // "ZAPISZ": saves the header; a document saved for the first time gets its number.
    bool saveHeader();
    // The "..." of the buyer (supplier): the contractor catalog, taken over when accepted.
    void chooseContractor();
    // Lines: new (the header is saved first, so the document has its number), delete.
    void newLine();
    void deleteLine();
    // "Poprzednia faktura " / "Następna faktura": the pending changes are saved first.
    void moveTo(bool next);
    QPushButton *previousButton() const { return previousButton_; }
    QPushButton *nextButton() const { return nextButton_; }

    void done(int result) override;
    // "Rozliczenie zapłaty": the payment entries of the document.
    void openPayments();

    // "Zapisz w Katalogu Kontrahentów": the buyer (supplier) fields into the catalog.
    void saveToCatalog();
    // The "MP" mark of a sales document (double click on it): cash accounting on or off.
    void toggleCashMark();
    QLabel *cashMark() const { return cashMark_; }
    QLabel *ksefStage() const { return ksefStage_; }
    QLabel *ksefRefusal() const { return ksefRefusal_; }
    // "Komentarz do pozycji na fakturze": the current line's description (a double click on
    // a line).
    void openLineComment();
    // "Indeks materiałowy": the chosen items become lines, as if their numbers were typed.
    void chooseGoods();
    // "Edycja załącznika": the document's attachment text.
    void editAttachment();
    // "Zmiana numeru dokumentu".
    void changeNumber();
    // The purchase declaration code of the current line as three choices (purchase editor):
    // 0 kind, 1 purchase type, 2 deduction.
    QComboBox *purchaseCodeBox(int part) const { return purchaseCodeBoxes_.value(part); }
    // The corrected document of a correction ("Korekta :"): year, month and number edits.
    QLineEdit *correctionYear() const { return correctionYear_; }
    QComboBox *correctionMonth() const { return correctionMonth_; }
    QLineEdit *correctionNumber() const { return correctionNumber_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildParty();
    // A form with short rows; a postal code with its town on one row.
    static QFormLayout *compactForm(QWidget *box);
    // A row of the form whose label stands for a field inside it.
    void addLabelledRow(QFormLayout *form, const QString &label, QWidget *row, QWidget *field);
    QWidget *postalRow(QFormLayout *form, const QString &codeField, const QString &townField);
    QWidget *buildLines();
    QWidget *buildTotals();
    // The current line's fields below the grid; each change is saved at once.
    QWidget *buildLineFields();
    void loadLineFields();
    void purchaseCodeChosen();
    void correctionEdited();
    void loadCorrection();
    QWidget *buildCorrection();
    void lineFieldEdited(const QString &field, const QString &typed);
    QLineEdit *lineEdit(const QString &field, int maxWidth = 0);
    QComboBox *comboBox(const QString &field, Table &dictionary, const QString &nameField);
    QPushButton *dictionaryButton(const QString &field, int kind);
    // Writes an edited widget's text into the header field, running its rules.
    void fieldEdited(const QString &field, const QString &text);
    // The caption an editor is shown with ("Data wystawienia"), for messages; else `field`.
    QString fieldCaption(const QWidget *editor, const QString &field) const;
    void contractorTyped(const QString &field, const QString &text);
    // Shows the header's values in every editor.
    void loadHeader();
    void loadTotals();
    void setReadOnly(bool readOnly);
    // Shows the document under dm.headers: fields, lines, totals, read-only in a closed month.
    void showCurrent();
    // Ends an open cell editor and a pending line change before the header is worked on.
    bool finishLine();

    InvoicingDataModule &dm_;
    Mode mode_;
    RecordForm *headerForm_ = nullptr;
    QHash<QString, QLineEdit *> totals_;
    RecordForm *lineForm_ = nullptr;
    QLabel *partyTitle_ = nullptr;
    TableModel *lineModel_ = nullptr;
    TableGrid *grid_ = nullptr;
    TableNavigator *navigator_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QAction *catalogAction_ = nullptr;
    QPushButton *previousButton_ = nullptr;
    QPushButton *nextButton_ = nullptr;
    QPushButton *vatButton_ = nullptr;
    QPushButton *goodsButton_ = nullptr;
    QLabel *cashMark_ = nullptr;
    QLabel *ksefStage_ = nullptr;
    QLabel *ksefRefusal_ = nullptr; // the service's reason, in a row shown only for a refused document
    QFormLayout *ksefForm_ = nullptr;
    QList<QComboBox *> purchaseCodeBoxes_;
    QLineEdit *marginEdit_ = nullptr;
    QLineEdit *correctionYear_ = nullptr;
    QComboBox *correctionMonth_ = nullptr;
    QLineEdit *correctionNumber_ = nullptr;
    int linesListener_ = -1;
    bool loading_ = false;
    bool readOnly_ = false;
};

} // namespace qx
