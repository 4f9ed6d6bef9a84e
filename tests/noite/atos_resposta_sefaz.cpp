// Act families: the authority's whole answer at an NFC-e closing, and the sale whose closing
// waits for it. The first send of the act meets one answer drawn from the seed: authorised and
// cancelled there with the answer lost, denied (302), or refused for the terminal's clock (703,
// 704); then the clerk closes again with nothing in the way. Or the answer is lost and every
// query fails (503): the sale waits for the authority, and every change and cancellation of it
// is refused naming its key until a closing settles it.
// Expects a cancelled key never the sale's and its number held; a denied number held, the sale
// not closed, the next closing under another number; a clock's refusal keeping the number for
// the next try; a waiting sale unchanged, closed at last on the key that was sent.

#include "noite/noite_interna.h"

namespace qvx::noite {
namespace {

enum class RespostaDoEnvio { Cancelada, Denegada, Relogio703, Relogio704 };
const char* const kNomesRespostaDoEnvio[] = {"NFC-e autorizada, cancelada na SEFAZ e a resposta perdida",
                                             "NFC-e denegada (302)", "SEFAZ 703: relógio do terminal adiantado",
                                             "SEFAZ 704: relógio do terminal atrasado"};

std::string ChaveDoEnvioNaNoite(const std::string& corpo)
{
    std::smatch m;
    return std::regex_search(corpo, m, std::regex("Id=\"NFe([0-9]{44})\"")) ? m[1].str() : std::string();
}

int NumeroDaChaveNaNoite(const QString& chave) { return chave.mid(25, 9).toInt(); }

// The authority's refusal of the issue time: its clock 10 minutes behind the terminal's (703)
// or ahead of it (704), told by its own receipt time; it holds nothing under the number.
std::string RespostaDoRelogioNaNoite(const std::string& chave, int codigo)
{
    const std::string recebido = codigo == 703 ? "2026-01-31T11:50:00-03:00" : "2026-01-31T12:10:00-03:00";
    const std::string motivo = codigo == 703 ? "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"
                                             : "Rejeição: Data-Hora de Emissão atrasada";
    return test::respostaSoap(
        "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
        "<retEnviNFe versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFCE_PL_009_V400</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
        "<cUF>35</cUF><dhRecbto>" + recebido + "</dhRecbto><protNFe versao=\"4.00\"><infProt>"
        "<tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic><chNFe>" + chave + "</chNFe><dhRecbto>" + recebido +
            "</dhRecbto><cStat>" + std::to_string(codigo) + "</cStat><xMotivo>" + motivo +
            "</xMotivo></infProt></protNFe></retEnviNFe>");
}

// The motive the shop keeps for a number the authority holds, or nothing.
std::optional<QString> NumeroGuardadoNaNoite(int numero, const QString& chave)
{
    const db::Result r = test::testConnection().exec(
        QStringLiteral("select coalesce(motivo, '') from nfce_numero_na_sefaz where id_empresa = 1 and serie = 1 "
                       "  and numero = :n and chave = :c"),
        {{QStringLiteral("n"), numero}, {QStringLiteral("c"), chave}});
    if (r.rowCount() == 0)
        return std::nullopt;
    return r.text(0, 0);
}

QString ChaveDaVendaNaNoite(int venda)
{
    return test::testConnection()
        .exec(QStringLiteral("select coalesce(ven_038, '') from venda where emp_001 = 1 and ven_001 = :v"),
              {{QStringLiteral("v"), venda}})
        .text(0, 0);
}

int SituacaoDaVendaNaNoite(int venda)
{
    return test::testConnection()
        .exec(QStringLiteral("select sit_001 from venda where emp_001 = 1 and ven_001 = :v"), {{QStringLiteral("v"), venda}})
        .value(0, 0)
        .toInt();
}

}  // namespace

// A sale's NFC-e closing whose first send meets one of the authority's whole answers.
QString Noite::vendeComRespostaInteira(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    {
        std::lock_guard trava(sefazMutex_);
        if (foraDoAr_)
            return vendeComNFCe(t);
        // what an earlier act drew for a send it never reached is over with that act
        falhaSefaz_ = FalhaSefaz::Nenhuma;
        consultasSem_ = 0;
    }
    // a fault of the session or the way this act: the plain closing meets it
    if (!falhaAtiva_.isEmpty())
        return vendeComNFCe(t);
    const auto modo = static_cast<RespostaDoEnvio>(dado_.abaixo(4));
    const QString nomeModo = QString::fromUtf8(kNomesRespostaDoEnvio[static_cast<int>(modo)]);
    ++r_.falhas[nomeModo];
    VendaModelo v = sorteiaCesta();
    v.nfce = true;
    v.modo = dado_.abaixo(2);
    v.cliente = 0;
    // the first send of the act meets the drawn answer; the authority's server thread runs the way
    auto primeiro = std::make_shared<std::string>();
    auto passou = std::make_shared<bool>(false);
    autoridade_->comCaminho([this, modo, primeiro, passou](const test::TlsTestServer::Request& pedido,
                                                           const auto& autoridade) -> test::AutoridadeNFCe::Resposta {
        if (pedido.body.find("<enviNFe") == std::string::npos || *passou)
            return caminhoDaSefaz(pedido, autoridade);
        *passou = true;
        *primeiro = ChaveDoEnvioNaNoite(pedido.body);
        switch (modo) {
        case RespostaDoEnvio::Cancelada: {
            auto resposta = autoridade();
            if (resposta && resposta->second.find("<cStat>100</cStat>") != std::string::npos) {
                autoridade_->cancelaNaSefaz(*primeiro);
                return std::pair{502, std::string("Bad Gateway")};
            }
            return resposta;
        }
        case RespostaDoEnvio::Denegada: autoridade_->denegaProximo(302); return autoridade();
        case RespostaDoEnvio::Relogio703: return std::pair{200, RespostaDoRelogioNaNoite(*primeiro, 703)};
        case RespostaDoEnvio::Relogio704: return std::pair{200, RespostaDoRelogioNaNoite(*primeiro, 704)};
        }
        return autoridade();
    });
    struct Volta {
        Noite* n;
        ~Volta()
        {
            n->autoridade_->comCaminho(
                [n = n](const test::TlsTestServer::Request& p, const auto& a) { return n->caminhoDaSefaz(p, a); });
        }
    } volta{this};
    (*prompt_)->clear();
    std::optional<QString> primeira, segunda;
    bool criada = false;
    noTerminal(t, [&] {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); })) {
            primeira = r;
            return;
        }
        criada = true;
        primeira = fechaNFCeDaVenda(t, v);
    });
    const QStringList textos = (*prompt_)->texts();
    for (const QString& m : textos)
        anota(m);
    const QString chave = QString::fromStdString(*primeiro);
    const int numero = NumeroDaChaveNaNoite(chave);
    const auto falhou = [&](const QString& porque) {
        quebra(QStringLiteral("resposta inteira da SEFAZ"),
               QStringLiteral("venda %1 sob \"%2\" (chave %3): %4").arg(v.id).arg(nomeModo, chave, porque));
    };
    if (!criada) {
        anota(*primeira);
        recusou(*primeira);
        return QStringLiteral("venda com NFC-e recusada antes do fechamento: %1").arg(*primeira);
    }
    if (chave.size() != 44) {
        falhou(QStringLiteral("nada foi enviado à SEFAZ: %1").arg(primeira.value_or(QString())));
        return QString();
    }
    if (primeira)
        anota(*primeira);
    switch (modo) {
    case RespostaDoEnvio::Cancelada: {
        // the sale issued under the next number, the cancelled key never the sale's, its number held
        if (primeira) {
            recusou(*primeira);
            break;
        }
        const QString daVenda = ChaveDaVendaNaNoite(v.id);
        const std::optional<QString> guardado = NumeroGuardadoNaNoite(numero, chave);
        if (daVenda == chave || daVenda.size() != 44)
            falhou(QStringLiteral("a venda fechou com a chave %1").arg(daVenda));
        else if (!guardado || !guardado->startsWith(QStringLiteral("Cancelada: ")))
            falhou(QStringLiteral("o número %1 não ficou guardado como cancelado na SEFAZ (%2)")
                       .arg(numero)
                       .arg(guardado.value_or(QStringLiteral("nada"))));
        else if (!textos.join(QLatin1Char('|')).contains(chave))
            falhou(QStringLiteral("o caixa não leu a chave cancelada: %1").arg(textos.join(QLatin1Char('|'))));
        break;
    }
    case RespostaDoEnvio::Denegada: {
        if (!primeira) {
            falhou(QStringLiteral("a venda fechou com a NFC-e denegada"));
            break;
        }
        const std::optional<QString> guardado = NumeroGuardadoNaNoite(numero, chave);
        if (!primeira->contains(QStringLiteral("Uso Denegado")))
            falhou(QStringLiteral("o caixa não leu o motivo da denegação: %1").arg(*primeira));
        else if (SituacaoDaVendaNaNoite(v.id) == situacao::kFechado)
            falhou(QStringLiteral("a venda ficou fechada"));
        else if (!guardado || !guardado->startsWith(QStringLiteral("Denegada: ")) || !guardado->contains(QStringLiteral("302")))
            falhou(QStringLiteral("o número %1 não ficou guardado como denegado (%2)")
                       .arg(numero)
                       .arg(guardado.value_or(QStringLiteral("nada"))));
        else
            recusou(*primeira, QStringLiteral("NFC-e denegada pela SEFAZ"));
        break;
    }
    case RespostaDoEnvio::Relogio703:
    case RespostaDoEnvio::Relogio704: {
        if (!primeira) {
            falhou(QStringLiteral("a venda fechou com a NFC-e recusada pelo relógio"));
            break;
        }
        const QString sentido = modo == RespostaDoEnvio::Relogio703 ? QStringLiteral("10 minutos adiantado")
                                                                    : QStringLiteral("10 minutos atrasado");
        const db::Result tentativa = test::testConnection().exec(
            QStringLiteral("select numero, estado, coalesce(recusa_relogio, '') from nfce_emissao "
                           "where id_empresa = 1 and id_venda = :v"),
            {{QStringLiteral("v"), v.id}});
        const int livre = static_cast<int>(test::numero(
            QStringLiteral("select count(*) from nfce_numero_livre where id_empresa = 1 and serie = 1 and numero = %1").arg(numero)));
        if (!primeira->contains(sentido))
            falhou(QStringLiteral("o caixa não leu \"%1\": %2").arg(sentido, *primeira));
        else if (tentativa.rowCount() != 1 || tentativa.value(0, 0).toInt() != numero ||
                 tentativa.text(0, 1) != QLatin1String("pendente") || tentativa.text(0, 2).isEmpty())
            falhou(QStringLiteral("a tentativa do número %1 não ficou pendente pelo relógio (%2 linha(s))")
                       .arg(numero)
                       .arg(tentativa.rowCount()));
        else if (livre > 0)
            falhou(QStringLiteral("o número %1 foi devolvido ou listado para inutilizar").arg(numero));
        else
            recusou(*primeira, QStringLiteral("SEFAZ recusou pelo relógio"));
        break;
    }
    }
    if (quebrado())
        return QString();
    if (primeira) {
        // the clerk closes again, the authority answering as it should
        segunda = noTerminal(t, [&] { return fechaNFCe(t, v); });
        for (const QString& m : (*prompt_)->texts())
            anota(m);
        if (segunda) {
            anota(*segunda);
            recusou(*segunda);
            acompanhaPendente(t, v);
            abertas_[t.nome] = v;
            tocadas_.insert(v.id);
            return QStringLiteral("venda %1 com NFC-e sob %2 e de novo recusada: %3").arg(v.id).arg(nomeModo, *segunda);
        }
        const int depois = NumeroDaChaveNaNoite(ChaveDaVendaNaNoite(v.id));
        if (modo == RespostaDoEnvio::Denegada && depois == numero)
            falhou(QStringLiteral("o número denegado %1 foi dado de novo à venda").arg(numero));
        if (modo != RespostaDoEnvio::Denegada && depois != numero)
            falhou(QStringLiteral("a venda recusada pelo relógio seguiu com o número %1, não o %2").arg(depois).arg(numero));
    }
    registraFechada(t, v);
    return QStringLiteral("venda %1 com NFC-e de %2 sob %3").arg(v.id).arg(reais(v.total)).arg(nomeModo);
}

