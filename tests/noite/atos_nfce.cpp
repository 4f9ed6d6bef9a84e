// Act family: the sale closed with an NFC-e at the tests' authority, through the faults on its way.
// Expects one authorised document per closed NFC-e sale and the series' numbers each accounted for.

#include "noite/noite_interna.h"
#include "support/schemas_oficiais.h"

namespace qvx::noite {

// ---- the NFC-e

// The terminal issues NFC-e in São Paulo's homologation with the tests' certificate, at the
// loopback authority; the company, its city and the products carry what the document needs.
// The waits between the authority's queries are counted, not slept.
void Noite::preparaNFCe()
{
    autoridade_ = std::make_unique<test::AutoridadeNFCe>();
    autoridade_->comCaminho([this](const test::TlsTestServer::Request& pedido, const auto& autoridade) {
        return caminhoDaSefaz(pedido, autoridade);
    });
    const QString base = environment::baseFolder();
    QFile ini(base + QStringLiteral("/QvxNFeServicos.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("QvxNFeServicos.ini");
    ini.write(QByteArray::fromStdString(test::TabelaDeServicosNFCeSP(autoridade_->url())));
    ini.close();
    const std::filesystem::path pasta = base.toStdString();
    std::filesystem::create_directories(pasta / "NFCe");
    test::ligaPastaSchemas(pasta / "NFCe" / "Schemas");
    const test::TestPki& pki = test::TestPki::instance();
    const QString cfg = settings::caminhoConfiguracaoTerminal();
    const auto texto = [&cfg](const char* chave, const std::string& valor) {
        GravaStringConfig(QLatin1String(chave), QString::fromStdString(valor), cfg);
    };
    texto("EDNFCECAMINHOCERTIFICADO", pki.clienteP12);
    texto("EDNFCESENHACERTIFICADO", pki.senha);
    texto("CBNFCEUF", "SP");
    texto("EDNFCEIDTOKEN", "1");
    texto("EDNFCETOKEN", test::kCSCAutoridade);
    texto("NFCE_ARQUIVO_CA", pki.caPem);
    // The authority's way answers or fails at once (its faults are answers, none is silence);
    // a request takes about 0,1 s on a quiet machine. 15 s is far above what a loaded machine
    // adds and rules out only an authority that stopped answering, so the night's course
    // follows its seed, not the machine's load.
    texto("EDNFCETIMEOUT", "15000");
    GravaIntegerConfig(QStringLiteral("RGNFCETIPOAMB"), 1, cfg);
    RelogioDFe::definir([] { return EncodeDateTime(2026, 1, 31, 12, 0, 0); });
    EsperaDFe::definir([](std::chrono::milliseconds) {});
    issuing::RegistraDANFCe([] { return std::make_unique<test::FakeDANFe>(); });
    RegistraEmissorFiscal(kRotaNfce, [] { return std::make_unique<issuing::GerarNFCe>(); });
    RecProj.iCupomNotaFiscal = kModoComDocumentoFiscal;
    SetApplicationPath(base.toStdString());
    test::execSql(QString::fromStdString(
        "insert into cidades (cid_001, cid_002, cid_003, est_001) values (1, 'SAO PAULO', '3550308', 26) "
        "  on conflict do nothing;"
        "update empresas set emp_002 = 'EMPRESA TESTE LTDA', emp_003 = 'LOJA TESTE', emp_004 = '" + pki.cnpj +
        "', emp_005 = '110042490114', emp_006 = '123', cep_002 = '01001000', cep_004 = 'RUA DAS FLORES', emp_007 = '7', "
        "  cep_003 = 'CENTRO', cid_001 = 1, emp_013 = '1133334444', crt_codigo = 3, serie_nfce = 1 "
        "  where emp_001 = 1;"
        "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN') on conflict do nothing;"
        "update materiais set uni_001 = 1, ncm = '21069090', cfop_consumidor = '5102', orm_codigo = 0, "
        "  cst_consumidor = 0, icms = 18, pis_codigo_saida = 49, cof_codigo_saida = 49 where emp_001 = 1;"));
}

test::AutoridadeNFCe::Resposta Noite::caminhoDaSefaz(const test::TlsTestServer::Request& pedido,
                                                     const std::function<test::AutoridadeNFCe::Resposta()>& autoridade)
{
    const bool envio = pedido.body.find("<enviNFe") != std::string::npos;
    const bool consulta = pedido.body.find("<consSitNFe") != std::string::npos;
    FalhaSefaz falha;
    {
        std::lock_guard trava(sefazMutex_);
        if (foraDoAr_) {
            // the queries that meet the outage spend a lag drawn before it too: else the night
            // would wait for ever for a closing with nothing in the way
            if (consulta && consultasSem_ > 0)
                --consultasSem_;
            return std::pair{503, std::string("Service Unavailable")};
        }
        if (consulta && consultasSem_ > 0) {
            --consultasSem_;
            return std::pair{200, test::respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
                                               "<retConsSitNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                               "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>217"
                                               "</cStat><xMotivo>Rejeição: NF-e não consta na base de dados da SEFAZ"
                                               "</xMotivo><cUF>35</cUF><dhRecbto>2026-01-31T12:00:01-03:00</dhRecbto>"
                                               "</retConsSitNFe>")};
        }
        if (!envio)
            return autoridade();
        falha = std::exchange(falhaSefaz_, FalhaSefaz::Nenhuma);
    }
    const auto paralisada = [](int cStat, const char* motivo) {
        return std::pair{200, test::respostaSoap("http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
                                           std::string("<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
                                                       "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>") +
                                               std::to_string(cStat) + "</cStat><xMotivo>" + motivo +
                                               "</xMotivo><cUF>35</cUF><dhRecbto>2026-01-31T12:00:01-03:00</dhRecbto>"
                                               "</retEnviNFe>")};
    };
    switch (falha) {
    case FalhaSefaz::Nenhuma: return autoridade();
    case FalhaSefaz::RespostaPerdida: autoridade(); return std::pair{502, std::string("Bad Gateway")};
    case FalhaSefaz::Erro503Recebida: autoridade(); return std::pair{503, std::string("Service Unavailable")};
    case FalhaSefaz::Erro500: return std::pair{500, std::string("Internal Server Error")};
    case FalhaSefaz::Paralisada108: return paralisada(108, "Serviço Paralisado Momentaneamente (curto prazo)");
    case FalhaSefaz::Paralisada109: return paralisada(109, "Serviço Paralisado sem Previsão");
    default: break;
    }
    // another program's document holds the number sent (the same number, another random code)
    std::smatch m;
    if (std::regex_search(pedido.body, m, std::regex("Id=\"NFe([0-9]{44})\"")))
        autoridade_->registraOutroDocumento(m[1].str().substr(0, 35) + "777777771");
    auto resposta = autoridade();
    if (!resposta)
        return resposta;
    if (falha == FalhaSefaz::NumeroSemChave)
        resposta->second = std::regex_replace(resposta->second, std::regex(" \\[chNFe:[0-9]{44}\\]"), "");
    if (falha == FalhaSefaz::DuplicadaOutra)
        resposta->second = std::regex_replace(
            std::regex_replace(resposta->second, std::regex("<cStat>539</cStat>"), "<cStat>204</cStat>"),
            std::regex("Duplicidade de NF-e, com diferença na Chave de Acesso"), "Duplicidade de NF-e");
    return resposta;
}

// The point of sale's issue of the sale's NFC-e and what it tells the clerk when it fails,
// as the closing screen decides it (this terminal offers no offline issue: São Paulo admits
// none).
bool Noite::emiteNFCe(EmissorFiscal& emissor, int venda, QString& aviso)
{
    QString detalhes, falha;
    bool doBanco = false;
    const bool aguardava = fechamento::nfceAguardaResposta(emissor, venda);
    try {
        if (emissor.Autorizar(venda, kEmpresa, false))
            return true;
        detalhes = QStringLiteral("Código erro NFCe: %1\r\n%2").arg(emissor.codigoRet).arg(emissor.mensagem);
        falha = detalhes;
    } catch (const std::exception& e) {
        detalhes = QString::fromUtf8(e.what());
        falha = QStringLiteral("Problema ao gerar NFCe. Detalhes do erro:\r\n") + detalhes;
        doBanco = dynamic_cast<const db::DbError*>(&e) != nullptr;
    }
    switch (fechamento::passoAposFalhaNFCe(emissor, venda, aguardava, false, true, doBanco)) {
    case fechamento::PassoAposFalhaNFCe::Aguarda: aviso = fechamento::mensagemNFCeAguardaResposta(emissor); break;
    case fechamento::PassoAposFalhaNFCe::SemContingencia:
        aviso = fechamento::mensagemNFCeSemContingencia(emissor, venda, detalhes);
        break;
    default: aviso = falha; break;
    }
    return false;
}

// The closing of a sale with its NFC-e, and what it must settle: with nothing in the way
// (no fault of the server, the session or the authority, its query no longer lagging) the
// authority answers every request, and each of its answers settles a waiting attempt
// (authorised, its own document found by the query, its number found taken and the next one
// used). One left waiting then waits for an answer no later closing gets: the terminal's
// sales would stop there for the rest of the night.
std::optional<QString> Noite::fechaNFCe(Terminal& t, VendaModelo& v)
{
    const bool semFalha = sefazSemFalha();
    std::optional<QString> recusa = fechaNFCeDaVenda(t, v);
    if (recusa && semFalha && v.id > 0
        && test::testConnection()
                   .exec(QStringLiteral("select count(*) from nfce_emissao where id_empresa = 1 and id_venda = :v "
                                        "  and estado = 'pendente'"),
                         {{QStringLiteral("v"), v.id}})
                   .value(0, 0)
                   .toInt() > 0)
        quebra(QStringLiteral("venda aguardando a SEFAZ resolvida quando ela responde"),
               QStringLiteral("a venda %1 no %2 continua aguardando a SEFAZ depois de um fechamento sem falha: %3")
                   .arg(v.id)
                   .arg(t.nome, *recusa));
    return recusa;
}

// Whether nothing stands between this closing and the authority's answer.
bool Noite::sefazSemFalha()
{
    std::lock_guard trava(sefazMutex_);
    return falhaAtiva_.isEmpty() && falhaSefaz_ == FalhaSefaz::Nenhuma && consultasSem_ == 0;
}

// A closing an earlier attempt left waiting is finished first (as every closing screen
// does), else the closing is recorded, the document issued and the closing concluded; a
// document that cannot exist has its closing undone.
std::optional<QString> Noite::fechaNFCeDaVenda(Terminal& t, VendaModelo& v)
{
    QString aviso;
    const auto emite = [&](EmissorFiscal& e, const QString&) { return emiteNFCe(e, v.id, aviso); };
    fechamento::RetomadaFechamento retomada;
    if (auto r = tenta(QStringLiteral("Não foi possível retomar a venda."),
                       [&] { retomada = fechamento::retomaFechamentoPendente(v.id, emite); }))
        return r;
    if (retomada.desfecho == fechamento::DesfechoRetomada::Concluida)
        return std::nullopt;
    if (retomada.desfecho == fechamento::DesfechoRetomada::Mantida)
        return aviso.isEmpty() ? retomada.aviso : aviso;
    if (retomada.desfecho == fechamento::DesfechoRetomada::Desfeita)
        desfazPendente(v);
    fechamento::DadosFechamento d = dadosFechamento(t, v);
    d.rota = kRotaNfce;
    std::optional<fechamento::FechamentoGravado> gravado;
    if (auto r = tenta(QStringLiteral("Não foi possível gravar o fechamento."),
                       [&] { gravado = fechamento::GravaFechamento(d); }))
        return r;
    bool emitida = false;
    if (auto r = tenta(QStringLiteral("Não foi possível emitir a NFC-e."), [&] {
            std::unique_ptr<EmissorFiscal> emissor = CriaEmissorFiscal(kRotaNfce);
            emitida = emiteNFCe(*emissor, v.id, aviso);
            if (!emitida && !fechamento::documentoPodeExistir(emissor->Estado(v.id, kEmpresa)))
                fechamento::DesfazFechamento(v.id, gravado->enc_001);
            if (emitida)
                fechamento::ConcluiFechamento(v.id, d.valor_venda, 0, 0);
        }))
        return r;
    if (!emitida)
        return aviso;
    return std::nullopt;
}

// A point-of-sale sale closed in cash with its NFC-e; now and then the authority's way
// fails at its send, or its query lags behind it for a few answers.
QString Noite::vendeComNFCe(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    VendaModelo v = sorteiaCesta();
    v.nfce = true;
    v.modo = dado_.abaixo(2);  // cash, exact or with change
    v.cliente = 0;
    QString falha;
    if (p_.falhas && dado_.chance(400)) {
        const auto f = static_cast<FalhaSefaz>(dado_.entre(1, 8));
        int sem = 0;
        if (f == FalhaSefaz::RespostaPerdida || f == FalhaSefaz::Erro503Recebida)
            sem = dado_.abaixo(4);  // the query lags: 217 for a while
        {
            std::lock_guard trava(sefazMutex_);
            falhaSefaz_ = f;
            consultasSem_ = sem;
        }
        falha = QString::fromUtf8(kNomesFalhaSefaz[static_cast<int>(f)]) +
                (sem ? QStringLiteral(", consulta 217 %1 vez(es)").arg(sem) : QString());
        ++r_.falhas[QString::fromUtf8(kNomesFalhaSefaz[static_cast<int>(f)])];
        sefazDoAto_ = QString::fromUtf8(kNomesFalhaSefaz[static_cast<int>(f)]);
        if (sem)
            ++r_.falhas[QStringLiteral("consulta 217 por um tempo")];
    }
    (*prompt_)->clear();
    const auto recusa = noTerminal(t, [&]() -> std::optional<QString> {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); }))
            return r;
        // a refusal leaves the sale open, and the clerk tries again once the fault is over
        std::optional<QString> r = fechaNFCe(t, v);
        if (r) {
            anota(*r);
            encerraFalha();
            r = fechaNFCe(t, v);
        }
        return r;
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    const QString sob = falha.isEmpty() ? QString() : QStringLiteral(" sob ") + falha;
    if (recusa) {
        anota(*recusa);
        recusou(*recusa);
        if (v.id > 0) {
            acompanhaPendente(t, v);
            abertas_[t.nome] = v;
        }
        tocadas_.insert(v.id);
        return QStringLiteral("venda %1 com NFC-e de %2 recusada%3: %4").arg(v.id).arg(reais(v.total)).arg(sob, *recusa);
    }
    registraFechada(t, v);
    return QStringLiteral("venda %1 com NFC-e de %2%3").arg(v.id).arg(reais(v.total)).arg(sob);
}

