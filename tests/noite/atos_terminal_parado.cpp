// Act family of terminals at the same moment: a till hung while it holds a sale's closing. The
// till (a process of its own, its statements let go one by one by the night) takes the sale's
// closing lock, records the closing for an NFC-e and is then given no more turns: its program
// stands still with its session alive and idle on the server. Another terminal wants the sale:
// - while the hung till is within the lease's bound, the closing is refused at once and names
//   the till (an answer in a round trip: a wait on the lock would be the terminal's lock
//   timeout's refusal, another text);
// - once the server says the till's session showed no progress for the bound, the closing
//   ends that session, the recovery undoes the till's closing (its document was never sent)
//   and the sale is closed here, once;
// - the till, let go again, has every statement refused with VendaTomada naming who took it,
//   and writes nothing: the books are as the night reckons, and no mark of the takeover is left.

#include "noite/noite_interna.h"

#include "sales/fechamento/trava_venda.h"

namespace qvx::noite {

namespace {

// The lease's bound while the hung till must stay within it (an hour: no machine is that slow)
// and once it must be past it (short, so the act costs little: the server's own clock says
// when the session has been idle that long, never this one's).
constexpr std::chrono::milliseconds kPrazoFresco{3600 * 1000};
constexpr std::chrono::milliseconds kPrazoCurto{300};

const QString kTravaNomeada = QStringLiteral("fechamento de terminal parado recusado na hora e nomeado");
const QString kTravaCercada = QStringLiteral("terminal parado perde a venda e não grava mais nada");

// What the till's process says of its closing.
const std::string kGravou = "filho: fechamento gravado\n";
const std::string kTomada = "filho: tomada: ";

struct PrazoDeVolta {
    ~PrazoDeVolta() { fechamento::TravaVenda::definePrazoSemProgresso(fechamento::TravaVenda::kSemProgresso); }
};

}  // namespace

// In the till's process: the closing lock, the closing recorded for an NFC-e, then (when the
// night lets it go again) its conclusion, which must be refused.
std::optional<QString> Noite::fechamentoDoTerminalParado(Terminal& t, std::map<QString, QString>& a)
{
    VendaModelo v;
    v.id = a["venda"].toInt();
    v.total = a["total"].toLongLong();
    v.modo = 0;
    fechamento::DadosFechamento d = dadosFechamento(t, v);
    d.rota = kRotaNfce;
    return tenta(QStringLiteral("Não foi possível gravar o fechamento."), [&] {
        try {
            const fechamento::TravaVenda trava(v.id, kEmpresa);
            fechamento::GravaFechamento(d);
            std::printf("%s", kGravou.c_str());
            std::fflush(stdout);
            fechamento::ConcluiFechamento(v.id, d.valor_venda, 0, 0);
            std::printf("filho: concluiu\n");
        } catch (const fechamento::VendaTomada& e) {
            std::printf("%s%s\n", kTomada.c_str(), e.terminal().toUtf8().constData());
        }
        // the session it opened again when it woke, which ends with this process
        std::printf("filho: sessão final %d\n", t.conexao.serverProcess());
        std::fflush(stdout);
    });
}

QString Noite::terminalParadoNoFechamento(Terminal& t)
{
    Terminal* b = nullptr;
    for (const auto& u : terminais_)
        if (u.get() != &t && u->id_caixa != 0 && !abertas_.count(u->nome) && u.get() != noProxy_) {
            b = u.get();
            break;
        }
    if (!b)
        return QStringLiteral("nenhum outro terminal com caixa");
    std::swap(dado_, dadoJunto_);
    VendaModelo v = sorteiaCesta();
    std::swap(dado_, dadoJunto_);
    v.modo = 0;
    v.cliente = 0;
    v.cancelaItem = false;
    // the sale is B's; A, the till that hangs, took its closing
    if (auto r = noTerminal(*b, [&] { return tenta(QStringLiteral("Não foi possível gravar a venda."), [&] { criaVenda(*b, v); }); })) {
        anota(*r);
        recusou(*r);
        if (v.id > 0)
            abertas_[b->nome] = v;
        return QStringLiteral("venda recusada: ") + *r;
    }
    tocadas_.insert(v.id);
    PrazoDeVolta volta;
    fechamento::TravaVenda::definePrazoSemProgresso(kPrazoFresco);
    Filho a = IniciaFilho(QStringLiteral("banco=%1;terminal=%2;usuario=%3;caixa=%4;passo=1;ato=fechamento parado;"
                                         "venda=%5;total=%6")
                              .arg(nomeBanco_, t.nome)
                              .arg(t.usuario)
                              .arg(t.id_caixa)
                              .arg(v.id)
                              .arg(v.total),
                          true);
    const int sessaoDeA = ProcessoDoFilho(a);
    // A goes on statement by statement until its closing is recorded; then it gets no turn
    bool gravou = false;
    for (int passo = 0; passo < 1000 && !gravou; ++passo) {
        // a read that brought some of its output and no stop yet says "running": read on (a
        // minute with nothing at all gives up)
        Passo p = Passo::Andando;
        for (int leitura = 0; leitura < 10000 && p == Passo::Andando; ++leitura)
            p = LePasso(a, kFimDaSessaoMs);
        if (p != Passo::Parado)
            break;
        gravou = a.lido.find(kGravou) != std::string::npos;
        if (!gravou)
            Prossegue(a);
    }
    const auto acaba = [&](const QString& feito) {
        const FimDoFilho fim = EsperaFilho(a);
        esperaFimDaSessao(sessaoDeA);
        abertas_[b->nome] = v;
        return feito + QStringLiteral(" (%1)").arg(QString::fromStdString(fim.saida).simplified());
    };
    if (!gravou) {
        quebra(kTravaCercada, QStringLiteral("o %1 não gravou o fechamento da venda %2: %3")
                                  .arg(t.nome)
                                  .arg(v.id)
                                  .arg(QString::fromStdString(a.lido).simplified()));
        return acaba(QStringLiteral("o terminal parado não gravou"));
    }

    // B's closing, as every closing begins: the recovery of a closing left pending, then its own
    const auto fechaEmB = [&] {
        return noTerminal(*b, [&]() -> std::optional<QString> {
            if (auto r = tenta(QStringLiteral("Não foi possível retomar a venda."), [&] {
                    fechamento::retomaFechamentoPendente(v.id, [](EmissorFiscal&, const QString&) { return false; });
                }))
                return r;
            return fechaVenda(*b, v, 3);
        });
    };
    (*prompt_)->clear();
    const std::optional<QString> fresca = fechaEmB();
    const QString esperada = QStringLiteral("Esta venda está sendo finalizada no terminal %1.").arg(t.nome);
    if (!fresca || !fresca->contains(esperada)) {
        quebra(kTravaNomeada, QStringLiteral("o %1 fechou a venda %2 que o %3 parado segura dentro do prazo: %4")
                                  .arg(b->nome)
                                  .arg(v.id)
                                  .arg(t.nome, fresca.value_or(QStringLiteral("fechada"))));
        return acaba(QStringLiteral("fechada dentro do prazo"));
    }
    anota(*fresca);
    recusou(*fresca, QStringLiteral("outro terminal da noite com o fechamento da venda"));

    // past the bound, by the server's own word on A's session
    fechamento::TravaVenda::definePrazoSemProgresso(kPrazoCurto);
    bool parada = false;
    for (int i = 0; i < kFimDaSessaoMs / 5 && !parada; ++i) {
        parada = test::numero(QStringLiteral("select count(*) from pg_stat_activity a where a.pid = :p and a.state <> 'active' "
                                             "and clock_timestamp() - a.state_change > :ms * interval '1 millisecond'"),
                              {{QStringLiteral("p"), sessaoDeA}, {QStringLiteral("ms"), qlonglong(kPrazoCurto.count())}}) > 0;
        if (!parada)
            QThread::msleep(5);
    }
    (*prompt_)->clear();
    const std::optional<QString> tomada = fechaEmB();
    if (tomada) {
        anota(*tomada);
        recusou(*tomada);
        return acaba(QStringLiteral("a venda %1 não foi tomada do %2 parado: %3").arg(v.id).arg(t.nome, *tomada));
    }
    registraFechada(*b, v);
    if (test::numero(QStringLiteral("select count(*) from pg_stat_activity where pid = :p"), {{QStringLiteral("p"), sessaoDeA}}) != 0)
        quebra(kTravaCercada, QStringLiteral("o %1 tomou a venda %2 e a sessão do %3 continua no servidor").arg(b->nome).arg(v.id).arg(t.nome));

    // A let go: it would conclude its closing, and is refused
    const FimDoFilho fim = EsperaFilho(a);
    // the session A opened again when it woke ends with its process: the next act starts with
    // the server as the night knows it
    if (const size_t f = fim.saida.find("filho: sessão final "); f != std::string::npos) {
        const int final = std::atoi(fim.saida.c_str() + f + std::strlen("filho: sessão final "));
        if (final > 0 && final != sessaoDeA)
            esperaFimDaSessao(final);
    }
    const QString saida = QString::fromStdString(fim.saida);
    const size_t em = fim.saida.find(kTomada);
    const QString tomadaPor = em == std::string::npos
                                  ? QString()
                                  : QString::fromStdString(fim.saida.substr(em + kTomada.size(), fim.saida.find('\n', em) - em - kTomada.size()));
    if (fim.codigo != 0 || em == std::string::npos || tomadaPor != b->nome)
        quebra(kTravaCercada, QStringLiteral("o %1, de volta, não foi recusado por a venda %2 ter sido tomada pelo %3 "
                                             "(código %4): %5")
                                  .arg(t.nome)
                                  .arg(v.id)
                                  .arg(b->nome)
                                  .arg(fim.codigo)
                                  .arg(saida.simplified()));
    const long long fechamentos = test::numero(QStringLiteral("select count(*) from encerravenda where ven_001 = :v"),
                                               {{QStringLiteral("v"), v.id}});
    if (fechamentos != 1)
        quebra(kTravaCercada, QStringLiteral("a venda %1 tem %2 fechamentos depois do %3 parado").arg(v.id).arg(fechamentos).arg(t.nome));
    const long long marcas = test::numero(QStringLiteral("select count(*) from trava_venda_tomada"));
    if (marcas != 0)
        quebra(kTravaCercada, QStringLiteral("%1 marca(s) de venda tomada ficaram no servidor").arg(marcas));
    // the drawers of both: A's closing undone, B's recorded (the books after the act read both)
    caixaTocado_ = t.id_caixa;
    return QStringLiteral("venda %1 do %2 com o fechamento preso no %3: recusada na hora, tomada depois do prazo, %3 recusado")
        .arg(v.id)
        .arg(b->nome, t.nome);
}

}  // namespace qvx::noite
