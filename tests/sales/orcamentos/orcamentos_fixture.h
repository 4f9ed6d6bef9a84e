/*
 * Refills the database with a small known set of rows before each quote test and offers a shortcut
 * for writing quotes in states the program would take several steps to reach. Derived fixtures
 * that override SetUp must call this one first, since their own rows and quotes refer to the
 * companies, users and products stored here.
 */
#pragma once
// Companies, a seller, the platform user, customers and products for the quote tests.

#include <gtest/gtest.h>

#include "shell/rec_proj.h"
#include "support/dados_negocio.h"
#include "support/test_database.h"

namespace qvx::test {

class OrcamentosFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        testConnection();
        empresasLimpas();
        // Must name the user inserted below with id 100, who is not flagged as a seller; user 7
        // is.
        RecProj.iVendedorIfood = 100;
        // Customer 1 and product code "100" exist in both companies, so a query that forgets the
        // company finds the wrong row. The names with % and _ contain LIKE wildcards, and FEIJAO
        // has a wholesale price of 0.
        execSql(QStringLiteral(
            "delete from usuarios;"
            "insert into usuarios (usu_001, usu_002, usu_003, b_funcao_vendedor) values "
            "  (7, 'JOAO VENDEDOR', 'JOAO', true), (100, 'IFOOD', 'IFOOD', false);"
            "insert into clientes (cli_001, emp_001, cli_002, cli_003, limite_credito) values "
            "  (1, 1, 'MARIA SILVA', 'MARIA SILVA', 500), (2, 1, 'PADARIA D''AVILA 100%', 'PADARIA D''AVILA 100%', 0),"
            "  (3, 1, 'ANA_BEATRIZ', 'ANA_BEATRIZ', 0), (1, 2, 'OUTRA MARIA', 'OUTRA MARIA', 0);"
            "insert into materiais (mat_001, emp_001, mat_003, mat_004, mat_008, valor_tabela2, valor_atacado) values "
            "  (1, 1, 'ARROZ TIPO 1 PACOTE CINCO QUILOS', '100', 100, 110, 90),"
            "  (2, 1, 'FEIJAO', '200', 50, 55, 0),"
            "  (1, 2, 'ARROZ', '100', 1, 1, 1);"));
    }

    // A quote row written straight, as another terminal or the platform's program would.
    static void orcamento(int id, int empresa, int cliente, int usuario, int situacao, const char* tipo,
                          const char* validade, const char* status = "A")
    {
        // The date is 10:00 plus id minutes, so quote 5 is dated 10:05 and ids sort like dates. A
        // null tipo or validade is stored as SQL NULL.
        testConnection().exec(
            QStringLiteral("insert into orcamento (id_orcamento, id_empresa, id_cliente, id_usuario, id_situacao, "
                           "tipo_fechamento, data, data_validade, status_ifood, valor_total) values "
                           "(:id, :empresa, :cliente, :usuario, :situacao, :tipo, "
                           "timestamp '2026-03-10 10:00' + make_interval(mins => :id::int), :validade, :status, 10)"),
            {{"id", id},
             {"empresa", empresa},
             {"cliente", cliente},
             {"usuario", usuario},
             {"situacao", situacao},
             {"tipo", tipo ? QVariant(QString::fromLatin1(tipo)) : QVariant()},
             {"validade", validade ? QVariant(QString::fromLatin1(validade)) : QVariant()},
             {"status", QString::fromLatin1(status)}});
    }
};

}  // namespace qvx::test
