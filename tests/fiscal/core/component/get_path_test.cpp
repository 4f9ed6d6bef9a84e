/*
 * Checks the folder paths that GetPath and the two download methods build below PathSalvar, and
 * that the folders then exist on disk. SetUp points PathSalvar at an xml folder inside the test
 * folder, and each test sets switches before it asks for a path. The first call that finds a
 * switch on fills OrdenacaoPath, and later calls follow that list, so a kind of folder switched on
 * afterwards is left out.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "componente_teste.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/component/qvx_dfe_exception.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

class GetPath : public test::PastaDoPrograma {
protected:
    void SetUp() override
    {
        PastaDoPrograma::SetUp();
        componente = CriarComponente<test::TComponenteTeste>();
        arquivos().SetPathSalvar(caminho("xml"));
    }

    TArquivosConf& arquivos() { return componente->Configuracoes().Arquivos(); }

    const TDateTime dia14DeMarco = EncodeDate(2024, 3, 14);
    std::unique_ptr<test::TComponenteTeste> componente;
};

TEST_F(GetPath, FoldersOfTheSwitches)
{
    struct Caso {
        const char* nome;
        bool ano, mes, dia, cnpj, modelo, literal;
        std::string esperado;  // under `xml`
    };
    // Year and month share one folder unless the year has its own: 202403 with the month alone,
    // 2024/03 with both. With no switch on, the result is the base folder with its closing slash.
    const Caso casos[] = {
        {"nenhuma", false, false, false, false, false, false, "xml/"},
        {"só o mês", false, true, false, false, false, false, "xml/202403"},
        {"ano e mês", true, true, false, false, false, false, "xml/2024/03"},
        {"dia, que liga o mês", false, false, true, false, false, false, "xml/202403/14"},
        {"ano e dia", true, false, true, false, false, false, "xml/2024/03/14"},
        {"só o ano", true, false, false, false, false, false, "xml/2024"},
        {"CNPJ antes da data", false, true, false, true, false, false, "xml/11222333000181/202403"},
        {"modelo", false, false, false, false, true, false, "xml/NFCe"},
        {"tudo", true, true, true, true, true, true, "xml/11222333000181/NFCe/2024/03/14/Evento"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new component for each case, because OrdenacaoPath filled by one case would still rule
        // the next.
        auto conf = CriarComponente<test::TComponenteTeste>();
        auto& a = conf->Configuracoes().Arquivos();
        a.SetPathSalvar(caminho("xml"));
        a.SepararPorAno = c.ano;
        a.SetSepararPorMes(c.mes);
        // Set after the month on purpose: in the day-only case the line above has just turned the
        // month off, and 202403/14 shows that the day turns it on again.
        a.SetSepararPorDia(c.dia);
        a.SepararPorCNPJ = c.cnpj;
        a.SepararPorModelo = c.modelo;
        a.AdicionarLiteral = c.literal;
        const std::string pasta = a.GetPath("", "Evento", "11.222.333/0001-81", dia14DeMarco, "NFCe");
        EXPECT_EQ(pasta, caminho(c.esperado));
        EXPECT_TRUE(fs::is_directory(pasta));
    }
}

TEST_F(GetPath, TheOrderIsFixedAtTheFirstCall)
{
    arquivos().SetSepararPorMes(true);
    EXPECT_EQ(arquivos().GetPath("", "", "", dia14DeMarco), caminho("xml/202403"));
    arquivos().SepararPorCNPJ = true;  // too late: the order holds only the date
    EXPECT_EQ(arquivos().GetPath("", "", "11222333000181", dia14DeMarco), caminho("xml/202403"));
    ASSERT_EQ(arquivos().OrdenacaoPath().size(), 1u);
    EXPECT_EQ(arquivos().OrdenacaoPath()[0].GetDisplayName(), "Data");
}

TEST_F(GetPath, AnOrderSetByTheCallerIsUsedAsGiven)
{
    arquivos().SetSepararPorMes(true);
    // SepararPorCNPJ stays off here, yet the CNPJ folder appears and follows the date: a list that
    // is already filled wins over the switches. opNenhum adds no folder.
    arquivos().OrdenacaoPath() = {{opData}, {opNenhum}, {opCNPJ}};
    EXPECT_EQ(arquivos().GetPath("", "", "11222333000181", dia14DeMarco), caminho("xml/202403/11222333000181"));
}

TEST_F(GetPath, AnEmptyOrderIsFilledAgainLater)
{
    // No switch is on, so the list stays empty and the next call builds it anew.
    EXPECT_EQ(arquivos().GetPath("", "", "", dia14DeMarco), caminho("xml/"));
    arquivos().SepararPorAno = true;
    EXPECT_EQ(arquivos().GetPath("", "", "", dia14DeMarco), caminho("xml/2024"));
}

TEST_F(GetPath, TheLiteralIsNotAddedTwice)
{
    arquivos().AdicionarLiteral = true;
    // The literal is compared with the whole last folder name, not with the end of the text:
    // SemEvento ends in Evento but still gets the extra folder. A base that already ends in the
    // literal comes back unchanged, closing slash included.
    const std::pair<std::string, std::string> casos[] = {
        {caminho("eventos/Evento"), caminho("eventos/Evento")},
        {caminho("eventos/Evento/"), caminho("eventos/Evento/")},
        {caminho("eventos/SemEvento"), caminho("eventos/SemEvento/Evento")},
        {caminho("eventos"), caminho("eventos/Evento")},
    };
    for (const auto& [base, esperado] : casos)
        EXPECT_EQ(arquivos().GetPath(base, "Evento", "", dia14DeMarco), esperado) << base;
    EXPECT_EQ(arquivos().GetPath(caminho("eventos"), "", "", dia14DeMarco), caminho("eventos"));
}

TEST_F(GetPath, ModelAndCnpjComeFromTheComponentWhenNotGiven)
{
    arquivos().SepararPorModelo = true;
    arquivos().SepararPorCNPJ = true;
    // No certificate with the base back end: no CNPJ folder; the model is the component's.
    EXPECT_EQ(arquivos().GetPath("", "", "", dia14DeMarco), caminho("xml/NFe"));
}

TEST_F(GetPath, NoDateMeansNow)
{
    // A fixed clock makes the expected folder independent of the day the test runs.
    RelogioDFe::definir([] { return EncodeDateTime(2025, 11, 2, 23, 59); });
    arquivos().SetSepararPorDia(true);
    EXPECT_EQ(arquivos().GetPath("", ""), caminho("xml/202511/02"));
}

TEST_F(GetPath, DownloadFolders)
{
    auto& download = arquivos().DownloadDFe();
    download.SepararPorNome = true;
    arquivos().AdicionarLiteral = true;
    // The name loses its spaces, ampersand and dot to become one folder name, and Down is the
    // literal of downloads.
    EXPECT_EQ(arquivos().GetPathDownload("Loja & Cia. 2", "", dia14DeMarco), caminho("xml/LojaCia2/Down"));
    EXPECT_EQ(download.PathDownload, caminho("xml/"));
    const std::string evento = arquivos().GetPathDownloadEvento(teCancelamento, "", "", dia14DeMarco);
    EXPECT_EQ(evento, caminho("xml/Evento/Cancelamento"));
    EXPECT_TRUE(fs::is_directory(evento));
}

TEST_F(GetPath, AFolderThatCannotBeCreatedIsAnError)
{
    // A plain file takes the place of the parent folder, so sub cannot be created below it.
    gravar("arquivo", "não é pasta");
    EXPECT_THROW(arquivos().GetPath(caminho("arquivo/sub"), ""), EQvxDFeException);
}

}  // namespace
}  // namespace qvx
