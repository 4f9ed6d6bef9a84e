// The everyday screens as a cashier meets them on a 1024x768 terminal: the program's own
// screen registrations on the demo data, numbers typed key by key into every money,
// quantity and percent field, every registered screen shown, checked and closed from the
// keyboard, and the cash panel following the session as it opens and closes.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <map>

#include "support/carga_na_tela.h"
#include "acceptance/conferencia_tela.h"
#include "app/telas.h"
#include "platform/ao_lado.h"
#include "backoffice/nota_entrada/frm_controle_nota_fiscal_entrada_importacao.h"
#include "platform/environment.h"
#include "registers/estoque/frm_movimento_estoque.h"
#include "sales/balcao/frm_venda_balcao.h"
#include "sales/caixa/frm_caixa_abertura_fechamento.h"
#include "sales/caixa/frm_caixa_lanca_movimento.h"
#include "sales/orcamentos/frm_orcamento_fecha_orcamento.h"
#include "sales/orcamentos/orcamento.h"
#include "sales/pdv/frm_pdv.h"
#include "sales/venda.h"
#include "sales/venda_item.h"
#include "shell/configuracao/frm_configuracao.h"
#include "shell/login/frm_login.h"
#include "shell/mainwindow/frm_menu.h"
#include "shell/mainwindow/menu_services.h"
#include "shell/mainwindow/ribbon_commands.h"
#include "shell/modal_dialog.h"
#include "shell/rec_proj.h"
#include "shell/screens/screen_registry.h"
#include "shell/startup/arquivo_servidor.h"
#include "shell/startup/parametros_banco.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"
#include "shell/protecao.h"
#include "shell/widgets/campo_numero.h"
#include "shell/widgets/clickable_panel.h"
#include "support/dados_negocio.h"
#include "support/scripted_prompt.h"
#include "support/temp_terminal.h"
#include "support/test_database.h"

namespace qvx {
namespace {

QString s(const char* texto) { return QString::fromUtf8(texto); }

QString texto(const QString& sql)
{
    const db::Result r = db::mainConnection().exec(sql);
    return r.rowCount() ? r.value(0, 0).toString() : QString();
}

// The demo data as the run command loads it, and a cashier with every right.
void carregaDemo()
{
    static bool carregado = false;
    if (carregado)
        return;
    carregado = true;
    db::Connection& banco = test::testConnection();
    const QDir demo(QStringLiteral(QVX_SOURCE_DIR "/db/demo"));
    for (const QString& arquivo : demo.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
        banco.execScript(QString::fromUtf8(test::readFile(demo.filePath(arquivo))));
    banco.exec(QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004) "
                              "values (70, 'ANA CAIXA', 'ANA', :hash)"),
               {{QStringLiteral("hash"), geraHashSenha(QStringLiteral("ana-123"), 1000)}});
    banco.execScript(QStringLiteral(
        "do $$ declare flag text; begin "
        "  for flag in select column_name from information_schema.columns "
        "    where table_name = 'usuarios' and column_name like 'b\\_%' and data_type = 'boolean' loop "
        "    execute format('update usuarios set %I = true where usu_001 = 70', flag); "
        "  end loop; end $$;"));
}

// Types the text as a cashier does, one key at a time, over what the field holds.
void digita(CampoNumero& campo, const QString& texto)
{
    campo.setFocus();
    campo.selectAll();
    QTest::keyClicks(&campo, texto);
}

// With QVX_CAPTURA_TELAS set to a folder, the window is saved there as a PNG picture (the
// README shows the ones in docs/).
void capturaTela(QWidget& tela, const char* arquivo)
{
    const QString pasta = qEnvironmentVariable("QVX_CAPTURA_TELAS");
    if (!pasta.isEmpty()) {
        EXPECT_TRUE(tela.grab().save(QDir(pasta).filePath(QString::fromLatin1(arquivo))));
    }
}

// The identification dialog answered as the cashier, every other child dialog refused, and
// their names kept.
struct Dialogos {
    Dialogos()
    {
        setExecutorModal([this](QDialog& d) {
            abertos << d.objectName();
            if (auto* senha = qobject_cast<TfrmConfirmacaoSenha*>(&d)) {
                senha->edUsuario->setText(QStringLiteral("ANA"));
                senha->edSenha->setText(QStringLiteral("ana-123"));
                senha->btConfirmaClick();
                return d.result();
            }
            if (resposta)
                return resposta(d);
            return int(QDialog::Rejected);
        });
    }
    ~Dialogos() { resetExecutorModal(); }
    QStringList abertos;
    std::function<int(QDialog&)> resposta;
};

class TelasDoDia : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registrarTelas(); }

    void SetUp() override
    {
        // the terminal the sessions of this test are opened on
        environment::setComputerName(QStringLiteral("CAIXA01"));
        carregaDemo();
        RecProj = Projeto{};
        RecProj.iEmp = 1;
        RecProj.iUsuario = 70;
        RecProj.sUsuario = QStringLiteral("ANA CAIXA");
        RecProj.sLoginUsuario = QStringLiteral("ANA");
        qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
        test::execSql(QStringLiteral("update caixa set id_situacao = 5 where id_situacao = 4"));
    }

    void TearDown() override { environment::resetComputerName(); }

    // A session of the cashier opened with 10,00, as the opening screen leaves it.
    void abreCaixa(const QString& terminal = QStringLiteral("CAIXA01"))
    {
        environment::setComputerName(terminal);
        test::testConnection().exec(QStringLiteral(
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal, "
            "  data_abertura, hora_abertura) "
            "values ((select coalesce(max(id_caixa), 0) + 1 from caixa where id_empresa = 1), 1, 10, 70, 4, "
            "  :terminal, localtimestamp, localtime)"),
            {{QStringLiteral("terminal"), terminal}});
        RecProj.iIDCaixa = texto(QStringLiteral("select max(id_caixa) from caixa where id_situacao = 4")).toInt();
        RecProj.sUsuarioCaixa = QStringLiteral("ANA CAIXA");
    }

    // A sale of the session with one item of the demo's water at the price given.
    int vendaDe(double preco)
    {
        NovaVenda v;
        v.tipo = TipoVenda::Pdv;
        v.id_caixa = RecProj.iIDCaixa;
        const int id = InsereVenda(v);
        NovoItemVenda n;
        n.id_venda = id;
        n.mat_001 = 5;
        n.quantidade = 1;
        n.valor_unitario = preco;
        n.valor_total = preco;
        InsereItemVenda(n);
        AtualizaTotalVenda(id);
        return id;
    }

    // A quote of the demo customer and seller, one item of 100,00.
    static int orcamentoDe100()
    {
        QVariantMap o = orcamentos::NovoOrcamento(1, QDateTime::currentDateTime(), 30);
        o[QStringLiteral("id_cliente")] = 1;
        o[QStringLiteral("id_usuario")] =
            texto(QStringLiteral("select usu_001 from usuarios where usu_002 = 'VENDEDOR DEMONSTRAÇÃO'")).toInt();
        orcamentos::GravaOrcamento(o);
        const int id = o[QStringLiteral("id_orcamento")].toInt();
        orcamentos::ItemOrcamento item;
        item.id_orcamento = id;
        item.id_empresa = 1;
        item.id_material = 5;
        item.quantidade = 1;
        item.valor_unitario = 100;
        item.valor_total = 100;
        orcamentos::InsereItemOrcamento(item);
        return id;
    }

    test::TempTerminal terminal_;
    test::PromptScope prompt_;
};

