/*
 * Turns a sale, a cancellation or a session query into the adapter's JSON and reads the JSON reply
 * back into Qt fields. The two printing requests ready their extract printer in the constructor,
 * then take data through the add methods, transmit, and print. A reply with the success code also
 * has its XML loaded into the request's own SAT component, which is where the printing methods
 * find it. So printing needs a transmission that returned true first. The session query holds no
 * component and only reports the answer.
 */
#include "fiscal/issuing/comunicador_server_sat.h"

#include <QFile>
#include <stdexcept>

#include "fiscal/core/texto_util.h"
#include "fiscal/issuing/comunicador.h"
#include "fiscal/issuing/data_hora_qt.h"
#include "fiscal/sat/qvx_sat_extrato.h"
#include "platform/environment.h"
#include "platform/prompt.h"
#include "platform/scope_guard.h"
#include "shell/printing/impressao_ao_lado.h"
#include "shell/printing/impressora_pos.h"
#include "shell/settings/config_routines.h"
#include "shell/settings/terminal_settings.h"

namespace qvx::issuing {
namespace {

// Shared by transmitir and recuperar: with any other code both return false before they touch the
// XML, leaving only the reply's fields filled.
constexpr int kSatVendaAutorizada = 6000;
constexpr int kSatCancelamentoRealizado = 7000;
// Picks both the layout profile and the print queue, so the text is laid out for the same place it
// is sent to.
const QString kLugarCaixa = QStringLiteral("CAIXA");
const char* const kMensagemQRCode =
    "Consulte o QR Code pelo aplicativo  \"De olho na nota\" disponível na AppStore (Apple) e PlayStore (Android)";

std::string utf8Sat(const QString& texto) { return texto.toStdString(); }
QString qtSat(const std::string& texto) { return QString::fromStdString(texto); }

QString configTexto(const char* chave)
{
    return LerStringConfig(QLatin1String(chave), settings::caminhoConfiguracaoTerminal(), {});
}

// A null or unreadable number reads 0; a null text, the empty text.
int numero(const Json& resposta, const char* chave) { return InteiroPedido(resposta, chave, 0); }
QString texto(const Json& resposta, const char* chave) { return qtSat(TextoPedido(resposta, chave)); }

// Every field is overwritten, including the struct's defaults. An error reply has a null session
// and code, which become 0; 0 matches neither 6000 nor 7000, so callers treat it as a failure and
// find the reason in Mensagem. The default code of -1 therefore survives only where no reply was
// read.
RetornoSAT LerRetorno(const Json& resposta)
{
    RetornoSAT r;
    r.numeroSessao = numero(resposta, "numeroSessao");
    r.codigoRetorno = numero(resposta, "codigoDeRetorno");
    r.Mensagem = texto(resposta, "mensagem");
    r.Chave = texto(resposta, "Chave");
    r.serieSAT = texto(resposta, "serieSAT");
    r.tipo_fiscal = texto(resposta, "tipo_fiscal");
    return r;
}

// Numbers go only when above zero, texts only when they hold something.
void seNaoVazio(Json& objeto, const char* chave, const QString& valor)
{
    if (!valor.isEmpty())
        objeto[chave] = utf8Sat(valor);
}
// Zero and negative amounts leave no key at all, so the adapter cannot tell them from a value that
// was not given: 0.05 is written, 0 and -1 are not.
void sePositivo(Json& objeto, const char* chave, Amount valor)
{
    if (valor > Amount())
        objeto[chave] = valor.toDouble();
}

// The document the device returned, through a file in the program's folder named after its
// key, which goes once read.
template <class Documento>
void CarregaPeloArquivo(Documento& documento, const std::string& xml, const QString& chave)
{
    const QString caminho = environment::pathUnderBase(qtSat(OnlyNumber(utf8Sat(chave))) + QStringLiteral(".xml"));
    // Declared before the QFile so that it is destroyed after it: the file is closed by the time
    // it is removed. It also runs when the write or the load throws, so no copy stays behind.
    const ScopeExit apaga([&] { QFile::remove(caminho); });
    QFile arquivo(caminho);
    const QByteArray bytes = QByteArray::fromStdString(xml);
    // QFile buffers its writes, so a full disk may only show at the flush; checking all three
    // steps keeps a cut-off XML from being loaded. Truncate drops the tail of a longer file left
    // under the same name.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(bytes) != bytes.size() ||
        !arquivo.flush())
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                     .arg(caminho, arquivo.errorString())
                                     .toStdString());
    // The component opens the file again by its path, so the content must be complete and the
    // handle released before that.
    arquivo.close();
    documento.LoadFromFile(caminho.toStdString());
}

}  // namespace

