#pragma once
// The list of the fiscal sales console (qrVendasSAT): the login company's sales that
// received a fiscal document in a range of emission dates, one row per sale, with the
// console's filters. Every value typed by the user is bound; the filter line of the
// statement is replaced by program text only.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "shell/db/params.h"

namespace qvx::db {
class Connection;
}

namespace qvx::issuing {

// The choices of the console's drop-downs, in their order on screen.
enum class SituacaoNota { Todas, Emitidas, Canceladas, EmContingencia };
enum class TipoVendaNota { Todos, Mesa, Delivery, Balcao, Comanda, PDV };
enum class TipoFiscalNota { SAT, NFCe, ECF, MFE };

struct FiltroVendasFiscais {
    QDate dataInicial;
    QDate dataFinal;                // included: the statement takes up to the day after
    std::optional<int> cupom;       // the document number
    QString cliente;                // part of the customer's name
    SituacaoNota situacao = SituacaoNota::Todas;
    TipoVendaNota tipoVenda = TipoVendaNota::Todos;
    TipoFiscalNota tipoFiscal = TipoFiscalNota::NFCe;
};

// The sending state of the document to the tax authority.
enum StatusEnvioSefaz {
    kNaoSeAplica = 1,  // ECF
    kEnviada = 2,
    kNaoEnviada = 3,    // offline NFC-e still to be sent
    kPrazoVencido = 4,  // offline NFC-e 24 hours old or more: no longer sent
    kCancelada = 5,
};
// "NÃO SE APLICA", "ENVIADA", "NÃO ENVIADA", "PRAZO VENCIDO", "CANCELADA"; empty otherwise.
QString TextoStatusEnvio(int status);

struct VendaFiscal {
    int id_venda = 0;
    int id_empresa = 0;
    QDateTime emissao;      // data_emissao and hora_emissao
    int nro_cupom = 0;
    double valor = 0;
    bool sat_cancelado = false;
    QString tipo_venda;     // "Mesa", "Balcão", ...
    QString nome_cliente;
    QString chave_acesso;
    QString chave_cancelamento;
    QString ven_024;
    int situacao_caixa = 0;
    QString tipofiscal;
    int status_envio_sefaz = 0;
    bool nfce_contingencia = false;
    bool nfce_contingencia_enviada = false;
};

// The statement as its lines; kLinhaFiltro is the one the filters replace.
const QStringList& SqlVendasFiscais();
inline const QString kLinhaFiltro = QStringLiteral("and true -- linha reservada para filtro, não remover");

struct ConsultaMontada {
    QString sql;
    db::Params params;
};
// The statement with the filters in place of line `linhaFiltro` and the ordering after
// them, its parameters bound.
ConsultaMontada MontaConsultaVendasFiscais(const FiltroVendasFiscais& filtro, int id_empresa, int linhaFiltro);

QVector<VendaFiscal> ConsultaVendasFiscais(db::Connection& c, const FiltroVendasFiscais& filtro, int id_empresa,
                                           int linhaFiltro);

}  // namespace qvx::issuing
