// The faults on the way to the server (a silent server, a slow session open, through the tests'
// proxy) and the terminal in a process of its own (killed by SIGKILL in a sale's closing, two
// withdrawals at once on one drawer).

#include "noite/noite_interna.h"

namespace qvx::noite {

namespace {

bool MensagemDeConexao(const QString& mensagem)
{
    for (const QString& texto : {db::ConexaoPerdida(false).message(), db::ConexaoPerdida(true).message(),
                                 db::ServidorInacessivel(false).message(), db::ServidorInacessivel(true).message()})
        if (mensagem.contains(texto))
            return true;
    return false;
}

}  // namespace

void Noite::poeNoProxy(Terminal& t)
{
    if (!proxy_) {
        const db::ConnectionSettings s = test::testDatabaseSettings();
        proxy_ = std::make_unique<test::ProxyCalado>(QStringLiteral("%1/.s.PGSQL.%2").arg(s.host).arg(s.port).toStdString());
    }
    if (noProxy_ == &t)
        return;
    if (noProxy_)
        voltaAoSocket(*noProxy_);
    doSocket_ = t.conexao.settings();
    db::ConnectionSettings s = doSocket_;
    s.host = QStringLiteral("127.0.0.1");
    s.port = proxy_->porta();
    s.silentAfterMs = kCaladoDepoisMs;
    s.silenceCheckMs = kConferenciaSilencioMs;
    s.reopenPauseMs = kPausaNoProxyMs;
    t.conexao.close();
    t.conexao.open(s);
    noProxy_ = &t;
}

void Noite::voltaAoSocket(Terminal& t)
{
    t.conexao.close();
    t.conexao.open(doSocket_);
    noProxy_ = nullptr;
    aguardaVolta_ = false;
}

// Drawn only for an act that no other fault strikes: the terminal's session is moved onto
// the proxy (TCP to 127.0.0.1, a port the kernel chose) and then the proxy swallows what
// either side sends, or the session is cut and the proxy opens the next one late.
QString Noite::sorteiaFalhaDeRede(Terminal& t)
{
    atoLimpo_ = falhaAtiva_.isEmpty();
    if (!atoLimpo_ || !p_.falhas)
        return falhaAtiva_;
    const int sorteio = dadoRede_.abaixo(1000);
    if (sorteio >= kChanceCalado + kChanceLenta)
        return {};
    atoLimpo_ = false;
    poeNoProxy(t);
    if (sorteio < kChanceCalado) {
        // towards the terminal alone would let writes land that the terminal is told may
        // have been done, which the night's ledger cannot follow: nothing reaches the server
        const bool ambos = dadoRede_.chance(500);
        proxy_->para(ambos ? test::ProxyCalado::Ambos : test::ProxyCalado::AoServidor);
        calado_ = true;
        return ambos ? QStringLiteral("servidor calado nos dois sentidos") : QStringLiteral("servidor calado: nada chega a ele");
    }
    // past the bound less often: each costs the act the reopen's whole 2 s
    const bool dentro = dadoRede_.chance(700);
    proxy_->atrasaNovas(dentro ? 100 * dadoRede_.entre(1, 4) : kAtrasoAlemDoPrazoMs);
    const int processo = t.conexao.serverProcess();
    adversario_.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), processo}});
    // the cut is seen by the terminal before the act, as with no proxy in the way: its socket
    // closed by the proxy once the server's end closed
    esperaFimDaSessao(processo);
    pollfd p{PQsocket(t.conexao.raw()), POLLRDHUP, 0};
    for (int i = 0; i < kFimDaSessaoMs / 5 && !(p.revents & (POLLRDHUP | POLLHUP)); ++i)
        ::poll(&p, 1, 5);
    lenta_ = true;
    return dentro ? QStringLiteral("abertura de sessão lenta") : QStringLiteral("abertura de sessão além do prazo");
}