// A sale left open whose closing waits for the authority keeps that closing's money in the
// drawer of the session that recorded it; one whose closing was undone has it no more.
void Noite::acompanhaPendente(Terminal& t, VendaModelo& v)
{
    const bool pendente = noTerminal(t, [&] { return fechamento::FechamentoPendenteDaVenda(v.id).has_value(); });
    if (pendente && !v.caixaDoPendente) {
        v.caixaDoPendente = t.id_caixa;
        SessaoModelo& s = sessoes_[t.id_caixa];
        s.saldo += v.dinheiro + v.cartao;
        s.dinheiro += v.dinheiro;
    } else if (!pendente) {
        desfazPendente(v);
    }
}

void Noite::desfazPendente(VendaModelo& v)
{
    if (!v.caixaDoPendente)
        return;
    SessaoModelo& s = sessoes_[v.caixaDoPendente];
    s.saldo -= v.dinheiro + v.cartao;
    s.dinheiro -= v.dinheiro;
    v.caixaDoPendente = 0;
}

// One authorised document per closed NFC-e sale and none for an open one (a sale whose
// attempt waits for the authority may have one there: its own key); the numbers of the series
// contiguous, each used by an attempt, given back (then the authority holds nothing under it),
// listed for voiding (nothing there either), or held by the authority under another key.
void Noite::confereNFCe()
{
    db::Connection& c = test::testConnection();
    std::map<std::string, std::string> autorizadas = autoridade_->autorizadas();
    // a document authorised and then cancelled there is never a sale's: the shop holds its
    // number as the authority's under that key (the number's check below finds it so)
    for (const std::string& chave : autoridade_->canceladas())
        if (autorizadas.count(chave) && test::numero(QStringLiteral("select count(*) from nfce_numero_na_sefaz where "
                                                                    "id_empresa = 1 and chave = '%1'")
                                                         .arg(QString::fromStdString(chave))) > 0)
            autorizadas.erase(chave);
    std::map<int, std::string> autorizadaDoNumero;
    for (const auto& [chave, digest] : autorizadas) {
        const int numero = std::stoi(chave.substr(25, 9));
        if (autorizadaDoNumero.count(numero))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a SEFAZ autorizou duas NFC-e de número %1: %2 e %3")
                              .arg(numero)
                              .arg(QString::fromStdString(autorizadaDoNumero[numero]), QString::fromStdString(chave)));
        autorizadaDoNumero[numero] = chave;
    }
    const db::Result tentativas = c.exec(QStringLiteral(
        "select e.numero, e.chave, e.estado, e.id_venda, v.sit_001, coalesce(v.ven_038, '') from nfce_emissao e "
        "join venda v on v.ven_001 = e.id_venda and v.emp_001 = e.id_empresa where e.id_empresa = 1 and e.serie = 1"));
    std::set<std::string> daLoja;
    std::set<int> usados;
    std::map<int, int> tentativaDaVenda;
    for (int i = 0; i < tentativas.rowCount(); ++i) {
        const int numero = tentativas.value(i, 0).toInt();
        const std::string chave = tentativas.value(i, 1).toString().toStdString();
        const QString estado = tentativas.value(i, 2).toString();
        const int venda = tentativas.value(i, 3).toInt();
        const int situacao = tentativas.value(i, 4).toInt();
        usados.insert(numero);
        tentativaDaVenda[venda] = numero;
        daLoja.insert(chave);
        const bool naSefaz = autorizadas.count(chave) > 0;
        if (situacao == 1 && (estado != QLatin1String("autorizada") || !naSefaz ||
                              tentativas.value(i, 5).toString().toStdString() != chave))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a venda %1 fechada tem a tentativa %2 (%3), na SEFAZ: %4, na venda: %5")
                              .arg(venda)
                              .arg(QString::fromStdString(chave), estado)
                              .arg(naSefaz)
                              .arg(tentativas.value(i, 5).toString()));
        if (situacao != 1 && naSefaz && estado != QLatin1String("pendente") && estado != QLatin1String("autorizada"))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a venda %1 aberta tem a NFC-e %2 autorizada na SEFAZ (tentativa %3)")
                              .arg(venda)
                              .arg(QString::fromStdString(chave), estado));
    }
    for (const auto& [chave, digest] : autorizadas)
        if (!daLoja.count(chave))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a SEFAZ autorizou a NFC-e %1, que nenhuma venda tem")
                              .arg(QString::fromStdString(chave)));
    for (const VendaModelo& v : vendas_)
        if (v.nfce && !tentativaDaVenda.count(v.id))
            return quebra(QStringLiteral("uma NFC-e autorizada por venda fechada"),
                          QStringLiteral("a venda %1 fechada com NFC-e não tem documento").arg(v.id));
    // the numbers of the series, from 1 to the highest the shop gave
    std::map<int, QString> razao;
    for (int n : usados)
        razao[n] = QStringLiteral("usado");
    const db::Result livres = c.exec(QStringLiteral(
        "select numero, enviado from nfce_numero_livre where id_empresa = 1 and serie = 1"));
    for (int i = 0; i < livres.rowCount(); ++i) {
        const int n = livres.value(i, 0).toInt();
        if (!razao.count(n))
            razao[n] = livres.value(i, 1).toBool() ? QStringLiteral("a inutilizar") : QStringLiteral("devolvido");
    }
    for (const auto& [inicial, final] : issuing::NumerosNaSefazNFCe(c, kEmpresa, 1))
        for (int n = inicial; n <= final; ++n)
            razao[n] = QStringLiteral("na SEFAZ sob outra chave");
    for (const auto& [inicial, final] : issuing::NumerosSemDocumentoNFCe(c, kEmpresa, 1))
        for (int n = inicial; n <= final; ++n)
            if (!razao.count(n))
                razao[n] = QStringLiteral("a inutilizar");
    const int maior = razao.empty() ? 0 : razao.rbegin()->first;
    for (int n = 1; n <= maior; ++n) {
        const auto r = razao.find(n);
        if (r == razao.end())
            return quebra(QStringLiteral("números da série da NFC-e contíguos"),
                          QStringLiteral("o número %1 da série 1 não foi usado, listado nem guardado (até %2)").arg(n).arg(maior));
        const auto doc = autorizadaDoNumero.find(n);
        if (doc != autorizadaDoNumero.end() && r->second != QLatin1String("usado"))
            return quebra(QStringLiteral("números da série da NFC-e contíguos"),
                          QStringLiteral("o número %1 está %2 e a SEFAZ tem nele a NFC-e %3")
                              .arg(n)
                              .arg(r->second, QString::fromStdString(doc->second)));
    }
}


}  // namespace qvx::noite