// ---- printing

RequisicaoImpressaCFe::RequisicaoImpressaCFe(QString mensagemImpressora)
    : extratos_(CriaExtratosCFe()), mensagemImpressora_(std::move(mensagemImpressora))
{
}

// Picks one of two extract printers and hands its address to the component. The extract belongs to
// extratos_, so that member must live as long as anything is printed. Both derived constructors
// call this, so a throw here means the request never comes to exist and nothing can be transmitted
// with it.
void RequisicaoImpressaCFe::PrepararImpressao()
{
    OpcoesExtratoCFe opcoes;
    opcoes.MsgAppQRCode = kMensagemQRCode;
    // A missing setting reads 0 and, like every value other than 1, leads to the page extract
    // below.
    if (LerIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), settings::caminhoConfiguracaoTerminal(), 0) == 1) {
        // The shared component only lays the extract out (its profile loaded, its port never
        // opened here); the extract goes to the cash desk printer's queue beside the window,
        // named by its key, so a stopped printer holds no closing and no other place's print.
        const QString erro = CarregaLayoutImpressoraPOS(QvxPosPrinter1(), kLugarCaixa);
        // Two messages for two readers: the detailed cause is shown on the spot, while the
        // exception carries the general text the request was built with.
        if (!erro.isEmpty()) {
            mostrarErro(erro);
            throw std::runtime_error(utf8Sat(mensagemImpressora_));
        }
        // Captures nothing from this method, so it stays valid when called at printing time, long
        // after the local options are gone.
        opcoes.EnviarPOS = [](const QString& texto, int copias, const QString& documento) {
            EnviaTextoPOSAoLado(texto, kLugarCaixa, copias, documento);
        };
        FQvxSAT.SetExtrato(&extratos_->ExtratoPOS(QvxPosPrinter1(), opcoes));
        return;
    }
    TQvxSATExtrato& extrato = extratos_->ExtratoPagina(opcoes);
    extrato.MargemSuperior = 2;
    extrato.MargemInferior = 20;
    extrato.MargemEsquerda = 0;
    extrato.MargemDireita = 2;
    extrato.MostraPreview = false;
    extrato.MostraSetup = false;
    extrato.Impressora = utf8Sat(configTexto("CAMIMPCAIXA"));
    FQvxSAT.SetExtrato(&extrato);
}

// ---- the sale

AutorizarCFe::AutorizarCFe()
    : RequisicaoImpressaCFe(QStringLiteral("Não foi possível iniciar a impressora! Verifique as configurações, se a "
                                           "impressora está ligada e devidamente conectada."))
{
    // Must come before PrepararImpressao, which loads the profile into this same shared printer;
    // run afterwards, it would overwrite any parameters the profile had set.
    QvxPosPrinter1().Device.SetParamsString({});
    clear();
    PrepararImpressao();
}

// Returns the request to a blank sale, emptying the item and payment lists. numSessao is not
// touched: a number given to defineSessao stays until defineSessao is called again. The address is
// blanked by passing an incomplete one, which addLocalEntrega stores as six empty fields.
void AutorizarCFe::clear()
{
    numeroCaixa = 0;
    ambiente = QStringLiteral("H");
    emit_RegTrib = 1;
    infAdicCFe.clear();
    emit_CNPJ.clear();
    emit_InscMun.clear();
    emit_InscEst.clear();
    dest_CNPJCPF.clear();
    dest_Nome.clear();
    addLocalEntrega({}, {}, {}, {}, {}, {});
    descSubtotal = acrescSubtotal = vLei12741 = totalVenda = Amount();
    aProdutos.clear();
    aPagto.clear();
}

bool AutorizarCFe::addGeral(int numCaixa, const QString& ambiente_, const QString& infAdic)
{
    numeroCaixa = numCaixa;
    ambiente = ambiente_;
    infAdicCFe = infAdic;
    return true;
}

bool AutorizarCFe::addDestinatario(const QString& cpfCnpj, const QString& nome)
{
    dest_CNPJCPF = cpfCnpj;
    dest_Nome = nome;
    return true;
}

bool AutorizarCFe::addEmitente(const QString& cpfCnpj, const QString& inscEstadual, const QString& inscMunicipal,
                               int regimeTrib)
{
    emit_CNPJ = cpfCnpj;
    emit_InscEst = inscEstadual;
    emit_InscMun = inscMunicipal;
    emit_RegTrib = regimeTrib;
    return true;
}

