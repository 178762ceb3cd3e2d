/*
 * Keeps two things for a company: its chosen environment, as one entry in an ini file, and its
 * token, in a separate file for each environment. Both live in the KSEF subfolder of the
 * configuration folder, and both writers go through makeFolder first, so the folder is closed to
 * others before a file is put in it. The environment table gives the codes used as ini values and
 * in token file names, so changing a code orphans what was saved under it. Loading falls back to
 * defaults, while the other operations report their reason through an optional error pointer.
 */
#include "exchange/ksef/KsefSettings.h"

#include "foundation/core/ConfigFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace qx::ksef {

namespace {

// The published addresses of the service's environments.
const EnvironmentInfo kEnvironments[] = {
    {Environment::Test, "test", "Testowe", "https://api-test.ksef.mf.gov.pl/v2", "https://qr-test.ksef.mf.gov.pl"},
    {Environment::Demo, "demo", "Przedprodukcyjne (Demo)", "https://api-demo.ksef.mf.gov.pl/v2",
     "https://qr-demo.ksef.mf.gov.pl"},
    {Environment::Production, "produkcja", "Produkcyjne", "https://api.ksef.mf.gov.pl/v2", "https://qr.ksef.mf.gov.pl"},
};

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// One of these bits is enough for TokenStore::read to refuse the file: mode 0640 fails by
// ReadGroup alone.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Lets a NIP be typed with separators: "123-456-32-18" becomes "1234563218". The length is not
// checked here but in save.
QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    return digits;
}

QString folder() { return Settings::configFolder() + QStringLiteral("KSEF/"); }

// The folder of the settings and tokens, entered by the owner only.
bool makeFolder(QString *error)
{
    const QString dir = folder();
    // mkpath also succeeds for an existing folder, so the permissions are narrowed again at each
    // write. The owner's execute bit is needed to enter a folder.
    if (!QDir().mkpath(dir) || !QFile::setPermissions(dir, kOwnerOnly | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("Nie można utworzyć katalogu ustawień KSeF: ") + dir;
        return false;
    }
    return true;
}

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

const EnvironmentInfo &Settings::info(Environment environment)
{
    for (const EnvironmentInfo &e : kEnvironments)
        if (e.environment == environment)
            return e;
    // An environment without a table row gets production, the third row.
    return kEnvironments[2];
}

// Ignores case and outer spaces, so " Demo " is found; an empty or unknown code gives nothing,
// which makes load keep its default.
std::optional<Environment> Settings::environmentOf(const QString &code)
{
    for (const EnvironmentInfo &e : kEnvironments)
        if (code.trimmed().compare(QLatin1String(e.code), Qt::CaseInsensitive) == 0)
            return e.environment;
    return std::nullopt;
}

QList<Environment> Settings::environments()
{
    QList<Environment> all;
    for (const EnvironmentInfo &e : kEnvironments)
        all << e.environment;
    return all;
}

QString Settings::configFolder() { return userConfigFolder(); }

Settings Settings::load(const QString &nip)
{
    Settings s;
    s.nip = digitsOf(nip);
    const QSettings ini(folder() + QStringLiteral("ksef.ini"), QSettings::IniFormat);
    if (const auto e = environmentOf(ini.value(s.nip + QStringLiteral("/srodowisko")).toString()))
        s.environment = *e;
    return s;
}

bool Settings::save(QString *error) const
{
    if (nip.size() != 10)
        return fail(error, QStringLiteral("Ustawienia KSeF wymagają NIP firmy (10 cyfr) w danych firmy"));
    if (!makeFolder(error))
        return false;
    QSettings ini(folder() + QStringLiteral("ksef.ini"), QSettings::IniFormat);
    ini.setValue(nip + QStringLiteral("/srodowisko"), QString::fromLatin1(info(environment).code));
    // Forces the write now. Without it the file would be written after status() had been asked,
    // and a failure would go unreported.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return fail(error, QStringLiteral("Nie można zapisać ustawień KSeF: ") + ini.fileName());
    return true;
}

QString Settings::apiAddress() const
{
    // Replaces the API address alone; the QR address and the token's file name still follow the
    // chosen environment.
    const QString local = qEnvironmentVariable("QX_KSEF_ADRES");
    return local.isEmpty() ? QString::fromLatin1(info(environment).api) : local;
}

// The path is fixed here, for example "1234563218-test.token", so a later change of the settings
// needs a new store.
TokenStore::TokenStore(const Settings &settings)
    : file_(folder() + settings.nip + QLatin1Char('-') + QLatin1String(Settings::info(settings.environment).code)
            + QStringLiteral(".token"))
{
}

bool TokenStore::exists() const { return QFileInfo::exists(file_); }

std::optional<QString> TokenStore::read(QString *error) const
{
    QFile f(file_);
    if (!f.exists()) {
        fail(error, QStringLiteral("Brak tokena KSeF firmy: wpisz go w ustawieniach KSeF"));
        return std::nullopt;
    }
    // Checked before opening, so the content of an exposed file is not even read.
    if (f.permissions() & kOthers) {
        fail(error, QStringLiteral("Plik tokena KSeF mogą czytać inni użytkownicy; token nie zostanie użyty. "
                                   "Wpisz token ponownie w ustawieniach KSeF: ")
                 + file_);
        return std::nullopt;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("Nie można odczytać pliku tokena KSeF: ") + file_);
        return std::nullopt;
    }
    const QString token = QString::fromUtf8(f.readAll()).trimmed();
    if (token.isEmpty()) {
        fail(error, QStringLiteral("Plik tokena KSeF jest pusty: wpisz token w ustawieniach KSeF"));
        return std::nullopt;
    }
    return token;
}

bool TokenStore::write(const QString &token, QString *error) const
{
    const QString t = token.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char('\n')) || t.size() > 1000)
        return fail(error, QStringLiteral("Token KSeF jest pusty lub niepoprawny"));
    if (!makeFolder(error))
        return false;
    // QSaveFile replaces the target only at commit, so a failed write leaves the previous token in
    // place.
    QSaveFile f(file_);
    // The temporary file is made private before a byte of the token is in it.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(kOwnerOnly) || f.write(t.toUtf8()) < 0 || !f.commit())
        return fail(error, QStringLiteral("Nie można zapisać tokena KSeF: ") + f.errorString());
    return QFile::setPermissions(file_, kOwnerOnly) || fail(error, QStringLiteral("Nie można zastrzec pliku tokena KSeF"));
}

bool TokenStore::remove(QString *error) const
{
    // A token that is already absent counts as removed.
    if (!exists() || QFile::remove(file_))
        return true;
    return fail(error, QStringLiteral("Nie można usunąć pliku tokena KSeF: ") + file_);
}

} // namespace qx::ksef
