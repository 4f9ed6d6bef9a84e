// Reading and writing printer profiles: the settings-file format of the terminal, one row
// per key.
#include <QFileInfo>

#include "platform/escpos/pos_erro.h"
#include "shell/printing/perfil_impressora.h"
#include "shell/settings/atomic_file.h"
#include "shell/settings/settings_store.h"

namespace qvx {
namespace {

using settings::SettingsStore;

// The keys of a profile, each bound to its member, in the order the loader applies them.
struct ChaveNumero {
    const char* chave;
    int PerfilImpressora::*campo;
};
struct ChaveTexto {
    const char* chave;
    QString PerfilImpressora::*campo;
};
struct ChaveLogica {
    const char* chave;
    bool PerfilImpressora::*campo;
};

// Reading and writing both walk these three tables, so a key added here is loaded and saved with
// no change to either function. A member of the struct that is in none of them keeps the caller's
// default on reading and is not written.
constexpr ChaveNumero kNumeros[] = {
    {"MODELO", &PerfilImpressora::MODELO},
    {"LINHASBUFFER", &PerfilImpressora::LINHASBUFFER},
    {"LINHASPULAR", &PerfilImpressora::LINHASPULAR},
    {"ESPACOENTRELINHAS", &PerfilImpressora::ESPACOENTRELINHAS},
    {"COLUNAS", &PerfilImpressora::COLUNAS},
    {"PAGINADECODIGO", &PerfilImpressora::PAGINADECODIGO},
    {"LARGURA", &PerfilImpressora::LARGURA},
    {"ALTURA", &PerfilImpressora::ALTURA},
    {"TIPO", &PerfilImpressora::TIPO},
    {"LARGURAMODULO", &PerfilImpressora::LARGURAMODULO},
    {"ERRORLEVEL", &PerfilImpressora::ERRORLEVEL},
    {"KC1", &PerfilImpressora::KC1},
    {"KC2", &PerfilImpressora::KC2},
    {"FATORX", &PerfilImpressora::FATORX},
    {"FATORY", &PerfilImpressora::FATORY},
};
constexpr ChaveTexto kTextos[] = {
    {"PORTA", &PerfilImpressora::PORTA},
    {"ARQLOG", &PerfilImpressora::ARQLOG},
};
constexpr ChaveLogica kLogicas[] = {
    {"CONTROLEPORTA", &PerfilImpressora::CONTROLEPORTA},
    {"TRADUZIRTAGS", &PerfilImpressora::TRADUZIRTAGS},
    {"IGNORARTAGS", &PerfilImpressora::IGNORARTAGS},
    {"HRI", &PerfilImpressora::HRI},
};

// The keys are plain ASCII, so the Latin-1 decoding is exact.
QString chave(const char* c) { return QString::fromLatin1(c); }

}  // namespace

PerfilImpressora PadraoEditorPerfilImpressora()
{
    // Starts from the struct's zeros and changes four values. A file without COLUNAS thus shows 48
    // in the editor, while a reader that passes no defaults gets 0.
    PerfilImpressora p;
    p.COLUNAS = 48;
    p.LINHASPULAR = 5;
    p.PAGINADECODIGO = 6;
    p.TRADUZIRTAGS = true;
    return p;
}

PerfilImpressora LerPerfilImpressora(const QString& caminho, const QString& impressora,
                                     const PerfilImpressora& padroes)
{
    // Tested apart from the loading so that a place never configured gets a message different from
    // that of a file that exists but cannot be read.
    if (!QFileInfo::exists(caminho))
        throw escpos::EPosPrinterErro(QStringLiteral("Configuração do modo ESC/POS da impressora ") + impressora +
                                      QStringLiteral(" não encontrada!"));
    const SettingsStore store(caminho);
    if (!store.loaded())
        throw escpos::EPosPrinterErro(
            QStringLiteral("Configuração do modo ESC/POS da impressora %1 ilegível: \"%2\"")
                .arg(impressora, settings::displayPath(caminho)));
    // The defaults are copied first and replaced key by key. What counts is that the key is
    // present: a stored 0 or false replaces the default too.
    PerfilImpressora p = padroes;
    for (const ChaveNumero& c : kNumeros)
        if (const auto v = store.number(chave(c.chave)))
            p.*c.campo = settings::numberAsInteger(*v);
    for (const ChaveTexto& c : kTextos)
        if (const auto v = store.text(chave(c.chave)))
            p.*c.campo = *v;
    for (const ChaveLogica& c : kLogicas)
        if (const auto v = store.logical(chave(c.chave)))
            p.*c.campo = *v;
    return p;
}

void GravaPerfilImpressora(const QString& caminho, const PerfilImpressora& p)
{
    SettingsStore store(caminho);
    // Zeros are written as well, so that on the next reading they win over whatever defaults the
    // caller passes.
    for (const ChaveNumero& c : kNumeros)
        store.setNumber(chave(c.chave), p.*c.campo);
    for (const ChaveTexto& c : kTextos) {
        // A text of blanks counts as empty and loses its key, so the next reading takes the
        // default. Other text is stored untrimmed.
        if ((p.*c.campo).trimmed().isEmpty())
            store.remove(chave(c.chave));
        else
            store.setText(chave(c.chave), p.*c.campo);
    }
    for (const ChaveLogica& c : kLogicas)
        store.setLogical(chave(c.chave), p.*c.campo);
    store.save();
}

}  // namespace qvx
