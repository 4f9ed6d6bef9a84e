#pragma once
// The fiscal printer (ECF) as the system drives it: the settings the screens copy in, the
// printer's state, its readings (X, Z, fiscal memory), the Z reduction, the fiscal coupon
// with its items, subtotal and payments, and the management and linked reports the
// card payments print on. A driver implements the operations for a family of printers;
// NovoECF gives the one installed. Every failure raises EDispositivoErro with a
// Portuguese text.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

namespace qvx::ecf {

// The printer's state, in the order the state names are listed (NomeEstadoECF).
enum class EstadoECF {
    estNaoInicializada,
    estDesconhecido,
    estLivre,
    estVenda,
    estPagamento,
    estRelatorio,
    estBloqueada,
    estRequerZ,
    estRequerX,
    estNaoFiscal,
};

// "Não Inicializada", "Desconhecido", "Livre", "Venda", "Pagamento", "Relatório",
// "Bloqueada", "Requer Z", "Requer X", "Nao Fiscal".
QString NomeEstadoECF(EstadoECF estado);

// A tax rate of the printer (ICMS or ISSQN) with what it totalled.
struct AliquotaECF {
    QString indice;     // "01", "T18" ...
    QChar tipo = 'T';   // 'T' ICMS, 'S' ISSQN
    double aliquota = 0;
    double total = 0;
};

struct TotalizadorNaoFiscal {
    QString indice;
    QString descricao;
    QString formaPagamento;
    double total = 0;
};

struct RelatorioGerencialECF {
    QString indice;
    QString descricao;
};

struct FormaPagamentoECF {
    QString indice;
    QString descricao;
    double total = 0;
};

// What a Z reduction records: the current one's so far, or the last one's.
struct DadosReducaoZ {
    QDateTime dataImpressora;
    QString numeroSerie;
    QString numeroSerieMFD;
    QString numeroECF;
    QString numeroLoja;
    QString numeroCOOInicial;
    QDate dataMovimento;

    int COO = 0, GNF = 0, CRO = 0, CRZ = 0, CCF = 0, CFD = 0, CDC = 0, GRG = 0, GNFC = 0, CFC = 0, NCN = 0,
        CCDC = 0;

    double grandeTotal = 0, vendaBruta = 0;
    double cancelamentoICMS = 0, descontoICMS = 0;
    double cancelamentoISSQN = 0, descontoISSQN = 0;
    double cancelamentoOPNF = 0, descontoOPNF = 0;
    double vendaLiquida = 0;
    double acrescimoICMS = 0, acrescimoISSQN = 0, acrescimoOPNF = 0;

    QVector<AliquotaECF> ICMS;
    double totalICMS = 0, substituicaoTributariaICMS = 0, isentoICMS = 0, naoTributadoICMS = 0;
    QVector<AliquotaECF> ISSQN;
    double totalISSQN = 0, substituicaoTributariaISSQN = 0, isentoISSQN = 0, naoTributadoISSQN = 0;

    QVector<TotalizadorNaoFiscal> totalizadoresNaoFiscais;
    double totalOperacaoNaoFiscal = 0;
    QVector<RelatorioGerencialECF> relatoriosGerenciais;
    QVector<FormaPagamentoECF> meiosDePagamento;
    double totalTroco = 0;

    // The printer's answer as it came.
    QString retornoSemTratamento;
};

// The range of a fiscal-memory reading: by days or by COO numbers.
struct IntervaloMF {
    bool porCOO = false;
    QDate dataInicial, dataFinal;
    int cooInicial = 0, cooFinal = 0;
};

// The consumer of a coupon; empty documento opens the coupon without one.
struct ConsumidorCupom {
    QString documento;
    QString nome;
    QString endereco;
};

// The tax-burden block of the coupon's footer.
struct ImpostoRodape {
    double valorAproximadoFederal = 0;
    double valorAproximadoEstadual = 0;
    double valorAproximadoMunicipal = 0;
    QString fonte;
    bool modoCompacto = false;
};

// The footer of the coupon: the state programmes and the tax burden.
struct InfoRodapeCupom {
    bool cupomMania = false;
    bool minasLegal = false;
    bool paraibaLegal = false;
    bool notaLegalDFImprimir = false;
    bool notaLegalDFProgramaDeCredito = false;
    double notaLegalDFValorICMS = 0;
    double notaLegalDFValorISS = 0;
    ImpostoRodape imposto;
    QString NF;
};

class TQvxECF {
public:
    virtual ~TQvxECF() = default;