// Every money, quantity and percent field of a window: the one number editor, reading
// Brazilian numbers typed key by key and refusing what is not a number.
void confereCampos(QDialog& tela, const char* nome, bool exigeCampos = true)
{
    SCOPED_TRACE(nome);
    tela.show();
    QApplication::processEvents();
    int conferidos = 0;
    for (QDoubleSpinBox* spin : tela.findChildren<QDoubleSpinBox*>()) {
        auto* campo = qobject_cast<CampoNumero*>(spin);
        ASSERT_TRUE(campo) << spin->objectName().toStdString() << " is not the number editor";
        if (!campo->isVisible() || !campo->isEnabled() || campo->isReadOnly())
            continue;
        SCOPED_TRACE(campo->objectName().toStdString());
        ++conferidos;
        // the refusal names the field: by its own name, else by the label that points at it
        QString chamado = campo->nomeCampo();
        for (const QLabel* rotulo : tela.findChildren<QLabel*>())
            if (chamado.isEmpty() && rotulo->buddy() == campo)
                chamado = rotulo->text().remove(QLatin1Char('&')).remove(QRegularExpression(QStringLiteral(":\\s*$")))
                           .trimmed();
        const auto recusa = [&](const QString& comNome, const QString& semNome) {
            return chamado.isEmpty() ? semNome : comNome.arg(chamado);
        };
        struct Caso {
            const char* digitado;
            double valor;
        };
        for (const Caso& c : {Caso{"20,00", 20.0}, Caso{"1.234,56", 1234.56}, Caso{"0,450", 0.450}}) {
            if (c.valor > campo->maximum())
                continue;  // a percent field stops at 100
            digita(*campo, QString::fromUtf8(c.digitado));
            if (campo->decimals() >= 3 || QString::fromUtf8(c.digitado) != QStringLiteral("0,450")) {
                EXPECT_NEAR(campo->value(), c.valor, 0.0005) << c.digitado;
                continue;
            }
            // a two-decimal field refuses the third decimal, and while it says so it has no
            // number to give: not 0,45, nor the number it held before
            EXPECT_FALSE(campo->valor()) << c.digitado;
            EXPECT_EQ(campo->motivoRecusa(),
                      recusa(QStringLiteral("O campo \"%1\" aceita no máximo %2 casas decimais."),
                             QStringLiteral("Este campo aceita no máximo %2 casas decimais."))
                          .arg(campo->decimals()));
        }
        // a letter typed after a number is refused, and the number before it is not given
        digita(*campo, QStringLiteral("2x"));
        const QString letra =
            recusa(QStringLiteral("O campo \"%1\" aceita só números, como 1.234,56."), CampoNumero::textoRecusa());
        EXPECT_EQ(campo->mensagemRecusa(), letra);
        EXPECT_FALSE(campo->valor());
        try {
            campo->value();
            ADD_FAILURE() << "value() gave a number for \"2x\"";
        } catch (const RecusaNumero& r) {
            EXPECT_EQ(r.mensagem(), letra);
        }
        // the text typed anew ends the refusal
        digita(*campo, QStringLiteral("3"));
        EXPECT_EQ(campo->valor(), 3.0);
    }
    if (exigeCampos) {
        EXPECT_GT(conferidos, 0) << "no number field to type in";
    }
    tela.hide();
}

