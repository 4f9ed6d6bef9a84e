// Act family: the shop's one USB printer shared by places. The cash desk (LPT1), the delivery
// desk (/dev/lp0) and the drawer (LPT1) all reach one device that takes one open at a time (as
// the USB and parallel drivers do), on the port's default settings. The clerk, in an order the
// seed draws, prints the settings screen's test page for the cash desk, a closed sale's receipt
// again, a delivery document, and kicks the drawer. Expects nothing refused and nothing said to
// the clerk, every document out once, whole, one after the other in the order handed, all on
// the printer's one thread beside the window.

#include "noite/noite_interna.h"

#include <QPushButton>

#include "shell/configuracao/frm_configuracao.h"
#include "support/find_control.h"
#include "support/porta_uma_abertura.h"

namespace qvx::noite {

namespace {

constexpr int kGerente = 90;
const QString kUmaImpressora = QStringLiteral("lugares na mesma impressora: cada documento inteiro, nada recusado");

enum class Documento { Teste, Cupom, Entrega, Gaveta };
const char* const kNomesDocumento[] = {"teste", "cupom", "entrega", "gaveta"};

// the drawer's kick of an ESC/POS printer (model 1)
const QByteArray kChuteGaveta("\x1bp\x00\x32\xfa", 5);

// A delivery document whose every line names it, so that a piece of it out of place shows.
QString TextoEntrega(int numero)
{
    QString t;
    for (int i = 1; i <= 40; ++i)
        t += QStringLiteral("ENTREGA %1 %2 ..............................\r\n").arg(numero).arg(i, 3, 10, QLatin1Char('0'));
    return t;
}

Documento QualDocumento(const QByteArray& bytes)
{
    if (bytes == kChuteGaveta)
        return Documento::Gaveta;
    if (bytes.contains("ENTREGA "))
        return Documento::Entrega;
    if (bytes.contains("Modo ESC/POS"))
        return Documento::Teste;
    return Documento::Cupom;
}

}  // namespace

QString Noite::impressoraCompartilhada(Terminal& t)
{
    std::vector<const VendaModelo*> candidatas;
    for (const VendaModelo& v : vendas_)
        if (!v.cancelada)
            candidatas.push_back(&v);
    if (servidorParado_ || candidatas.empty())
        return QStringLiteral("nenhuma venda fechada");
    const VendaModelo v = *candidatas[static_cast<size_t>(dado_.abaixo(static_cast<int>(candidatas.size())))];
    std::vector<Documento> ordem = {Documento::Teste, Documento::Cupom, Documento::Entrega, Documento::Gaveta};
    for (size_t i = ordem.size() - 1; i > 0; --i)
        std::swap(ordem[i], ordem[static_cast<size_t>(dado_.abaixo(static_cast<int>(i) + 1))]);

    // the shop's manager, who opens the settings screen (one login of the night's own)
    test::execSql(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_perfil_administrador) "
                                 "values (%1, 'GERENTE', 'gerente', 4, true) on conflict (usu_001) do nothing")
                      .arg(kGerente));
    // the places' ports, each naming the one device its own way
    const QString config = settings::caminhoConfiguracaoTerminal();
    CaixaImprimeTexto();
    PerfilImpressora perfil;
    perfil.MODELO = 1;
    perfil.PORTA = QStringLiteral("LPT1");
    perfil.COLUNAS = 48;
    perfil.TRADUZIRTAGS = true;
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("CAIXA")), perfil);
    perfil.PORTA = QStringLiteral("/dev/lp0");
    GravaPerfilImpressora(CaminhoPerfilImpressora(QStringLiteral("DELIVERY")), perfil);
    const int modeloGaveta = LerIntegerConfig(QStringLiteral("CBMODELOIMPGAVETA"), config, 0);
    const QString portaGaveta = LerStringConfig(QStringLiteral("CBPORTAIMPGAVETA"), config, QString());
    GravaIntegerConfig(QStringLiteral("CBMODELOIMPGAVETA"), 1, config);
    GravaStringConfig(QStringLiteral("CBPORTAIMPGAVETA"), QStringLiteral("LPT1"), config);
    const auto dispositivo = test::usaPortasUmaAbertura(QvxPosPrinter1());
    struct Volta {
        std::function<void()> f;
        ~Volta() { f(); }
    } volta{[&] {
        AguardaImpressoesAoLado(60000);
        QvxPosPrinter1().SetFabricaPorta({});
        QvxPosPrinter1().Desativar();
        GravaIntegerConfig(QStringLiteral("CXMODOIMPCAIXA"), 0, config);
        GravaIntegerConfig(QStringLiteral("CBMODELOIMPGAVETA"), modeloGaveta, config);
        GravaStringConfig(QStringLiteral("CBPORTAIMPGAVETA"), portaGaveta, config);
        QFile::remove(CaminhoPerfilImpressora(QStringLiteral("DELIVERY")));
    }};

    (*prompt_)->clear();
    QStringList entregues;
    for (const Documento d : ordem) {
        const auto erro = noTerminal(t, [&] {
            return tenta(QStringLiteral("Não foi possível imprimir."), [&] {
                switch (d) {
                case Documento::Teste: {
                    // the settings screen, as the shop's manager opens it on this terminal
                    RecProj.iUsuario = kGerente;
                    const std::unique_ptr<configuracao::TfrmConfiguracao> frm(configuracao::TfrmConfiguracao::Create(nullptr, -1));
                    RecProj.iUsuario = t.usuario;
                    if (!frm)
                        throw std::runtime_error("A tela de configurações não abriu.");
                    frm->show();
                    auto* testar = test::controle<QPushButton>(*frm, "btTestarImpressaoCAIXA");
                    if (!testar)
                        throw std::runtime_error("A tela de configurações não tem o teste de impressão do caixa.");
                    testar->click();
                    break;
                }
                case Documento::Cupom: {
                    const std::unique_ptr<fechamento::TfrmPDVFechamento> f(
                        fechamento::TfrmPDVFechamento::Cria(nullptr, v.id, false, 0, 0, false, true));
                    if (f)
                        f->ReimpressaoCupom(v.id);
                    break;
                }
                case Documento::Entrega:
                    EnviaTextoPOSAoLado(TextoEntrega(v.id), QStringLiteral("DELIVERY"), 1,
                                        QStringLiteral("Cupom da entrega %1").arg(v.id));
                    break;
                case Documento::Gaveta:
                    AbrirGaveta(false);
                    break;
                }
            });
        });
        if (erro) {
            anota(*erro);
            recusou(*erro);
            return QStringLiteral("impressão recusada: ") + *erro;
        }
        entregues << QString::fromUtf8(kNomesDocumento[static_cast<int>(d)]);
    }
    if (!AguardaImpressoesAoLado(60000)) {
        quebra(kUmaImpressora, QStringLiteral("as impressões na impressora compartilhada não terminaram"));
        return QStringLiteral("não terminou");
    }
    QCoreApplication::processEvents();
    const QStringList mensagens = (*prompt_)->texts();
    for (const QString& m : mensagens)
        anota(m);
    const QStringList recusadas = dispositivo->recusadas();
    const auto trabalhos = dispositivo->copia();
    QStringList saidos;
    for (const auto& j : trabalhos)
        saidos << QString::fromUtf8(kNomesDocumento[static_cast<int>(QualDocumento(j.bytes))]);
    const QString como = QStringLiteral("entregues %1, saíram %2").arg(entregues.join(QLatin1Char(',')), saidos.join(QLatin1Char(',')));
    if (!mensagens.isEmpty() || !recusadas.isEmpty())
        quebra(kUmaImpressora, QStringLiteral("%1; portas recusadas: %2; mensagens: %3")
                                   .arg(como, recusadas.join(QStringLiteral(", ")), mensagens.join(QStringLiteral(" | "))));
    else if (saidos != entregues)
        quebra(kUmaImpressora, QStringLiteral("fora da ordem entregue ou não uma vez cada: ") + como);
    for (size_t i = 0; i < trabalhos.size() && !quebrado(); ++i) {
        if (trabalhos[i].thread != trabalhos[0].thread || trabalhos[i].thread == std::this_thread::get_id())
            quebra(kUmaImpressora, QStringLiteral("o trabalho %1 (%2) não saiu na fila da impressora ao lado da tela").arg(i).arg(saidos[static_cast<qsizetype>(i)]));
        if (trabalhos[i].dispositivo != trabalhos[0].dispositivo)
            quebra(kUmaImpressora, QStringLiteral("LPT1 e /dev/lp0 tomados por dispositivos diferentes"));
        // the delivery document whole: every line of it, in order, nothing else inside
        if (QualDocumento(trabalhos[i].bytes) == Documento::Entrega) {
            const QByteArray& b = trabalhos[i].bytes;
            qsizetype em = 0;
            for (int linha = 1; linha <= 40 && em >= 0; ++linha)
                em = b.indexOf(QStringLiteral("ENTREGA %1 %2 ....").arg(v.id).arg(linha, 3, 10, QLatin1Char('0')).toLatin1(), em);
            if (em < 0 || b.contains("Modo ESC/POS") || b.contains(kChuteGaveta))
                quebra(kUmaImpressora, QStringLiteral("o cupom da entrega %1 não saiu inteiro e sozinho").arg(v.id));
        }
    }
    return QStringLiteral("venda %1 na impressora compartilhada: %2").arg(v.id).arg(como);
}

}  // namespace qvx::noite
