#pragma once
// The CF-e requests of a sale: a sale to authorise, the last sale to cancel, a session to
// query. Each holds one request, turns it into the adapter's JSON, has TNotaFiscal transmit
// it and prints what the device returned through a SAT component of its own, which is never
// started: it only holds the returned documents for the extract.
//
// A request that prints readies its printer when it is made (PrepararImpressao), so a
// receipt printer that cannot start stops the operation before the device is called.

#include <QDateTime>
#include <QString>
#include <QVector>
#include <memory>

#include "fiscal/core/amount.h"
#include "fiscal/issuing/aritmetica_venda.h"
#include "fiscal/issuing/extrato_cfe.h"
#include "fiscal/issuing/pedido_sat.h"
#include "fiscal/sat/qvx_sat.h"

namespace qvx::issuing {

// What a transmission answered; a null number reads 0.
struct RetornoSAT {
    int numeroSessao = 0;
    int codigoRetorno = -1;
    QString Mensagem = QStringLiteral("Erro desconhecido (Erro na função)");
    QString Chave;
    QString serieSAT;
    QString tipo_fiscal;
};

// The component and extract printers a printing request shares.
class RequisicaoImpressaCFe {
public:
    virtual ~RequisicaoImpressaCFe() = default;
    RequisicaoImpressaCFe(const RequisicaoImpressaCFe&) = delete;
    RequisicaoImpressaCFe& operator=(const RequisicaoImpressaCFe&) = delete;

    // With CXMODOIMPCAIXA 1 the receipt printer of profile "CAIXA" (raising
    // `mensagemImpressora_` when it does not start), otherwise the page extract on CAMIMPCAIXA.
    void PrepararImpressao();

protected:
    explicit RequisicaoImpressaCFe(QString mensagemImpressora);

    TQvxSAT FQvxSAT;

private:
    std::unique_ptr<ExtratosCFe> extratos_;
    QString mensagemImpressora_;
};

class AutorizarCFe : public RequisicaoImpressaCFe {
public:
    // The emission of the CF-e the device returned.
    struct RetornoVenda : RetornoSAT {
        int numCFe = 0;
        QDateTime DataHoraEmissao;
        QString XML;
        // false when the adapter refused the sale before it called the device
        bool dispositivoChamado = true;
    };

    AutorizarCFe();

    void clear();
    bool addGeral(int numCaixa, const QString& ambiente, const QString& infAdic);
    bool addDestinatario(const QString& cpfCnpj, const QString& nome);
    bool addEmitente(const QString& cpfCnpj, const QString& inscEstadual, const QString& inscMunicipal, int regimeTrib);
    // Kept only when street, number, district, town and state all hold text; else nothing.
    bool addLocalEntrega(const QString& logradouro, const QString& numero, const QString& complemento,
                         const QString& bairro, const QString& municipio, const QString& estado);
    bool addProduto(const LinhaProduto& produto);
    bool addTotais(Amount descSubtotal, Amount acrescSubtotal, Amount vLei12741, Amount totalVenda);
    bool addFormasPagto(int formaPagto, Amount valor, int admCartao);

    // The session number the device is called with, recorded by the caller before the call
    // (0: the component draws one).
    void defineSessao(int sessao) { numSessao = sessao; }
    Json gerarJson();
    // True only for 6000; the returned CF-e is then in CFe().
    bool transmitir(RetornoVenda& retorno);
    // The device's answer for the sale sent under `sessao` (ConsultarNumeroSessao): true when
    // it issued that CF-e, which is then in CFe() as transmitir leaves it. False leaves the
    // device's code: 11003 for a session it does not know.
    bool recuperar(const QString& ambiente, int sessao, RetornoVenda& retorno);
    // The extract of the CF-e transmitir loaded.
    void Imprimir();
    cfe::TCFe& CFe() { return FQvxSAT.CFe(); }

private:
    int numeroCaixa = 0;
    int numSessao = 0;
    QString ambiente;
    QString infAdicCFe;
    QString emit_CNPJ, emit_InscMun, emit_InscEst;
    int emit_RegTrib = 1;
    QString dest_CNPJCPF, dest_Nome;
    QString logradouro, numero, complemento, bairro, municipio, estado;
    Amount descSubtotal, acrescSubtotal, vLei12741, totalVenda;
    QVector<LinhaProduto> aProdutos;
    QVector<LinhaPagamento> aPagto;
};

class CancelarCFe : public RequisicaoImpressaCFe {
public:
    CancelarCFe();

    void clear();
    // An empty recipient is not sent.
    bool addGeral(int numCaixa, const QString& ambiente, const QString& emitCnpj, const QDateTime& dataHoraEmissao,
                  const QString& chaveAut, const QString& destCnpjCpf);
    Json gerarJson();
    // True only for 7000; the cancelled sale and its cancellation are then held for Imprimir.
    bool transmitir(RetornoSAT& retorno);
    void Imprimir();

private:
    QString Ambiente = QStringLiteral("H");
    int NumeroCaixa = 0;
    QString Emit_CNPJ;
    QString DataHoraEmissao;  // "dd/mm/yyyy hh:mm:ss"
    QString ChaveAut;
    QString Dest_CNPJCPF;
};

class ConsultarCFe {
public:
    bool addGeral(const QString& ambiente, int numSessao);
    Json gerarJson();
    // Always true: the outs say what the device answered.
    bool transmitir(RetornoSAT& retorno);

private:
    QString Ambiente = QStringLiteral("H");
    int numSessao = 0;
};

}  // namespace qvx::issuing
