#pragma once
// The issuer's record of a sale's NFC-e attempt (table nfce_emissao): the number is taken
// with the company row locked, in the short transaction that records the attempt, so two
// terminals never give one number twice, and a sale is answered from its record.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "sales/emissao/emissor_fiscal.h"

namespace qvx::db {
class Connection;
}

namespace qvx::issuing {

struct RegistroEmissaoNFCe {
    int id_empresa = 0;
    int id_venda = 0;
    int serie = 0;
    int numero = 0;
    QString chave;
    QString chave_anterior;
    QDateTime emissao;
    bool contingencia = false;  // tpEmis 9
    EstadoEmissao estado = EstadoEmissao::Nenhuma;
    bool gravada = false;
    // The signed document as it is sent (or, once authorised, the processed one): any
    // terminal resends or prints it from here. Empty: it was never sent.
    std::string documento;
    // The online attempt's signed document that an offline issue replaced (chave_anterior's).
    std::string documento_anterior;
    // The authority refused the document for its issue time against its own clock (703,
    // 704): it holds nothing under the number, and the next try builds the document again
    // under that same number. The refusal as the cashier read it; empty otherwise.
    QString recusa_relogio;
};

std::optional<RegistroEmissaoNFCe> LerRegistroEmissao(db::Connection& conexao, int id_venda, int id_empresa);

// The next number of the series: the greater of the company's counter and the numbers held,
// plus one. Call inside a transaction: the company row stays locked until it ends. The
// counter column of `empresas` and the table holding the numbers given out (with its
// id_empresa, serie and numero) name the document kind: the NFC-e's by default, the
// outgoing NF-e's with "numero_nfe" and "nota_saida".
int ProximoNumeroNFCe(db::Connection& conexao, int id_empresa, int serie,
                      const QString& coluna_contador = QStringLiteral("numero_nfce"),
                      const QString& tabela_numeros = QStringLiteral("nfce_emissao"));

// Takes the number, lets `documento` build the document with it (returning its key and
// emission time, in memory) and records the attempt as pending with that key, in one short
// transaction (the company's counter row locked only that long). The document's own errors
// roll the number back for the next closing. An attempt found with a reserved key (recorded so
// by an earlier version before its document existed) was never sent. A sale with items
// returned (checked as the attempt is recorded, under the sale's row lock, after the
// company's) is refused with std::runtime_error, nothing recorded.
struct DocumentoNumerado {
    QString chave;
    QDateTime emissao;
};
RegistroEmissaoNFCe RegistraTentativa(db::Connection& conexao, int id_venda, int id_empresa, int serie,
                                      bool contingencia,
                                      const std::function<DocumentoNumerado(int numero)>& documento);
// Whether a key is a document's (44 digits) rather than a reservation of an earlier version.
bool ChaveDeDocumento(const QString& chave);

// An offline issue of a pending attempt: the same number under the new key, the old key and
// its document kept.
void TrocaPorContingencia(db::Connection& conexao, RegistroEmissaoNFCe& registro, const QString& chave,
                          const QDateTime& emissao);
void MarcaEstado(db::Connection& conexao, RegistroEmissaoNFCe& registro, EstadoEmissao estado);
// The key the authority holds for the number (a duplicate settled through the earlier key).
void TrocaChave(db::Connection& conexao, RegistroEmissaoNFCe& registro, const QString& chave,
                const QDateTime& emissao, bool contingencia);
// Keeps the document of the attempt (UTF-8 XML): called before the signed document is sent,
// and again with the processed document once it is authorised.
void GuardaDocumento(db::Connection& conexao, RegistroEmissaoNFCe& registro, const std::string& documento);
// Both at once: the state and the document that goes with it land together.
void MarcaEstadoComDocumento(db::Connection& conexao, RegistroEmissaoNFCe& registro, EstadoEmissao estado,
                             const std::string& documento);
// The attempt is gone: refused after it was sent (`enviada`: the authority saw its number,
// which is never given again and waits to be voided), or certainly never sent (its number is
// given back, and the next closing of the series takes the lowest such number first).
void ApagaTentativa(db::Connection& conexao, const RegistroEmissaoNFCe& registro, bool enviada);

// The attempt is gone because the authority holds its number under `chave_sefaz`, a key that
// is not ours: the number is never given again nor listed for voiding.
// `motivo`: the answer that said so (a denial's reason, a cancelled document's key).
void MarcaNumeroNaSefaz(db::Connection& conexao, const RegistroEmissaoNFCe& registro, const QString& chave_sefaz,
                        const QString& motivo = {});
// The attempt stays the sale's, its number kept, as refused for the issue time (`texto`; empty:
// its document built again, the mark taken off).
void MarcaRecusaRelogio(db::Connection& conexao, RegistroEmissaoNFCe& registro, const QString& texto);
// Those numbers of the series, as ranges (first, last) in order: the console tells the shop its
// counter was behind the authority's.
QList<QPair<int, int>> NumerosNaSefazNFCe(db::Connection& conexao, int id_empresa, int serie);

// The numbers of the company's NFC-e series that hold no document and were not voided, as
// ranges (first, last) in order: the gaps the fiscal console lists for voiding.
QList<QPair<int, int>> NumerosSemDocumentoNFCe(db::Connection& conexao, int id_empresa, int serie);
// "5, 8 a 10": the ranges as the console shows them.
QString TextoFaixasNumeros(const QList<QPair<int, int>>& faixas);

// A voiding of numbers the system gave out is refused: the message naming the first document
// (issued, offline not yet sent, pending, an invoice holding its number, or a number the
// authority holds under another key) of the range of
// that model (65 NFC-e, 55 NF-e) and series; empty when the range holds none.
QString NumeroEmUsoNaFaixa(db::Connection& conexao, int id_empresa, int modelo, int serie, int inicial, int final);

// Before a range is sent for voiding: the NFC-e numbers given back in it are taken out of
// use, so that no closing takes one while the authority voids it.
void ReservaFaixaInutilizacao(db::Connection& conexao, int id_empresa, int modelo, int serie, int inicial, int final);

// After a range was voided: the range is kept (the console lists no number of it again), and
// the company's counter of the model passes its last number when the range lies in the series
// in use, so that the next document takes the number after it.
void ContinuaAposFaixaInutilizada(db::Connection& conexao, int id_empresa, int modelo, int serie, int inicial,
                                  int final);

}  // namespace qvx::issuing
