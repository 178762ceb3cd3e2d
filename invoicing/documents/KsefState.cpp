/*
 * Records on a header how far its sending to KSeF went, and checks or builds the numbers and links
 * that go with it. The table kStages serves code, stageOf and caption, so stored codes and shown
 * texts cannot drift apart. setSent and setRejected write through postStage, setAccepted checks
 * the number and date and posts by itself, while numberTyped only fills fields and leaves the
 * posting to its caller. The verification address is shared by the whole process and is read anew
 * for each link.
 */
#include "invoicing/documents/KsefState.h"
#include "qx/FieldNames.h"

#include "foundation/store/Table.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>

namespace qx {

namespace {

struct StageCode {
    KsefState::Stage stage;
    const char *code;
    const char *caption;
};

// The codes are ASCII and are read as Latin-1, but the captions hold Polish letters and have to be
// read as UTF-8. A blank stored code matches the NotSent row.
const StageCode kStages[] = {
    {KsefState::Stage::NotSent, "", ""},
    {KsefState::Stage::Sent, "W", "wysłana"},
    {KsefState::Stage::Accepted, "P", "przyjęta"},
    {KsefState::Stage::Rejected, "O", "odrzucona"},
};

// Starts an edit unless one is already under way, then sets the values in the order of the list,
// which matters because setting a field can run a rule that changes others. When the post fails,
// cancel also gives up an edit or insert the caller had begun.
bool postStage(Table &header, const std::initializer_list<std::pair<QString, QString>> &values, QString *error)
{
    if (!header.hasField(fld::STANKSEF)) {
        if (error)
            *error = QStringLiteral("Baza faktur nie ma pól KSeF");
        return false;
    }
    if (header.state() != TableState::Edit && header.state() != TableState::Insert && !header.edit()) {
        if (error)
            *error = header.lastError();
        return false;
    }
    for (const auto &[field, value] : values)
        header.setValue(field, value);
    if (!header.post()) {
        if (error)
            *error = header.lastError();
        header.cancel();
        return false;
    }
    return true;
}

} // namespace

QStringList KsefState::ownFields() { return {fld::KSEF, fld::DATAKSEF, fld::STANKSEF, fld::SKROTKSEF}; }

QString KsefState::code(Stage stage)
{
    for (const StageCode &s : kStages)
        if (s.stage == stage)
            return QLatin1String(s.code);
    return {};
}

// Spaces around the code are ignored but case is not: " W " reads as Sent, "w" as NotSent.
KsefState::Stage KsefState::stageOf(const QString &code)
{
    const QString c = code.trimmed();
    for (const StageCode &s : kStages)
        if (c == QLatin1String(s.code))
            return s.stage;
    return Stage::NotSent;
}

QString KsefState::caption(Stage stage)
{
    for (const StageCode &s : kStages)
        if (s.stage == stage)
            return QString::fromUtf8(s.caption);
    return {};
}

// The bits are taken from the highest down, and the cast to quint8 drops the bit shifted out. The
// single character "1" (0x31) gives "97". The result is padded to two capital digits, so 10
// becomes "0A", because isValidNumber compares it with exactly two characters.
QString KsefState::checksum(const QString &first32)
{
    quint8 crc = 0;
    for (const char byte : first32.toLatin1()) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? quint8((crc << 1) ^ 0x07) : quint8(crc << 1);
    }
    return QStringLiteral("%1").arg(crc, 2, 16, QLatin1Char('0')).toUpper();
}

// The parts 10 + 1 + 8 + 1 + 12 make the 32 characters summed; a dash and two digits bring the
// length to 35. The size is tested as well because "$" would also match before a closing line
// break.
bool KsefState::isValidNumber(const QString &number)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{10}-\\d{8}-[0-9A-F]{12}-[0-9A-F]{2}$"));
    if (number.size() != 35 || !shape.match(number).hasMatch())
        return false;
    return checksum(number.left(32)) == number.right(2);
}

// Trims the number, which isValidNumber does not, so a caller has to trim it again before storing
// it. An empty number gives no error here; setAccepted, which needs one, tests for that
// separately.
QString KsefState::numberError(const QString &number)
{
    const QString n = number.trimmed();
    if (n.isEmpty() || isValidNumber(n))
        return {};
    if (n.size() != 35)
        return QStringLiteral("Numer KSeF ma 35 znaków (NIP-RRRRMMDD-XXXXXXXXXXXX-KK): ") + n;
    return QStringLiteral("Niepoprawny numer KSeF (błędna suma kontrolna lub układ): ") + n;
}

namespace {
QString &environmentAddress()
{
    static QString address;
    return address;
}
} // namespace

void KsefState::setVerificationAddress(const QString &address) { environmentAddress() = address; }

// The environment variable wins over an address set by the program, and is looked up at each call.
QString KsefState::verificationAddress()
{
    const QString configured = qEnvironmentVariable("QX_KSEF_QR_ADDRESS");
    if (!configured.isEmpty())
        return configured;
    return environmentAddress().isEmpty() ? QStringLiteral("https://qr.ksef.mf.gov.pl") : environmentAddress();
}

