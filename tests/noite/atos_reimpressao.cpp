// Act family: a closed sale's receipt printed again, the cash printer working or stopped. Expects
// the receipt printed or named, the books as they were.

#include "noite/noite_interna.h"

namespace qvx::noite {

// One turn of the reprint act: it draws a sale and the printer's state, has reimprime print under
// them, then checks the books for that sale and its drawer alone. The draws come from
// dadoReimpressao_, not from the dado_ the sale acts use.
void Noite::talvezReimprima(Terminal& t)
{
    // The draw stands last, so a turn ruled out by the other conditions takes nothing from the
    // sequence.
    if (servidorParado_ || t.id_caixa == 0 || p_.semAtos.contains(QStringLiteral("reimpressão")) ||
        !dadoReimpressao_.chance(50))
        return;
    std::vector<const VendaModelo*> candidatas;
    for (const VendaModelo& v : vendas_)
        if (!v.cancelada)
            candidatas.push_back(&v);
    if (candidatas.empty())
        return;
    // The empty list has returned already, so the index has a valid range. The sale is copied, not
    // referenced.
    const VendaModelo v = *candidatas[static_cast<size_t>(dadoReimpressao_.abaixo(static_cast<int>(candidatas.size())))];
    const bool parada = p_.falhas && dadoReimpressao_.chance(400);
    // Drawn even when the printer works, so the draws that follow do not depend on how parada came
    // out.
    const auto onde = dadoReimpressao_.chance(500) ? test::PortaCalada::Onde::NaoRecebe
                                                   : test::PortaCalada::Onde::NaoResponde;
    const QString nome = QStringLiteral("reimpressão");
    const QString falha = !parada ? QString()
                          : onde == test::PortaCalada::Onde::NaoRecebe ? QStringLiteral("impressora do caixa não recebe")
                                                                       : QStringLiteral("impressora do caixa não responde");
    if (parada)
        ++r_.falhas[falha];
    ++r_.atos[nome];
    QElapsedTimer relogio;
    relogio.start();
    const QString feito = reimprime(t, v, parada, onde);
    registraAto(t, nome, falha, relogio, feito);
    if (quebrado())
        return;
    // a reprint changes no books: the sale's own rows and its drawer read back as before
    caixaTocado_ = t.id_caixa;
    // The check is narrowed to this sale, and the set is emptied afterwards so that the next act
    // does not inherit it.
    tocadas_.insert(v.id);
    QElapsedTimer conferencia;
    conferencia.start();
    confere(Conferencia::DoAto);
    tocadas_.clear();
    // Nanoseconds to milliseconds: 2500000 ns adds 2.5.
    r_.msConferencia += static_cast<double>(conferencia.nsecsElapsed()) / 1e6;
}

// Exactly one of log and calada is set, and from there on calada tells which expectation applies.
// A refusal does not return early: the checks on the printer still run.
QString Noite::reimprime(Terminal& t, const VendaModelo& v, bool parada, test::PortaCalada::Onde onde)
{
    const QString invariante = QStringLiteral("cupom reimpresso ou nomeado");
    // the cash desk's receipt printer, printing text (CXMODOIMPCAIXA 1) only for this act: the
    // table closings read the same setting
    CaixaImprimeTexto();
    std::shared_ptr<test::FakePrinterLog> log;
    std::shared_ptr<test::PortaCalada::Estado> calada;
    if (parada)
        calada = test::usaPortaCalada(QvxPosPrinter1(), onde);
    else
        log = test::useFakePort(QvxPosPrinter1());
    // Restores the port factory, the printer and the setting on every exit from here on,
    // exceptions included. Declared after log and calada, it is destroyed before them, so the
    // printer drops its port while they still exist.
    struct Volta {
        ~Volta()
        {
            QvxPosPrinter1().SetFabricaPorta({});
            QvxPosPrinter1().Desativar();
            GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 0, settings::caminhoConfiguracaoTerminal());
        }
    } volta;
    const int numero = static_cast<int>(test::numero(QStringLiteral("select ven_029 from venda where ven_001 = :v"),
                                                     {{QStringLiteral("v"), v.id}}));
    (*prompt_)->clear();
    const auto erro = noTerminal(t, [&] {
        return tenta(QStringLiteral("Não foi possível reimprimir o cupom."), [&] {
            const std::unique_ptr<fechamento::TfrmPDVFechamento> f(
                fechamento::TfrmPDVFechamento::Cria(nullptr, v.id, false, 0, 0, false, true));
            // Without a form nothing is printed, and the checks below report that as a break.
            if (f)
                f->ReimpressaoCupom(v.id);
        });
    });
    if (erro) {
        anota(*erro);
        recusou(*erro);
    }
    if (calada) {
        // the screen is back while the stopped printer holds the printing thread; the bound of
        // the wait only ends a night whose receipt never reached the printer
        if (!calada->aguardaSegurar()) {
            quebra(invariante, QStringLiteral("a reimpressão da venda %1 não chegou à impressora").arg(v.id));
        } else {
            // The thread that the stopped port held must not be this one, which ran the screen.
            // The lock ends with this block, before libera is called.
            std::lock_guard l(calada->mutex);
            if (*calada->thread == std::this_thread::get_id())
                quebra(invariante, QStringLiteral("a impressora parada segurou a tela na reimpressão da venda %1").arg(v.id));
        }
        // Must come before the wait below, which would otherwise wait on a print still held.
        calada->libera();
    }
    if (!AguardaImpressoesAoLado(60000))
        quebra(invariante, QStringLiteral("a reimpressão da venda %1 não terminou").arg(v.id));
    // Read only after the printing has ended, so a message raised late by a failed print is
    // included.
    const QStringList mensagens = (*prompt_)->texts();
    for (const QString& m : mensagens)
        anota(m);
    const QString documento = QStringLiteral("Cupom da venda %1").arg(numero);
    if (calada) {
        const bool nomeado = std::any_of(mensagens.begin(), mensagens.end(),
                                         [&](const QString& m) { return m.contains(documento); });
        // A break already recorded is kept as the cause, not followed by a second one.
        if (!nomeado && !quebrado())
            quebra(invariante, QStringLiteral("o cupom da venda %1 não impresso não foi nomeado (mensagens: %2)")
                                   .arg(v.id)
                                   .arg(mensagens.join(QStringLiteral(" | "))));
    } else if ((log->jobs.size() != 1 || !mensagens.isEmpty()) && !quebrado()) {
        // A working printer must give exactly one job and no message: no job, two jobs, or one job
        // with a message each break the rule.
        quebra(invariante, QStringLiteral("a reimpressão da venda %1 com a impressora respondendo: %2 trabalho(s), "
                                          "mensagens: %3")
                               .arg(v.id)
                               .arg(log->jobs.size())
                               .arg(mensagens.join(QStringLiteral(" | "))));
    }
    return QStringLiteral("cupom da venda %1 reimpresso%2").arg(v.id).arg(calada ? QStringLiteral(" com a impressora parada") : QString());
}


}  // namespace qvx::noite