bool AutorizarCFe::addLocalEntrega(const QString& logradouro_, const QString& numero_, const QString& complemento_,
                                   const QString& bairro_, const QString& municipio_, const QString& estado_)
{
    // The complement is left out of the test because an address may lack one. With the other four
    // filled and the state holding just a space, completo is false and all six fields are emptied,
    // including those of an earlier call. An accepted address is stored as given, not trimmed.
    const bool completo = !logradouro_.trimmed().isEmpty() && !numero_.trimmed().isEmpty() &&
                          !bairro_.trimmed().isEmpty() && !municipio_.trimmed().isEmpty() &&
                          !estado_.trimmed().isEmpty();
    logradouro = completo ? logradouro_ : QString();
    numero = completo ? numero_ : QString();
    complemento = completo ? complemento_ : QString();
    bairro = completo ? bairro_ : QString();
    municipio = completo ? municipio_ : QString();
    estado = completo ? estado_ : QString();
    return true;
}

// Appends, unlike the setters that replace: adding the same product twice sends two items, in the
// order of the calls. Payments work the same way.
bool AutorizarCFe::addProduto(const LinhaProduto& produto)
{
    aProdutos << produto;
    return true;
}

// The total is taken as the caller gives it; nothing here adds up the items or compares them with
// the payments.
bool AutorizarCFe::addTotais(Amount desc, Amount acresc, Amount lei12741, Amount total)
{
    descSubtotal = desc;
    acrescSubtotal = acresc;
    vLei12741 = lei12741;
    totalVenda = total;
    return true;
}

bool AutorizarCFe::addFormasPagto(int formaPagto, Amount valor, int admCartao)
{
    // The last field stays 0 and is not written by gerarJson.
    aPagto << LinhaPagamento{formaPagto, valor, admCartao, 0};
    return true;
}