void Noite::encerraFalhaDeRede()
{
    if (!calado_ && !lenta_)
        return;
    proxy_->volta();
    proxy_->atrasaNovas(0);
    calado_ = lenta_ = false;
    // The way is healthy again: the proxied session waits for a silent server as the
    // terminal's own does, so that on a busy machine a fresh session slow to open is not taken
    // for the silence just ended. Its session stays as the fault left it: the next act shows
    // whether the program opens it again by itself.
    if (noProxy_)
        noProxy_->conexao.setSilenceBounds(doSocket_.silentAfterMs, doSocket_.silenceCheckMs);
    // the program's pause after a server that did not answer, let pass (a sleep is at least
    // that long): the next statement tries the server again, as the clerk's next act would
    QThread::msleep(kPausaNoProxyMs + 20);
    aguardaVolta_ = true;
}

// After every act: the proxied terminal's first clean act since the fault must work with no
// word of the connection (the program opened its session again by itself), and then goes
// back to the socket; now and then a terminal is killed in a sale's closing.
void Noite::depoisDoAto(Terminal& t)
{
    if (aguardaVolta_ && noProxy_ == &t && atoLimpo_) {
        for (const QString& m : mensagensDoAto_)
            if (MensagemDeConexao(m))
                quebra(QStringLiteral("terminal volta a funcionar depois do servidor calado ou lento"),
                       QStringLiteral("o %1 ainda leu, com o servidor respondendo: %2").arg(t.nome, m));
        if (quebrado())
            return;
        voltaAoSocket(t);
    }
    mensagensDoAto_.clear();
    talvezMateTerminal(t);
    if (!quebrado())
        talvezRetireEmDois(t);
    if (!quebrado())
        talvezAoMesmoTempo(t);
}

void Noite::esperaFimDaSessao(int processo)
{
    // the server stops listing the session before its process has exited and closed the
    // socket: until then the terminal may not yet see the server's farewell, and whether its
    // next statement meets a dead session would depend on the machine's load. The server runs
    // on this machine: its process gone (or left for its parent to reap) closed the socket.
    const auto terminou = [processo] {
        QFile estado(QStringLiteral("/proc/%1/stat").arg(processo));
        if (!estado.open(QIODevice::ReadOnly))
            return true;
        const QByteArray linha = estado.readAll();
        const qsizetype fim = linha.lastIndexOf(')');
        return fim < 0 || linha.mid(fim + 2, 1) == "Z";
    };
    for (int i = 0; i < kFimDaSessaoMs / 5; ++i) {
        if (test::numero(QStringLiteral("select count(*) from pg_stat_activity where pid = :p"),
                         {{QStringLiteral("p"), processo}}) == 0 && terminou())
            return;
        QThread::msleep(5);
    }
    quebra(QStringLiteral("uma venda fechada por venda entregue"),
           QStringLiteral("a sessão %1 de um terminal que não existe mais não terminou").arg(processo));
}

void Noite::talvezMateTerminal(Terminal& t)
{
    if (!p_.falhas || servidorParado_ || t.id_caixa == 0 || abertas_.count(t.nome) || noProxy_ == &t ||
        !dadoRede_.chance(kChanceMorte))
        return;
    const QString falha = QStringLiteral("processo do terminal morto (SIGKILL)");
    ++r_.falhas[falha];
    rodaAtoAposAto(t, QStringLiteral("terminal morto no fechamento"), falha, &Noite::mataTerminal);
}

// An act of this block's own after the drawn one: counted, timed, logged, and the books read.
void Noite::rodaAtoAposAto(Terminal& t, const QString& nome, const QString& falha, QString (Noite::*ato)(Terminal&))
{
    ++r_.atos[nome];
    falhaDoAto_ = falha;
    nomeDoAto_ = nome;
    QElapsedTimer relogio;
    relogio.start();
    const QString feito = (this->*ato)(t);
    registraAto(t, nome, falha, relogio, feito);
    falhaDoAto_.clear();
    if (quebrado())
        return;
    caixaTocado_ = t.id_caixa;
    QElapsedTimer conferencia;
    conferencia.start();
    confere(Conferencia::DoAto);
    tocadas_.clear();
    r_.msConferencia += static_cast<double>(conferencia.nsecsElapsed()) / 1e6;
}

