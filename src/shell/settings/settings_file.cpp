/*
 * Reads or changes one setting per call, each time through a new SettingsStore on fileName_, so
 * nothing is cached between calls. Readers go through openForReading and put the fallback in place
 * of a missing key. Writers go through store or removeKey, which save before they return.
 */
#include "shell/settings/settings_file.h"

#include "platform/environment.h"
#include "shell/settings/settings_store.h"

namespace qvx::settings {

SettingsStore SettingsFile::openForReading() const
{
    SettingsStore store(fileName_);
    // A store that is not writable is skipped, because save would only throw for it.
    if (!store.loaded() && store.writable()) {
        try {
            store.save();
        } catch (const SettingsError&) {
            // Only a courtesy of the readers: the read itself goes on with the defaults.
        }
    }
    return store;
}

QString SettingsFile::readString(const QString& nome, const QString& fallback) const
{
    return openForReading().text(nome).value_or(fallback);
}

int SettingsFile::readInteger(const QString& nome, int fallback) const
{
    const auto n = openForReading().number(nome);
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return n ? numberAsInteger(*n) : fallback;
}

double SettingsFile::readFloat(const QString& nome, double fallback) const
{
    return openForReading().number(nome).value_or(fallback);
}

bool SettingsFile::readBoolean(const QString& nome, bool fallback) const
{
    return openForReading().logical(nome).value_or(fallback);
}

QDateTime SettingsFile::readDateTime(const QString& nome, bool defaultNow) const
{
    const auto d = openForReading().dateTime(nome);
    if (d)
        return *d;
    return defaultNow ? environment::now() : dataZero();
}

void SettingsFile::removeKey(const QString& nome)
{
    SettingsStore store(fileName_);
    // Removing an absent key from a loaded file changes nothing, so nothing is written. A store
    // that was not loaded is saved all the same, which creates a missing file.
    if (store.remove(nome) || !store.loaded())
        store.save();
}

void SettingsFile::store(const std::function<void(SettingsStore&)>& set)
{
    SettingsStore store(fileName_);
    set(store);
    store.save();
}

void SettingsFile::writeString(const QString& nome, const QString& valor)
{
    if (valor.isEmpty())
        return removeKey(nome);
    store([&](SettingsStore& s) { s.setText(nome, valor); });
}

void SettingsFile::writeInteger(const QString& nome, int valor)
{
    // After writing 0, readInteger(nome, 5) returns 5, because the row is gone.
    if (valor == 0)
        return removeKey(nome);
    store([&](SettingsStore& s) { s.setNumber(nome, valor); });
}

void SettingsFile::writeFloat(const QString& nome, double valor)
{
    if (valor == 0.0)
        return removeKey(nome);
    store([&](SettingsStore& s) { s.setNumber(nome, valor); });
}

void SettingsFile::writeBoolean(const QString& nome, bool valor)
{
    store([&](SettingsStore& s) { s.setLogical(nome, valor); });
}

void SettingsFile::writeDateTime(const QString& nome, const QDateTime& valor)
{
    store([&](SettingsStore& s) { s.setDateTime(nome, valor); });
}

}  // namespace qvx::settings