TEST_F(TelasDoDia, EveryNumberFieldReadsBrazilianNumbersTypedKeyByKey)
{
    abreCaixa();
    Dialogos dialogos;
    ScreenRegistry& telas = ScreenRegistry::instance();
    QWidget dono;

    struct Tela {
        const char* nome;
        std::function<std::unique_ptr<QDialog>()> cria;
        // the point of sale's quantity and price open once a code is read, the quote's
        // percents with the closing kind that allows them: their editor is still checked
        bool exigeCampos = true;
    };
    const int venda = vendaDe(17.99);
    const QList<Tela> lista = {
        {"fechamento da venda",
         [&] { return telas.create(s("TfrmPDVFechamento"), &dono, {{s("id_venda"), venda}}); }},
        {"PDV", [&] { return telas.create(s("TfrmPDV"), &dono); }, false},
        {"venda balcão", [&] { return telas.create(kTelaVendaBalcao, &dono); }},
        {"fechamento de caixa",
         [&] { return telas.create(kTelaCaixaAberturaFechamento, &dono, {{s("modo"), s("F")}}); }},
        {"suprimento",
         [&] { return std::unique_ptr<QDialog>(caixa::TfrmCaixaLancaMovimento::Cria(&dono, s("E")).release()); }},
        {"sangria",
         [&] { return std::unique_ptr<QDialog>(caixa::TfrmCaixaLancaMovimento::Cria(&dono, s("S")).release()); }},
        {"movimento de estoque",
         [&] { return std::unique_ptr<QDialog>(cadastros::TfrmMovimentoEstoque::Create(&dono, 5, s("M"))); }},
        {"fechamento do orçamento",
         [&] {
             return std::unique_ptr<QDialog>(
                 new orcamentos::TfrmOrcamentofechaorcamento(&dono, orcamentoDe100(), orcamentos::kFecharComoVenda));
         },
         false},
    };
    for (const Tela& t : lista) {
        auto tela = t.cria();
        ASSERT_TRUE(tela) << t.nome << ": " << prompt_->texts().join(QLatin1Char('|')).toStdString();
        confereCampos(*tela, t.nome, t.exigeCampos);
    }

    // The cash opening, with no session open.
    test::execSql(QStringLiteral("update caixa set id_situacao = 5 where id_situacao = 4"));
    RecProj.iIDCaixa = 0;
    auto abertura = telas.create(kTelaCaixaAberturaFechamento, &dono, {{s("modo"), s("A")}});
    ASSERT_TRUE(abertura) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    confereCampos(*abertura, "abertura de caixa");
}

TEST_F(TelasDoDia, AClosingPaidTwentyOnSeventeenNinetyNineGivesTwoOneOfChange)
{
    abreCaixa();
    Dialogos dialogos;
    QWidget dono;
    const int venda = vendaDe(17.99);
    auto tela = ScreenRegistry::instance().create(s("TfrmPDVFechamento"), &dono, {{s("id_venda"), venda}});
    ASSERT_TRUE(tela);
    tela->show();
    auto* pago = tela->findChild<CampoNumero*>(QStringLiteral("edValorPag1"));
    ASSERT_TRUE(pago);
    digita(*pago, QStringLiteral("20,00"));
    EXPECT_DOUBLE_EQ(pago->value(), 20.0);
    EXPECT_TRUE(tela->findChild<QLabel*>(QStringLiteral("lbTroco"))->text().contains(QStringLiteral("2,01")))
        << tela->findChild<QLabel*>(QStringLiteral("lbTroco"))->text().toStdString();
    capturaTela(*tela, "fechamento_venda_1024.png");
    tela->findChild<QPushButton*>(QStringLiteral("btConfirma"))->click();
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', ite_003, troco_dinheiro) from encerravendaitem i "
                                   "join encerravenda e using (enc_001, emp_001) where e.ven_001 = %1")
                        .arg(venda)),
              QStringLiteral("17.99:2.01"));
    // the cash line holds what stayed in the drawer, net of the change
    EXPECT_EQ(texto(QStringLiteral("select string_agg(valor::text, ' ') from caixaitem where id_venda = %1").arg(venda)),
              QStringLiteral("17.99"));
}

