/*
 * Finds which PostgreSQL server, schema and table stand for a table's file path. The search climbs
 * from the file's folder to the nearest one whose settings file names a server, and falls back on
 * an address from the environment. Settings, and their absence, are cached by folder under a
 * mutex, so a settings file changed by other means is noticed only after forgetSettings. Addresses
 * travel as URLs, which are parsed and written here and may carry no password.
 */
#include "foundation/store/ServerStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <iterator>

namespace qx {

namespace {

const QString kSection = QStringLiteral("Serwer");
const QString kAddressKey = QStringLiteral("Adres");
const QString kPrefixKey = QStringLiteral("Przedrostek");

// Returns false so that a caller can report and leave in one statement; error may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

struct SettingsCache {
    QMutex mutex;
    // A folder's settings as read, or nothing when it names no server.
    QHash<QString, std::optional<ServerStore::Settings>> folders;
};

SettingsCache &cache()
{
    // Built on first use, which C++ makes a single initialisation even when several threads arrive
    // together.
    static SettingsCache c;
    return c;
}

// A folder's path the same however it was written.
QString folderKey(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    // The canonical path is empty for a folder that does not exist; the cleaned absolute path then
    // serves, with symbolic links left unresolved.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

std::optional<ServerStore::Settings> cachedSettings(const QString &folder)
{
    const QString key = folderKey(folder);
    {
        // The lock covers only the look-up and is released before the file is read. Two threads
        // may therefore read the same folder, and the later insert replaces the earlier.
        QMutexLocker lock(&cache().mutex);
        auto it = cache().folders.constFind(key);
        if (it != cache().folders.constEnd())
            return *it;
    }
    std::optional<ServerStore::Settings> found = ServerStore::settingsOf(folder);
    QMutexLocker lock(&cache().mutex);
    // A folder without settings is stored too, so that repeated climbs through it do not go back
    // to the disk.
    cache().folders.insert(key, found);
    return found;
}

} // namespace

QString ServerAddress::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    QUrlQuery query;
    // A socket folder has no place in the authority: it goes with its port and user as
    // parameters, as the server's own tools write it.
    const bool socket = host.startsWith(QLatin1Char('/'));
    if (socket) {
        query.addQueryItem(QStringLiteral("host"), host);
        if (port > 0)
            query.addQueryItem(QStringLiteral("port"), QString::number(port));
        if (!user.isEmpty())
            query.addQueryItem(QStringLiteral("user"), user);
    } else {
        if (!host.isEmpty())
            url.setHost(host);
        if (port > 0)
            url.setPort(port);
        if (!user.isEmpty())
            url.setUserName(user);
    }
    url.setPath(QLatin1Char('/') + database);
    if (!service.isEmpty())
        query.addQueryItem(QStringLiteral("service"), service);
    if (!sslMode.isEmpty())
        query.addQueryItem(QStringLiteral("sslmode"), sslMode);
    if (!query.isEmpty())
        url.setQuery(query);
    QString text = url.toString(QUrl::FullyEncoded);
    // "postgresql:/db" is what QUrl makes of an address without a host; the server's own
    // tools expect the empty authority.
    if (url.host().isEmpty() && !text.startsWith(QStringLiteral("postgresql://")))
        text.replace(0, int(qstrlen("postgresql:")), QStringLiteral("postgresql://"));
    return text;
}

std::optional<ServerAddress> ServerAddress::fromUrl(const QString &text, QString *error)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("postgresql") && scheme != QLatin1String("postgres"))) {
        fail(error, QStringLiteral("Niepoprawny adres serwera: %1 (oczekiwano postgresql://użytkownik@host:port/baza).")
                        .arg(text));
        return std::nullopt;
    }
    const QString noPassword = QStringLiteral("Adres serwera nie może zawierać hasła: program go nie zapisuje. "
                                              "Hasło podaj w pliku haseł serwera (~/.pgpass) albo w pliku usług "
                                              "(service=...).");
    if (!url.password().isEmpty()) {
        fail(error, noPassword);
        return std::nullopt;
    }
    ServerAddress a;
    a.host = url.host();
    // 0 stands for no port given, and url() then leaves it out.
    a.port = url.port(0);
    a.user = url.userName();
    // Drops the leading slash: "/firma" becomes "firma", and an address without a path leaves the
    // name empty.
    a.database = url.path().mid(1);
    // The parameters the server's own tools take in an address, as we keep them.
    static const struct {
        const char *name;
        QString ServerAddress::*field;
    } kTextParameters[] = {{"host", &ServerAddress::host},       {"user", &ServerAddress::user},
                           {"dbname", &ServerAddress::database}, {"service", &ServerAddress::service},
                           {"sslmode", &ServerAddress::sslMode}};
    const QUrlQuery query(url);
    for (const auto &item : query.queryItems(QUrl::FullyDecoded)) {
        const QString key = item.first.toLower();
        const auto known = std::find_if(std::begin(kTextParameters), std::end(kTextParameters),
                                        [&key](const auto &p) { return key == QLatin1String(p.name); });
        if (known != std::end(kTextParameters)) {
            a.*(known->field) = item.second;
        } else if (key == QLatin1String("port")) {
            a.port = item.second.toInt();
        } else if (key == QLatin1String("password")) {
            fail(error, noPassword);
            return std::nullopt;
        } else {
            // ServerAddress has no field for an unknown parameter, so accepting it would drop it
            // silently when the address is next written.
            fail(error, QStringLiteral("Nieznany parametr adresu serwera: %1").arg(item.first));
            return std::nullopt;
        }
    }
    // Checked after the loop so that it covers a name from dbname as well as one from the path.
    if (a.database.contains(QLatin1Char('/'))) {
        fail(error, QStringLiteral("Niepoprawna nazwa bazy w adresie serwera: %1").arg(a.database));
        return std::nullopt;
    }
    return a;
}

