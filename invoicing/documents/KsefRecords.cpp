/*
 * Keeps one row per sent document in the KSEFDOK table, which lies in the same directory as the
 * header table. A caller opens the table with open before using find or save; refusalOf needs no
 * such call, since it works through a temporary Records of its own and creates nothing. keyOf
 * turns the current header record into the four-field key by which find reads a row and callers
 * prepare one for save.
 */
#include "invoicing/documents/KsefRecords.h"
#include "qx/FieldNames.h"

#include "foundation/startup/DataTree.h"
#include "foundation/store/Condition.h"
#include "foundation/store/FieldDef.h"
#include "invoicing/data/InvoicingDataModule.h"

#include <QFileInfo>

namespace qx::ksef {

namespace {

const QString kRd = QStringLiteral("RD"), kRok = QStringLiteral("ROK"), kMc = QStringLiteral("MC"), kNrd = QStringLiteral("NRD"),
              kSession = QStringLiteral("SESJA"), kReference = QStringLiteral("REF"), kNumber = QStringLiteral("KSEF"),
              kWhen = QStringLiteral("KIEDY"), kReason = QStringLiteral("POWOD"), kXml = QStringLiteral("XML"),
              kUpo = QStringLiteral("UPO");

// The key RD, ROK, MC, NRD is named again in keyCondition and in the locate of save, so a change
// of the key has to be made in all three.
TableDef definition()
{
    TableDef t(QStringLiteral("KSEFDOK"));
    t.alpha(kRd, 4).alpha(kRok, 4).alpha(kMc, 2).integer(kNrd)
        .alpha(kSession, 36).alpha(kReference, 36).alpha(kNumber, 35).alpha(kWhen, 19)
        .memo(kReason).memo(kXml).memo(kUpo)
        .primary(QStringLiteral("RD;ROK;MC;NRD"));
    return t;
}

Condition keyCondition(const SentRecord &r)
{
    return Condition().equal(kRd, r.registerCode).equal(kRok, r.year).equal(kMc, r.month).equal(kNrd, r.number);
}

} // namespace

// The directory is taken from dm only while the table is closed. Once open, later calls return at
// once with the same table, so one Records object serves one directory.
bool Records::open(InvoicingDataModule &dm, QString *error)
{
    if (table_.isOpen())
        return true;
    const QString base = QFileInfo(dm.headers.filePath()).absolutePath() + QStringLiteral("/KSEFDOK");
    if (!DataTree::ensureTable(base, definition(), error))
        return false;
    if (!table_.open(base + QStringLiteral(".DB"))) {
        if (error)
            *error = QStringLiteral("Nie można otworzyć tabeli KSEFDOK: ") + table_.lastError();
        return false;
    }
    return true;
}

// A missing file, a table that does not open and a document without a row all give "", just as a
// blank reason does; the caller cannot tell them apart.
QString Records::refusalOf(InvoicingDataModule &dm)
{
    const QString file = QFileInfo(dm.headers.filePath()).absolutePath() + QStringLiteral("/KSEFDOK.DB");
    if (!Table::tableExists(file))
        return {};
    Records r;
    if (!r.table_.open(file))
        return {};
    const auto record = r.find(dm.headers);
    return record ? record->reason.trimmed() : QString();
}

SentRecord Records::keyOf(const Table &header)
{
    SentRecord r;
    r.registerCode = header.string(fld::RD).trimmed();
    r.year = header.string(fld::ROK).trimmed();
    r.month = header.string(fld::MC).trimmed();
    r.number = header.integer(fld::NRD);
    return r;
}

std::optional<SentRecord> Records::find(const Table &header) const
{
    SentRecord r = keyOf(header);
    // The values come back in the order of this field list, and the positions 0 to 6 below rely on
    // it. Reason, XML and UPO are not trimmed, so that the XML stays as it was sent.
    const auto values = table_.firstValues({kSession, kReference, kNumber, kWhen, kReason, kXml, kUpo}, keyCondition(r));
    if (!values || values->isEmpty())
        return std::nullopt;
    r.session = values->at(0).toString().trimmed();
    r.reference = values->at(1).toString().trimmed();
    r.ksefNumber = values->at(2).toString().trimmed();
    r.when = values->at(3).toString().trimmed();
    r.reason = values->at(4).toString();
    r.xml = values->at(5).toString();
    r.upo = values->at(6).toString();
    return r;
}

// All seven fields outside the key are written, blank ones too. To change one value and keep the
// rest, start from the record find returned, not from an empty one of keyOf.
bool Records::save(const SentRecord &r, QString *error)
{
    const bool found = table_.locate({kRd, kRok, kMc, kNrd}, {r.registerCode, r.year, r.month, r.number});
    if (found) {
        if (!table_.edit()) {
            if (error)
                *error = table_.lastError();
            return false;
        }
    } else {
        table_.insert();
        table_.setValue(kRd, r.registerCode);
        table_.setValue(kRok, r.year);
        table_.setValue(kMc, r.month);
        table_.setValue(kNrd, r.number);
    }
    // The pairs hold references, so a long XML is not copied; they stay valid because r and the
    // field names outlive the loop.
    const std::pair<const QString &, const QString &> values[] = {{kSession, r.session}, {kReference, r.reference},
                                                                 {kNumber, r.ksefNumber}, {kWhen, r.when},
                                                                 {kReason, r.reason},   {kXml, r.xml},
                                                                 {kUpo, r.upo}};
    for (const auto &[field, value] : values)
        table_.setValue(field, value);
    // The error text is read before cancel, which then gives up the pending row.
    if (!table_.post()) {
        if (error)
            *error = QStringLiteral("Nie można zapisać stanu KSeF dokumentu: ") + table_.lastError();
        table_.cancel();
        return false;
    }
    return true;
}

} // namespace qx::ksef