TEST_F(TelasDoDia, ThePointOfSaleGridShowsItsColumnsAndWeighedQuantitiesAt1024)
{
    abreCaixa();
    Dialogos dialogos;
    QWidget dono;
    auto tela = ScreenRegistry::instance().create(s("TfrmPDV"), &dono);
    auto* pdv = qobject_cast<pdv::TfrmPDV*>(tela.get());
    ASSERT_TRUE(pdv) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    pdv->setWindowState(Qt::WindowNoState);
    pdv->show();
    pdv->resize(QSize(1024, 768) - (pdv->frameGeometry().size() - pdv->geometry().size()));
    for (const char* codigo : {"0,450*2001", "7891000000038"}) {
        pdv->edCodigo->setFocus();
        QTest::keyClicks(pdv->edCodigo, QString::fromUtf8(codigo));
        QTest::keyClick(pdv->edCodigo, Qt::Key_Return);
    }
    auto* grade = pdv->findChild<QTableView*>(QStringLiteral("grItens"));
    const int linhas = grade->model()->rowCount();
    ASSERT_GE(linhas, 2) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    QApplication::processEvents();
    int largura = 0;
    QStringList titulos;
    for (int c = 0; c < grade->model()->columnCount(); ++c) {
        if (grade->isColumnHidden(c))
            continue;
        titulos << grade->model()->headerData(c, Qt::Horizontal).toString();
        largura += grade->columnWidth(c);
        // no number is cut
        for (int l = 0; c != 1 && l < grade->model()->rowCount(); ++l)
            EXPECT_GT(grade->columnWidth(c),
                      grade->fontMetrics().horizontalAdvance(grade->model()->index(l, c).data().toString()))
                << c;
    }
    EXPECT_EQ(titulos, (QStringList{s("Item"), s("Produto"), s("Quantidade"), s("Unitário"), s("Total")}));
    EXPECT_LE(largura, grade->viewport()->width());
    EXPECT_FALSE(grade->horizontalScrollBar()->isVisible());
    EXPECT_EQ(grade->model()->index(linhas - 2, 2).data().toString(), s("0,450"));
    EXPECT_EQ(grade->model()->index(linhas - 1, 2).data().toString(), s("1,000"));
    capturaTela(*pdv, "pdv_1024.png");
}

TEST_F(TelasDoDia, TheCounterSaleTotalFollowsAChangedQuantity)
{
    abreCaixa();
    Dialogos dialogos;
    QWidget dono;
    auto tela = ScreenRegistry::instance().create(kTelaVendaBalcao, &dono);
    auto* balcao = qobject_cast<balcao::TfrmVendaBalcao*>(tela.get());
    ASSERT_TRUE(balcao) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    balcao->show();
    balcao->edCodigo->setText(QStringLiteral("7891000000038"));
    balcao->SaiCodigo();
    EXPECT_EQ(balcao->lbValorTotal->text(), s("18,90"));
    digita(*balcao->edQuantidade, QStringLiteral("3"));
    EXPECT_EQ(balcao->lbValorTotal->text(), s("56,70"));
}

TEST_F(TelasDoDia, TheDemoSettingsAreConfirmedAsShippedAndARefusedCheckOpensItsPage)
{
    Dialogos dialogos;
    QWidget dono;
    ScreenRegistry& telas = ScreenRegistry::instance();
    const auto abre = [&] {
        std::unique_ptr<QDialog> tela = telas.create(s("TfrmConfiguracao"), &dono);
        EXPECT_TRUE(tela) << prompt_->texts().join(QLatin1Char('|')).toStdString();
        if (tela)
            tela->show();
        return std::unique_ptr<configuracao::TfrmConfiguracao>(
            qobject_cast<configuracao::TfrmConfiguracao*>(tela.release()));
    };

    auto demo = abre();
    ASSERT_TRUE(demo);
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    demo->btConfirmar->click();
    EXPECT_EQ(prompt_->texts(), QStringList{s("Confirma as alterações?")});
    EXPECT_EQ(demo->result(), int(QDialog::Accepted));

    test::execSql(QStringLiteral("update empresas set numero_comanda_fim = 0 where emp_001 = 1"));
    auto recusada = abre();
    ASSERT_TRUE(recusada);
    recusada->pcPrincipal->setCurrentIndex(0);
    prompt_->clear();
    prompt_->answer(PromptAnswer::Sim);
    recusada->btConfirmar->click();
    EXPECT_EQ(prompt_->texts(), (QStringList{s("Confirma as alterações?"),
                                             s("O número final das comandas deve ser maior que o número inicial!")}));
    EXPECT_NE(recusada->result(), int(QDialog::Accepted));
    // the page that holds the range is in front, its field focused
    QWidget* foco = recusada->focusWidget();
    ASSERT_TRUE(foco);
    EXPECT_NE(recusada->pcPrincipal->currentIndex(), 0);
    EXPECT_TRUE(recusada->pcPrincipal->currentWidget()->isAncestorOf(foco))
        << recusada->pcPrincipal->tabText(recusada->pcPrincipal->currentIndex()).toStdString();
    test::execSql(QStringLiteral("update empresas set numero_comanda_fim = 999 where emp_001 = 1"));
}

