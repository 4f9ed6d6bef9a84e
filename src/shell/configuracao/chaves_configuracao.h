#pragma once
// The catalogue of the terminal settings that the settings form keeps in
// CONF/CONFIGURACAO.XML: one row per key, with the control that edits it, where the control
// sits, the column the value takes and the rules of the key. The settings form, its control
// factory (fabrica_controles.h) and its save and load (valores_configuracao.h) all read this
// one table.
//
// A marked control's key is its object name upper-cased. Its column follows its kind:
//   CaixaMarcacao                                  LOGICO
//   Edit, EditMascarado, EditArquivo, EditPasta    TEXTO
//   ListaPorTexto                                  TEXTO (the shown text)
//   EditNumero                                     NUMERO as a floating-point value
//   SpinEdit, GrupoOpcoes, ListaPorPosicao         NUMERO as an integer (positions from 0)
// The keys written explicitly by the form's confirm are rows too (explicita), with the same
// kinds, except the service-fee choices "Sim"/"Não", radio groups stored in LOGICO.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qvx::configuracao {

enum class TipoControle {
    CaixaMarcacao,
    Edit,
    EditMascarado,  // typed hidden: the secret settings
    EditArquivo,    // a file name, with its browse button
    EditPasta,      // a folder, with its browse button
    EditNumero,
    SpinEdit,
    GrupoOpcoes,  // radio group
    ListaPorPosicao,
    ListaPorTexto,
};

enum class Coluna { Logico, Texto, NumeroInteiro, NumeroReal };

struct Faixa {
    int minimo = 0;
    int maximo = 0;
};

struct ChaveConfiguracao {
    QString chave{};
    QString pagina{};     // object name of the page of the form's main page control
    QString subpagina{};  // object name of the sub-page; empty on the page itself
    TipoControle tipo = TipoControle::Edit;
    Coluna coluna = Coluna::Texto;
    QString legenda{};        // the control's caption, as the form shows it; empty when it has none
    QStringList entradas{};   // of lists and radio groups, in their order
    std::optional<Faixa> faixa{};  // of spin edits; none: any integer
    QString valorReserva{};   // what the form puts in the control when it is blank after loading
    QVariant padraoLeitor{};  // the readers' default, where it is not the type's empty value
    int limiteTexto = 0;      // characters an edit keeps; 0: the file's own limit
    bool aceitaDigitado = false;  // a list that also takes a typed text (a device path)
    bool desabilitado = false;    // shown, never enabled
    bool explicita = false;       // written by the confirm, not by SalvaValoresXML
    QString nomeControle{};   // object name; the key when the form gives the control no other

    bool marcada() const { return !explicita; }
    // The settings store's mark (settings/secret_settings.h): protected in the file.
    bool secreta() const;
    // What the form shows when the key is missing: the fallback when there is one, else
    // empty text, false, 0, the first position or, for a spin edit, 0 kept within its range;
    // an invalid QVariant for a list saved by text (nothing selected).
    QVariant exibidoSemChave() const;
    // Whether the row's control sits on `pagina`, a page or a sub-page.
    bool estaEm(const QString& pagina) const;
};

// Every key, page by page, the explicit keys first.
const QVector<ChaveConfiguracao>& chavesConfiguracao();

// The row of `chave` (exactly as stored, upper-case); null when the form has no such key.
const ChaveConfiguracao* chaveConfiguracao(const QString& chave);

// The rows whose controls sit on `pagina` (a page or a sub-page), in table order.
QVector<const ChaveConfiguracao*> chavesDaPagina(const QString& pagina);

}  // namespace qvx::configuracao
