#pragma once
// The product register's record and rules, apart from its window: loading and the new
// record's defaults, the price arithmetic (CalculaMargem), the code rule, the checks and
// the save, the delete-or-inactivate, the status box, wholesale, sector, supplier and NCM
// lookups, the company's size names, the recipe and the category tax mode.
//
// Messages go through the prompt; where a check names a field, focaCampo tells the window
// which control to focus. Rules run only while the record is in edit or insert state.

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "registers/produtos/listas_cadastro.h"
#include "registers/produtos/preco_produto.h"
#include "registers/produtos/receita_produto.h"
#include "shell/forms/registro.h"

namespace qvx::cadastros {

// The product's size columns, from the smallest size on.
const QStringList& ColunasTamanho();

class CadastroProduto : public QObject {
    Q_OBJECT
public:
    enum Modo { Normal = 0, TributosCategoria = 1 };
    enum class ResultadoSalva { Gravado, TributosAtualizados, Recusado };

    // Reads the company's switches and the choice lists. The permission check belongs to
    // the window's factory.
    explicit CadastroProduto(int iTag = Normal, QObject* parent = nullptr);

    Registro& registro() { return registro_; }
    const Registro& registro() const { return registro_; }
    int FTag() const { return FTag_; }
    bool bNovoReg = false;

    // The product of the login company (0: none; the record set is then empty).
    void abre(int id_material);
    int idMaterial() const { return idMaterial_; }
    // The lists again (after a category or unit was added).
    void releListas();

    void Novo();
    void Editar();
    void Cancelar();
    ResultadoSalva Salva();
    void Excluir();

    // 'P' from cost and margin, 'V' from the price, 'C' from the recipe; see preco_produto.h.
    void CalculaMargem(QChar tipo);
    // False after "Este código já foi cadastrado para o produto: ..." when another product
    // of the company has the code; in insert state the code is then cleared.
    bool RegraCodigo();
    // The status box was ticked (true) or unticked; returns the tick it now shows.
    bool AlteraSituacao(bool marcado);
    QString legendaSituacao() const;

    // Category tax mode, as the window is shown: edit state and the first category.
    void IniciaTributosCategoria();

    // The company's size names (tamanho_p ... tamanho_extra), editable while an existing
    // product is in edit state and saved right after it.
    const QVariantMap& nomesTamanho() const { return nomesTamanho_; }
    bool nomesTamanhoEditaveis() const;
    void setNomeTamanho(const QString& campo, const QString& nome);

    // Recipe page, in edit state only: the ingredient lookup and the line changes, each
    // followed by the recipe cost (kind 'C').
    std::optional<IngredienteReceita> BuscaIngrediente(const QString& codigo);
    bool InsereItemReceita(const std::optional<IngredienteReceita>& ingrediente, double quantidade);
    bool ExcluiItemReceita(int id_composicao);

    MargemPrazo margemPrazo() const { return margemPrazo_; }
    bool ocultaReceita() const { return ramoAtividade_ == 1; }

    Lista unidades, categorias, setores, tamanhos;
    Lista origens, cstsIcms, csosns, cstsPis, cstsCofins, cfops;

signals:
    void focaCampo(const QString& campo);
    // After every save: the window refreshes the main window's product counts.
    void salvo(int id_material);
    void tamanhosAlterados();
    void receitaAlterada();

private:
    void aoAlterarValor(const QString& campo);
    void RegraPreco();
    void RegraNcm();
    void leEstoqueSetor();
    void leFornecedor();
    bool checaAntesDeGravar();
    void derivaPrecoIfood();
    // False when the user kept what another terminal wrote (nothing written, still in edit).
    bool grava();
    void gravaNomesTamanho();
    void leNomesTamanho();
    bool recusa(const QString& mensagem, const QString& campo);

    Registro registro_;
    int FTag_;
    int idMaterial_ = 0;
    bool bDescCalculado = false;
    bool carregando_ = false;
    MargemPrazo margemPrazo_;
    int ramoAtividade_ = 0;
    QVariantMap nomesTamanho_;
    QVariantMap lidos_;  // the record as read, so a save writes only what changed here
    // the size captions changed here: a save writes only those, so another form's rename of
    // the others stands
    QStringList nomesTamanhoAlterados_;
};

}  // namespace qvx::cadastros
