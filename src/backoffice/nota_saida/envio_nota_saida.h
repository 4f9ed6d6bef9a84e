#pragma once
// The send of an outgoing invoice's NF-e so that none is lost or sent twice: the document's
// key is kept on the row (with its signed XML on disk) before the request leaves; an invoice
// that already holds one is first settled by querying that key, and an authorised answer is
// recorded without building a second document. The XML goes only after a rejection, never
// after a time-out. The authorisation (state, key, the document's own dates, stock, quote) is
// AutorizaNFE's one transaction; a failure there is reported with the key and settled by the
// next send.

#include <QDate>
#include <QString>
#include <functional>

#include "shell/db/connection.h"

namespace qvx {
class TQvxNFe;
}

namespace qvx::backoffice {

enum class DesfechoEnvioNFe {
    Autorizada,             // authorised now and recorded
    AutorizadaPorConsulta,  // an earlier send was authorised: found by query and recorded
    Rejeitada,              // refused by the authority: the key and the XML are gone
    SemResposta,            // no answer (time-out, network): key and XML kept for the query
    FalhaRegistro,          // authorised, but recording it failed: key kept, next send settles
};
struct ResultadoEnvioNFe {
    DesfechoEnvioNFe desfecho = DesfechoEnvioNFe::SemResposta;
    QString chave;
    int cStat = 0;
    QString mensagem;  // the authority's reason or the failure, in Portuguese
};

// Sends the unsent invoice `id_nota_saida` through `nfe`. `gerar` builds its document as the
// only one of nfe's collection (GerarNFe); `pasta_xml` keeps the signed XML of a send in
// flight. Refuses (ErroNotaSaida) an invoice that is no longer unsent.
ResultadoEnvioNFe EnviarNotaSaida(db::Connection& conexao, TQvxNFe& nfe, int id_nota_saida, int id_empresa,
                                  int id_usuario, const std::function<void()>& gerar, const QString& pasta_xml);

// Cancels the authorised invoice whose authorised XML is `arquivo_xml`: the justification
// checked, the authority's event sent, and on 135 (or 155, registered late) the cancellation
// recorded at once (state 2, the event's key and registration date, the reverse stock, one
// transaction); only then `imprimir` runs with the registration date (the month folder the
// printout is found in), its failure reported apart in `falha_impressao`. Any other answer
// changes nothing. Refusals of the state or the text are ErroNotaSaida.
struct ResultadoCancelamentoNFe {
    bool cancelada = false;
    int cStat = 0;
    QString chave_cancelamento;
    QDate data_cancelamento;
    QString mensagem;
    QString falha_impressao;
};
ResultadoCancelamentoNFe CancelarNotaSaida(db::Connection& conexao, TQvxNFe& nfe, int id_nota_saida, int id_empresa,
                                           int id_usuario, const QString& justificativa, const QString& arquivo_xml,
                                           const std::function<void(const QDate&)>& imprimir);

// Sends a correction letter for the authorised invoice: the text checked (15 characters at
// least), the next sequence of the invoice, and on 135 the letter recorded at once
// (RegistraCartaCorrecaoNFe); only then `imprimir` runs, its failure reported apart. Any
// other answer changes nothing. Refusals of the state or the text are ErroNotaSaida.
struct ResultadoCartaCorrecaoNFe {
    bool registrada = false;
    int cStat = 0;
    int sequencia = 0;
    QDate data_registro;
    QString mensagem;
    QString falha_impressao;
};
ResultadoCartaCorrecaoNFe CartaCorrecaoNotaSaida(db::Connection& conexao, TQvxNFe& nfe, int id_nota_saida,
                                                 int id_empresa, const QString& correcao,
                                                 const std::function<void(const QDate&)>& imprimir);

// The file of the signed XML of the send in flight with that key.
QString ArquivoEnvioNFe(const QString& pasta_xml, const QString& chave);

}  // namespace qvx::backoffice
