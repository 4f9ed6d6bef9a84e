#pragma once
// Every selling screen can open: the restaurant's menu with a unit, this terminal's open cash
// session, a delivery customer in a district with its fee, the restaurant's services, and the
// cashier CAIXA (user 7) logged in with every screen's access.

#include "platform/environment.h"
#include "restaurant/servicos.h"
#include "restaurante_fixture.h"
#include "shell/rec_proj.h"

namespace qvx::teste {

class TelasDeVenda : public Restaurante {
protected:
    void SetUp() override
    {
        Restaurante::SetUp();
        environment::setComputerName(QStringLiteral("CAIXA01"));
        RecProj.iEmp = 1;
        RecProj.iUsuario = 7;
        RecProj.sUsuario = QStringLiteral("CAIXA");
        RecProj.iIDCaixa = 1;
        test::execSql(QStringLiteral(
            "insert into unidades (uni_001, emp_001, uni_002, uni_003) values (1, 1, 'UNIDADE', 'UN');"
            "update materiais set uni_001 = 1 where emp_001 = 1;"
            "insert into caixa (id_caixa, id_empresa, valor_inicial, id_usuario, id_situacao, terminal) values "
            "  (1, 1, 0, 7, 4, 'CAIXA01');"
            "insert into bairro (bai_001, emp_001, bai_002, bai_003) values (1, 1, 'CENTRO', 7.50);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, bai_001, cep_004, cep_003, cli_008) values "
            "  (2, 1, 'MARIA DA SILVA', 'MARIA DA SILVA', 1, 'RUA DAS FLORES', 'CENTRO', '120');"));
        todosOsDireitos();
        restaurante::registrarServicos();
    }
    void TearDown() override { environment::resetComputerName(); }

    // Every access of the selling screens, the user active, and every sale closed.
    static void todosOsDireitos()
    {
        test::execSql(QStringLiteral(
            "update usuarios set sit_001 = 4, dat_001_3 = null, b_acesso_venda_touch = true, "
            "  b_acesso_venda_mesa = true, b_acesso_venda_comanda = true, b_acesso_venda_pdv = true, "
            "  b_acesso_venda_balcao = true, b_acesso_venda_delivery = true, b_acesso_caixa = true, "
            "  b_reabrir_mesa_comanda = true "
            "where usu_001 = 7;"
            "update venda set sit_001 = 1 where sit_001 <> 1;"));
    }
};

}  // namespace qvx::teste