    // Settings, copied in before Ativar. Modelo is the position in the settings form's model
    // list, 0 standing for automatic detection (AcharECF).
    int Modelo = 0;
    QString Porta;
    int BaudRate = 9600;
    int DataBits = 8;
    int Parity = 0;       // "None", "Odd", "Even", "Mark", "Space"
    int StopBits = 0;     // "1", "1,5", "2"
    int HandShaking = 0;  // "Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"
    bool ReTentar = false;
    bool BloqueiaMouseTeclado = false;
    bool ExibeMensagem = false;
    bool ArredondaPorQtd = false;
    bool ArredondaItemMFD = false;
    int TimeOut = 0;
    int IntervaloAposComando = 0;
    int LinhasBuffer = 0;
    int PaginaDeCodigo = 0;
    QString MsgTrabalhando;
    QString MsgAguarde;

    // Looks for a printer on the ports; on success Modelo and Porta hold what was found.
    virtual bool AcharECF() = 0;
    virtual void Ativar() = 0;
    virtual void Desativar() = 0;
    virtual bool Ativo() const = 0;
    virtual EstadoECF Estado() = 0;
    // The last command sent and the printer's last answer, as they travelled.
    virtual QString ComandoEnviado() const = 0;
    virtual QString RespostaComando() const = 0;

    // Readings and the Z reduction.
    virtual DadosReducaoZ LerDadosReducaoZ() = 0;
    virtual DadosReducaoZ LerDadosUltimaReducaoZ() = 0;
    virtual void ReducaoZ() = 0;
    virtual void PafMF_LX_Impressao() = 0;
    virtual void PafMF_LMFC_Impressao(const IntervaloMF& intervalo) = 0;
    virtual void PafMF_LMFC_Espelho(const IntervaloMF& intervalo, const QString& arquivo) = 0;
    virtual void PafMF_LMFC_Cotepe1704(const IntervaloMF& intervalo, const QString& arquivo) = 0;
    virtual void PafMF_LMFS_Impressao(const IntervaloMF& intervalo) = 0;
    virtual void PafMF_LMFS_Espelho(const IntervaloMF& intervalo, const QString& arquivo) = 0;
    // The binary file of the fiscal memory.
    virtual void PafMF_MF_ArquivoMF(const QString& arquivo) = 0;

    // The fiscal coupon.
    virtual void TestaPodeAbrirCupom() = 0;
    // True when the printer has the rate (type 'T', 'S' or any when blank).
    virtual bool AchaICMSAliquota(double aliquota, QChar tipo) = 0;
    virtual bool AchaFPGIndice(const QString& indice) = 0;
    virtual void AbreCupom(const ConsumidorCupom& consumidor) = 0;
    // tipoDescontoAcrescimo '$' an amount, '%' a percentage; descontoAcrescimo 'D' or 'A'.
    virtual void VendeItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                           double quantidade, double valorUnitario, double valorDescontoAcrescimo,
                           const QString& unidade, QChar tipoDescontoAcrescimo, QChar descontoAcrescimo,
                           int codDepartamento) = 0;
    // A negative value is a discount, a positive one a surcharge.
    virtual void SubtotalizaCupom(double descontoAcrescimo, const QString& mensagemRodape) = 0;
    virtual void EfetuaPagamento(const QString& codFormaPagto, double valor) = 0;
    virtual void FechaCupom(const QString& observacao) = 0;
    virtual void CancelaCupom() = 0;
    // The number of the current or last coupon (COO).
    virtual QString NumCupom() = 0;
    virtual double Subtotal() = 0;
    virtual double TotalPago() = 0;
    virtual void SetInfoRodapeCupom(const InfoRodapeCupom& rodape) = 0;

    // The non-fiscal receipt that the card payments use in place of a coupon.
    virtual void SubtotalizaNaoFiscal(double descontoAcrescimo, const QString& mensagemRodape) = 0;
    virtual void EfetuaPagamentoNaoFiscal(const QString& codFormaPagto, double valor) = 0;
    virtual void FechaNaoFiscal(const QString& observacao) = 0;
    virtual void CancelaNaoFiscal() = 0;

    // Management and linked reports.
    virtual void AbreRelatorioGerencial() = 0;
    virtual void LinhaRelatorioGerencial(const QString& linhas) = 0;
    virtual void AbreCupomVinculado(const QString& coo, const QString& codFormaPagto, double valor) = 0;
    virtual void LinhaCupomVinculado(const QString& linhas) = 0;
    // Closes the management report or the linked coupon that is open.
    virtual void FechaRelatorio() = 0;
    virtual int LinhasEntreCupons() const = 0;
    virtual void PulaLinhas(int linhas) = 0;
    virtual void CortaPapel() = 0;
    // Brings a printer left in a blocked or unfinished state back to free where it can.
    virtual void CorrigeEstadoErro() = 0;
};

using FabricaECF = std::function<std::unique_ptr<TQvxECF>()>;

// The printer of the installed driver; the driverless one until a driver is registered.
std::unique_ptr<TQvxECF> NovoECF();
// Registering again replaces; an empty factory restores the driverless printer.
void RegistraDriverECF(FabricaECF fabrica);

}  // namespace qvx::ecf
