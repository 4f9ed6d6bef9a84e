/*
 * Simulates a fiscal printer by logging calls and moving a few fields. Most operations first go
 * through comando, which logs the call and may raise, and only afterwards change the state, so a
 * failed command leaves its log line but no other effect. In a sale, AbreCupom zeroes the totals,
 * VendeItem and SubtotalizaCupom move subtotal_, EfetuaPagamento moves pago_, and FechaCupom or
 * CancelaCupom frees the printer. That order is not enforced here: a test that needs a refusal
 * sets the state or falharEm itself.
 */
#include "support/ecf_virtual.h"

#include <QFile>

#include "platform/dispositivo_erro.h"
#include "platform/rounding.h"

namespace qvx::test {

using ecf::EstadoECF;

namespace {

QString valor(double v) { return QString::number(v, 'f', 2); }

}  // namespace

QString TextoIntervalo(const ecf::IntervaloMF& intervalo)
{
    if (intervalo.porCOO)
        return QStringLiteral("COO %1-%2").arg(intervalo.cooInicial).arg(intervalo.cooFinal);
    return intervalo.dataInicial.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('-') +
           intervalo.dataFinal.toString(QStringLiteral("dd/MM/yyyy"));
}

EcfVirtual::EcfVirtual()
{
    aliquotas = {{QStringLiteral("01"), 'T', 18.00, 0}, {QStringLiteral("02"), 'T', 12.00, 0},
                 {QStringLiteral("03"), 'S', 5.00, 0}};
    formas = {{QStringLiteral("1"), QStringLiteral("Dinheiro"), 0}, {QStringLiteral("2"), QStringLiteral("Cartao"), 0},
              {QStringLiteral("3"), QStringLiteral("Cheque"), 0}};
}

QStringList EcfVirtual::nomesComandos() const
{
    QStringList nomes;
    // Only the text before the first "|" is taken, so an argument that itself contains "|" cannot
    // disturb the name.
    for (const QString& c : comandos)
        nomes << c.section(QLatin1Char('|'), 0, 0);
    return nomes;
}

void EcfVirtual::comando(const QString& nome, const QStringList& argumentos)
{
    // Logged before the checks, so a command that raises still appears in comandos. Ativar is
    // exempt from the active check because it is the call that turns ativo_ on.
    comandos << (QStringList(nome) + argumentos).join(QLatin1Char('|'));
    if (!ativo_ && nome != QLatin1String("Ativar"))
        throw EDispositivoErro(QStringLiteral("ECF não está ativo"));
    if (nome == falharEm)
        throw EDispositivoErro(QStringLiteral("Falha simulada em ") + nome);
}

void EcfVirtual::escreve(const QString& arquivo, const QByteArray& conteudo)
{
    // WriteOnly truncates, so a second reading saved to the same path replaces the first.
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size())
        throw EDispositivoErro(QStringLiteral("Não foi possível gravar ") + arquivo);
}

bool EcfVirtual::AcharECF()
{
    // Added to the log directly because the search must work while the printer is off; falharEm
    // therefore has no effect on it.
    comandos << QStringLiteral("AcharECF");
    if (!encontravel)
        return false;
    Modelo = modeloEncontrado;
    Porta = portaEncontrada;
    return true;
}

void EcfVirtual::Ativar()
{
    comando(QStringLiteral("Ativar"), {QString::number(Modelo), Porta});
    // The hook runs while ativo_ is still false, so it sees an inactive printer, and an exception
    // thrown from it leaves the printer off.
    if (aoAtivar)
        aoAtivar();
    ativo_ = true;
}

void EcfVirtual::Desativar()
{
    // Bypasses comando so that switching off a printer that is already off does not raise.
    comandos << QStringLiteral("Desativar");
    ativo_ = false;
}

EstadoECF EcfVirtual::Estado()
{
    // The order of the tests matters: an inactive printer answers estNaoInicializada even when
    // estadoLegivel is false. Nothing is logged, so polling the state does not disturb a
    // comparison of comandos.
    if (!ativo_)
        return EstadoECF::estNaoInicializada;
    if (!estadoLegivel)
        throw EDispositivoErro(QStringLiteral("Sem resposta do ECF"));
    // A pending reduction hides only the free state; with a coupon open the caller still reads
    // estVenda.
    if (reducaoZPendente && estado == EstadoECF::estLivre)
        return EstadoECF::estRequerZ;
    return estado;
}

ecf::DadosReducaoZ EcfVirtual::LerDadosReducaoZ()
{
    comando(QStringLiteral("DadosReducaoZ"));
    return dadosRZ;
}

ecf::DadosReducaoZ EcfVirtual::LerDadosUltimaReducaoZ()
{
    comando(QStringLiteral("DadosUltimaReducaoZ"));
    return dadosUltimaRZ;
}