// The terminal's sale runs in a process of its own, which dies at the drawn statement; the
// program is then started again on the terminal: the start-up's recovery (the open sale
// taken up, a closing recorded and not concluded undone) runs here, and the books are read.
QString Noite::mataTerminal(Terminal& t)
{
    // the basket from this stream too
    std::swap(dado_, dadoRede_);
    VendaModelo v = sorteiaCesta();
    std::swap(dado_, dadoRede_);
    const int morte = dadoRede_.entre(1, kComandosDaVenda);
    const bool depois = dadoRede_.chance(500);
    const int antes = static_cast<int>(test::numero(QStringLiteral("select coalesce(max(ven_001), 0) from venda")));
    QStringList itens;
    for (const auto& [produto, quantidade] : v.itens)
        itens << QStringLiteral("%1x%2").arg(produto).arg(quantidade);
    const QString pedido = QStringLiteral("banco=%1;terminal=%2;usuario=%3;caixa=%4;modo=%5;cliente=%6;itens=%7;"
                                          "cancela=%8;morte=%9;depois=%10")
                               .arg(nomeBanco_, t.nome)
                               .arg(t.usuario)
                               .arg(t.id_caixa)
                               .arg(v.modo)
                               .arg(v.cliente)
                               .arg(itens.join(QLatin1Char(',')))
                               .arg(v.cancelaItem ? 1 : 0)
                               .arg(morte)
                               .arg(depois ? 1 : 0);
    const FimDoFilho fim = RodaFilho(pedido);
    int processo = 0;
    QString recusa, comandos;
    for (const QString& linha : QString::fromStdString(fim.saida).split(QLatin1Char('\n'))) {
        if (linha.startsWith(QLatin1String("filho: processo ")))
            processo = linha.mid(16).toInt();
        else if (linha.endsWith(QLatin1String(" comandos")))
            comandos = linha.section(QLatin1Char(' '), 1, 1);
        else if (linha.startsWith(QLatin1String("filho: recusa: ")))
            recusa = linha.mid(15);
    }
    if (!fim.morto && fim.codigo != 0 && fim.codigo != 3) {
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("o processo do %1 terminou com %2: %3").arg(t.nome).arg(fim.codigo).arg(QString::fromStdString(fim.saida)));
        return QStringLiteral("o processo do terminal falhou");
    }
    if (!recusa.isEmpty())
        anota(recusa);
    if (processo)
        esperaFimDaSessao(processo);
    const QString como = fim.morto ? QStringLiteral("morto %1 do comando %2").arg(depois ? QStringLiteral("depois") : QStringLiteral("antes")).arg(morte)
                                   : QStringLiteral("terminou em %1 comandos (%2)")
                                         .arg(comandos, recusa.isEmpty() ? QStringLiteral("fechada") : recusa);
    const db::Result novas = test::testConnection().exec(QStringLiteral("select ven_001 from venda where ven_001 > :a order by ven_001"),
                                                         {{QStringLiteral("a"), antes}});
    if (novas.rowCount() > 1)
        quebra(QStringLiteral("uma venda fechada por venda entregue"),
               QStringLiteral("o processo do %1 deixou %2 vendas").arg(t.nome).arg(novas.rowCount()));
    if (novas.rowCount() != 1)
        return QStringLiteral("%1, antes da venda").arg(como);
    v.id = novas.value(0, 0).toInt();
    tocadas_.insert(v.id);
    // the sale as the books hold it: an item the death stopped, or the one taken back, is not there
    leItensConferidos(test::testConnection(), v, std::vector<std::pair<int, double>>(v.itens), 0);
    if (!v.itens.empty()) {
        v.produto0 = v.itens[0].first;
        v.quantidade0 = v.itens[0].second;
    }
    const std::optional<int> aberta = noTerminal(t, [&] { return VendaAbertaDoTerminal(t.nome); });
    v.fechadaAntes = aberta != v.id;
    if (v.fechadaAntes)
        dadosFechamento(t, v);  // what each form of the drawn payment kept
    abertas_[t.nome] = v;
    return QStringLiteral("venda %1 %2; ").arg(v.id).arg(como) + retomaAberta(t);
}

