#pragma once
// A company with what the stock screens move: sectors 1 ESTOQUE PRINCIPAL, 2 COZINHA and
// 3 BAR; products 1 "REF" (sector 1, cost 4, price 6) and 2 "SUCO" (sector 2) to 4;
// ingredients 1 QUEIJO ("QJ") and 2 PRESUNTO ("PR"); supplier 1 active and 2 inactive; the
// logged user 7 CAIXA, who may move stock, and user 8 GERENTE (password "g"), who may
// adjust and transfer it.

#include <QLineEdit>
#include <QTest>

#include "registers/formularios.h"
#include "shell/rec_proj.h"
#include "shell/users/frm_confirmacao_senha.h"
#include "shell/users/senha_hash.h"

namespace qvx::cadastros::teste {

class Estoque : public Formulario {
protected:
    void SetUp() override
    {
        Formulario::SetUp();
        test::execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "insert into categoria (cat_001, emp_001, cat_002) values (1, 1, 'BEBIDAS');"
            "insert into setor_estoque (id_setor, id_empresa, descricao) values (2, 1, 'COZINHA'), (3, 1, 'BAR');"
            "insert into materiais (mat_001, emp_001, mat_004, mat_003, cat_001, uni_001, id_setor, mat_008, mat_012) "
            "  values (1, 1, 'REF', 'REFRIGERANTE', 1, 1, 1, 6, 4), (2, 1, 'SUCO', 'SUCO DE UVA', 1, 1, 2, 8, 5), "
            "         (3, 1, 'AGUA', 'AGUA MINERAL', 1, 1, 1, 3, 1), (4, 1, 'CHA', 'CHA GELADO', 1, 1, 1, 5, 2);"
            "insert into composicao (id_composicao, id_empresa, descricao, codigo_ref, valor_custo, id_unidade, id_setor) "
            "  values (1, 1, 'QUEIJO', 'QJ', 30, 1, 2), (2, 1, 'PRESUNTO', 'PR', 20, 1, 2);"
            "insert into fornecedor (id_fornecedor, id_empresa, nome_fantasia, id_situacao) "
            "  values (1, 1, 'DISTRIBUIDORA', 4), (2, 1, 'ANTIGO', 3);"
            "delete from usuarios;"
            "insert into usuarios (usu_001, usu_002, usu_003, sit_001, b_alteracao_estoque) values (7, 'CAIXA', 'caixa', 4, true);"));
        test::testConnection().exec(
            QStringLiteral("insert into usuarios (usu_001, usu_002, usu_003, usu_004, sit_001, "
                           "b_permite_transferencia_estoque) values (8, 'GERENTE', 'gerente', :hash, 4, true)"),
            {{"hash", geraHashSenha("g", 1000)}});
    }

    // The manager identifies himself in the next identify dialog.
    void gerenteConfirma()
    {
        modal_.answerAs<TfrmConfirmacaoSenha>([](TfrmConfirmacaoSenha& c) {
            c.edUsuario->setText(QStringLiteral("gerente"));
            c.edSenha->setText(QStringLiteral("g"));
            c.btConfirmaClick();
        });
    }

    static void saldo(int produto, int setor, double quantidade)
    {
        test::testConnection().exec(QStringLiteral("insert into setor_estoque_material (id_material, id_setor, id_empresa, "
                                                   "quantidade) values (:p, :s, 1, :q)"),
                                    {{"p", produto}, {"s", setor}, {"q", quantidade}});
    }
    static double saldoDe(int produto, int setor)
    {
        return test::numero(QStringLiteral("select coalesce(sum(quantidade), 0) from setor_estoque_material "
                                           "where id_material = :p and id_setor = :s and id_empresa = 1"),
                            {{"p", produto}, {"s", setor}});
    }
    // A value typed into an edit, then the edit left.
    static void digita(QLineEdit* edit, const QString& valor)
    {
        edit->setText(valor);
        edit->setModified(true);
        Q_EMIT edit->editingFinished();
    }

    // Fails every insert of a product movement that satisfies `condicao` (on new), until dropped.
    static void falhaMovimentoQuando(const QString& condicao)
    {
        test::execSql(QStringLiteral("create function falha_movimento() returns trigger language plpgsql as "
                                     "$$ begin raise exception 'disco cheio'; end $$;"
                                     "create trigger falha_movimento before insert on movimentoestoque for each row "
                                     "when (%1) execute function falha_movimento()")
                          .arg(condicao));
    }
    static void semFalha()
    {
        test::execSql(QStringLiteral("drop trigger falha_movimento on movimentoestoque; drop function falha_movimento()"));
    }
};

}  // namespace qvx::cadastros::teste