void EcfVirtual::ReducaoZ()
{
    comando(QStringLiteral("ReducaoZ"));
    reducaoZPendente = false;
    // Copied before the counter advances: with dadosRZ.CRZ at 10, the last reduction keeps 10 and
    // the current data moves to 11.
    dadosUltimaRZ = dadosRZ;
    ++dadosRZ.CRZ;
}

void EcfVirtual::PafMF_LX_Impressao() { comando(QStringLiteral("LeituraX")); }

void EcfVirtual::PafMF_LMFC_Impressao(const ecf::IntervaloMF& i)
{
    comando(QStringLiteral("LMFC_Impressao"), {TextoIntervalo(i)});
}

void EcfVirtual::PafMF_LMFC_Espelho(const ecf::IntervaloMF& i, const QString& arquivo)
{
    // Runs before the file is written, so a simulated failure leaves no file behind.
    comando(QStringLiteral("LMFC_Espelho"), {TextoIntervalo(i), arquivo});
    escreve(arquivo, ("ESPELHO LMFC " + TextoIntervalo(i) + "\r\n").toUtf8());
}

void EcfVirtual::PafMF_LMFC_Cotepe1704(const ecf::IntervaloMF& i, const QString& arquivo)
{
    comando(QStringLiteral("LMFC_Cotepe1704"), {TextoIntervalo(i), arquivo});
    escreve(arquivo, ("COTEPE 17/04 LMFC " + TextoIntervalo(i) + "\r\n").toUtf8());
}

void EcfVirtual::PafMF_LMFS_Impressao(const ecf::IntervaloMF& i)
{
    comando(QStringLiteral("LMFS_Impressao"), {TextoIntervalo(i)});
}

void EcfVirtual::PafMF_LMFS_Espelho(const ecf::IntervaloMF& i, const QString& arquivo)
{
    comando(QStringLiteral("LMFS_Espelho"), {TextoIntervalo(i), arquivo});
    escreve(arquivo, ("ESPELHO LMFS " + TextoIntervalo(i) + "\r\n").toUtf8());
}

void EcfVirtual::PafMF_MF_ArquivoMF(const QString& arquivo)
{
    comando(QStringLiteral("ArquivoMF"), {arquivo});
    // The explicit length is needed because the content holds a zero byte; without it the array
    // would end after "MF".
    escreve(arquivo, QByteArray("MF\x00\x01\x02\xff", 6));
}

void EcfVirtual::TestaPodeAbrirCupom()
{
    comando(QStringLiteral("TestaPodeAbrirCupom"));
    // Asks through Estado(), so a pending Z reduction or an unreadable state also stops the
    // coupon, not just a busy printer.
    if (Estado() != EstadoECF::estLivre)
        throw EDispositivoErro(QStringLiteral("ECF não está livre"));
}

bool EcfVirtual::AchaICMSAliquota(double aliquota, QChar tipo)
{
    comando(QStringLiteral("AchaICMSAliquota"), {valor(aliquota), QString(tipo)});
    // A blank type matches any rate type. With the constructor's table, 5.00 is found as 'S' or
    // blank but not as 'T'. Both sides are rounded so that floating-point noise does not hide a
    // match.
    for (const ecf::AliquotaECF& a : aliquotas)
        if ((tipo == QLatin1Char(' ') || tipo == a.tipo) && roundCents(a.aliquota) == roundCents(aliquota))
            return true;
    return false;
}

bool EcfVirtual::AchaFPGIndice(const QString& indice)
{
    comando(QStringLiteral("AchaFPGIndice"), {indice});
    for (const ecf::FormaPagamentoECF& f : formas)
        if (f.indice == indice)
            return true;
    return false;
}

void EcfVirtual::AbreCupom(const ecf::ConsumidorCupom& c)
{
    comando(QStringLiteral("AbreCupom"), {c.documento, c.nome, c.endereco});
    estado = EstadoECF::estVenda;
    // Advances on opening, so from the initial 100 the first coupon is 101; cancelling it does not
    // give the number back.
    ++coo;
    subtotal_ = 0;
    pago_ = 0;
}

void EcfVirtual::VendeItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                           double quantidade, double valorUnitario, double valorDescontoAcrescimo,
                           const QString& unidade, QChar tipoDescontoAcrescimo, QChar descontoAcrescimo,
                           int codDepartamento)
{
    comando(QStringLiteral("VendeItem"),
            {codigo, descricao, aliquota, QString::number(quantidade, 'f', 3), valor(valorUnitario),
             valor(valorDescontoAcrescimo), unidade, QString(tipoDescontoAcrescimo), QString(descontoAcrescimo),
             QString::number(codDepartamento)});
    const double sinal = descontoAcrescimo == QLatin1Char('D') ? -1 : 1;
    // The line is rounded before the adjustment is applied: 3 x 2.50 with 1.00 and 'D' adds 7.50 -
    // 1.00 = 6.50. Any letter other than 'D' adds the adjustment.
    subtotal_ = roundCents(subtotal_ + roundCents(quantidade * valorUnitario) + sinal * valorDescontoAcrescimo);
}

