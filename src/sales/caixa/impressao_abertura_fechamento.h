#pragma once
// What the opening and closing printout shows, read from the session and the form, and its
// 42-column text for the receipt printer.

#include <QDateTime>
#include <QString>

#include "sales/caixa/sessao_caixa.h"
#include "shell/db/result.h"

namespace qvx::caixa {

struct ImpressaoAberturaFechamento {
    QString titulo;  // "ABERTURA DE CAIXA" or "FECHAMENTO DE CAIXA"
    bool fechamento = false;
    QDate data_abertura;
    QTime hora_abertura;
    QString usuario_abertura;
    QString usuario_fechamento;  // empty while the session is open
    QString terminal;            // this computer's name
    ValoresInformados valores;   // the form's edits
    double valor_inicial = 0;    // the list's opening amount
    QString observacao;
    QDateTime agora;             // moment of printing
    db::Result totalizador;      // qrRelMovimentoFormaPag of the session, for a closing
};

// The session's dates and users, and for a closing its sale entries per form.
ImpressaoAberturaFechamento CarregaImpressaoAberturaFechamento(int id_caixa, int id_empresa, bool fechamento);

// The tag-language text, 42 columns, every line ended by CR LF.
QString TextoCaixaAberturaFechamento(const ImpressaoAberturaFechamento& impressao);

}  // namespace qvx::caixa
