/*
 * Keeps one settings file in memory as rows found by key, with typed readers and writers, and
 * saves it without losing what others wrote meanwhile. Each setter or removal changes the open
 * packet at once and is also noted in changes_. Saving takes the file's lock, reads the file
 * again, replays changes_ on the fresh packet, protects secrets still in clear and writes the
 * result. Secret texts are encrypted in setText and decrypted in text, so the packet itself holds
 * their protected form.
 */
#include "shell/settings/settings_store.h"

#include <algorithm>
#include <limits>

#include "platform/prompt.h"
#include "platform/rounding.h"
#include "shell/settings/atomic_file.h"
#include "shell/settings/secret_box.h"
#include "shell/settings/secret_settings.h"
#include "shell/settings/trava_arquivo.h"

namespace qvx::settings {
namespace {

constexpr int kKeyWidth = 50;
constexpr int kTextWidth = 500;

}  // namespace

// The order must follow the Column values from kNome to kData, because mapColumns uses them as
// indexes into this list.
const QList<Field>& settingsFields()
{
    static const QList<Field> fields = {
        {QStringLiteral("NOME"), FieldType::String, kKeyWidth},
        {QStringLiteral("NUMERO"), FieldType::Float, 0},
        {QStringLiteral("TEXTO"), FieldType::String, kTextWidth},
        {QStringLiteral("LOGICO"), FieldType::Boolean, 0},
        {QStringLiteral("DATA"), FieldType::DateTime, 0},
    };
    return fields;
}

int numberAsInteger(double value)
{
    const double rounded = roundDecimal(value, 0, RoundingMode::HalfEven);
    // Clamping comes before the cast, since casting a double outside the range of int is
    // undefined; 3e9 gives 2147483647.
    return static_cast<int>(std::clamp(rounded, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

QDateTime dataZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

SettingsStore::SettingsStore(const QString& path) : path_(path), file_(openPacketFile(path, settingsFields()))
{
    mapColumns();
}

// Looks the columns up by name, so their order in the file need not be that of settingsFields. It
// must run again whenever file_ is replaced, as the old indexes belong to the old packet.
void SettingsStore::mapColumns()
{
    for (int c = kNome; c <= kData; ++c)
        columns_[c] = file_.packet.fieldIndex(settingsFields()[c].name);
}

// Runs once when a change is made and again when a save replays it on the reread file. It
// therefore looks the row up by key each time, and a row already gone is no error for a removal.
void SettingsStore::apply(const Change& change)
{
    if (change.remove) {
        if (const int row = find(change.key); row >= 0)
            file_.packet.removeRow(row);
        return;
    }
    file_.packet.setValue(findOrAppend(change.key), columns_[change.column], change.value);
}

void SettingsStore::record(const QString& key, Column column, const QVariant& value)
{
    const Change change{file_.packet.fitted(columns_[kNome], key), column, value, false};
    apply(change);
    // The order of the list counts: a removal followed by a set of the same key must replay as a
    // new row holding only the new value.
    changes_.append(change);
}

int SettingsStore::find(const QString& key) const
{
    const DataPacket& p = file_.packet;
    // The key is fitted as it was when stored, so one longer than the column still finds its row.
    return p.findRow(columns_[kNome], p.fitted(columns_[kNome], key));
}

int SettingsStore::findOrAppend(const QString& key)
{
    const int existing = find(key);
    if (existing >= 0)
        return existing;
    DataPacket& p = file_.packet;
    const int row = p.appendRow();
    p.setValue(row, columns_[kNome], p.fitted(columns_[kNome], key));
    return row;
}

std::optional<QString> SettingsStore::text(const QString& key) const
{
    const int row = find(key);
    if (row < 0)
        return std::nullopt;
    // A null column gives an empty string here; only a missing row gives nullopt, and with it the
    // caller's default.
    const QString stored = file_.packet.value(row, columns_[kTexto]).toString();
    if (!isSecretSetting(key))
        return stored;
    try {
        // The context is the name held in the row, the same one protectClearSecrets uses, not the
        // key as the caller spelled it.
        return unprotectSecret(stored, file_.packet.value(row, columns_[kNome]).toString());
    } catch (const SecretError& e) {
        mostrarErro(QStringLiteral("A configuração %1 está protegida e não pôde ser lida: %2.\n"
                                   "Informe o valor novamente nas configurações.")
                        .arg(key, QString::fromStdString(e.what())));
        // Once the user has been told, the setting counts as missing and the caller goes on with
        // its default.
        return std::nullopt;
    }
}

std::optional<double> SettingsStore::number(const QString& key) const
{
    const int row = find(key);
    if (row < 0)
        return std::nullopt;
    return file_.packet.value(row, columns_[kNumero]).toDouble();
}

std::optional<bool> SettingsStore::logical(const QString& key) const
{
    const int row = find(key);
    if (row < 0)
        return std::nullopt;
    return file_.packet.value(row, columns_[kLogico]).toBool();
}

std::optional<QDateTime> SettingsStore::dateTime(const QString& key) const
{
    const int row = find(key);
    if (row < 0)
        return std::nullopt;
    const QVariant v = file_.packet.value(row, columns_[kData]);
    return v.isValid() ? v.toDateTime() : dataZero();
}

void SettingsStore::setText(const QString& key, const QString& value)
{
    const DataPacket& p = file_.packet;
    // Fitting comes before protecting, because a protected text that had been cut would no longer
    // open.
    QString stored = p.fitted(columns_[kTexto], value);
    // An empty secret is stored as it is, and protectClearSecrets skips it as well.
    if (isSecretSetting(key) && !stored.isEmpty()) {
        try {
            stored = protectSecret(stored, p.fitted(columns_[kNome], key));
        } catch (const SecretError& e) {
            // Adds the setting's name to the reason. The exception leaves before record, so
            // neither the packet nor changes_ is touched.
            throw SecretError(QStringLiteral("A configuração %1 não pôde ser gravada protegida: %2.")
                                  .arg(key, QString::fromStdString(e.what()))
                                  .toStdString());
        }
    }
    record(key, kTexto, stored);
}

void SettingsStore::setNumber(const QString& key, double value) { record(key, kNumero, value); }

void SettingsStore::setLogical(const QString& key, bool value) { record(key, kLogico, value); }

void SettingsStore::setDateTime(const QString& key, const QDateTime& value)
{
    // An invalid date is stored as null, which dateTime reads back as dataZero().
    record(key, kData, value.isValid() ? QVariant(value) : QVariant());
}

bool SettingsStore::remove(const QString& key)
{
    const int row = find(key);
    if (row < 0)
        return false;
    // apply looks only at the key of a removal; the column and the empty value merely fill the
    // struct.
    const Change change{file_.packet.fitted(columns_[kNome], key), kNome, {}, true};
    apply(change);
    changes_.append(change);
    return true;
}

// Older files hold secrets in clear; each write of the file stores them protected. Should
// the key be unavailable, the value stays as the file already had it and the next write
// tries again.
void SettingsStore::protectClearSecrets()
{
    DataPacket& p = file_.packet;
    for (int row = 0; row < p.rowCount(); ++row) {
        const QString key = p.value(row, columns_[kNome]).toString();
        const QString stored = p.value(row, columns_[kTexto]).toString();
        // Skipping values that already bear the marker keeps repeated saves from encrypting them a
        // second time.
        if (!isSecretSetting(key) || stored.isEmpty() || isProtectedSecret(stored))
            continue;
        try {
            p.setValue(row, columns_[kTexto], protectSecret(stored, key));
        } catch (const SecretError&) {
        }
    }
}

void SettingsStore::save(std::chrono::milliseconds espera)
{
    recusaDanificado();  // before any wait
    // The lock lives to the end of this function, so it covers both the reread and the write.
    const TravaArquivo trava(path_, espera);
    gravaSobTrava();
}

void SettingsStore::save(const TravaArquivo& trava)
{
    // For callers that already hold a lock. It must be the one for this path, since the lock of
    // another file would not keep other writers out of this one.
    if (trava.caminho() != TravaArquivo::caminhoTrava(path_))
        throw FileWriteError(QStringLiteral("O arquivo \"%1\" não está travado para gravação; as configurações não "
                                            "foram gravadas.")
                                 .arg(displayPath(path_))
                                 .toStdString());
    gravaSobTrava();
}

void SettingsStore::recusaDanificado() const
{
    if (!writable())
        throw FileWriteError(QStringLiteral("O arquivo \"%1\" está danificado e não foi substituído; "
                                            "as configurações não foram gravadas.")
                                 .arg(displayPath(path_))
                                 .toStdString());
}

void SettingsStore::gravaSobTrava()
{
    // Checked twice: here for the file as this store opened it, and after the reread for damage
    // that came later.
    recusaDanificado();
    // what another program wrote since this store was opened is the base of this write
    file_ = openPacketFile(path_, settingsFields());
    mapColumns();
    recusaDanificado();
    // If another program changed key B while this store changed key A, both survive. If both
    // changed the same column of one key, the value from this store wins.
    for (const Change& change : changes_)
        apply(change);
    protectClearSecrets();
    file_.packet.save(path_);
    // Reached only when the write did not throw; after a failure the changes stay listed and a
    // later save replays them.
    changes_.clear();
}

}  // namespace qvx::settings
