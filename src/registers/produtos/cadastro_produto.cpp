/*
 * Holds the product register's rules between the window and the database. abre or Novo fills
 * registro_, and a later value change reaches aoAlterarValor, which starts the rule of that
 * column. Salva runs the checks, writes the product and then the size names, and opens the product
 * again. lidos_ keeps the values as read, so an edit can be compared with them, while carregando_
 * and bDescCalculado stop loading and calculated values from starting rules over again. Messages
 * to the window go out as signals such as focaCampo and salvo.
 */
#include "registers/produtos/cadastro_produto.h"

#include "platform/prompt.h"
#include "registers/produtos/exclusao_registro.h"
#include "registers/servicos_shell.h"
#include "registers/produtos/texto_utf8.h"
#include "registers/produtos/tributos_produto.h"
#include "shell/db/connection.h"
#include "shell/forms/gravacao_alteracoes.h"
#include "shell/funcao_db.h"
#include "shell/postings/custo_material.h"
#include "shell/rec_proj.h"
#include "shell/situacoes.h"

namespace qvx::cadastros {
namespace {

// The columns the register writes; the rest of the row (the carried columns) is left as
// it is in the database.
const QStringList& colunasGravadas()
{
    // One list serves both the insert and the update in grava. A column added here is already
    // read, because kSqlProduto selects m.*; one left out is shown but not saved by an edit.
    static const QStringList colunas = QString::fromLatin1(
        "mat_003 mat_004 mat_006 mat_008 mtp_001 uni_001 sit_001 mat_012 mat_014 mat_015 cat_001 mat_018 "
        "mat_021 orm_codigo cst_consumidor cso_codigo pis_codigo_saida cof_codigo_saida icms pis cofins ncm cest "
        "cfop_consumidor cfop_venda_outra_uf cfop_devolucao cfop_devolucao_outra_uf cfop_garantia "
        "cfop_garantia_outra_uf codigo_anp tempo_producao tipo_producao valor_tam_p valor_tam_m valor_tam_g "
        "valor_tam_gg valor_tam_extra b_venda_tamanho tamanho_padrao valor_tabela2 b_peso_balanca "
        "b_exporta_peso_balanca b_exige_alterar_preco_venda dias_validade tara_balanca valor_atacado "
        "b_venda_atacado quantidade_atacado b_exige_70pc_valor_unit valor_ifood b_ignora_porcent id_fornecedor "
        "id_setor")
        .split(QLatin1Char(' '));
    return colunas;
}

// The captions of the warning shown when another terminal changed a column this save changes too.
const QHash<QString, QString>& legendasProduto()
{
    static const QHash<QString, QString> legendas{
        {s("mat_003"), s("Descrição")},          {s("mat_004"), s("Código")},
        {s("mat_006"), s("Custo ingr.")},        {s("mat_008"), s("Preço de venda")},
        {s("mat_012"), s("Preço de custo")},     {s("mat_018"), s("Lucro (%)")},
        {s("valor_tabela2"), s("Preço a prazo")}, {s("valor_atacado"), s("Preço do item (atacado)")},
        {s("valor_ifood"), s("Preço IFood")},    {s("sit_001"), s("Situação")},
        {s("cat_001"), s("Categoria")},          {s("uni_001"), s("Unidade")},
        {s("id_setor"), s("Setor de estoque")},  {s("id_fornecedor"), s("Fornecedor")},
        {s("ncm"), s("NCM")},                    {s("cest"), s("CEST")},
    };
    return legendas;
}

// The order must match the select in leNomesTamanho, which pairs names and values by position.
// setNomeTamanho also refuses a name that is not in this list.
const QStringList kColunasTamanho{s("tamanho_p"), s("tamanho_m"), s("tamanho_g"), s("tamanho_gg"),
                                  s("tamanho_extra")};

// The stock is the balance in the product's own sector, not a total over sectors. Left joins keep
// the product when its unit, category, supplier or balance row is missing, and a missing balance
// counts as 0.0.
const QString kSqlProduto = s(
    "select m.*, u.uni_002, u.uni_003, c.cat_002, cast(fn_situacoes(m.sit_001) as varchar(40)) as situacao, "
    "       f.nome_fantasia, coalesce(se.quantidade, 0.0) as estoque "
    "  from materiais m "
    "  left join unidades u on u.uni_001 = m.uni_001 and u.emp_001 = m.emp_001 "
    "  left join categoria c on c.cat_001 = m.cat_001 and c.emp_001 = m.emp_001 "
    "  left join fornecedor f on f.id_fornecedor = m.id_fornecedor and f.id_empresa = m.emp_001 "
    "  left join setor_estoque_material se "
    "         on se.id_material = m.mat_001 and se.id_setor = m.id_setor and se.id_empresa = m.emp_001 "
    " where m.mat_001 = :id and m.emp_001 = :emp");

db::Params daEmpresa(const QString& nome, const QVariant& valor)
{
    return {{s("emp"), RecProj.iEmp}, {nome, valor}};
}

// Runs `f` with the flag set, so value changes made while loading start no rule.
template <class F>
void semRegras(bool& flag, F&& f)
{
    // The former value is restored, not simply false, so a call nested in another one does not
    // switch the rules back on too early.
    const bool antes = flag;
    flag = true;
    f();
    flag = antes;
}

}  // namespace

const QStringList& ColunasTamanho() { return kColunasTamanho; }

CadastroProduto::CadastroProduto(int iTag, QObject* parent) : QObject(parent), FTag_(iTag)
{
    connect(&registro_, &Registro::valorAlterado, this, &CadastroProduto::aoAlterarValor);
    const db::Result empresa = db::mainConnection().exec(
        s("select b_utiliza_margem_preco_prazo, margem_preco_prazo, ramo_atividade from empresas where emp_001 = :emp"),
        {{s("emp"), RecProj.iEmp}});
    // Without a company row the margin settings and the line of business keep their initial
    // values.
    if (empresa.rowCount() > 0) {
        margemPrazo_ = {empresa.value(0, 0).toBool(), empresa.value(0, 1).toDouble()};
        ramoAtividade_ = empresa.value(0, 2).toInt();
    }
    releListas();
    origens = listaFiscal(TabelaFiscal::Origem);
    cstsIcms = listaFiscal(TabelaFiscal::CstIcms);
    csosns = listaFiscal(TabelaFiscal::Csosn);
    cstsPis = listaFiscal(TabelaFiscal::CstPis);
    cstsCofins = listaFiscal(TabelaFiscal::CstCofins);
    cfops = listaFiscal(TabelaFiscal::Cfop);
    leNomesTamanho();
}

// Kept apart from the fiscal lists, which the constructor reads once, so units, categories and
// sectors can be read again on their own.
void CadastroProduto::releListas()
{
    unidades = listaUnidades();
    categorias = listaCategorias();
    setores = listaSetores();
}

void CadastroProduto::abre(int id_material)
{
    idMaterial_ = id_material;
    // An id of 0 marks a new product; the query still runs for it.
    bNovoReg = id_material == 0;
    semRegras(carregando_, [&] {
        registro_.carrega(db::mainConnection().exec(kSqlProduto, daEmpresa(s("id"), id_material)));
    });
    // This copy is the baseline for grava and derivaPrecoIfood, so it has to be taken straight
    // after loading, before the user can change a value.
    lidos_ = registro_.valores();
    // Size names typed but not saved are dropped and read again, which is how Cancelar undoes them
    // too.
    nomesTamanhoAlterados_.clear();
    leNomesTamanho();
}

void CadastroProduto::Novo()
{
    QVariantMap v;
    v.insert(s("dat_001_1"), DataServer());
    v.insert(s("usu_001_1"), RecProj.iUsuario);
    for (const char* zero : {"mat_008", "mat_009", "mat_012", "mat_014", "mat_015", "mat_017", "mat_018", "mat_020",
                             "mat_021", "valor_atacado", "valor_ifood"})
        v.insert(s(zero), 0);
    v.insert(s("tipo_producao"), s("P"));
    // Without a sector or unit the column starts null, and checaAntesDeGravar refuses the save
    // until one is chosen.
    v.insert(s("id_setor"), setores.isEmpty() ? QVariant() : setores.first().codigo);
    v.insert(s("uni_001"), unidades.isEmpty() ? QVariant() : unidades.first().codigo);
    v.insert(s("mat_004"), QString());
    v.insert(s("emp_001"), RecProj.iEmp);
    v.insert(s("mtp_001"), 1);
    for (const char* falso : {"b_venda_tamanho", "b_peso_balanca", "b_exporta_peso_balanca",
                              "b_exige_alterar_preco_venda", "b_ignora_porcent", "b_exige_70pc_valor_unit",
                              "b_venda_atacado"})
        v.insert(s(falso), false);
    v.insert(s("quantidade_atacado"), 0);
    v.insert(s("tamanho_padrao"), s("M"));
    v.insert(s("sit_001"), situacao::kAtivo);
    // The stock is a calculated column of kSqlProduto, so a new record has to be given one for
    // display.
    v.insert(s("estoque"), 0.0);
    semRegras(carregando_, [&] { registro_.insere(v); });
    Q_EMIT focaCampo(s("mat_004"));
}

void CadastroProduto::Editar()
{
    registro_.edita();
}

void CadastroProduto::Cancelar()
{
    // Novo leaves idMaterial_ alone, so cancelling a new product goes back to the one that was
    // open before.
    abre(idMaterial_);
}

// Returns false in every case, so a check can show its message, move the focus and fail in one
// return statement.
bool CadastroProduto::recusa(const QString& mensagem, const QString& campo)
{
    informar(mensagem);
    if (!campo.isEmpty())
        Q_EMIT focaCampo(campo);
    return false;
}

void CadastroProduto::derivaPrecoIfood()
{
    if (registro_.logico(s("b_ignora_porcent")))
        return;
    // an edit that touched neither the price nor the platform price keeps the stored one: no
    // column the user never changed is written (or questioned)
    if (registro_.estado() == EstadoRegistro::Editando) {
        // All three columns are compared with lidos_. A changed description alone leaves them
        // equal and keeps the stored price, while a price changed from 10 to 12 has it calculated
        // again.
        bool alterado = false;
        for (const char* coluna : {"mat_008", "b_ignora_porcent", "valor_ifood"})
            alterado = alterado || !mesmoValor(registro_.valor(s(coluna)), lidos_.value(s(coluna)), true);
        if (!alterado)
            return;
    }
    // the company's percentage as it is now, not the copy the login made
    const db::Result r =
        db::mainConnection().exec(s("select porcentagem_ifood from empresas where emp_001 = :emp"),
                                  {{s("emp"), RecProj.iEmp}});
    // Without a company row the percentage is 0.
    const double porcentagem = r.rowCount() > 0 ? r.value(0, 0).toDouble() : 0.0;
    registro_.setValor(s("valor_ifood"), precoIfood(registro_.numero(s("mat_008")), porcentagem));
}

CadastroProduto::ResultadoSalva CadastroProduto::Salva()
{
    if (!registro_.emEdicao())
        return ResultadoSalva::Recusado;
    if (!permiteCadastroProdutos())
        return ResultadoSalva::Recusado;
    // In this mode a "Sim" copies the tax fields to the category's products and ends without
    // writing this product. Any other answer falls through to the normal save below.
    if (FTag_ == TributosCategoria &&
        prompt().ask(QStringLiteral("Confirma a atualização dos tributos?"), QStringLiteral("ATENÇÃO"), PromptButtons::SimNao,
                     PromptAnswer::Sim, PromptIcon::Pergunta) == PromptAnswer::Sim) {
        if (registro_.inteiro(s("cat_001")) <= 0) {
            recusa(QStringLiteral("Favor informar a categoria."), s("cat_001"));
            return ResultadoSalva::Recusado;
        }
        AtualizaTributosPorCategoria(registro_.inteiro(s("cat_001")), registro_.valores());
        return ResultadoSalva::TributosAtualizados;
    }
    if (registro_.logico(s("b_venda_atacado"))) {
        if (registro_.inteiro(s("quantidade_atacado")) <= 0) {
            recusa(QStringLiteral("Favor informar quantidade maior que zero(0)."), s("quantidade_atacado"));
            return ResultadoSalva::Recusado;
        }
        // Written as a negated comparison, so a value that is not a number is refused along with
        // zero and negative ones.
        if (!(registro_.numero(s("valor_atacado")) > 0.0)) {
            recusa(QStringLiteral("Favor informar valor atacado maior que zero(0)."), s("valor_atacado"));
            return ResultadoSalva::Recusado;
        }
    }
    if (registro_.vazio(s("cat_001"))) {
        recusa(QStringLiteral("Favor informar a categoria."), s("cat_001"));
        return ResultadoSalva::Recusado;
    }
    // Comes before the checks and the write, so that the calculated price is part of what grava
    // compares and stores.
    derivaPrecoIfood();
    if (!checaAntesDeGravar() || !grava())
        return ResultadoSalva::Recusado;
    // Must run before abre, which clears the list of changed size names; in the other order they
    // would be lost.
    gravaNomesTamanho();
    // Reading the product again makes the stored row the new baseline in lidos_. The signal
    // follows, so its receivers find the record already up to date.
    abre(idMaterial_);
    Q_EMIT salvo(idMaterial_);
    return ResultadoSalva::Gravado;
}

bool CadastroProduto::checaAntesDeGravar()
{
    // Runs first because it can empty a repeated code on a new product. It accepts an empty code,
    // which the next check then refuses.
    if (!RegraCodigo())
        return false;
    if (registro_.vazio(s("mat_004")))
        return recusa(QStringLiteral("Favor informar um código de referência."), s("mat_004"));
    if (registro_.vazio(s("mat_003")))
        return recusa(QStringLiteral("Favor informar a Descrição."), s("mat_003"));
    // The legacy code is never typed here; an empty one is no code and matches nothing.
    const QString legado = registro_.texto(s("mat_002")).trimmed();
    if (!legado.isEmpty()) {
        QString outro;
        const bool edicao = registro_.estado() == EstadoRegistro::Editando;
        db::Params params = daEmpresa(s("legado"), legado);
        // An edited product must not be found as its own duplicate; a new one has no id to leave
        // out, so -1 is used.
        params.set(s("id"), edicao ? registro_.inteiro(s("mat_001")) : -1);
        if (BuscaCampo(outro,
                       s("select mat_001 from materiais where emp_001 = :emp and trim(mat_002) = :legado "
                         "   and mat_001 <> :id limit 1"),
                       {}, false, params))
            return recusa(QStringLiteral("Esse Material já foi cadastrado."), s("mat_002"));
    }
    // Tests for null, so a price of zero is accepted.
    if (registro_.valor(s("mat_008")).isNull())
        return recusa(QStringLiteral("Favor informar um Valor Unitário."), s("mat_008"));
    if (registro_.vazio(s("uni_001")))
        return recusa(QStringLiteral("Favor informar uma Unidade."), s("uni_001"));
    if (registro_.vazio(s("id_setor")))
        return recusa(QStringLiteral("Favor informar o setor."), s("id_setor"));
    return true;
}

bool CadastroProduto::grava()
{
    db::Connection& conexao = db::mainConnection();
    if (registro_.estado() == EstadoRegistro::Editando) {
        // only what was changed here: a price, cost or state another terminal wrote since
        // the product was opened stays
        LinhaEditada linha;
        linha.tabela = s("materiais");
        // The key comes from the values as read, so it names the row that was opened whatever the
        // record holds now.
        linha.chaves = {{s("mat_001"), lidos_.value(s("mat_001"))}, {s("emp_001"), RecProj.iEmp}};
        linha.colunas = colunasGravadas();
        linha.lidos = lidos_;
        linha.atuais = registro_.valores();
        linha.legendas = legendasProduto();
        linha.atribuicoesExtras = s("usu_001_2 = :usu_001_2, dat_001_2 = localtimestamp(0)");
        linha.paramsExtras = {{s("usu_001_2"), RecProj.iUsuario}};
        // Giving up is the one result that counts as a refusal; the others let Salva go on to the
        // size names and the reopening.
        return gravaAlteracoes(conexao, linha).resultado != ResultadoGravacao::Desistiu;
    }
    db::Params params;
    for (const QString& coluna : colunasGravadas())
        params.set(coluna, registro_.valor(coluna));
    params.set(s("emp_001"), RecProj.iEmp);
    // Written once, at insertion. They are missing from colunasGravadas, so a later edit leaves
    // the creation user and date as they are.
    const QStringList novos{s("mat_009"), s("mat_017"), s("mat_020"), s("usu_001_1"), s("dat_001_1")};
    for (const QString& coluna : novos)
        params.set(coluna, registro_.valor(coluna));
    const QStringList colunas = colunasGravadas() + novos;
    QStringList valores;
    // Placeholders are built from the column names, so "mat_003" becomes ":mat_003". The same list
    // gives the columns and the values, which keeps both in the same order.
    for (const QString& coluna : colunas)
        valores.append(QLatin1Char(':') + coluna);
    // The id is known only inside the callback, which puts it in params before both inserts use
    // it. Storing the result in idMaterial_ lets Salva reopen the new product.
    idMaterial_ = InsereComNovoId(s("materiais"), s("mat_001"), RecProj.iEmp, s("emp_001"), [&](int id) {
        params.set(s("mat_001"), id);
        // The first balance row of the product, in its own sector, before the product row.
        conexao.exec(s("insert into setor_estoque_material (id_material, id_setor, id_empresa, quantidade) "
                       "values (:mat_001, :id_setor, :emp_001, 0.0)"),
                     params);
        conexao.exec(s("insert into materiais (mat_001, emp_001, ") + colunas.join(s(", ")) + s(") values (:mat_001, :emp_001, ") +
                         valores.join(s(", ")) + s(")"),
                     params);
    });
    return true;
}

void CadastroProduto::Excluir()
{
    if (!registro_.temRegistro() || !permiteCadastroProdutos())
        return;
    ExcluiOuInativa({s("materiais"), s("mat_001"), registro_.inteiro(s("mat_001")), s("emp_001"), s("sit_001")});
    // The record is closed whether the product was deleted or only made inactive, since what is on
    // screen may no longer match the table.
    registro_.fecha();
}

// Keeps cost, margin and price in step: 'P' gets the price from the margin, 'V' the margin from
// the price, and 'C' renews the recipe cost and then does 'P'. An empty result from a formula
// leaves the column unchanged.
void CadastroProduto::CalculaMargem(QChar tipo)
{
    if (!registro_.emEdicao())
        return;
    // Setting a value below comes back here through aoAlterarValor. With 'P', the new mat_008
    // starts RegraPreco, whose 'V' call ends at this test, so the margin just used is not
    // calculated again from the rounded price.
    if (bDescCalculado) {
        bDescCalculado = false;
        return;
    }
    bDescCalculado = true;
    auto composicao = [this] {
        return ComposicaoPreco{registro_.numero(s("mat_012")), registro_.numero(s("mat_006")),
                               registro_.numero(s("mat_008")), registro_.numero(s("mat_018"))};
    };
    auto atualizaPrazo = [this] {
        if (const auto prazo = precoAPrazo(registro_.numero(s("mat_008")), margemPrazo_))
            registro_.setValor(s("valor_tabela2"), *prazo);
    };
    if (tipo == QLatin1Char('P')) {
        if (const auto preco = precoPelaMargem(composicao()))
            registro_.setValor(s("mat_008"), *preco);
    } else if (tipo == QLatin1Char('V')) {
        if (const auto margem = margemPeloPreco(composicao()))
            registro_.setValor(s("mat_018"), *margem);
    } else if (tipo == QLatin1Char('C')) {
        // No rule in aoAlterarValor listens to mat_006, so the price has to be recalculated
        // explicitly in this branch.
        registro_.setValor(s("mat_006"), ObterCustoComposicao(registro_.inteiro(s("mat_001"))));
        atualizaPrazo();
        // Cleared before the nested call, which would otherwise take itself for an echo and return
        // without calculating the price.
        bDescCalculado = false;
        CalculaMargem(QLatin1Char('P'));
        return;
    }
    atualizaPrazo();
    // Cleared here too, for the case where no value changed and no nested call reset the flag.
    bDescCalculado = false;
}

// Follows a new price, typed or calculated: the margin is derived from it, and the price is copied
// to the default size and the platform price. Those copies start no further rule, as
// aoAlterarValor does not react to their columns.
void CadastroProduto::RegraPreco()
{
    CalculaMargem(QLatin1Char('V'));
    bDescCalculado = false;
    const QVariant preco = registro_.valor(s("mat_008"));
    const QString campoTamanho = campoPrecoTamanho(registro_.texto(s("tamanho_padrao")));
    if (!campoTamanho.isEmpty())
        registro_.setValor(campoTamanho, preco);
    // A provisional value: at saving, derivaPrecoIfood applies the company's percentage unless
    // b_ignora_porcent is set.
    registro_.setValor(s("valor_ifood"), preco);
}

// Looks for another product of the company with the same code, ignoring case and outer spaces, so
// "ab1" collides with " AB1". Runs when the code changes and again before the save.
bool CadastroProduto::RegraCodigo()
{
    const QString codigo = registro_.texto(s("mat_004")).trimmed();
    if (codigo.isEmpty())
        return true;
    const bool edicao = registro_.estado() == EstadoRegistro::Editando;
    db::Params params = daEmpresa(s("codigo"), codigo);
    params.set(s("id"), edicao ? registro_.inteiro(s("mat_001")) : -1);
    const db::Result outro = db::mainConnection().exec(
        s("select mat_001, mat_003 from materiais "
          " where emp_001 = :emp and upper(trim(mat_004)) = upper(:codigo) and mat_001 <> :id "
          " order by mat_001 limit 1"),
        params);
    if (outro.rowCount() == 0)
        return true;
    informar(QStringLiteral("Este código já foi cadastrado para o produto: ") + QLatin1Char('\n') + outro.text(0, 0) +
             s(" - ") + outro.text(0, 1));
    // A new product loses the repeated code at once. An edited one keeps what was typed, and the
    // false result blocks the save.
    if (registro_.estado() == EstadoRegistro::Inserindo) {
        // This change calls RegraCodigo again through aoAlterarValor; the empty code makes that
        // call return at its start, so it ends there.
        registro_.setValor(s("mat_004"), QString());
        Q_EMIT focaCampo(s("mat_004"));
    }
    return false;
}

// Returns the state that holds afterwards, not the one asked for. If the user unticks an active
// product and answers no, the result is true and the caller can tick its mark again.
bool CadastroProduto::AlteraSituacao(bool marcado)
{
    if (registro_.emEdicao()) {
        const bool ativo = registro_.inteiro(s("sit_001")) == situacao::kAtivo;
        if (marcado && !ativo)
            registro_.setValor(s("sit_001"), situacao::kAtivo);
        else if (!marcado && ativo &&
                 perguntarSimNao(QStringLiteral("Deseja realmente inativar o produto? Se inativar não será possível "
                                                "fazer venda nesse produto.")))
            registro_.setValor(s("sit_001"), situacao::kInativo);
    }
    return registro_.inteiro(s("sit_001")) == situacao::kAtivo;
}

QString CadastroProduto::legendaSituacao() const
{
    if (registro_.estado() == EstadoRegistro::Inserindo && registro_.inteiro(s("sit_001")) == situacao::kAtivo)
        return QStringLiteral("Produto ativo");
    return registro_.inteiro(s("sit_001")) == situacao::kAtivo ? QStringLiteral("Produto Ativo")
                                                              : QStringLiteral("Produto Inativo");
}

void CadastroProduto::IniciaTributosCategoria()
{
    registro_.edita();
    // edita may leave the record out of edit state, so the category is set only after checking it.
    if (registro_.emEdicao())
        registro_.setValor(s("cat_001"), categorias.isEmpty() ? QVariant() : categorias.first().codigo);
}

bool CadastroProduto::nomesTamanhoEditaveis() const
{
    return registro_.estado() == EstadoRegistro::Editando;
}

void CadastroProduto::setNomeTamanho(const QString& campo, const QString& nome)
{
    // An unchanged name is ignored, so it does not enter the list and does not cause a write.
    if (!nomesTamanhoEditaveis() || !kColunasTamanho.contains(campo) || nomesTamanho_.value(campo).toString() == nome)
        return;
    nomesTamanho_.insert(campo, nome);
    if (!nomesTamanhoAlterados_.contains(campo))
        nomesTamanhoAlterados_ << campo;
}

void CadastroProduto::leNomesTamanho()
{
    nomesTamanho_.clear();
    const db::Result r = db::mainConnection().exec(
        s("select tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra from desc_tamanho_material "
          " where id_empresa = :emp"),
        {{s("emp"), RecProj.iEmp}});
    // A company without a row gets a null entry for each size column, so later lookups find the
    // key.
    for (int c = 0; c < kColunasTamanho.size(); ++c)
        nomesTamanho_.insert(kColunasTamanho[c], r.rowCount() ? r.value(0, c) : QVariant());
    tamanhos = listaTamanhos();
}

void CadastroProduto::gravaNomesTamanho()
{
    // Besides saving a query, this keeps the update list below from being empty, which would make
    // the statement invalid.
    if (nomesTamanhoAlterados_.isEmpty())
        return;
    db::Params params{{s("emp"), RecProj.iEmp}};
    for (const QString& coluna : kColunasTamanho)
        params.set(coluna, nomesTamanho_.value(coluna));
    // the column names come from the fixed list of size columns only
    QStringList alteracoes;
    // The insert carries all five names for a company without a row, but an existing row takes
    // just the changed ones. Changing tamanho_g gives "tamanho_g = excluded.tamanho_g", so a name
    // another terminal wrote in tamanho_p stays.
    for (const QString& coluna : kColunasTamanho)
        if (nomesTamanhoAlterados_.contains(coluna))
            alteracoes << s("%1 = excluded.%1").arg(coluna);
    db::mainConnection().exec(
        s("insert into desc_tamanho_material (id_empresa, tamanho_p, tamanho_m, tamanho_g, tamanho_gg, tamanho_extra) "
          "values (:emp, :tamanho_p, :tamanho_m, :tamanho_g, :tamanho_gg, :tamanho_extra) "
          "on conflict (id_empresa) do update set ") + alteracoes.join(s(", ")),
        params);
    nomesTamanhoAlterados_.clear();
    leNomesTamanho();
    Q_EMIT tamanhosAlterados();
}

std::optional<IngredienteReceita> CadastroProduto::BuscaIngrediente(const QString& codigo)
{
    bool numero = false;
    const int id = codigo.trimmed().toInt(&numero);
    // An empty code means nothing was entered and returns quietly; a text such as "12a" fails the
    // conversion and gets the message and the focus.
    if (codigo.trimmed().isEmpty())
        return std::nullopt;
    auto ingrediente = numero ? BuscaIngredienteReceita(id) : std::nullopt;
    if (!numero)
        informar(QStringLiteral("Item não encontrado!"));
    if (!ingrediente)
        Q_EMIT focaCampo(s("id_composicao"));
    return ingrediente;
}

bool CadastroProduto::InsereItemReceita(const std::optional<IngredienteReceita>& ingrediente, double quantidade)
{
    // An item belongs to a stored product id, so a product still being inserted cannot receive
    // one.
    if (registro_.estado() != EstadoRegistro::Editando || !permiteCadastroProdutos())
        return false;
    // The qualified name reaches the free function; the plain name would find this method, which
    // hides it.
    const ResultadoItemReceita r = cadastros::InsereItemReceita(registro_.inteiro(s("mat_001")), ingrediente, quantidade);
    if (r != ResultadoItemReceita::Inserido) {
        Q_EMIT focaCampo(r == ResultadoItemReceita::SemIngrediente ? s("id_composicao") : s("quantidade"));
        return false;
    }
    // The recipe changed in the database, so the cost is read again and the price follows it
    // before the window is told.
    CalculaMargem(QLatin1Char('C'));
    Q_EMIT receitaAlterada();
    Q_EMIT focaCampo(s("id_composicao"));
    return true;
}

bool CadastroProduto::ExcluiItemReceita(int id_composicao)
{
    // The conditions run from left to right, so the item is deleted only after the state and the
    // permission have been accepted.
    if (registro_.estado() != EstadoRegistro::Editando || !permiteCadastroProdutos() ||
        !cadastros::ExcluiItemReceita(registro_.inteiro(s("mat_001")), id_composicao))
        return false;
    CalculaMargem(QLatin1Char('C'));
    Q_EMIT receitaAlterada();
    return true;
}

void CadastroProduto::aoAlterarValor(const QString& campo)
{
    // Values set while loading must start no rule: opening a product would otherwise recalculate
    // its stored prices and run its lookups.
    if (carregando_ || !registro_.emEdicao())
        return;
    if (campo == QLatin1String("mat_008"))
        RegraPreco();
    else if (campo == QLatin1String("mat_012") || campo == QLatin1String("mat_018"))
        CalculaMargem(QLatin1Char('P'));
    else if (campo == QLatin1String("mat_004"))
        RegraCodigo();
    else if (campo == QLatin1String("id_setor"))
        leEstoqueSetor();
    else if (campo == QLatin1String("id_fornecedor"))
        leFornecedor();
    else if (campo == QLatin1String("ncm"))
        RegraNcm();
    else if (campo == QLatin1String("b_venda_atacado"))
        registro_.setValor(s("quantidade_atacado"), 0);
}

// Shows the balance of the newly chosen sector. The estoque column is not in colunasGravadas, so
// setting it does not change any balance when the product is saved.
void CadastroProduto::leEstoqueSetor()
{
    double estoque = 0.0;
    db::Params params = daEmpresa(s("setor"), registro_.valor(s("id_setor")));
    params.set(s("id"), registro_.inteiro(s("mat_001")));
    BuscaCampo(estoque,
               s("select coalesce(quantidade, 0.0) from setor_estoque_material "
                 " where id_material = :id and id_setor = :setor and id_empresa = :emp"),
               {}, false, params);
    registro_.setValor(s("estoque"), estoque);
}

void CadastroProduto::leFornecedor()
{
    if (registro_.vazio(s("id_fornecedor"))) {
        registro_.setValor(s("nome_fantasia"), QVariant());
        return;
    }
    // A supplier outside state 4 is treated like an unknown number, and both columns are emptied
    // below.
    QString nome;
    if (BuscaCampo(nome,
                   s("select nome_fantasia from fornecedor "
                     " where id_situacao = 4 and id_empresa = :emp and id_fornecedor = :id"),
                   QStringLiteral("Fornecedor"), true, daEmpresa(s("id"), registro_.inteiro(s("id_fornecedor"))))) {
        registro_.setValor(s("nome_fantasia"), nome);
        return;
    }
    // Emptying the supplier calls this method again through aoAlterarValor; that call takes the
    // empty branch above and ends.
    registro_.setValor(s("id_fornecedor"), QVariant());
    registro_.setValor(s("nome_fantasia"), QVariant());
}

// Accepts an NCM found in table ibpt and proposes a CEST for it. An unknown one is emptied, which
// starts the rule once more and ends at the empty test.
void CadastroProduto::RegraNcm()
{
    const QString ncm = registro_.texto(s("ncm")).trimmed();
    if (ncm.isEmpty())
        return;
    QString existe;
    if (!BuscaCampo(existe, s("select ncm from ibpt where ncm = :ncm limit 1"), {}, false, {{s("ncm"), ncm}})) {
        avisar(QStringLiteral("NCM não encontrado!"));
        registro_.setValor(s("ncm"), QVariant());
        return;
    }
    QString cest;
    // When an NCM has several CEST codes the first in code order is taken; when it has none the
    // present cest is kept.
    if (BuscaCampo(cest, s("select cest_codigo from cest where ncm_codigo = :ncm order by cest_codigo limit 1"),
                   QStringLiteral("CEST para o NCM informado"), true, {{s("ncm"), ncm}}))
        registro_.setValor(s("cest"), cest);
}

}  // namespace qvx::cadastros