void Noite::talvezRetireEmDois(Terminal& t)
{
    if (!p_.falhas || servidorParado_ || t.id_caixa == 0 || noProxy_ == &t || sessoes_[t.id_caixa].dinheiro < 200 ||
        !dadoRede_.chance(kChanceDuasRetiradas))
        return;
    rodaAtoAposAto(t, QStringLiteral("duas retiradas ao mesmo tempo"), {}, &Noite::retiraEmDois);
}

// Two clerks of one drawer withdraw at once, each in a process of its own, more than half of
// what the drawer holds: one of them must be refused. The other program holds the drawer's
// row until both wait for it, so their checks meet whatever the machine's speed.
QString Noite::retiraEmDois(Terminal& t)
{
    SessaoModelo& s = sessoes_[t.id_caixa];
    const Centavos valor = (s.dinheiro * 6) / 10;
    const QString pedido = QStringLiteral("ato=retirada;banco=%1;terminal=%2;usuario=%3;caixa=%4;valor=%5")
                               .arg(nomeBanco_, t.nome)
                               .arg(t.usuario)
                               .arg(t.id_caixa)
                               .arg(valor);
    adversario_.exec(QStringLiteral("begin"));
    adversario_.exec(QStringLiteral("select 1 from caixa where id_caixa = :c and id_empresa = 1 for update"),
                     {{QStringLiteral("c"), t.id_caixa}});
    Filho filhos[] = {IniciaFilho(pedido), IniciaFilho(pedido)};
    const db::Params processos = {{QStringLiteral("a"), ProcessoDoFilho(filhos[0])},
                                  {QStringLiteral("b"), ProcessoDoFilho(filhos[1])}};
    bool esperam = false;
    for (int i = 0; i < kFimDaSessaoMs / 5 && !esperam; ++i) {
        esperam = test::numero(QStringLiteral("select count(*) from pg_stat_activity where pid in (:a, :b) "
                                              "and wait_event_type = 'Lock'"),
                               processos) == 2;
        if (!esperam)
            QThread::msleep(5);
    }
    adversario_.exec(QStringLiteral("rollback"));
    int aceitas = 0;
    for (Filho& f : filhos) {
        const FimDoFilho fim = EsperaFilho(f);
        const size_t em = fim.saida.find("filho: recusa: ");
        if (fim.codigo == 0)
            ++aceitas;
        else if (fim.codigo == 3 && em != std::string::npos)
            anota(QString::fromStdString(fim.saida.substr(em + 15, fim.saida.find('\n', em) - em - 15)));
        else
            quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("o processo de uma retirada terminou com %1: %2")
                                                             .arg(fim.codigo)
                                                             .arg(QString::fromStdString(fim.saida)));
    }
    if (!esperam)
        quebra(QStringLiteral("dinheiro da gaveta"), QStringLiteral("as duas retiradas não chegaram a esperar pela gaveta"));
    if (aceitas != 1)
        quebra(QStringLiteral("dinheiro da gaveta"),
               QStringLiteral("duas retiradas de %1 ao mesmo tempo com %2 na gaveta do caixa %3: %4 aceita(s)")
                   .arg(reais(valor), reais(s.dinheiro))
                   .arg(t.id_caixa)
                   .arg(aceitas));
    s.saldo -= valor * aceitas;
    s.dinheiro -= valor * aceitas;
    // the one refused met the other terminal's withdrawal on the same drawer
    for (int i = aceitas; i < 2; ++i)
        recusou(QStringLiteral("retirada"), QStringLiteral("outro terminal da noite na mesma gaveta"));
    return QStringLiteral("duas retiradas de %1 do caixa %2: %3 aceita(s)").arg(reais(valor)).arg(t.id_caixa).arg(aceitas);
}

