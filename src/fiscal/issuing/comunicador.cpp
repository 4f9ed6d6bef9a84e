/*
 * Carries one JSON request to the SAT or MFE device and brings its answer back as JSON. Transmitir
 * builds a fresh adapter, whose constructor configures the component, starts the device and asks
 * its status; the request goes on only if the device's date is today's. Each operation then fills
 * the component's document from the request, calls the device, saves the XML and lets Retorno
 * build the reply from the component's last answer. Settings and the equipment's serial number
 * live in const_sat and outlast the adapter. Errors inside an operation become an error reply
 * instead of leaving it as exceptions.
 */
#include "fiscal/issuing/comunicador.h"

#include <QDateTime>

#include "fiscal/core/ssl/ssl_util.h"
#include "fiscal/core/texto_util.h"
#include "fiscal/issuing/const_sat.h"
#include "fiscal/issuing/data_hora_qt.h"
#include "platform/brformat.h"
#include "platform/environment.h"
#include "platform/scope_guard.h"
#include "shell/ufuncoes.h"

namespace qvx::issuing {
namespace {

// These two return codes decide where the XML is saved and which document Retorno puts in the
// reply; any other code counts as not completed.
constexpr int kVendaAutorizada = 6000;
constexpr int kCancelamentoRealizado = 7000;
const QString kPrefixoLog = QStringLiteral("Comunicador");

std::string utf8(const QString& texto) { return texto.toStdString(); }
QString qt(const std::string& texto) { return QString::fromStdString(texto); }

void Log(const QString& prefixo, const std::string& texto) { GravarLog(const_sat::PATH_LOG, prefixo, qt(texto)); }
void Log(const std::string& texto) { Log(kPrefixoLog, texto); }

// "dd/mm/yyyy hh:mm:ss", the system's date-time form.
TDateTime DataHoraPedido(const std::string& texto)
{
    const QDateTime d = QDateTime::fromString(qt(texto).trimmed(), QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // A text in another form, such as "2024-03-05", is refused here, before the device gets the
    // cancellation.
    if (!d.isValid())
        throw ErroPedidoSat("'" + texto + "' não é uma data e hora válida");
    return DataHoraFiscal(d);
}

// For 2024 and 3 it appends "2024/03/", so `pasta` must already end with a separator. Saving a
// sale and finding it again at its cancellation both depend on this layout.
QString PastaDoMes(const QString& pasta, int ano, int mes)
{
    return pasta + QStringLiteral("%1/%2/").arg(ano).arg(mes, 2, 10, QLatin1Char('0'));
}

}  // namespace

// The order matters: callbacks, model, library name and configuration are all set before
// Inicializar, and the status query that supplies the device's date comes after it.
TNotaFiscal::TNotaFiscal()
{
    // The callbacks read const_sat when the component asks for the value, not when they are
    // installed here.
    FQvxSat.OnGetcodigoDeAtivacao = [](std::string& chave) { chave = utf8(const_sat::CODIGO_ATIVACAO_SAT); };
    FQvxSat.OnGetsignAC = [](std::string& chave) { chave = utf8(const_sat::ASSINATURA_AC_SAT); };
    // One log file per computer day, for example "LogQvx_05032024.log".
    FQvxSat.ArqLOG = utf8(const_sat::PATH_LOG_QVX + QStringLiteral("LogQvx_") +
                          br::formatDateTime(QStringLiteral("ddmmyyyy"), environment::now()) + QStringLiteral(".log"));
    const_sat::DefineModeloSAT(FQvxSat, static_cast<TQvxSATModelo>(const_sat::MODELO_SAT), integrador_);
    FQvxSat.SetNomeDLL(utf8(const_sat::NOME_DLL));
    TQvxSATConfig& config = FQvxSat.Config();
    config.SetEhUTF8(true);
    config.infCFe_versaoDadosEnt = 0.07;
    config.ide_CNPJ = utf8(const_sat::CNPJ_SOFTHOUSE);

    // kept in the component for whoever asks; the adapter never sends it
    TRede& rede = FQvxSat.Rede();
    rede.tipoInter = static_cast<TTipoInterface>(const_sat::TIPOINTERFACE);
    rede.SSID = utf8(const_sat::SSID);
    rede.seg = static_cast<TSegSemFio>(const_sat::SEG);
    rede.codigo = utf8(const_sat::CODIGO);
    rede.tipoLan = static_cast<TTipoLan>(const_sat::TIPOLAN);
    rede.lanIP = utf8(const_sat::LANIP);
    rede.lanMask = utf8(const_sat::LANMASK);
    rede.lanGW = utf8(const_sat::LANGW);
    rede.lanDNS1 = utf8(const_sat::LANDNS1);
    rede.lanDNS2 = utf8(const_sat::LANDNS2);
    rede.usuario = utf8(const_sat::USUARIO);
    rede.senha = utf8(const_sat::SENHA);
    rede.proxy = const_sat::PROXY;
    rede.proxy_ip = utf8(const_sat::PROXY_IP);
    rede.proxy_porta = const_sat::PROXY_PORTA;
    rede.proxy_user = utf8(const_sat::PROXY_USER);
    rede.proxy_senha = utf8(const_sat::PROXY_SENHA);

    FQvxSat.Inicializar();
    FQvxSat.ConsultarStatusOperacional();
    // Code and message are copied now because later device calls answer through the same
    // Resposta(); DataConfere needs those of this status query.
    codigoStatus_ = FQvxSat.Resposta().codigoDeRetorno;
    mensagemStatus_ = CopiaMensagem();
    dataSAT = DataHoraQt(FQvxSat.Status().DH_ATUAL).date();
    // the month folders follow the device's date, not the computer's
    if (dataSAT.year() >= 1900) {
        // Below 1900 the device gave no usable date: both folders stay empty and none is created.
        // DataConfere then refuses the request, so no operation runs with empty paths.
        caminhoAut = PastaDoMes(const_sat::PATH_CFE_VENDA, dataSAT.year(), dataSAT.month());
        caminhoCanc = PastaDoMes(const_sat::PATH_CFE_CANC, dataSAT.year(), dataSAT.month());
        criarDiretorio(caminhoAut);
        criarDiretorio(caminhoCanc);
    }
}

// Runs on every way out of Transmitir, since the adapter is a local there. An exception leaving a
// destructor would end the program, hence the catch.
TNotaFiscal::~TNotaFiscal()
{
    try {
        FQvxSat.DesInicializar();
    } catch (const std::exception&) {
        // the call is over; a log line that could not be written changes nothing
    }
}

// The single entry point. The adapter lasts for one call, so no document or answer is carried from
// one request to the next.
Json TNotaFiscal::Transmitir(Enum_Operacao operacao, const Json& dadosNota)
{
    // Must come before the adapter is built, because its constructor reads the const_sat settings.
    const_sat::iniciarModulo();
    Log("Transmitir");
    TNotaFiscal adaptador;
    if (!adaptador.DataConfere()) {
        Json recusa = adaptador.Retorno(trErro);
        // The refusal comes before any sale is sent, so the caller can be sure that no document
        // was issued.
        recusa["dispositivoChamado"] = false;
        return recusa;
    }
    switch (operacao) {
    case opAutorizar:
        return adaptador.autorizarSAT(dadosNota);
    case opCancelar:
        return adaptador.cancelarSAT(dadosNota);
    case opConsultar:
        return adaptador.consultarSessaoSAT(dadosNota);
    }
    // Reached only by a value outside the three operations above.
    adaptador.mensagemErro = QStringLiteral("Não existe a operação solicitada.");
    return adaptador.Retorno(trErro);
}

// Compares calendar days only; a difference in the time of day is accepted. On failure it leaves
// the reason in mensagemErro for Retorno(trErro).
bool TNotaFiscal::DataConfere()
{
    const QDate hoje = environment::now().date();
    if (hoje == dataSAT)
        return true;
    // With these two codes the message of the status answer is shown, since it says more than a
    // comparison of dates would.
    if (codigoStatus_ == 0 || codigoStatus_ == 9999)
        mensagemErro = qt(mensagemStatus_);
    else
        mensagemErro = QStringLiteral("A data do computador (%1) é diferente  da data do SAT (%2)")
                           .arg(hoje.toString(QStringLiteral("dd/MM/yyyy")), dataSAT.toString(QStringLiteral("dd/MM/yyyy")));
    return false;
}

// ---- operations

Json TNotaFiscal::autorizarSAT(const Json& dados)
{
    Json retorno;
    bool dispositivoChamado = false;
    try {
        Log("autorizarSAT   " + dados.dump());
        LerEmitente(dados);
        FQvxSat.SetInicializado(true);
        FQvxSat.InicializaCFe();
        // Asked once and kept in const_sat, so later sales skip the extra status query.
        if (const_sat::NUM_SERIE_EQUIP.isEmpty())
            ObterNumeroEquipamento();

        cfe::TCFe& cfe = FQvxSat.CFe();
        cfe.InfAdic.infCpl = TextoPedido(dados, "InfAdicCFe");
        cfe.Dest.CNPJCPF = OnlyNumber(TextoPedido(dados, "Dest_CNPJCPF"));
        cfe.Dest.xNome = TextoPedido(dados, "Dest_Nome");
        cfe.Entrega.xLgr = TextoPedido(dados, "Logradouro");
        cfe.Entrega.nro = TextoPedido(dados, "Numero");
        cfe.Entrega.xCpl = TextoPedido(dados, "Complemento");
        cfe.Entrega.xBairro = TextoPedido(dados, "Bairro");
        cfe.Entrega.xMun = TextoPedido(dados, "Municipio");
        cfe.Entrega.UF = TextoPedido(dados, "Estado");
        LerProdutos(dados);
        LerTotais(dados);
        LerPagamentos(dados);

        Log("autorizarSAT    ENVIANDO...");
        // the session the caller recorded before calling, so that it can ask for it later
        const int sessao = InteiroPedido(dados, "numSessao", 0);
        // Zero, also the default when the field is absent, leaves the number to the component.
        if (sessao > 0)
            FQvxSat.OnGetNumeroSessao = [sessao](int& numero) { numero = sessao; };
        // Removes the hook on success and on exception alike, so this number cannot be used again
        // by a later call on the component.
        const ScopeExit sorteio([&] { FQvxSat.OnGetNumeroSessao = nullptr; });
        // Set before the call, not after it: if EnviarDadosVenda throws halfway, the device may
        // already have issued the document.
        dispositivoChamado = true;
        FQvxSat.EnviarDadosVenda();
        // Only an authorized sale enters the month's folder. A refused one goes to the log folder
        // with the suffix "_autorizacao", which keeps it apart from the valid documents.
        if (FQvxSat.Resposta().codigoDeRetorno == kVendaAutorizada)
            cfe.SaveToFile(utf8(caminhoAut) + "CFe" + cfe.infCFe.ID + ".xml");
        else
            cfe.SaveToFile(utf8(const_sat::PATH_LOG_QVX) + "CFe" + cfe.infCFe.ID + "_autorizacao.xml");
        retorno = Retorno(trRetornoTransmissao);
    } catch (const std::exception& e) {
        // A failure to save the XML after the authorization also ends here: the reply is an error,
        // yet dispositivoChamado is true. The caller can then ask for the outcome with opConsultar
        // and the session number it sent.
        mensagemErro = QString::fromUtf8(e.what());
        retorno = Retorno(trErro);
        // whether the device may have issued the CF-e before the error
        retorno["dispositivoChamado"] = dispositivoChamado;
    }
    Log("autorizarSAT    JSON RETORNO = " + retorno.dump());
    return retorno;
}

// Cancels the sale whose key is in the request. Unlike autorizarSAT, its error reply has no
// dispositivoChamado field.
Json TNotaFiscal::cancelarSAT(const Json& dados)
{
    Json retorno;
    try {
        Log("cancelarSAT   " + dados.dump());
        cfecanc::TCFeCanc& canc = FQvxSat.CFeCanc();
        canc.Clear();
        FQvxSat.Config().ide_tpAmb = AmbientePedido(dados);
        // Reducing the key to digits and putting the prefix back accepts it with or without "CFe".
        canc.infCFe.chCanc = "CFe" + OnlyNumber(ObrigatorioPedido(dados, "ChaveAut"));
        canc.infCFe.dhEmi = DataHoraPedido(ObrigatorioPedido(dados, "DataHoraEmissao"));
        // Called for its check alone; the result is dropped and the next line reads the value as
        // an integer.
        ObrigatorioPedido(dados, "NumeroCaixa");
        canc.ide.numeroCaixa = InteiroPedido(dados, "NumeroCaixa");
        canc.ide.CNPJ = utf8(const_sat::CNPJ_SOFTHOUSE);
        canc.ide.signAC = utf8(const_sat::ASSINATURA_AC_SAT);
        FQvxSat.SetInicializado(true);
        FQvxSat.InicializaCFe();

        Log("cancelarSAT   CANCELANDO...");
        FQvxSat.CancelarUltimaVenda(canc.infCFe.chCanc, canc.GerarXML(true));
        // A completed cancellation is saved as "CANC_" plus the key in the cancellation folder of
        // the device's current month, which may differ from the month of the sale.
        if (FQvxSat.Resposta().codigoDeRetorno == kCancelamentoRealizado)
            canc.SaveToFile(utf8(caminhoCanc) + "CANC_" + canc.infCFe.chCanc + ".xml");
        else
            canc.SaveToFile(utf8(const_sat::PATH_LOG_QVX) + canc.infCFe.chCanc + "_cancelamento.xml");
        retorno = Retorno(trRetornoTransmissao);
    } catch (const std::exception& e) {
        mensagemErro = QString::fromUtf8(e.what());
        retorno = Retorno(trErro);
    }
    Log("cancelarSAT    JSON RETORNO = " + retorno.dump());
    return retorno;
}

// Asks the device what became of an earlier session. The answer passes through the same Retorno as
// a transmission, so a recovered sale or cancellation has the same fields as a direct one.
Json TNotaFiscal::consultarSessaoSAT(const Json& dados)
{
    Json retorno;
    try {
        Log("consultarSessaoSAT   " + dados.dump());
        FQvxSat.CFeCanc().Clear();
        FQvxSat.Config().ide_tpAmb = AmbientePedido(dados);
        // Mandatory here, while autorizarSAT can do without it: there is nothing to ask for
        // without a session number.
        ObrigatorioPedido(dados, "numSessao");
        const int sessao = InteiroPedido(dados, "numSessao");
        FQvxSat.SetInicializado(true);
        FQvxSat.InicializaCFe();
        Log("consultarSessaoSAT   CONSULTANDO...");
        FQvxSat.ConsultarNumeroSessao(sessao);
        retorno = Retorno(trRetornoTransmissao);
    } catch (const std::exception& e) {
        mensagemErro = QString::fromUtf8(e.what());
        retorno = Retorno(trErro);
    }
    Log("consultarSessaoSAT    JSON RETORNO = " + retorno.dump());
    return retorno;
}

// ---- the sale request

void TNotaFiscal::LerEmitente(const Json& dados)
{
    TQvxSATConfig& config = FQvxSat.Config();
    ObrigatorioPedido(dados, "NumeroCaixa");
    config.ide_numeroCaixa = InteiroPedido(dados, "NumeroCaixa");
    config.ide_tpAmb = AmbientePedido(dados);
    config.emit_CNPJ = OnlyNumber(ObrigatorioPedido(dados, "Emit_CNPJ"));
    config.emit_IE = OnlyNumber(ObrigatorioPedido(dados, "Emit_InscEst"));
    config.emit_IM = OnlyNumber(TextoPedido(dados, "Emit_InscMun"));
    // "Emit_Nome" is accepted: the device takes the issuer's name from its own records
    config.emit_cRegTrib = RegimePedido(ObrigatorioPedido(dados, "Emit_RegTrib"));
    config.emit_cRegTribISSQN = RTISSMicroempresaMunicipal;
    config.emit_indRatISSQN = irSim;
}

void TNotaFiscal::ObterNumeroEquipamento()
{
    Log("autorizarSAT   Obtendo Número Equipamento");
    // This replaces the component's last answer, which is harmless only because it happens before
    // the sale is sent.
    FQvxSat.ConsultarStatusOperacional();
    const_sat::NUM_SERIE_EQUIP = qt(FQvxSat.Status().NSERIE);
    Log("autorizarSAT   Número Equipamento: " + utf8(const_sat::NUM_SERIE_EQUIP));
}

void TNotaFiscal::LerProdutos(const Json& dados)
{
    // A missing list or another JSON type is refused; an empty array passes this test and adds no
    // item.
    const auto produtos = dados.find("SecProdutos");
    if (produtos == dados.end() || !produtos->is_array())
        throw ErroPedidoSat("Não foi encontrado os produtos.");
    cfe::TCFe& cfe = FQvxSat.CFe();
    for (const Json& p : *produtos) {
        cfe::TDetCollectionItem& det = cfe.Det.New();
        // Count() is taken after New() has added the item, so numbering starts at 1 and follows
        // the order of the request.
        det.nItem = cfe.Det.Count();
        cfe::TProd& prod = det.Prod;
        prod.cProd = ObrigatorioPedido(p, "Prod_Codigo");
        prod.cEAN = TextoPedido(p, "Prod_EAN");
        prod.xProd = ObrigatorioPedido(p, "Prod_Descricao");
        prod.NCM = ObrigatorioPedido(p, "Prod_NCM");
        prod.CFOP = ObrigatorioPedido(p, "Prod_CFOP");
        prod.uCom = ObrigatorioPedido(p, "Prod_Unidade");
        ObrigatorioPedido(p, "Prod_Quantidade");
        prod.qCom = ValorPedido(p, "Prod_Quantidade");
        ObrigatorioPedido(p, "Prod_Unitario");
        // The unit price is the one figure turned into a double; the other amounts of the item
        // stay exact.
        prod.vUnCom = ValorPedido(p, "Prod_Unitario").toDouble();
        prod.vDesc = ValorPedido(p, "Prod_Descto");
        prod.vOutro = ValorPedido(p, "Prod_Outros");
        det.infAdProd = TextoPedido(p, "Prod_InfAdic");
        det.Imposto.vItem12741 = ValorPedido(p, "Prod_Trib12741");
        prod.indRegra = ArredondamentoPedido(ObrigatorioPedido(p, "Prod_ArredTrunc"));
        // the device computes them
        prod.vProd = Amount();
        prod.vRatDesc = Amount();
        prod.vRatAcr = Amount();

        cfe::TICMS& icms = det.Imposto.ICMS;
        icms.orig = OrigemPedido(ObrigatorioPedido(p, "ICMS_Origem"));
        const SituacaoICMSPedido situacao = SituacaoICMS(ObrigatorioPedido(p, "ICMS_CSTCSOSN"));
        // Only one of the two fields is filled, depending on which kind of code the request's
        // single field held.
        if (situacao.csosn)
            icms.CSOSN = situacao.CSOSN;
        else
            icms.CST = situacao.CST;
        icms.pICMS = ValorPedido(p, "ICMS_Perc");
        icms.vICMS = ValorPedido(p, "ICMS_Valor");

        // Rates, bases and values are copied as the caller computed them, both those by percentage
        // and those by quantity; nothing is recalculated or compared here.
        cfe::TPIS& pis = det.Imposto.PIS;
        pis.CST = CSTPISPedido(ObrigatorioPedido(p, "PIS_CST"));
        pis.vBC = ValorPedido(p, "PIS_vBC");
        pis.pPIS = ValorPedido(p, "PIS_Perc");
        pis.vPIS = ValorPedido(p, "PIS_Valor");
        pis.qBCProd = ValorPedido(p, "PIS_qBC");
        pis.vAliqProd = ValorPedido(p, "PIS_vAliqProd");
        cfe::TPISST& pisst = det.Imposto.PISST;
        pisst.vBc = ValorPedido(p, "PISST_vBC");
        pisst.pPis = ValorPedido(p, "PISST_Perc");
        pisst.vPIS = ValorPedido(p, "PISST_Valor");
        pisst.qBCProd = ValorPedido(p, "PISST_qBC");
        pisst.vAliqProd = ValorPedido(p, "PISST_vAliqProd");

        cfe::TCOFINS& cofins = det.Imposto.COFINS;
        cofins.CST = CSTCOFINSPedido(ObrigatorioPedido(p, "COFINS_CST"));
        cofins.vBC = ValorPedido(p, "COFINS_vBC");
        cofins.pCOFINS = ValorPedido(p, "COFINS_Perc");
        cofins.vCOFINS = ValorPedido(p, "COFINS_Valor");
        cofins.qBCProd = ValorPedido(p, "COFINS_qBC");
        cofins.vAliqProd = ValorPedido(p, "COFINS_vAliqProd");
        cfe::TCOFINSST& cofinsst = det.Imposto.COFINSST;
        cofinsst.vBC = ValorPedido(p, "COFINSST_vBC");
        cofinsst.pCOFINS = ValorPedido(p, "COFINSST_Perc");
        cofinsst.vCOFINS = ValorPedido(p, "COFINSST_Valor");
        cofinsst.qBCProd = ValorPedido(p, "COFINSST_qBC");
        cofinsst.vAliqProd = ValorPedido(p, "COFINSST_vAliqProd");
    }
}

// Copies the totals without adding up the items. Only totCFe is demanded; the others are read as
// optional.
void TNotaFiscal::LerTotais(const Json& dados)
{
    cfe::TTotal& total = FQvxSat.CFe().Total;
    total.vCFeLei12741 = ValorPedido(dados, "vLei12741");
    ObrigatorioPedido(dados, "totCFe");
    total.vCFe = ValorPedido(dados, "totCFe");
    total.DescAcrEntr.vDescSubtot = ValorPedido(dados, "DescSubtotal");
    total.DescAcrEntr.vAcresSubtot = ValorPedido(dados, "AcrescSubtotal");
    total.ICMSTot.vICMS = ValorPedido(dados, "totICMS");
    total.ICMSTot.vDesc = ValorPedido(dados, "totDesc");
    total.ICMSTot.vPIS = ValorPedido(dados, "totPIS");
    total.ICMSTot.vCOFINS = ValorPedido(dados, "totCOFINS");
    total.ICMSTot.vPISST = ValorPedido(dados, "totPISST");
    total.ICMSTot.vCOFINSST = ValorPedido(dados, "totCOFINSST");
    total.ICMSTot.vOutro = ValorPedido(dados, "totOutros");
}

void TNotaFiscal::LerPagamentos(const Json& dados)
{
    const auto pagamentos = dados.find("SecFormasPagtos");
    if (pagamentos == dados.end() || !pagamentos->is_array())
        throw ErroPedidoSat("Não foi encontrado as formas de pagamento.");
    for (const Json& p : *pagamentos) {
        ObrigatorioPedido(p, "formaPagto");
        // The form is converted before the entry is created, so an unknown one stops the request
        // without leaving a half-filled payment.
        const TpcnCodigoMP forma = FormaPagtoPedido(InteiroPedido(p, "formaPagto", -1));
        ObrigatorioPedido(p, "valor", "valor - FormaPagto");
        cfe::TMPCollectionItem& mp = FQvxSat.CFe().Pagto.New();
        mp.cMP = forma;
        mp.vMP = ValorPedido(p, "valor");
        mp.cAdmC = InteiroPedido(p, "admCartao");
    }
}

// ---- replies

std::string TNotaFiscal::CopiaMensagem()
{
    const auto& campos = FQvxSat.Resposta().RetornoLst;
    if (campos.size() >= 4)
        return campos[3];
    std::string mensagem;
    for (const std::string& campo : campos)
        mensagem += campo + "\r\n";
    return mensagem;
}

std::string TNotaFiscal::XMLVendaCancelada()
{
    // "CFe" + the key, whose digits 3 to 6 are the sale's year and month (YYMM)
    const std::string& chCanc = FQvxSat.CFeCanc().infCFe.chCanc;
    const std::string chave = OnlyNumber(chCanc);
    QString pasta = caminhoAut;
    // With 44 digits beginning "352403", positions 2-3 give 24 and 4-5 give 03, hence the folder
    // "2024/03/". The sale may be from an earlier month than the cancellation, as around midnight
    // on the last day. A key of another length falls back to the current month's folder.
    if (chave.size() == 44) {
        const int ano = 2000 + std::stoi(chave.substr(2, 2));
        const int mes = std::stoi(chave.substr(4, 2));
        pasta = PastaDoMes(const_sat::PATH_CFE_VENDA, ano, mes);
    }
    return LerArquivoBinario(utf8(pasta) + chCanc + ".xml");
}

// Builds the reply from the component's last answer, so it must run before any further device
// call.
Json TNotaFiscal::Retorno(Enum_TipoRetorno tipo)
{
    Json retorno;
    retorno["tipo_fiscal"] = FQvxSat.Modelo() == mfe_Integrador_XML ? "MFE" : "SAT";
    if (tipo == trErro) {
        // The error reply keeps these keys with null instead of dropping them, and takes nothing
        // from the last answer, which may belong to the status query.
        retorno["numeroSessao"] = nullptr;
        retorno["codigoDeRetorno"] = nullptr;
        retorno["Chave"] = nullptr;
        retorno["mensagem"] = utf8(mensagemErro);
        retorno["serieSAT"] = utf8(const_sat::NUM_SERIE_EQUIP);
        retorno["XML"] = nullptr;
        return retorno;
    }
    const TQvxSATResposta& resposta = FQvxSat.Resposta();
    const int codigo = resposta.codigoDeRetorno;
    retorno["numeroSessao"] = resposta.numeroSessao;
    retorno["codigoDeRetorno"] = codigo;
    retorno["mensagem"] = CopiaMensagem();
    retorno["serieSAT"] = utf8(const_sat::NUM_SERIE_EQUIP);
    // A cancellation returns two documents: its own XML and, in XML_Aut, that of the cancelled
    // sale read from disk. Every other code, a refused cancellation included, returns the sale
    // document held by the component.
    if (codigo == kCancelamentoRealizado) {
        retorno["XML"] = FQvxSat.CFeCanc().XMLOriginal();
        retorno["XML_Aut"] = XMLVendaCancelada();
        retorno["Chave"] = FQvxSat.CFeCanc().infCFe.ID;
    } else {
        retorno["XML"] = FQvxSat.CFe().XMLOriginal();
        retorno["Chave"] = FQvxSat.CFe().infCFe.ID;
    }
    // For any other code the whole answer is logged, field by field, because the reply carries
    // only the message.
    if (codigo != kVendaAutorizada && codigo != kCancelamentoRealizado) {
        std::string campos;
        for (const std::string& campo : resposta.RetornoLst)
            campos += campo + "\n";
        Log(QStringLiteral("Comunicador        Retorno Extendido = "), campos);
    }
    return retorno;
}

}  // namespace qvx::issuing