void EcfVirtual::SubtotalizaCupom(double descontoAcrescimo, const QString& mensagemRodape)
{
    comando(QStringLiteral("SubtotalizaCupom"), {valor(descontoAcrescimo), mensagemRodape});
    // The adjustment carries its own sign here, unlike in VendeItem: -0.50 on 6.50 leaves 6.00.
    subtotal_ = roundCents(subtotal_ + descontoAcrescimo);
    estado = EstadoECF::estPagamento;
}

void EcfVirtual::EfetuaPagamento(const QString& codFormaPagto, double v)
{
    comando(QStringLiteral("EfetuaPagamento"), {codFormaPagto, valor(v)});
    pago_ = roundCents(pago_ + v);
}

void EcfVirtual::FechaCupom(const QString& observacao)
{
    comando(QStringLiteral("FechaCupom"), {observacao});
    // subtotal_ and pago_ are left alone, so a test can still read them until the next AbreCupom.
    estado = EstadoECF::estLivre;
}

void EcfVirtual::CancelaCupom()
{
    comando(QStringLiteral("CancelaCupom"));
    estado = EstadoECF::estLivre;
}

QString EcfVirtual::NumCupom()
{
    comando(QStringLiteral("NumCupom"));
    return QString::number(coo);
}

// The two totals are read without comando: they leave no log line and answer even while the
// printer is off.
double EcfVirtual::Subtotal() { return subtotal_; }
double EcfVirtual::TotalPago() { return pago_; }

void EcfVirtual::SetInfoRodapeCupom(const ecf::InfoRodapeCupom& info)
{
    // The log line carries the name alone; the content is checked through rodape.
    comando(QStringLiteral("InfoRodapeCupom"));
    rodape = info;
}

void EcfVirtual::SubtotalizaNaoFiscal(double descontoAcrescimo, const QString& mensagemRodape)
{
    // Non-fiscal subtotals and payments are only logged; subtotal_ and pago_ belong to the fiscal
    // coupon.
    comando(QStringLiteral("SubtotalizaNaoFiscal"), {valor(descontoAcrescimo), mensagemRodape});
}

void EcfVirtual::EfetuaPagamentoNaoFiscal(const QString& codFormaPagto, double v)
{
    comando(QStringLiteral("EfetuaPagamentoNaoFiscal"), {codFormaPagto, valor(v)});
}

void EcfVirtual::FechaNaoFiscal(const QString& observacao)
{
    comando(QStringLiteral("FechaNaoFiscal"), {observacao});
    estado = EstadoECF::estLivre;
}

void EcfVirtual::CancelaNaoFiscal()
{
    comando(QStringLiteral("CancelaNaoFiscal"));
    estado = EstadoECF::estLivre;
}

void EcfVirtual::AbreRelatorioGerencial()
{
    comando(QStringLiteral("AbreRelatorioGerencial"));
    estado = EstadoECF::estRelatorio;
}

void EcfVirtual::LinhaRelatorioGerencial(const QString& linhas)
{
    comando(QStringLiteral("LinhaRelatorioGerencial"), {linhas});
}

void EcfVirtual::AbreCupomVinculado(const QString& cooVinculado, const QString& codFormaPagto, double v)
{
    comando(QStringLiteral("AbreCupomVinculado"), {cooVinculado, codFormaPagto, valor(v)});
    // Shares estRelatorio with the management report, which is why FechaRelatorio ends either one.
    // coo does not advance.
    estado = EstadoECF::estRelatorio;
}

void EcfVirtual::LinhaCupomVinculado(const QString& linhas) { comando(QStringLiteral("LinhaCupomVinculado"), {linhas}); }

void EcfVirtual::FechaRelatorio()
{
    comando(QStringLiteral("FechaRelatorio"));
    estado = EstadoECF::estLivre;
}

void EcfVirtual::PulaLinhas(int linhas) { comando(QStringLiteral("PulaLinhas"), {QString::number(linhas)}); }
void EcfVirtual::CortaPapel() { comando(QStringLiteral("CortaPapel")); }

void EcfVirtual::CorrigeEstadoErro()
{
    comando(QStringLiteral("CorrigeEstadoErro"));
    // Frees the stored state only; with reducaoZPendente set, Estado() still answers estRequerZ.
    estado = EstadoECF::estLivre;
}

}  // namespace qvx::test
