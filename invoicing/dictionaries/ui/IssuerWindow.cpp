/*
 * Adds a field for the default issuer below the list of names and saves it on closing. The
 * constructor reads the value from the settings table into loadedIssuer_; done() compares the
 * field with it and writes the settings when they differ, then lets the base class save the names.
 */
#include "invoicing/dictionaries/ui/IssuerWindow.h"
#include "qx/FieldNames.h"

#include "foundation/settings/SettingsTable.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qx {

IssuerWindow::IssuerWindow(Table &issuers, Table &settings, QWidget *parent)
    : DictionaryWindow(issuers,
                       {{.field = fld::NAZWA,
                         .caption = QStringLiteral("Imię i Nazwisko")}},
                       QStringLiteral("Wystawił"), parent),
      settings_(settings)
{
    setObjectName(QStringLiteral("issuerWindow"));
    settings_.refresh();
    loadedIssuer_ = SettingsTable::read(settings_).issuer;

    defaultIssuer_ = new QLineEdit(loadedIssuer_, this);
    defaultIssuer_->setObjectName(QStringLiteral("defaultIssuer"));
    // Typing is limited to the size the table gives OSOBA; a size of 0 sets no limit here.
    for (const FieldDef &f : settings_.fields())
        if (f.name.compare(QLatin1String("OSOBA"), Qt::CaseInsensitive) == 0 && f.size > 0)
            defaultIssuer_->setMaxLength(f.size);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 6, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(QStringLiteral("Domyślna osoba wystawiająca :"), defaultIssuer_);
    mainLayout()->addLayout(form);
    setGridWidth(380, 360);
}

void IssuerWindow::done(int result)
{
    if (defaultIssuer_->text() != loadedIssuer_ && settings_.isOpen()) {
        // The whole settings record is read again and issuer alone is replaced, so the other
        // values are written back as the table holds them now.
        ProgramSettingsValues values = SettingsTable::read(settings_);
        values.issuer = defaultIssuer_->text();
        if (SettingsTable::write(settings_, values))
            loadedIssuer_ = values.issuer;
    }
    DictionaryWindow::done(result);
}

} // namespace qx