ServerAddress ServerAddress::withDatabase(const QString &name) const
{
    ServerAddress a = *this;
    a.database = name;
    return a;
}

QString ServerStore::settingsFileName() { return QStringLiteral("SERWER.INI"); }

// Nothing is returned both when the file is absent and when its address is refused; only the
// second case writes to error.
std::optional<ServerStore::Settings> ServerStore::settingsOf(const QString &folder, QString *error)
{
    const QString path = QDir(folder).filePath(settingsFileName());
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(kSection);
    auto address = ServerAddress::fromUrl(ini.value(kAddressKey).toString(), error);
    if (!address)
        return std::nullopt;
    return Settings{*address, ini.value(kPrefixKey).toString()};
}

bool ServerStore::writeSettings(const QString &folder, const Settings &settings, QString *error)
{
    // Written whole or not at all: a torn settings file would send the company elsewhere.
    QSaveFile file(QDir(folder).filePath(settingsFileName()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return fail(error, QStringLiteral("Nie można zapisać pliku %1: %2").arg(file.fileName(), file.errorString()));
    QByteArray text = "[" + kSection.toUtf8() + "]\n" + kAddressKey.toUtf8() + "=" + settings.address.url().toUtf8() + "\n";
    // A missing prefix line reads back as an empty prefix, so leaving it out loses nothing.
    if (!settings.prefix.isEmpty())
        text += kPrefixKey.toUtf8() + "=" + settings.prefix.toUtf8() + "\n";
    // QSaveFile writes to a temporary file, and commit puts it in place of the old one; until then
    // the previous settings stand.
    if (file.write(text) != text.size() || !file.commit())
        return fail(error, QStringLiteral("Nie można zapisać pliku %1: %2").arg(file.fileName(), file.errorString()));
    // Must follow the commit: cleared earlier, the cache could be refilled from the old file by
    // another thread.
    forgetSettings();
    return true;
}

void ServerStore::forgetSettings()
{
    QMutexLocker lock(&cache().mutex);
    cache().folders.clear();
}

std::optional<ServerAddress> ServerStore::defaultServer()
{
    // The environment is read on the first call and the result kept for the life of the process.
    // An address that does not parse counts as no server, with no message.
    static const std::optional<ServerAddress> address = []() -> std::optional<ServerAddress> {
        const QString text = qEnvironmentVariable("QX_SERWER");
        if (text.isEmpty())
            return std::nullopt;
        return ServerAddress::fromUrl(text);
    }();
    return address;
}

// With prefix "firma", folder "2024/kadry" gives "firma/2024/kadry" and an empty folder gives
// "firma"; without a prefix the folder is the schema name itself. folderOf reverses this, so the
// two must change together.
QString ServerStore::schemaOf(const Settings &settings, const QString &folder)
{
    if (!settings.prefix.isEmpty())
        return folder.isEmpty() ? settings.prefix : settings.prefix + QLatin1Char('/') + folder;
    return folder.isEmpty() ? QStringLiteral(".") : folder; // "." is the company folder itself
}

std::optional<QString> ServerStore::folderOf(const Settings &settings, const QString &schema)
{
    if (settings.prefix.isEmpty())
        return schema == QLatin1String(".") ? QString() : schema;
    // An empty string means the company folder itself, whereas nothing means that the schema lies
    // outside this prefix.
    if (schema == settings.prefix)
        return QString();
    // The slash is part of the test: with prefix "firma", "firma/2024" gives "2024" but "firma2"
    // is not matched.
    if (schema.startsWith(settings.prefix + QLatin1Char('/')))
        return schema.mid(settings.prefix.size() + 1);
    return std::nullopt;
}

std::optional<ServerTable> ServerStore::locate(const QString &filePath)
{
    const QFileInfo file(filePath);
    QString table = file.completeBaseName();
    QDir folder = file.absoluteDir();
    QStringList below; // folders between the company folder and the table, outermost first
    // Looks at the table's own folder and at most four above it; the nearest one with settings
    // wins. For /dane/firma/2024/kadry/OSOBY.DB with settings in /dane/firma, the third pass finds
    // them with below holding "2024" and "kadry", so without a prefix the schema is "2024/kadry"
    // and the table "OSOBY".
    for (int level = 0; level < 5; ++level) {
        if (auto settings = cachedSettings(folder.absolutePath())) {
            return ServerTable{settings->address, folder.absolutePath(), schemaOf(*settings, below.join(QLatin1Char('/'))),
                               table};
        }
        below.prepend(folder.dirName());
        // Climbing fails at the root, which ends the search early for shallow paths.
        if (!folder.cdUp())
            break;
    }
    // Reached only when no folder on the way up had settings, so a folder's own file takes
    // precedence over the environment.
    if (auto server = defaultServer()) {
        // Named by its place: the same folder always finds the same schema.
        const QString place = folderKey(file.absolutePath());
        // The first 16 hex digits of the hash after a "d" make a name of 17 characters whatever
        // the path's length. It depends on the path, so a moved folder gets another schema, and
        // each folder has its own rather than one below a company folder.
        const QByteArray hash = QCryptographicHash::hash(place.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        return ServerTable{*server, file.absolutePath(), QStringLiteral("d") + QString::fromLatin1(hash), table};
    }
    return std::nullopt;
}

} // namespace qx
