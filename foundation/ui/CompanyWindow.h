#pragma once

#include "foundation/company/CompanyRecord.h"

#include <QDialog>
#include <QHash>
#include <QVariant>
#include <functional>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;

namespace qx {

class Table;

// "Dane o Firmie": edits the company record on six pages. Every field is bound to the record;
// leaving a seat-address field completes the home address (CompanyRecord). There is no save
// button: closing the window saves the company record and the parameter table.
class CompanyWindow : public QDialog {
    Q_OBJECT
public:
    // The register entry field is labelled "BDO" in the VAT program.
    CompanyWindow(Table &company, Table &parameters, const QString &companyDirectory,
                  QWidget *parent = nullptr, bool vatProgram = false);

    QTabWidget *pages() const { return pages_; }
    QStatusBar *statusBar() const { return statusBar_; }
    // The editor bound to a field of the record (its object name is the field name).
    QWidget *editor(const QString &field) const;

    // What new documents copy from the record into narrower fields: leaving a field whose
    // value will not fit a document whole says so (documents take it shortened).
    void setDocumentCopies(QList<CompanyRecord::DocumentCopy> copies) { documentCopies_ = std::move(copies); }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding {
        QString field;
        QWidget *widget;
        std::function<QVariant()> read;               // the value shown, as stored
        std::function<void(const QVariant &)> write; // shows a stored value
    };

    QLineEdit *textEditor(const QString &field, const QString &hint = {});
    void bind(QWidget *widget, const QString &field, std::function<QVariant()> read,
              std::function<void(const QVariant &)> write, const QString &hint);
    QWidget *identityPage(bool vatProgram);
    QWidget *addressPage(const QString &prefix);
    QWidget *bankPage();
    QWidget *otherPage();
    QWidget *logoPage();

    void load();
    void loadField(const QString &field);
    // Writes a widget's value into the record when it differs from it.
    void store(const Binding &binding);
    void leave(const Binding &binding);

    Table &company_;
    Table &parameters_;
    QString companyDirectory_;
    QTabWidget *pages_;
    QStatusBar *statusBar_;
    std::vector<Binding> bindings_;
    QList<CompanyRecord::DocumentCopy> documentCopies_;
    QHash<QWidget *, int> bindingOf_;
};

} // namespace qx