// What a window shows and how it closes, on a 1024x768 terminal.
struct Conferencia {
    QString tela;
    QStringList falhas;
};

bool dentro(QWidget& tela, QWidget& w)
{
    const QRect r(w.mapTo(&tela, QPoint(0, 0)), w.size());
    return w.isVisible() && tela.rect().contains(r);
}

// The key a button shows: "Fechar [Esc]", "Cancelar (F6)", "F10 - Sair", "F12 (SAIR)".
QKeySequence teclaMostrada(const QString& texto)
{
    static const QRegularExpression tecla(
        QStringLiteral("(?:\\[|\\()\\s*(Esc|F\\d{1,2})\\s*(?:\\]|\\))|^\\s*(Esc|F\\d{1,2})\\s*[-–(]"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = tecla.match(texto);
    if (!m.hasMatch())
        return {};
    const QString nome = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    return QKeySequence(nome.compare(QLatin1String("Esc"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Esc") : nome);
}

// A screen that reads its rows beside the window as it opens takes the user's keys once they
// are in: the check presses its keys after that.
void terminaTrabalhosAoLado()
{
    QElapsedTimer espera;
    espera.start();
    while (TrabalhosAoLadoEmCurso() > 0 && espera.elapsed() < 60000)
        QTest::qWait(5);
    QApplication::processEvents();
}

bool fechaComEsc(QDialog& tela)
{
    QWidget* alvo = QApplication::focusWidget() && QApplication::focusWidget()->window() == &tela
                        ? QApplication::focusWidget()
                        : static_cast<QWidget*>(&tela);
    QTest::keyClick(alvo, Qt::Key_Escape);
    QApplication::processEvents();
    return !tela.isVisible();
}

QStringList confereTela(QDialog& tela)
{
    QStringList falhas;
    // a window shown maximized takes the whole 1024x768 screen, its frame included
    const bool maximizada = tela.windowState() & Qt::WindowMaximized;
    if (maximizada)
        tela.setWindowState(Qt::WindowNoState);
    tela.show();
    QApplication::processEvents();
    terminaTrabalhosAoLado();
    if (maximizada) {
        tela.resize(QSize(1024, 768) - (tela.frameGeometry().size() - tela.geometry().size()));
        QApplication::processEvents();
    }
    falhas << test::ConfereJanela(tela);
    // a closing button's caption, its shown key aside: "Sair", "Cancelar [Esc]", "F12 (SAIR)"
    static const QRegularExpression tecla(QStringLiteral("\\[[^]]*\\]|\\([^)]*\\)|^\\s*F\\d{1,2}\\b"));
    static const QRegularExpression fechar(QStringLiteral("^\\W*(Cancelar|Fechar|Sair|Voltar)\\W*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QList<QAbstractButton*> fechamento;
    for (QAbstractButton* b : tela.findChildren<QAbstractButton*>()) {
        if (b->isHidden() || !b->isVisibleTo(&tela))
            continue;
        if (auto* p = qobject_cast<QPushButton*>(b); p && p->isDefault() && !dentro(tela, *p))
            falhas << QStringLiteral("botão padrão \"%1\" fora da tela").arg(p->text());
        static const QRegularExpression teclaInicial(QStringLiteral("^\\s*F\\d{1,2}\\b|[()\\[\\]]"));
        const QString semTecla = QString(b->text()).remove(tecla);
        const QString comoTexto = QString(b->text()).remove(teclaInicial);
        if (fechar.match(semTecla).hasMatch() || fechar.match(comoTexto).hasMatch())
            fechamento << b;
    }
    for (QAbstractButton* b : fechamento)
        if (!dentro(tela, *b))
            falhas << QStringLiteral("botão \"%1\" fora da tela").arg(b->text());
    if (fechaComEsc(tela))
        return falhas;
    // Esc has another meaning here: the window shows its own key.
    for (QAbstractButton* b : fechamento) {
        const QKeySequence tecla = teclaMostrada(b->text());
        if (tecla.isEmpty() || !tela.isVisible())
            continue;
        QWidget* alvo = QApplication::focusWidget() && QApplication::focusWidget()->window() == &tela
                            ? QApplication::focusWidget()
                            : static_cast<QWidget*>(&tela);
        QTest::keySequence(alvo, tecla);
        QApplication::processEvents();
    }
    if (tela.isVisible()) {
        falhas << QStringLiteral("não fecha pelo teclado");
        tela.hide();
    }
    return falhas;
}

TEST_F(TelasDoDia, EveryScreenFitsTheTerminalAndClosesFromTheKeyboard)
{
    // a terminal of its own, with no sale left open by the other tests
    abreCaixa(QStringLiteral("CAIXA02"));
    Dialogos dialogos;
    ScreenRegistry& telas = ScreenRegistry::instance();
    QWidget dono;

    // A screen's arguments as the ribbon or the point of sale passes them.
    std::map<QString, ScreenArgs> argumentos;
    for (const RibbonCommand& c : ribbonCommands())
        if (!c.screen.isEmpty() && !argumentos.count(c.screen))
            argumentos[c.screen] = c.args;
    argumentos[s("TfrmPDVFechamento")] = {{s("id_venda"), vendaDe(17.99)}};
    // the table screens' dialogs on two open tables, with a third one free; made when the
    // first of them comes, after the cash closing (which open sales hold back)
    int mesas[2] = {};
    const auto preparaMesas = [&] {
        if (mesas[0])
            return;
        test::execSql(QStringLiteral(
            "insert into mesa (mes_001, emp_001, mes_002, mes_003) values (901, 1, 'MESA 901', 901), "
            "  (902, 1, 'MESA 902', 902), (903, 1, 'MESA 903', 903);"
            "update usuarios set b_transferencia_mesa = true where usu_001 = 70;"));
        for (int i = 0; i < 2; ++i) {
            NovaVenda v;
            v.tipo = TipoVenda::Mesa;
            v.situacao = SituacaoVenda::Aberta;
            v.id_caixa = RecProj.iIDCaixa;
            v.id_mesa = 901 + i;
            mesas[i] = InsereVenda(v);
            NovoItemVenda n;
            n.id_venda = mesas[i];
            n.mat_001 = 5;
            n.quantidade = 1;
            n.valor_unitario = 10;
            n.valor_total = 10;
            InsereItemVenda(n);
            AtualizaTotalVenda(mesas[i]);
        }
        argumentos[s("TfrmControleMesaFechamento")] = {{s("id_venda"), mesas[0]}, {s("touch"), true}};
        argumentos[s("TfrmControleMesaJuntar")] = {
            {s("id_venda"), mesas[0]}, {s("tipo_venda"), s("M")}, {s("descricao"), s("MESA 901")}, {s("valor"), 10}};
        argumentos[s("TfrmControleMesaJuntarTransferir")] = {
            {s("id_venda"), mesas[0]}, {s("nro_mesa"), 901}, {s("modo_tela"), 1}};
        argumentos[s("TfrmTransferenciaitem")] = {{s("id_venda"), mesas[0]}};
        argumentos[s("TfrmControleMesaPagamentoAntecipado")] = {{s("id_venda"), mesas[0]}};
        // the waiters' insertion screen adds to the first table's sale
        argumentos[s("TfrmVendaTouchInsercao")] = {{s("id_venda"), mesas[0]}};
    };

    // the delivery order entry looks at a finished order of the demo customer (an open one
    // would keep the cash session from closing)
    NovaVenda entrega;
    entrega.tipo = TipoVenda::Delivery;
    entrega.situacao = SituacaoVenda::Fechada;
    entrega.cli_001 = 1;
    const int pedido = InsereVenda(entrega);
    {
        NovoItemVenda item;
        item.id_venda = pedido;
        item.mat_001 = 5;
        item.quantidade = 2;
        item.valor_unitario = 12;
        item.valor_total = 24;
        InsereItemVenda(item);
        AtualizaTotalVenda(pedido);
    }
    argumentos[s("TfrmControleDeliveryDetalheVenda")] = {{s("id_venda"), pedido}, {s("somente_visualizar"), true}};
    // the payables list with an open payable and one due today, their status in words
    test::execSql(s("insert into fornecedor (id_fornecedor, id_empresa, razao_social, nome_fantasia) "
                    "  values (901, 1, 'DISTRIBUIDORA DEMONSTRAÇÃO LTDA', 'DISTRIBUIDORA') on conflict do nothing;"
                    "insert into cpagar (id_empresa, id_fornecedor, data, id_conta, descricao, valor, data_vencimento) "
                    "  select 1, 901, current_date, min(id_conta), d.descricao, 1234.56, current_date + d.dias "
                    "  from conta, (values ('ALUGUEL', 10), ('ENERGIA', 0)) d (descricao, dias) "
                    "  where id_empresa = 1 group by d.descricao, d.dias"));
    argumentos[kTelaCaixaAberturaFechamento] = {{s("modo"), s("F")}};

    QStringList conferidas, recusadas, falhas;
    for (const QString& nome : telas.screenNames()) {
        // the cashier agrees to leave a screen with a sale open, and gives up an input
        test::PromptScope perguntas;
        for (int i = 0; i < 3; ++i) {
            perguntas->answer(PromptAnswer::Sim);
            perguntas->type(std::nullopt);
        }
        if (nome.startsWith(s("TfrmControleMesa")) || nome == s("TfrmTransferenciaitem") ||
            nome == s("TfrmVendaTouchInsercao"))
            preparaMesas();
        std::unique_ptr<QDialog> tela = telas.create(nome, &dono, argumentos[nome]);
        if (!tela) {
            recusadas << nome + QStringLiteral(": ") + perguntas->texts().join(QLatin1Char('|'));
            continue;
        }
        conferidas << nome;
        // the supplier import as it stands once a file is read
        if (auto* importacao = qobject_cast<backoffice::TfrmControleNotaFiscalEntradaImportacao*>(tela.get())) {
            EXPECT_TRUE(test::carregaNaTela(*importacao, QStringLiteral(QVX_SOURCE_DIR "/tests/acceptance/fixtures/nfe_fornecedor.xml")))
                << perguntas->texts().join(QLatin1Char('|')).toStdString();
        }
        for (const QString& f : confereTela(*tela))
            falhas << nome + QStringLiteral(": ") + f;
    }
    if (mesas[0])
        test::execSql(QStringLiteral("update venda set sit_001 = %1 where ven_001 in (%2, %3)")
                      .arg(CodigoSituacao(SituacaoVenda::Cancelada))
                      .arg(mesas[0])
                      .arg(mesas[1]));
    EXPECT_EQ(falhas.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(recusadas.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_GE(conferidas.size(), 20) << conferidas.join(QLatin1Char(' ')).toStdString();
}

TEST_F(TelasDoDia, TheCashPanelFollowsTheOpeningAndTheClosingAtOnce)
{
    gravarParametrosBanco(test::testDatabaseSettings());
    ArquivoServidor servidor;
    servidor.abrir();
    servidor.setServidor(test::testDatabaseSettings().host);
    servidor.gravar();
    const ServicosMenu antes = servicosMenu();
    servicosMenu().chamaLogin = [](TfrmMenu&) {
        RecProj.iEmp = 1;
        RecProj.iUsuario = 70;
        RecProj.sUsuario = QStringLiteral("ANA CAIXA");
        qvx::test::papelUsuarioLogado(RecProj.isUsuarioMaster, true);
        return true;
    };
    auto menu = std::make_unique<TfrmMenu>();
    ASSERT_TRUE(menu->FormCreate());
    ASSERT_TRUE(menu->FormShow());
    EXPECT_EQ(menu->tpCaixaStatus->text(), s("CAIXA FECHADO"));
    // the ribbon's groups at 1024 px show their titles whole, drawn in bold
    menu->setWindowState(Qt::WindowNoState);
    menu->resize(QSize(1024, 768) - (menu->frameGeometry().size() - menu->geometry().size()));
    menu->show();
    QApplication::processEvents();
    QStringList titulosCortados;
    // every tab of the ribbon: each button as wide as its caption, none over another, and the
    // caption's words under the pointer belong to the button they name
    QStringList falhasFaixa;
    int botoesConferidos = 0;
    for (int aba = 0; aba < menu->dxRibbon1->count(); ++aba) {
        if (!menu->dxRibbon1->isTabVisible(aba))
            continue;
        menu->dxRibbon1->setCurrentIndex(aba);
        QApplication::processEvents();
        const QString nomeAba = menu->dxRibbon1->tabText(aba);
        for (const QString& f : test::ConfereJanela(*menu))
            falhasFaixa << nomeAba + QStringLiteral(": ") + f;
        auto* pagina = qobject_cast<QScrollArea*>(menu->dxRibbon1->currentWidget());
        ASSERT_TRUE(pagina);
        for (QGroupBox* grupo : pagina->widget()->findChildren<QGroupBox*>()) {
            QFont negrito = grupo->font();
            negrito.setBold(true);
            if (!grupo->title().isEmpty() && grupo->width() < QFontMetrics(negrito).horizontalAdvance(grupo->title()))
                titulosCortados << grupo->title();
        }
        for (QToolButton* b : pagina->widget()->findChildren<QToolButton*>()) {
            if (!b->isVisibleTo(menu.get()))
                continue;
            ++botoesConferidos;
            // brought into sight as the tab's bar would, then the caption's two ends and middle
            pagina->ensureWidgetVisible(b, 0, 0);
            QApplication::processEvents();
            int metade = 0;  // of the caption's widest line
            for (const QString& linha : b->text().split(QLatin1Char('\n')))
                metade = std::max(metade, b->fontMetrics().horizontalAdvance(linha) / 2);
            for (const int dx : {-metade, 0, metade - 1}) {
                const QPoint ponto = b->mapTo(menu.get(), b->rect().center() + QPoint(dx, 0));
                QWidget* sob = menu->childAt(ponto);
                if (sob != b)
                    falhasFaixa << QStringLiteral("%1: a legenda \"%2\" cai em \"%3\"")
                                       .arg(nomeAba, b->text(),
                                            sob ? (qobject_cast<QAbstractButton*>(sob)
                                                       ? qobject_cast<QAbstractButton*>(sob)->text()
                                                       : sob->objectName())
                                                : QString());
            }
        }
    }
    EXPECT_EQ(titulosCortados, QStringList());
    EXPECT_EQ(falhasFaixa.join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_GT(botoesConferidos, 30);
    menu->dxRibbon1->setCurrentIndex(0);

    // the stock panel counts a product created from a screen of the ribbon once it closes
    const QString produtosAntes = menu->lblQtdeProdutoEstoque->text();
    {
        Dialogos cadastro;
        cadastro.resposta = [](QDialog&) {
            test::execSql(QStringLiteral("insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, sit_001) "
                                         "select max(mat_001) + 1, 1, 'PRODUTO NOVO', 'NOVO-1', 1, 4 from materiais"));
            return int(QDialog::Accepted);
        };
        menu->findChild<QToolButton*>(QStringLiteral("btCadProdutos"))->click();
    }
    EXPECT_EQ(menu->lblQtdeProdutoEstoque->text().toInt(), produtosAntes.toInt() + 1);

    Dialogos dialogos;
    // the opening: the amount typed and Enter, from the amount field
    dialogos.resposta = [](QDialog& d) {
        auto* abertura = qobject_cast<caixa::TfrmCaixaAberturaFechamento*>(&d);
        if (!abertura)
            return int(QDialog::Rejected);
        abertura->show();
        digita(*abertura->edValorDinheiro, QStringLiteral("150,00"));
        QTest::keyClick(abertura->edValorDinheiro, Qt::Key_Return);
        return d.result();
    };
    menu->tpCaixaStatusClick();
    EXPECT_EQ(menu->tpCaixaStatus->text(), s("CAIXA ABERTO")) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(RecProj.iIDCaixa, 0);
    EXPECT_EQ(texto(QStringLiteral("select concat_ws(':', valor_inicial, id_usuario) from caixa where id_caixa = %1")
                        .arg(RecProj.iIDCaixa)),
              QStringLiteral("150.00:70"));
    const int sessao = RecProj.iIDCaixa;

    // a supply from the closing's window, then the closing, each line naming its user
    dialogos.resposta = [](QDialog& d) {
        if (auto* movimento = qobject_cast<caixa::TfrmCaixaLancaMovimento*>(&d)) {
            digita(*movimento->edValor, QStringLiteral("5,50"));
            movimento->btConfirma->click();
            return d.result();
        }
        auto* fechamento = qobject_cast<caixa::TfrmCaixaAberturaFechamento*>(&d);
        if (!fechamento)
            return int(QDialog::Rejected);
        fechamento->show();
        digita(*fechamento->edValorDinheiro, QStringLiteral("155,50"));
        fechamento->btSuprimento->click();
        // the typed cash count stays after another posting
        EXPECT_EQ(fechamento->edValorDinheiro->text(), QStringLiteral("155,50"));
        fechamento->btConfirma->click();
        return d.result();
    };
    for (const RibbonCommand& c : ribbonCommands())
        if (c.screen == kTelaCaixaAberturaFechamento && c.args.value(s("modo")) == s("F"))
            for (QObject* o : menu->findChildren<QObject*>(c.name)) {
                if (auto* b = qobject_cast<QAbstractButton*>(o))
                    b->click();
                else if (auto* a = qobject_cast<QAction*>(o))
                    a->trigger();
            }
    EXPECT_EQ(RecProj.iIDCaixa, 0) << prompt_->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(menu->tpCaixaStatus->text(), s("CAIXA FECHADO"));
    EXPECT_EQ(texto(QStringLiteral("select string_agg(item || ':' || coalesce(id_usuario::text, '-'), ' ' order by item) "
                                   "from caixaitem where id_caixa = %1")
                        .arg(sessao)),
              QStringLiteral("1:70 2:70"));
    menu.reset();
    servicosMenu() = antes;
    db::setMainConnection(&test::testConnection());
}

}  // namespace
}  // namespace qvx