// Changes nothing in the request, so it can be called repeatedly. Keys assigned directly are
// always present, even when empty or zero; those passed through seNaoVazio or sePositivo appear
// only when they carry a value.
Json AutorizarCFe::gerarJson()
{
    Json j;
    j["NumeroCaixa"] = numeroCaixa;
    j["Ambiente"] = utf8Sat(ambiente);
    if (numSessao > 0)
        j["numSessao"] = numSessao;
    seNaoVazio(j, "InfAdicCFe", infAdicCFe);
    seNaoVazio(j, "Dest_CNPJCPF", dest_CNPJCPF);
    seNaoVazio(j, "Dest_Nome", dest_Nome);
    j["Emit_CNPJ"] = utf8Sat(emit_CNPJ);
    seNaoVazio(j, "Emit_InscMun", emit_InscMun);
    j["Emit_InscEst"] = utf8Sat(emit_InscEst);
    j["Emit_RegTrib"] = emit_RegTrib;
    seNaoVazio(j, "Logradouro", logradouro);
    seNaoVazio(j, "Numero", numero);
    seNaoVazio(j, "Complemento", complemento);
    seNaoVazio(j, "Bairro", bairro);
    seNaoVazio(j, "Municipio", municipio);
    seNaoVazio(j, "Estado", estado);
    sePositivo(j, "DescSubtotal", descSubtotal);
    sePositivo(j, "AcrescSubtotal", acrescSubtotal);
    sePositivo(j, "vLei12741", vLei12741);
    j["totCFe"] = totalVenda.toDouble();

    Json produtos = Json::array();
    for (const LinhaProduto& p : aProdutos) {
        Json o;
        o["Prod_Codigo"] = utf8Sat(p.codigo);
        seNaoVazio(o, "Prod_EAN", p.EAN);
        o["Prod_Descricao"] = utf8Sat(p.descricao);
        o["Prod_NCM"] = utf8Sat(p.NCM);
        o["Prod_CFOP"] = utf8Sat(p.CFOP);
        o["Prod_Unidade"] = utf8Sat(p.unidade);
        o["Prod_Quantidade"] = p.quantidade.toDouble();
        o["Prod_Unitario"] = p.unitario.toDouble();
        o["Prod_ArredTrunc"] = utf8Sat(p.arredTrunc);
        sePositivo(o, "Prod_Descto", p.descto);
        sePositivo(o, "Prod_Outros", p.outros);
        sePositivo(o, "Prod_Trib12741", p.vTrib12741);
        seNaoVazio(o, "Prod_InfAdic", p.infAdic);
        o["ICMS_Origem"] = utf8Sat(p.ICMS_Origem);
        o["ICMS_CSTCSOSN"] = utf8Sat(p.ICMS_CSTCSOSN);
        sePositivo(o, "ICMS_Perc", p.ICMS_Perc);
        sePositivo(o, "ICMS_Valor", p.ICMS_Valor);
        o["PIS_CST"] = utf8Sat(p.PIS_CST);
        sePositivo(o, "PIS_vBC", p.PIS_vBC);
        sePositivo(o, "PIS_Perc", p.PIS_Perc);
        sePositivo(o, "PIS_Valor", p.PIS_Valor);
        sePositivo(o, "PIS_qBC", p.PIS_qBC);
        sePositivo(o, "PIS_vAliqProd", p.PIS_vAliqProd);
        sePositivo(o, "PISST_vBC", p.PISST_vBC);
        sePositivo(o, "PISST_Perc", p.PISST_Perc);
        sePositivo(o, "PISST_Valor", p.PISST_Valor);
        sePositivo(o, "PISST_qBC", p.PISST_qBC);
        sePositivo(o, "PISST_vAliqProd", p.PISST_vAliqProd);
        o["COFINS_CST"] = utf8Sat(p.COFINS_CST);
        sePositivo(o, "COFINS_vBC", p.COFINS_vBC);
        sePositivo(o, "COFINS_Perc", p.COFINS_Perc);
        sePositivo(o, "COFINS_Valor", p.COFINS_Valor);
        sePositivo(o, "COFINS_qBC", p.COFINS_qBC);
        sePositivo(o, "COFINS_vBCProd", p.COFINS_vBCProd);
        sePositivo(o, "COFINS_vAliqProd", p.COFINS_vAliqProd);
        sePositivo(o, "COFINSST_vBC", p.COFINSST_vBC);
        sePositivo(o, "COFINSST_Perc", p.COFINSST_Perc);
        sePositivo(o, "COFINSST_Valor", p.COFINSST_Valor);
        sePositivo(o, "COFINSST_qBC", p.COFINSST_qBC);
        sePositivo(o, "COFINSST_vAliqProd", p.COFINSST_vAliqProd);
        o["codigo_anp"] = utf8Sat(p.codigo_anp);
        produtos.push_back(std::move(o));
    }
    j["SecProdutos"] = std::move(produtos);

    Json pagamentos = Json::array();
    // Unlike the optional amounts, a payment's value is written even at zero. A value of 10.50
    // goes as "valor": 10.5, and a sale without payments still sends an empty array.
    for (const LinhaPagamento& p : aPagto)
        pagamentos.push_back(Json{{"formaPagto", p.formaPagto}, {"valor", p.valor.toDouble()}, {"admCartao", p.admCartao}});
    j["SecFormasPagtos"] = std::move(pagamentos);
    return j;
}

// Starts from a fresh result, so nothing of an earlier sale remains if the adapter throws.
bool AutorizarCFe::transmitir(RetornoVenda& retorno)
{
    retorno = RetornoVenda();
    const Json resposta = TNotaFiscal::Transmitir(opAutorizar, gerarJson());
    // Assigns just the base part, leaving the sale's own fields at their defaults until they are
    // read below.
    static_cast<RetornoSAT&>(retorno) = LerRetorno(resposta);
    // Read before the code is tested, since it matters on refusals. A missing or non-boolean value
    // leaves true, so the device counts as called unless the reply says otherwise.
    if (const auto chamado = resposta.find("dispositivoChamado"); chamado != resposta.end() && chamado->is_boolean())
        retorno.dispositivoChamado = chamado->get<bool>();
    if (retorno.codigoRetorno != kSatVendaAutorizada)
        return false;
    const std::string xml = TextoPedido(resposta, "XML");
    retorno.XML = qtSat(xml);
    // By now the caller's result already holds code, key and XML, so they are not lost if writing
    // the temporary file throws.
    CarregaPeloArquivo(FQvxSAT.CFe(), xml, retorno.Chave);
    retorno.numCFe = FQvxSAT.CFe().ide.nCFe;
    retorno.DataHoraEmissao = DataHoraQt(FQvxSAT.CFe().ide.dhEmi);
    return true;
}

