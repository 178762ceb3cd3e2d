#pragma once

#include "invoicing/dictionaries/ui/DictionaryWindow.h"

class QLineEdit;

namespace qx {

// "Wystawił": the persons who issue documents, and the default one the settings table keeps
// in OSOBA. Both are saved when the window closes.
class IssuerWindow : public DictionaryWindow {
    Q_OBJECT
public:
    IssuerWindow(Table &issuers, Table &settings, QWidget *parent = nullptr);

    QLineEdit *defaultIssuerField() const { return defaultIssuer_; }
    void done(int result) override;

private:
    Table &settings_;
    QLineEdit *defaultIssuer_;
    QString loadedIssuer_;
};

} // namespace qx
