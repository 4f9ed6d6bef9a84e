/*
 * Reads and writes single settings, building a SettingsStore on the given path for each operation.
 * Readers go through readConfig, which supplies the default; writers change one key in a fresh
 * store and save it at once. The routines for remembered choices wrap those writers in lembra,
 * which turns an exception into a false result plus a log note or a message to the user.
 */
#include "shell/settings/config_routines.h"

#include <QDebug>
#include <QFileInfo>

#include "platform/prompt.h"
#include "shell/settings/settings_store.h"

namespace qvx {
namespace {

using settings::SettingsStore;

// `read` returns an optional, and an empty one selects the fallback. The existence test comes
// first, so a missing file gives the fallback without a store being built.
template <class T, class Read>
T readConfig(const QString& campo, const QString& caminho, T fallback, Read read)
{
    if (!QFileInfo::exists(caminho))
        return fallback;
    const SettingsStore store(caminho);
    return read(store, chaveConfig(campo)).value_or(fallback);
}

}  // namespace

// Unlike QString::toUpper, this leaves accented letters alone: "ção1" becomes "çãO1". Readers and
// writers both pass their key through here, so they agree on the row whatever case the caller
// used.
QString chaveConfig(const QString& campo)
{
    QString key = campo;
    for (QChar& c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return key;
}

QString LerStringConfig(const QString& Campo, const QString& CaminhoXML, const QString& Default)
{
    return readConfig(Campo, CaminhoXML, Default, [](const SettingsStore& s, const QString& k) { return s.text(k); });
}

int LerIntegerConfig(const QString& Campo, const QString& CaminhoXML, int Default)
{
    const auto read = [](const SettingsStore& s, const QString& k) -> std::optional<int> {
        // A key without a number stays nullopt, so that readConfig applies the default instead of
        // a converted zero.
        if (const auto n = s.number(k))
            return settings::numberAsInteger(*n);
        return std::nullopt;
    };
    return readConfig(Campo, CaminhoXML, Default, read);
}

double LerFloatConfig(const QString& Campo, const QString& CaminhoXML, double Default)
{
    return readConfig(Campo, CaminhoXML, Default, [](const SettingsStore& s, const QString& k) { return s.number(k); });
}

bool LerBooleanConfig(const QString& Campo, const QString& CaminhoXML, bool Default)
{
    return readConfig(Campo, CaminhoXML, Default, [](const SettingsStore& s, const QString& k) { return s.logical(k); });
}

void GravaStringConfig(const QString& Campo, const QString& Valor, const QString& CaminhoXML,
                       std::chrono::milliseconds espera)
{
    SettingsStore store(CaminhoXML);
    const QString key = chaveConfig(Campo);
    // A text of blanks alone takes the removal path, so a later read gives the caller's default
    // and not an empty text.
    if (Valor.trimmed().isEmpty()) {
        if (store.remove(key))
            store.save(espera);
        return;
    }
    store.setText(key, Valor);
    store.save(espera);
}

void GravaIntegerConfig(const QString& Campo, int Valor, const QString& CaminhoXML, std::chrono::milliseconds espera)
{
    SettingsStore store(CaminhoXML);
    store.setNumber(chaveConfig(Campo), Valor);
    store.save(espera);
}

void GravaBooelanConfig(const QString& Campo, bool Valor, const QString& CaminhoXML, std::chrono::milliseconds espera)
{
    SettingsStore store(CaminhoXML);
    store.setLogical(chaveConfig(Campo), Valor);
    store.save(espera);
}

namespace {

// Runs the write of a remembered choice; what it throws is the choice not kept, given to
// `naoGravada` with its Portuguese text.
template <class Grava, class NaoGravada>
bool lembra(Grava grava, NaoGravada naoGravada)
{
    // The store is built inside `grava`, so a failure to open it and a failure to save it both end
    // up here. An exception not derived from std::exception passes through to the caller.
    try {
        grava();
        return true;
    } catch (const std::exception& e) {
        naoGravada(QString::fromStdString(e.what()));
        return false;
    }
}

}  // namespace

bool GravaPreferenciaConfig(const QString& Campo, bool Valor, const QString& CaminhoXML)
{
    return lembra([&] { GravaBooelanConfig(Campo, Valor, CaminhoXML, kEsperaEscolha); },
                  [&](const QString& motivo) {
                      qWarning().noquote()
                          << QStringLiteral("A preferência %1 não foi gravada: %2").arg(chaveConfig(Campo), motivo);
                  });
}

bool LembraEscolhaConfig(const QString& Campo, bool Valor, const QString& CaminhoXML)
{
    return lembra([&] { GravaBooelanConfig(Campo, Valor, CaminhoXML, kEsperaEscolha); },
                  [](const QString& motivo) { avisar(motivo); });
}

bool LembraEscolhaTextoConfig(const QString& Campo, const QString& Valor, const QString& CaminhoXML)
{
    return lembra([&] { GravaStringConfig(Campo, Valor, CaminhoXML, kEsperaEscolha); },
                  [](const QString& motivo) { avisar(motivo); });
}

}  // namespace qvx