// Asks about a sale already sent instead of sending it again, so it issues nothing. It uses the
// arguments alone, not the request's own ambiente or numSessao, and needs no add call before it.
bool AutorizarCFe::recuperar(const QString& ambiente_, int sessao, RetornoVenda& retorno)
{
    retorno = RetornoVenda();
    const Json resposta = TNotaFiscal::Transmitir(opConsultar, Json{{"Ambiente", utf8Sat(ambiente_)}, {"numSessao", sessao}});
    static_cast<RetornoSAT&>(retorno) = LerRetorno(resposta);
    if (retorno.codigoRetorno != kSatVendaAutorizada)
        return false;
    const std::string xml = TextoPedido(resposta, "XML");
    retorno.XML = qtSat(xml);
    CarregaPeloArquivo(FQvxSAT.CFe(), xml, retorno.Chave);
    retorno.numCFe = FQvxSAT.CFe().ide.nCFe;
    retorno.DataHoraEmissao = DataHoraQt(FQvxSAT.CFe().ide.dhEmi);
    return true;
}

void AutorizarCFe::Imprimir() { FQvxSAT.ImprimirExtrato(); }

// ---- the cancellation

CancelarCFe::CancelarCFe()
    : RequisicaoImpressaCFe(QStringLiteral("Não foi possível iniciar a impressora! Verifique as configurações, se a "
                                           "impressora está ligada e devidaemente conectada."))
{
    clear();
    PrepararImpressao();
}

void CancelarCFe::clear()
{
    Ambiente = QStringLiteral("H");
    NumeroCaixa = 0;
    Emit_CNPJ.clear();
    DataHoraEmissao = environment::now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ChaveAut.clear();
    Dest_CNPJCPF.clear();
}

bool CancelarCFe::addGeral(int numCaixa, const QString& ambiente, const QString& emitCnpj,
                           const QDateTime& dataHoraEmissao, const QString& chaveAut, const QString& destCnpjCpf)
{
    NumeroCaixa = numCaixa;
    Ambiente = ambiente;
    Emit_CNPJ = emitCnpj;
    // Case matters in the Qt format: MM is the month, mm the minutes, and HH the 24-hour clock.
    DataHoraEmissao = dataHoraEmissao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    ChaveAut = chaveAut;
    // A blank recipient leaves the field as it was, so after an earlier addGeral that filled it,
    // only clear empties it.
    if (!destCnpjCpf.trimmed().isEmpty())
        Dest_CNPJCPF = destCnpjCpf;
    return true;
}

// Every key is written whatever its value; without a recipient, Dest_CNPJCPF goes as empty text.
Json CancelarCFe::gerarJson()
{
    Json j;
    j["Ambiente"] = utf8Sat(Ambiente);
    j["NumeroCaixa"] = NumeroCaixa;
    j["Emit_CNPJ"] = utf8Sat(Emit_CNPJ);
    j["DataHoraEmissao"] = utf8Sat(DataHoraEmissao);
    j["ChaveAut"] = utf8Sat(ChaveAut);
    j["Dest_CNPJCPF"] = utf8Sat(Dest_CNPJCPF);
    return j;
}

// The result is replaced only once a reply has arrived; if the adapter throws, the caller's object
// keeps its previous content.
bool CancelarCFe::transmitir(RetornoSAT& retorno)
{
    const Json resposta = TNotaFiscal::Transmitir(opCancelar, gerarJson());
    retorno = LerRetorno(resposta);
    if (retorno.codigoRetorno != kSatCancelamentoRealizado)
        return false;
    // Two documents come back: XML_Aut is the cancelled sale and XML the cancellation. They go
    // into separate slots of the component, and the key in the reply names the temporary file of
    // the second.
    FQvxSAT.CFe().SetXMLString(TextoPedido(resposta, "XML_Aut"));
    CarregaPeloArquivo(FQvxSAT.CFeCanc(), TextoPedido(resposta, "XML"), retorno.Chave);
    return true;
}

void CancelarCFe::Imprimir() { FQvxSAT.ImprimirExtratoCancelamento(); }

// ---- the session query

bool ConsultarCFe::addGeral(const QString& ambiente, int sessao)
{
    Ambiente = ambiente;
    numSessao = sessao;
    return true;
}

Json ConsultarCFe::gerarJson() { return Json{{"Ambiente", utf8Sat(Ambiente)}, {"numSessao", numSessao}}; }

// True does not mean the session was found: an error reply also returns true, with codigoRetorno
// 0. Callers must look at the code. Unlike recuperar, it drops the returned XML.
bool ConsultarCFe::transmitir(RetornoSAT& retorno)
{
    retorno = LerRetorno(TNotaFiscal::Transmitir(opConsultar, gerarJson()));
    return true;
}

}  // namespace qvx::issuing