// "123-456-78-90", "2024.03.05" and a hash H give the address followed by
// "/invoice/1234567890/05-03-2024/H". If the digits, a valid date or the hash is missing the link
// is empty, so no partial link is ever returned.
QString KsefState::verificationLink(const QString &sellerNip, const QString &issueDate, const QString &hash)
{
    QString nip;
    for (const QChar c : sellerNip)
        if (c.isDigit())
            nip += c;
    const QDate date = QDate::fromString(issueDate.trimmed(), QStringLiteral("yyyy.MM.dd"));
    if (nip.isEmpty() || !date.isValid() || hash.trimmed().isEmpty())
        return {};
    return verificationAddress() + QStringLiteral("/invoice/") + nip + QLatin1Char('/')
        + date.toString(QStringLiteral("dd-MM-yyyy")) + QLatin1Char('/') + hash.trimmed();
}

KsefState::Stage KsefState::stageOf(const Table &header)
{
    return header.hasField(fld::STANKSEF) ? stageOf(header.string(fld::STANKSEF)) : Stage::NotSent;
}

bool KsefState::setFileHash(Table &header, const QString &hash)
{
    if (!header.hasField(fld::SKROTKSEF))
        return false;
    if (header.state() != TableState::Edit && header.state() != TableState::Insert)
        header.edit();
    header.setValue(fld::SKROTKSEF, hash);
    return header.post();
}

// Expects a record already in edit or insert state. Emptying the number also clears the stage and
// date, which is why setSent and setRejected empty it before they set their own stage.
RuleOutcome KsefState::numberTyped(Table &header)
{
    const QString number = header.string(fld::KSEF).trimmed();
    if (number.isEmpty()) {
        header.setValue(fld::STANKSEF, code(Stage::NotSent));
        header.setValue(fld::DATAKSEF, QString());
        return RuleOutcome::ok();
    }
    if (const QString why = numberError(number); !why.isEmpty()) {
        header.setValue(fld::KSEF, QString());
        return RuleOutcome::error(why);
    }
    header.setValue(fld::STANKSEF, code(Stage::Accepted));
    if (header.string(fld::DATAKSEF).trimmed().isEmpty()) {
        // The date starts at position 11, after ten digits and a dash: "20240305" becomes
        // "2024.03.05". A date already on the header is kept.
        const QString d = number.mid(11, 8);
        header.setValue(fld::DATAKSEF, QString(d.left(4) + u'.' + d.mid(4, 2) + u'.' + d.mid(6, 2)));
    }
    return RuleOutcome::ok();
}

// Everything is checked before the header is touched, so a refused call changes nothing. The date
// is not trimmed and must be exactly in the form yyyy.MM.dd.
bool KsefState::setAccepted(Table &header, const QString &number, const QString &date, QString *error)
{
    const QString why = numberError(number);
    const bool dateOk = QDate::fromString(date, QStringLiteral("yyyy.MM.dd")).isValid();
    if (!why.isEmpty() || number.trimmed().isEmpty() || !dateOk || !header.hasField(fld::KSEF)) {
        if (error)
            *error = !why.isEmpty() ? why
                : number.trimmed().isEmpty() ? QStringLiteral("Brak numeru KSeF")
                : !dateOk ? QStringLiteral("Niepoprawna data numeru KSeF: ") + date
                          : QStringLiteral("Baza faktur nie ma pól KSeF");
        return false;
    }
    if (header.state() != TableState::Edit && header.state() != TableState::Insert)
        header.edit();
    // The number goes first, so that whatever its change rule fills in is overwritten by the date
    // and stage given here.
    header.setValue(fld::KSEF, number.trimmed());
    header.setValue(fld::DATAKSEF, date);
    header.setValue(fld::STANKSEF, code(Stage::Accepted));
    if (!header.post()) {
        if (error)
            *error = header.lastError();
        return false;
    }
    return true;
}

} // namespace qx

namespace qx {

bool KsefState::setSent(Table &header, const QString &hash, QString *error)
{
    // The number first: emptying it runs the editor's rule, which resets the stage.
    return postStage(header,
                     {{fld::KSEF, QString()}, {fld::DATAKSEF, QString()}, {fld::SKROTKSEF, hash}, {fld::STANKSEF, code(Stage::Sent)}},
                     error);
}

// SKROTKSEF is not among the values, so the hash of the refused file stays on the header.
bool KsefState::setRejected(Table &header, QString *error)
{
    return postStage(header, {{fld::KSEF, QString()}, {fld::DATAKSEF, QString()}, {fld::STANKSEF, code(Stage::Rejected)}}, error);
}

// A header table without the KSeF fields counts as NotSent and passes here, but setSent then
// refuses it with an error.
bool KsefState::mayBeSent(const Table &header)
{
    const Stage s = stageOf(header);
    return s == Stage::NotSent || s == Stage::Rejected;
}

} // namespace qx