// A sale whose closing waits for the authority (its answer lost, every query failing): a new
// item, an item taken back and the sale's cancellation are each refused naming its key, the
// items unchanged; once the authority answers, the closing concludes on the key that was sent.
QString Noite::mexeNaVendaPendente(Terminal& t)
{
    if (abertas_.count(t.nome))
        return retomaAberta(t);
    {
        std::lock_guard trava(sefazMutex_);
        if (foraDoAr_)
            return vendeComNFCe(t);
        falhaSefaz_ = FalhaSefaz::Nenhuma;
        consultasSem_ = 0;
    }
    if (!falhaAtiva_.isEmpty())
        return vendeComNFCe(t);
    ++r_.falhas[QStringLiteral("resposta da SEFAZ perdida e consulta 503")];
    VendaModelo v = sorteiaCesta();
    v.nfce = true;
    v.modo = dado_.abaixo(2);
    v.cliente = 0;
    auto primeiro = std::make_shared<std::string>();
    autoridade_->comCaminho([this, primeiro](const test::TlsTestServer::Request& pedido,
                                             const auto& autoridade) -> test::AutoridadeNFCe::Resposta {
        if (pedido.body.find("<consSitNFe") != std::string::npos)
            return std::pair{503, std::string("Service Unavailable")};
        if (pedido.body.find("<enviNFe") == std::string::npos || !primeiro->empty())
            return caminhoDaSefaz(pedido, autoridade);
        *primeiro = ChaveDoEnvioNaNoite(pedido.body);
        autoridade();
        return std::pair{502, std::string("Bad Gateway")};
    });
    struct Volta {
        Noite* n;
        bool feita = false;
        void volta()
        {
            if (std::exchange(feita, true))
                return;
            n->autoridade_->comCaminho(
                [n = n](const test::TlsTestServer::Request& p, const auto& a) { return n->caminhoDaSefaz(p, a); });
        }
        ~Volta() { volta(); }
    } volta{this};
    (*prompt_)->clear();
    std::optional<QString> primeira;
    bool criada = false;
    noTerminal(t, [&] {
        if (auto r = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); })) {
            primeira = r;
            return;
        }
        criada = true;
        primeira = fechaNFCeDaVenda(t, v);
    });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    tocadas_.insert(v.id);
    if (!criada) {
        anota(*primeira);
        recusou(*primeira);
        return QStringLiteral("venda com NFC-e recusada antes do fechamento: %1").arg(*primeira);
    }
    const QString chave = QString::fromStdString(*primeiro);
    const auto falhou = [&](const QString& porque) {
        quebra(QStringLiteral("venda aguardando a SEFAZ fechada a mudanças"),
               QStringLiteral("venda %1 (chave %2): %3").arg(v.id).arg(chave, porque));
    };
    if (!primeira || chave.size() != 44) {
        falhou(QStringLiteral("o fechamento com a resposta perdida e a consulta fora do ar não ficou aguardando: %1")
                   .arg(primeira.value_or(QStringLiteral("fechou"))));
        return QString();
    }
    anota(*primeira);
    recusou(*primeira, QStringLiteral("resposta da SEFAZ perdida e consulta fora do ar"));
    acompanhaPendente(t, v);
    const QString aguarda = QStringLiteral("aguarda a SEFAZ");
    const QString daChave = QStringLiteral("(chave %1)").arg(chave);
    const std::vector<std::pair<int, double>> digitados = v.itens;
    QStringList mudancas;
    // each change the clerk tries, refused naming the key, or a rule broken
    const auto tentaMudar = [&](const QString& qual, const std::function<bool()>& muda) {
        if (quebrado())
            return;
        (*prompt_)->clear();
        bool mudou = false;
        const std::optional<QString> erro = noTerminal(t, [&] { return tenta(QString(), [&] { mudou = muda(); }); });
        const QString texto = erro.value_or((*prompt_)->texts().join(QLatin1Char('|')));
        anota(texto);
        if (mudou || !texto.contains(aguarda) || !texto.contains(daChave)) {
            falhou(QStringLiteral("%1: %2").arg(qual, mudou ? QStringLiteral("feito") : texto));
            return;
        }
        recusou(texto, QStringLiteral("venda aguardando a SEFAZ"));
        mudancas << qual;
    };
    tentaMudar(QStringLiteral("item novo"), [&] {
        pdv::ItemPdv item;
        item.id_venda = v.id;
        item.id_material = 1;
        item.ite_001 = static_cast<int>(digitados.size()) + 1;
        item.quantidade = 1;
        item.valor_unit = static_cast<double>(kPrecos[0]) / 100.0;
        item.valor_total = item.valor_unit;
        pdv::InsereItemPdv(item);
        return true;
    });
    tentaMudar(QStringLiteral("item cancelado"), [&] { return CancelaItemVenda(v.id, 1, t.usuario); });
    tentaMudar(QStringLiteral("venda cancelada"), [&] {
        const bool cancelou = CancelaVenda(v.id, t.usuario, kJustificativa, true, true, true);
        if (!cancelou && !(*prompt_)->texts().join(QLatin1Char('|')).contains(QStringLiteral("A venda não foi cancelada.")))
            throw std::runtime_error("o cancelamento recusado não diz que a venda não foi cancelada");
        return cancelou;
    });
    if (quebrado())
        return QString();
    if (SituacaoDaVendaNaNoite(v.id) == situacao::kCancelado) {
        falhou(QStringLiteral("a venda foi cancelada"));
        return QString();
    }
    leItensConferidos(test::testConnection(), v, digitados, digitados.size());
    if (quebrado())
        return QString();
    // now and then the shop's database is restored from a copy taken before this closing's
    // attempt (the attempt's row gone, the series' counter set back; its signed file stays in
    // the terminal's folder): the next closing must still end on the key the authority holds.
    // Drawn from a stream of its own of the seed, so the night's other draws stay where they were.
    bool restaurada = false;
    const int numero = NumeroDaChaveNaNoite(chave);
    // (the counter moves when a document is issued: a copy from before this attempt holds the
    // number before it, and this attempt's number the highest the series gave)
    if (Gerador(p_.semente ^ (0x9e3779b97f4a7c15ULL * static_cast<std::uint64_t>(v.id))).abaixo(3) == 0 &&
        static_cast<int>(test::numero(QStringLiteral("select numero_nfce from empresas where emp_001 = 1"))) < numero &&
        static_cast<int>(test::numero(QStringLiteral("select coalesce(max(numero), 0) from nfce_emissao where id_empresa = 1 "
                                                     "and serie = 1"))) == numero) {
        test::execSql(QStringLiteral("delete from nfce_emissao where id_empresa = 1 and id_venda = %1;"
                                     "update empresas set numero_nfce = %2 where emp_001 = 1")
                          .arg(v.id)
                          .arg(numero - 1));
        restaurada = true;
        ++r_.falhas[QStringLiteral("banco restaurado sem a tentativa da NFC-e")];
    }
    // the authority answers again: the clerk's next closing settles it on the key it sent
    volta.volta();
    const std::optional<QString> segunda = noTerminal(t, [&] { return fechaNFCe(t, v); });
    for (const QString& m : (*prompt_)->texts())
        anota(m);
    if (segunda) {
        anota(*segunda);
        recusou(*segunda);
        abertas_[t.nome] = v;
        return QStringLiteral("venda %1 aguardando a SEFAZ e de novo recusada: %2").arg(v.id).arg(*segunda);
    }
    if (ChaveDaVendaNaNoite(v.id) != chave)
        falhou(QStringLiteral("fechou com a chave %1, não a enviada%2")
                   .arg(ChaveDaVendaNaNoite(v.id), restaurada ? QStringLiteral(" (banco restaurado)") : QString()));
    else if (restaurada && NumeroGuardadoNaNoite(numero, chave))
        falhou(QStringLiteral("o número %1 da própria venda ficou guardado como da SEFAZ depois do banco restaurado").arg(numero));
    registraFechada(t, v);
    return QStringLiteral("venda %1 aguardando a SEFAZ, recusados: %2; fechada com a chave enviada")
        .arg(v.id)
        .arg(mudancas.join(QStringLiteral(", ")));
}

}  // namespace qvx::noite
