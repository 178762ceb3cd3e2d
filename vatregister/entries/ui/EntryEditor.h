#pragma once

#include "vatregister/data/RegisterClasses.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace qx {

class RecordForm;
class VatDataModule;

// "Edycja wpisu": the sales or the purchase entry editor, bound to the current record of the
// register view (a new entry arrives in insert state). The rules of an entry (tax from net,
// gross on save, the protected months) are the data module's and RegisterWork's; the editor
// shows them as the user types.
class EntryEditor : public QDialog {
    Q_OBJECT
public:
    EntryEditor(VatDataModule &dm, const RegisterClass &registerClass, QWidget *parent = nullptr);
    ~EntryEditor() override;

    // Shows the current entry and decides whether it may be changed.
    void load();
    bool isReadOnly() const { return readOnly_; }

    QComboBox *monthList() const { return monthList_; }
    QWidget *editor(const QString &field) const;
    QToolButton *dayButton(const QString &field, bool up) const;
    QGroupBox *correctionGroup() const { return correctionGroup_; }
    QPushButton *saveButton() const { return saveButton_; }
    QPushButton *catalogSaveButton() const { return catalogSaveButton_; }

    // A field typed as the user would: the text taken into the entry and its rules run.
    void type(const QString &field, const QString &text);
    // "Zapisz": the entry written and the window closed; false (and the window kept) when it
    // could not be.
    bool save();
    void shiftDate(const QString &field, int days);
    void saveToCatalog();
    void openCatalog();

protected:
    void reject() override;

private:
    bool startEditing();
    void takeContractor(bool byNip, const QString &text);

    VatDataModule &dm_;
    RegisterClass class_;
    RecordForm *form_ = nullptr;
    QComboBox *monthList_ = nullptr;
    QGroupBox *correctionGroup_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *catalogSaveButton_ = nullptr;
    QHash<QString, QToolButton *> upButtons_, downButtons_;
    bool readOnly_ = false;
    bool closing_ = false;
};

} // namespace qx
