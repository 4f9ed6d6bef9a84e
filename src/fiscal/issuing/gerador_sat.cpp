#include "fiscal/issuing/gerador_sat.h"

#include <functional>
#include <random>
#include <stdexcept>

#include "fiscal/issuing/comunicador_server_sat.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/dados_venda.h"
#include "fiscal/issuing/impostos_itens_venda.h"
#include "fiscal/issuing/textos_emissao.h"
#include "platform/prompt.h"
#include "sales/seletores/rota_fiscal.h"
#include "shell/db/connection.h"
#include "shell/db/result.h"
#include "shell/ufuncoes.h"

namespace qvx::issuing {
namespace {

// The sale's header always says production; the device works in its own environment.
const QString kAmbiente = QStringLiteral("P");
constexpr int kNumeroCaixa = 1;
constexpr int kSatStatusEmitido = 23;
// The device's answer to a session query for a session it never received.
constexpr int kSessaoDesconhecida = 11003;

const QString kDadosCFe = QStringLiteral(
    "select 'P' as Ambiente, v.ven_033 as Sessao, v.ven_034 as Chave, 1 as numCaixa, e.emp_004 as EmitCNPJ,"
    " v.ven_037 as DataHoraEmissao, v.ven_038 as ChaveAut, ev.ven_cpfconsum as DestCNPJCPF"
    " from venda v"
    " left join clientes c on c.cli_001 = v.cli_001 and c.emp_001 = v.emp_001"
    " join encerravenda ev on ev.ven_001 = v.ven_001 and ev.emp_001 = v.emp_001"
    " join empresas e on e.emp_001 = v.emp_001"
    " where v.ven_001 = :VENDA and v.emp_001 = :EMPRESA"
    " order by ev.enc_001 desc limit 1");

// A reply without a serial keeps the one the sale holds.
const QString kSituacaoVenda = QStringLiteral(
    "update venda set ven_033 = :SESSAO, ven_036 = coalesce(nullif(cast(:SERIE as varchar), ''), ven_036),"
    " ven_038 = :CHAVE, ven_037 = :EMISSAO, numero_cupom = :NUMERO"
    " where ven_001 = :VENDA and emp_001 = :EMPRESA");
const QString kSituacaoCancelamento = QStringLiteral(
    "update venda set ven_033 = :SESSAO, ven_036 = coalesce(nullif(cast(:SERIE as varchar), ''), ven_036),"
    " ven_034 = :CANCELAMENTO"
    " where ven_001 = :VENDA and emp_001 = :EMPRESA");
const QString kDadosVenda = QStringLiteral(
    "update venda set pdv_codigo = :CAIXA, crt_codigo = :CRT, tipofiscal = :TIPO"
    " where ven_001 = :VENDA and emp_001 = :EMPRESA");
const QString kStatusFechamento = QStringLiteral(
    "update encerravenda set ven_satstatus = :STATUS where ven_001 = :VENDA and emp_001 = :EMPRESA");
const QString kFormaFiscal = QStringLiteral(
    "update encerravendaitem set sfi_codigo = :FORMA where enc_001 = :ENC and emp_001 = :EMPRESA and ite_001 = :ITEM");

QString qtGerador(const std::string& texto) { return QString::fromStdString(texto); }
QString decimal(Amount valor) { return QString::fromStdString(valor.toString()); }

db::Params chaveVenda(int venda, int empresa)
{
    return db::Params{{QStringLiteral("VENDA"), venda}, {QStringLiteral("EMPRESA"), empresa}};
}

// Runs one write-back step, its failure named after the step.
void etapa(const char* prefixo, const std::function<void()>& passo)
{
    try {
        passo();
    } catch (const std::exception& e) {
        throw std::runtime_error(prefixo + std::string(e.what()));
    }
}

// What went wrong after the device issued the CF-e: shown with the key, so the document can
// be found again, and logged.
void avisaDepoisDaEmissao(const QString& texto, const QString& chave)
{
    const QString completo = texto + QStringLiteral("\r\nChave do CF-e: ") + chave;
    try {
        GravarLog(const_sat::PATH_LOG, QStringLiteral("GerarCFe"), completo);
    } catch (const std::exception&) {
        // the message below still tells the operator
    }
    avisar(completo);
}

// The extract of an issued document: a printer that fails undoes nothing.
void imprimeSemDesfazer(const QString& chave, const std::function<void()>& imprime)
{
    try {
        imprime();
    } catch (const std::exception& e) {
        avisaDepoisDaEmissao(QStringLiteral("O CF-e foi emitido e gravado na venda, mas o extrato não foi impresso:\r\n") +
                                 QString::fromUtf8(e.what()),
                             chave);
    }
}

QVariant codigo(const std::string& texto) { return qtGerador(texto).toInt(); }

void AtualizarDadosVendaCFe(db::Connection& conexao, const DadosVenda& dados, cfe::TCFe& cfe, const QString& tipo_fiscal,
                            int venda, int empresa)
{
    const bool regimeNormal = cfe.Emit.cRegTrib == RTRegimeNormal;
    db::Params p = chaveVenda(venda, empresa);
    p.set(QStringLiteral("CAIXA"), cfe.ide.numeroCaixa);
    p.set(QStringLiteral("CRT"), static_cast<int>(cfe.Emit.cRegTrib));
    p.set(QStringLiteral("TIPO"), tipo_fiscal);
    conexao.execPrepared(kDadosVenda, p);

    db::Params status = chaveVenda(venda, empresa);
    status.set(QStringLiteral("STATUS"), kSatStatusEmitido);
    conexao.execPrepared(kStatusFechamento, status);

    // item i of the CF-e is the i-th live item of the sale, as dados read them
    QList<ImpostosItemVenda> itens;
    for (int i = 0; i < cfe.Det.Count() && i < dados.produtos.size(); ++i) {
        const cfe::TDetCollectionItem& det = cfe.Det[i];
        const ItemVenda& linha = dados.produtos[i];
        const cfe::TImposto& imposto = det.Imposto;
        ImpostosItemVenda item;
        item.origem = codigo(OrigToStr(imposto.ICMS.orig));
        item.cst = regimeNormal ? codigo(CSTICMSToStr(imposto.ICMS.CST)) : QVariant();
        item.csosn = regimeNormal ? QVariant() : codigo(CSOSNIcmsToStr(imposto.ICMS.CSOSN));
        item.picms = decimal(imposto.ICMS.pICMS);
        item.vicms = decimal(imposto.ICMS.vICMS);
        item.pis = codigo(CSTPISToStr(imposto.PIS.CST)).toInt();
        item.ppis = decimal(imposto.PIS.pPIS);
        item.vpis = decimal(imposto.PIS.vPIS);
        item.cofins = codigo(CSTCOFINSToStr(imposto.COFINS.CST)).toInt();
        item.pcofins = decimal(imposto.COFINS.pCOFINS);
        item.vcofins = decimal(imposto.COFINS.vCOFINS);
        item.cfop = qtGerador(det.Prod.CFOP);
        item.redbc = decimal(linha.RedBc);
        item.redbcst = decimal(linha.RedBcSt);
        itens.append(item);
    }
    GravaImpostosItensVenda(conexao, venda, empresa, itens);

    for (int i = 0; i < cfe.Pagto.Count() && i < dados.pagtos.size(); ++i) {
        const PagamentoVenda& pagamento = dados.pagtos[i];
        db::Params forma{{QStringLiteral("ENC"), dados.cabecalho.ENC_001}, {QStringLiteral("EMPRESA"), empresa}};
        forma.set(QStringLiteral("ITEM"), pagamento.nPagto);
        forma.set(QStringLiteral("FORMA"), pagamento.formaPagto);
        conexao.execPrepared(kFormaFiscal, forma);
    }
}

}  // namespace

void RegistraEmissaoCFe(FabricaExtratosCFe extratos)
{
    InstalaExtratosCFe(std::move(extratos));
    RegistraEmissorFiscal(kRotaSat, [] { return std::make_unique<GerarCFe>(); });
}

VendaCalculada CalculaVendaCFe(const DadosVenda& dados)
{
    // the device applies the closing's discount and surcharge to the subtotal; each item
    // carries only its own, so that the device's total is what the sale charged
    VendaCalculada v = CalculaVenda(dados, RoundingMode::HalfUp, false);
    const Amount cem = Amount::fromRaw(100 * Amount::kEscala);
    for (LinhaProduto& p : v.produtos) {
        if (p.ICMS_CSTCSOSN == QLatin1String("0"))
            p.ICMS_Valor = Amount();
        // the CF-e has no base reduction: the device taxes the whole item at the rate it is
        // sent, so a reduced base goes as its effective rate
        if (positivo(p.ICMS_pRedBC))
            p.ICMS_Perc = Percentual(cem - p.ICMS_pRedBC, p.ICMS_Perc, 2, RoundingMode::HalfUp);
        p.COFINS_vBCProd = Amount();
    }
    // " Federal R$ ..." without its leading blank, after the total
    v.infAdicCFe = TextoRecebiveis(dados.creceber) + QStringLiteral("Tributos Incidentes Lei Federal 12.741/12 - Total R$ ") +
                   reais(v.vLei12741) + QStringLiteral(" ;") + TextoTributos(v.vTribFed, v.vTribEst, v.vTribMun).mid(1);
    return v;
}

EstadoEmissao GerarCFe::Estado(int Ven_001, int Emp_001)
{
    const db::Result r = db::mainConnection().execPrepared(
        QStringLiteral("select coalesce(v.ven_038, ''), coalesce(e.estado, '') from venda v"
                       " left join cfe_emissao e on e.id_empresa = v.emp_001 and e.id_venda = v.ven_001"
                       " where v.ven_001 = :VENDA and v.emp_001 = :EMPRESA"),
        chaveVenda(Ven_001, Emp_001));
    if (r.rowCount() == 0)
        return EstadoEmissao::Nenhuma;
    if (!r.text(0, 0).trimmed().isEmpty())
        return EstadoEmissao::Autorizada;
    // called, answer not read back: the device may hold the CF-e
    return r.text(0, 1) == QLatin1String("pendente") ? EstadoEmissao::Pendente : EstadoEmissao::Nenhuma;
}

namespace {

// The session of the sale's attempt still pending, 0 when none.
int sessaoPendente(db::Connection& conexao, int venda, int empresa)
{
    const db::Result r = conexao.execPrepared(QStringLiteral("select sessao from cfe_emissao where id_empresa = :EMPRESA and"
                                                     " id_venda = :VENDA and estado = 'pendente'"),
                                      chaveVenda(venda, empresa));
    return r.rowCount() ? r.value(0, 0).toInt() : 0;
}

// Recorded before the device is called: a closing interrupted after the device answered
// asks the device for this session instead of sending the sale a second time.
int registraSessao(db::Connection& conexao, int venda, int empresa)
{
    static std::mt19937 sorteio(std::random_device{}());
    const int sessao = std::uniform_int_distribution<int>(100000, 999999)(sorteio);
    db::Params p = chaveVenda(venda, empresa);
    p.set(QStringLiteral("SESSAO"), sessao);
    conexao.execPrepared(QStringLiteral("insert into cfe_emissao (id_empresa, id_venda, sessao, estado)"
                                " values (:EMPRESA, :VENDA, :SESSAO, 'pendente')"
                                " on conflict (id_empresa, id_venda) do update set sessao = excluded.sessao,"
                                " estado = 'pendente'"),
                 p);
    return sessao;
}

void esqueceSessao(db::Connection& conexao, int venda, int empresa)
{
    conexao.execPrepared(QStringLiteral("delete from cfe_emissao where id_empresa = :EMPRESA and id_venda = :VENDA"),
                 chaveVenda(venda, empresa));
}

}  // namespace

bool GerarCFe::Autorizar(int Ven_001, int Emp_001, bool)
{
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    codigoRet = 0;
    mensagem.clear();
    if (Estado(Ven_001, Emp_001) == EstadoEmissao::Autorizada)
        return true;

    db::Connection& conexao = db::mainConnection();
    const DadosVenda dados = ObterDadosVenda(conexao, Ven_001, Emp_001, DocumentoVenda::CFe);
    const VendaCalculada v = CalculaVendaCFe(dados);
    const CabecalhoVenda& cab = dados.cabecalho;

    AutorizarCFe requisicao;
    requisicao.addDestinatario(cab.CpfCnpjCliente, cab.Cliente);
    requisicao.addEmitente(cab.CpfCnpjLoja, cab.InscEst, cab.InscMun, cab.Regime);
    requisicao.addLocalEntrega(cab.logradouro, cab.numero, cab.complemento, cab.bairro, cab.municipio, cab.estado);
    for (const LinhaProduto& p : v.produtos)
        requisicao.addProduto(p);
    requisicao.addTotais(v.descSubtotal, v.acrescSubtotal, v.vLei12741, v.totalVenda);
    requisicao.addGeral(cab.NumCaixa, kAmbiente, v.infAdicCFe);
    // the amount handed over: the device computes the change
    for (const LinhaPagamento& p : v.pagamentos)
        requisicao.addFormasPagto(p.formaPagto, p.valor, p.admCartao);

    codigoRet = -1;
    AutorizarCFe::RetornoVenda r;
    bool autorizada = false;
    if (const int anterior = sessaoPendente(conexao, Ven_001, Emp_001); anterior > 0) {
        // an earlier call whose answer was never read: the device says whether it issued it
        autorizada = requisicao.recuperar(kAmbiente, anterior, r);
        codigoRet = r.codigoRetorno;
        mensagem = r.Mensagem;
        if (!autorizada && r.codigoRetorno != kSessaoDesconhecida)
            return false;  // no answer about the session: kept pending, nothing sent again
    }
    if (!autorizada) {
        requisicao.defineSessao(registraSessao(conexao, Ven_001, Emp_001));
        autorizada = requisicao.transmitir(r);
        codigoRet = r.codigoRetorno;
        mensagem = r.Mensagem;
        if (!autorizada) {
            // refused by the device (a code of its own) or by the adapter before the device:
            // nothing was issued under the session; an error after the call may have left
            // the device's answer unread
            if (r.codigoRetorno > 0 || !r.dispositivoChamado)
                esqueceSessao(conexao, Ven_001, Emp_001);
            return false;
        }
    }

    try {
        db::Transaction transacao(conexao);
        etapa("AtualizarSituacaoCFe erro => ", [&] {
            db::Params p = chaveVenda(Ven_001, Emp_001);
            p.set(QStringLiteral("SESSAO"), QString::number(r.numeroSessao));
            p.set(QStringLiteral("SERIE"), r.serieSAT);
            p.set(QStringLiteral("CHAVE"), r.Chave);
            p.set(QStringLiteral("EMISSAO"), r.DataHoraEmissao);
            p.set(QStringLiteral("NUMERO"), r.numCFe);
            conexao.execPrepared(kSituacaoVenda, p);
        });
        etapa("AtualizarDadosVendaCFe erro => ",
              [&] { AtualizarDadosVendaCFe(conexao, dados, requisicao.CFe(), r.tipo_fiscal, Ven_001, Emp_001); });
        conexao.execPrepared(QStringLiteral("update cfe_emissao set estado = 'autorizada' where id_empresa = :EMPRESA and"
                                    " id_venda = :VENDA"),
                     chaveVenda(Ven_001, Emp_001));
        transacao.commit();
    } catch (const std::exception& e) {
        avisaDepoisDaEmissao(QString::fromUtf8(e.what()), r.Chave);
    }
    imprimeSemDesfazer(r.Chave, [&] { requisicao.Imprimir(); });
    return true;
}

bool GerarCFe::Cancelar(int Ven_001, int Emp_001)
{
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    codigoRet = 0;
    mensagem.clear();
    db::Connection& conexao = db::mainConnection();
    const db::Result dados = conexao.execPrepared(kDadosCFe, chaveVenda(Ven_001, Emp_001));
    if (dados.rowCount() == 0)
        throw std::runtime_error(QStringLiteral("Venda %1 não encontrada.").arg(Ven_001).toStdString());
    const auto coluna = [&](const char* nome) { return dados.columnIndex(QString::fromLatin1(nome).toLower()); };

    CancelarCFe requisicao;
    requisicao.addGeral(kNumeroCaixa, dados.text(0, coluna("Ambiente")), dados.text(0, coluna("EmitCNPJ")),
                        dados.value(0, coluna("DataHoraEmissao")).toDateTime(), dados.text(0, coluna("ChaveAut")),
                        dados.text(0, coluna("DestCNPJCPF")));
    codigoRet = -1;
    RetornoSAT r;
    const bool cancelada = requisicao.transmitir(r);
    codigoRet = r.codigoRetorno;
    mensagem = r.Mensagem;
    if (!cancelada)
        return false;

    try {
        db::Params p = chaveVenda(Ven_001, Emp_001);
        p.set(QStringLiteral("SESSAO"), QString::number(r.numeroSessao));
        p.set(QStringLiteral("SERIE"), r.serieSAT);
        p.set(QStringLiteral("CANCELAMENTO"), r.Chave);
        conexao.execPrepared(kSituacaoCancelamento, p);
    } catch (const std::exception& e) {
        avisaDepoisDaEmissao(QStringLiteral("AtualizarSituacaoCFe erro => ") + QString::fromUtf8(e.what()), r.Chave);
    }
    imprimeSemDesfazer(r.Chave, [&] { requisicao.Imprimir(); });
    return true;
}

void GerarCFe::Consultar(int Ven_001, int Emp_001)
{
    iVen_001 = Ven_001;
    iEmp_001 = Emp_001;
    const db::Result dados = db::mainConnection().execPrepared(kDadosCFe, chaveVenda(Ven_001, Emp_001));
    if (dados.rowCount() == 0)
        throw std::runtime_error(QStringLiteral("Venda %1 não encontrada.").arg(Ven_001).toStdString());
    ConsultarCFe requisicao;
    requisicao.addGeral(kAmbiente, dados.text(0, dados.columnIndex(QStringLiteral("sessao"))).toInt());
    RetornoSAT r;
    requisicao.transmitir(r);
    codigoRet = r.codigoRetorno;
    mensagem = r.Mensagem;
    informar(QString::number(r.codigoRetorno) + QStringLiteral("\r\n") + r.Mensagem);
}

}  // namespace qvx::issuing