int Noite::atoDoFilho(const QString& pedido)
{
    std::map<QString, QString> a;
    for (const QString& par : pedido.split(QLatin1Char(';')))
        a[par.section(QLatin1Char('='), 0, 0)] = par.section(QLatin1Char('='), 1);
    prompt_ = std::make_unique<test::PromptScope>();
    Terminal t;
    t.nome = a["terminal"];
    t.usuario = a["usuario"].toInt();
    t.id_caixa = a["caixa"].toInt();
    db::ConnectionSettings s;
    s.host = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGHOST"));
    s.port = qgetenv("QVX_TEST_PGPORT").toInt();
    s.user = QString::fromLocal8Bit(qgetenv("QVX_TEST_PGUSER"));
    s.database = a["banco"];
    // a withdrawal beside another waits for the drawer as long as the other holds it
    const bool retirada = a["ato"] == QLatin1String("retirada");
    // so does a terminal of the night's scheduler, whose other terminal is let go by it
    const bool passoAPasso = a["passo"] == QLatin1String("1");
    s.lockTimeoutMs = retirada || passoAPasso ? kFimDaSessaoMs : 150;
    s.reopenPauseMs = 0;
    environment::setComputerName(t.nome);
    t.conexao.open(s);
    std::printf("filho: processo %d\n", t.conexao.serverProcess());
    std::fflush(stdout);
    if (passoAPasso)
        PassoAPasso(t.conexao.raw());
    // the program's connection and login, as noTerminal sets them (the child has no other)
    db::setMainConnection(&t.conexao);
    RecProj.iEmp = kEmpresa;
    RecProj.iIDCaixa = t.id_caixa;
    RecProj.iUsuario = t.usuario;
    RecProj.sUsuario = t.nome;
    std::optional<QString> recusa;
    if (a["ato"] == QLatin1String("cancelamento")) {
        bool cancelou = false;
        recusa = tenta(QStringLiteral("Não foi possível cancelar a venda."),
                       [&] { cancelou = CancelaVenda(a["venda"].toInt(), t.usuario, kJustificativa, true, true, true); });
        if (!recusa && !cancelou)
            recusa = (*prompt_)->texts().join(QLatin1Char(' '));
    } else if (retirada) {
        const CaixaItem linha = LinhaDinheiro(t, a["valor"].toLongLong(), QStringLiteral("S"), classificacao_caixa::kRetirada);
        recusa = tenta(QStringLiteral("Não foi possível gravar a retirada."), [&] { InserirSaidaDinheiroCaixa(linha); });
    } else if (a["ato"] == QLatin1String("fechamento parado")) {
        recusa = fechamentoDoTerminalParado(t, a);
    } else {
        recusa = vendaDoFilho(t, a);
    }
    if (recusa)
        std::printf("filho: recusa: %s\n", recusa->simplified().toUtf8().constData());
    std::fflush(stdout);
    return recusa ? 3 : 0;
}

std::optional<QString> Noite::vendaDoFilho(Terminal& t, std::map<QString, QString>& a)
{
    VendaModelo v;
    for (const QString& item : a["itens"].split(QLatin1Char(','))) {
        const int produto = item.section(QLatin1Char('x'), 0, 0).toInt();
        const double quantidade = item.section(QLatin1Char('x'), 1).toDouble();
        v.itens.emplace_back(produto, quantidade);
        v.total += kPrecos[produto - 1] * static_cast<Centavos>(quantidade);
    }
    v.produto0 = v.itens[0].first;
    v.quantidade0 = v.itens[0].second;
    v.modo = a["modo"].toInt();
    v.cliente = a["cliente"].toInt();
    v.cancelaItem = a["cancela"] == QLatin1String("1");
    if (a["passo"] != QLatin1String("1"))
        MorreNoComando(t.conexao.raw(), a["morte"].toInt(), a["depois"] == QLatin1String("1"));
    std::optional<QString> recusa = tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(t, v); });
    std::printf("filho: venda %d\n", v.id);
    if (!recusa)
        recusa = fechaVenda(t, v, 3);
    std::printf("filho: %d comandos\n", ComandosContados());
    return recusa;
}


}  // namespace qvx::noite
