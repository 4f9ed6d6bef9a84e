// The document tree: what a new document and a new item hold, the layout version texts on
// any locale, the owned lists, and deep copies that share nothing with their source.
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "fiscal/nfe/model/nfe.h"

namespace qvx {
namespace {

// Builds NF-e document trees in memory and checks their defaults, version text, list handling and
// copies. preencher fills a tree and verificaPreenchido reads values back from one, so the two
// must be changed together; the copy tests fill a source, call Assign and check one side or the
// other. verificaVersoes holds the version cases and runs under the current locale and again under
// the comma locale that LocaleComVirgula installs. ItemContado counts its live instances to show
// when a list frees what it owns. Amounts come from valor, which takes the value of the parse
// directly, so it needs a literal that parses.
Amount valor(const char* texto) { return Amount::parse(texto).value(); }

TEST(DocumentoNFe, UmDocumentoNovo)
{
    // The tree is const, so the getters, sublists and counts read below must also work on a
    // document that cannot be changed.
    const TNFe nfe;
    EXPECT_EQ(nfe.infNFe.GetVersao(), 2.0);
    EXPECT_EQ(nfe.infNFe.GetVersaoStr(), "versao=\"2.00\"");
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nfe.Emit.EnderEmit.xPais, "BRASIL");
    EXPECT_EQ(nfe.Dest.EnderDest.cPais, 1058);
    EXPECT_EQ(nfe.Dest.EnderDest.xPais, "BRASIL");
    // The pickup and delivery places get no default country, unlike the issuer and the recipient:
    // code 0 and an empty name mean nothing was filled in.
    EXPECT_EQ(nfe.Retirada.cPais, 0);
    EXPECT_EQ(nfe.Retirada.xPais, "");
    EXPECT_EQ(nfe.Entrega.cPais, 0);
    EXPECT_EQ(nfe.Entrega.xPais, "");
    EXPECT_EQ(nfe.Emit.CRT, crtRegimeNormal);
    EXPECT_EQ(nfe.Ide.tpAmb, taProducao);
    EXPECT_EQ(nfe.Ide.tpEmis, teNormal);
    EXPECT_EQ(nfe.Ide.tpNF, tnEntrada);
    EXPECT_EQ(nfe.Ide.indPag, ipVista);
    EXPECT_EQ(nfe.Ide.finNFe, fnNormal);
    EXPECT_EQ(nfe.Transp.modFrete, mfContaEmitente);
    EXPECT_EQ(nfe.Total.ISSQNtot.cRegTrib, RTISSMicroempresaMunicipal);

    // Dates are "not set", not the clock's epoch.
    EXPECT_EQ(nfe.Ide.dEmi, DataHoraOrigem);
    EXPECT_EQ(nfe.Ide.dhCont, DataHoraOrigem);
    EXPECT_EQ(nfe.Avulsa.dPag, DataHoraOrigem);
    EXPECT_EQ(nfe.Total.ISSQNtot.dCompet, DataHoraOrigem);
    EXPECT_EQ(nfe.procNFe.dhRecbto, DataHoraOrigem);
    EXPECT_TRUE(nfe.Total.ICMSTot.vNF.isZero());

    // The lists exist from the start and are empty, so a caller can call New on them without
    // creating them first.
    EXPECT_EQ(nfe.Ide.NFref.Count(), 0);
    EXPECT_EQ(nfe.autXML.Count(), 0);
    EXPECT_EQ(nfe.Det.Count(), 0);
    EXPECT_EQ(nfe.Transp.Vol.Count(), 0);
    EXPECT_EQ(nfe.Transp.Reboque.Count(), 0);
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 0);
    EXPECT_EQ(nfe.pag.Count(), 0);
    EXPECT_EQ(nfe.InfAdic.obsCont.Count(), 0);
    EXPECT_EQ(nfe.InfAdic.obsFisco.Count(), 0);
    EXPECT_EQ(nfe.InfAdic.procRef.Count(), 0);
    EXPECT_EQ(nfe.cana.fordia.Count(), 0);
    EXPECT_EQ(nfe.cana.deduc.Count(), 0);
    EXPECT_TRUE(nfe.pag.vTroco.isZero());

    // An address made on its own starts empty; Brazil comes from the document.
    const TenderEmit endereco;
    EXPECT_EQ(endereco.cPais, 0);
    EXPECT_EQ(endereco.xPais, "");
}

TEST(DocumentoNFe, UmPagamentoNovoNaoTemIndicador)
{
    TNFe nfe;
    // New returns a reference to the item the list now holds, so the defaults are read in place
    // and the reference is good only while nfe keeps that item.
    const TpagCollectionItem& pagamento = nfe.pag.New();
    // A payment starts with ipNenhum, although the indPag of a new document's Ide starts with
    // ipVista; the two defaults are independent.
    EXPECT_EQ(pagamento.indPag, ipNenhum);
    EXPECT_EQ(pagamento.tPag, fpDinheiro);
    EXPECT_EQ(pagamento.tpIntegra, tiNaoInformado);
    EXPECT_EQ(pagamento.tBand, bcVisa);
}

TEST(DocumentoNFe, UmItemNovo)
{
    TNFe nfe;
    // Held as const because this part only reads defaults; the declaration further down is added
    // through Items(0), which gives access for writing.
    const TDetCollectionItem& item = nfe.Det.New();
    EXPECT_EQ(item.Prod.indEscala, ieNenhum);
    EXPECT_EQ(item.Prod.IndTot, itSomaTotalNFe);
    EXPECT_EQ(item.Prod.NVE.Count(), 0);
    EXPECT_EQ(item.Prod.DI.Count(), 0);
    EXPECT_EQ(item.Prod.detExport.Count(), 0);
    EXPECT_EQ(item.Prod.rastro.Count(), 0);
    EXPECT_EQ(item.Prod.med.Count(), 0);
    EXPECT_EQ(item.Prod.arma.Count(), 0);
    EXPECT_EQ(item.Prod.veicProd.tpOP, toVendaConcessionaria);
    EXPECT_EQ(item.Prod.veicProd.condVeic, cvAcabado);
    EXPECT_EQ(item.Imposto.ICMS.orig, oeNacional);
    // The two tax codes start differently: CST already holds cst00, while CSOSN starts at its own
    // empty value.
    EXPECT_EQ(item.Imposto.ICMS.CST, cst00);
    EXPECT_EQ(item.Imposto.ICMS.CSOSN, csosnVazio);
    EXPECT_EQ(item.Imposto.ICMS.modBCST, dbisPrecoTabelado);
    EXPECT_EQ(item.Imposto.IPI.CST, ipi00);
    EXPECT_EQ(item.Imposto.PIS.CST, pis01);
    EXPECT_EQ(item.Imposto.COFINS.CST, cof01);
    EXPECT_EQ(item.Imposto.ISSQN.cSitTrib, ISSQNcSitTribVazio);
    EXPECT_EQ(item.Imposto.ISSQN.indIncentivo, iiSim);
    EXPECT_EQ(item.Prod.vUnCom, 0.0);

    TDICollectionItem& declaracao = nfe.Det.Items(0).Prod.DI.New();
    EXPECT_EQ(declaracao.dDi, DataHoraOrigem);
    EXPECT_EQ(declaracao.tpViaTransp, tvMaritima);
    EXPECT_EQ(declaracao.tpIntermedio, tiContaPropria);
    EXPECT_EQ(declaracao.adi.Count(), 0);
}

TEST(DocumentoNFe, DescricaoDoCombustivel)
{
    // Each pair is a stored code and the text expected for it. One digit and two digits give the
    // same text, so "2" and "02" both become "02 - GASOLINA". An unknown number such as "19", a
    // letter or an empty text comes back unchanged. 4294967298 is 2^32 + 2: cut to 32 bits it
    // would become 2 and be wrongly described as GASOLINA.
    const std::pair<const char*, const char*> casos[] = {
        {"2", "02 - GASOLINA"}, {"02", "02 - GASOLINA"},          {"1", "01 - ALCOOL"},
        {"18", "18 - GASOLINA/ELETRICO"}, {"19", "19"},           {"X", "X"},
        {"", ""},               {"4294967298", "4294967298"},
    };
    for (const auto& [codigo, descricao] : casos) {
        TveicProd veiculo;
        veiculo.tpComb = codigo;
        EXPECT_EQ(veiculo.CombDescricao(), descricao) << codigo;
    }
}

// ---- Layout version ----------------------------------------------------------------------

void verificaVersoes()
{
    // Each case is the number stored, the number read back and the attribute text. Zero and
    // negative values read as 2.0, so SetVersao(-1) ends as versao="2.00". The text has two
    // decimals and a point, so 3.1 becomes "3.10".
    const std::tuple<double, double, const char*> casos[] = {
        {0, 2.0, "versao=\"2.00\""},   {-1, 2.0, "versao=\"2.00\""}, {2.0, 2.0, "versao=\"2.00\""},
        {3.1, 3.1, "versao=\"3.10\""}, {4.0, 4.0, "versao=\"4.00\""},
    };
    for (const auto& [guardada, lida, texto] : casos) {
        // A new object for each case, so a version left by the previous case cannot hide one that
        // was not stored.
        TInfNFe info;
        info.SetVersao(guardada);
        // Exact comparison of doubles works here because the expected value is the same literal
        // that was stored, or the fixed 2.0, with no arithmetic in between.
        EXPECT_EQ(info.GetVersao(), lida) << guardada;
        EXPECT_EQ(info.GetVersaoStr(), texto) << guardada;
    }
}

TEST(DocumentoNFe, TextoDaVersao) { verificaVersoes(); }

// A locale whose decimal separator is the comma, compiled into a temporary folder so that the
// test does not depend on the locales the machine has installed.
class LocaleComVirgula : public ::testing::Test {
protected:
    // Compiles the locale, points the C library at it and switches to it. A skip here stops the
    // test body from running, but TearDown still runs, so it has to cope with a setup that ended
    // halfway.
    void SetUp() override
    {
        // The process id keeps two runs of the tests at the same time from sharing, and then
        // deleting, one folder.
        pasta_ = std::filesystem::temp_directory_path() / ("qvx-locale-" + std::to_string(getpid()));
        std::filesystem::create_directories(pasta_);
        // The folder carries the locale's own name because setlocale looks for "pt_BR.UTF-8"
        // inside the directory given in LOCPATH.
        const std::string destino = (pasta_ / "pt_BR.UTF-8").string();
        // The command runs through fork and exec instead of a shell, so the path goes as one
        // argument and needs no quoting.
        const pid_t filho = fork();
        if (filho == 0) {
            execlp("localedef", "localedef", "-i", "pt_BR", "-f", "UTF-8", destino.c_str(), nullptr);
            // Reached only if execlp failed, for instance when localedef is not installed. _exit
            // ends the child without running exit handlers or flushing the output buffers copied
            // from the parent, which would print test output twice. The code 127 is not zero, so
            // the parent skips the test.
            _exit(127);
        }
        int estado = 0;
        // The order matters: waitpid needs a valid child, estado means something only after
        // waitpid succeeds, and WEXITSTATUS applies only to a child that ended normally.
        if (filho < 0 || waitpid(filho, &estado, 0) < 0 || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
            GTEST_SKIP() << "localedef não gerou o locale pt_BR (pacote locales ausente?)";
        // A null second argument only asks for the current locale. The answer is copied into a
        // string because a later setlocale call may overwrite the buffer it points to.
        anterior_ = std::setlocale(LC_ALL, nullptr);
        // Has to come before the setlocale call below, which reads LOCPATH to find the compiled
        // folder.
        setenv("LOCPATH", pasta_.c_str(), 1);
        if (!std::setlocale(LC_ALL, "pt_BR.UTF-8"))
            GTEST_SKIP() << "o locale pt_BR gerado não pôde ser ativado";
        // Confirms that the comma is really active; without it the version test could pass without
        // having tested anything.
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    void TearDown() override
    {
        // Removed before the old locale is restored, so that its name is no longer looked up in
        // the temporary folder.
        unsetenv("LOCPATH");
        // The name is still empty when SetUp skipped before saving it; the locale was not touched
        // then and there is nothing to restore.
        if (!anterior_.empty())
            std::setlocale(LC_ALL, anterior_.c_str());
        std::filesystem::remove_all(pasta_);
    }

private:
    std::filesystem::path pasta_;
    // Name of the locale in force before the switch; empty until SetUp has saved it.
    std::string anterior_;
};

// Same cases as TextoDaVersao: a formatter that followed the locale would write "2,00" here and
// fail.
TEST_F(LocaleComVirgula, TextoDaVersaoUsaPonto) { verificaVersoes(); }

// ---- Lists -------------------------------------------------------------------------------

struct ItemContado {
    // Shared by all instances, so the exact counts in the test hold only while no other
    // ItemContado is alive.
    static inline int vivos = 0;
    int valor = 0;
    ItemContado() { ++vivos; }
    // The copy constructor has to count too, because the destructor subtracts one for copies as
    // well; otherwise the total would drift below the real number.
    ItemContado(const ItemContado& outro) : valor(outro.valor) { ++vivos; }
    // Assignment creates no object, so it copies valor and leaves the count alone.
    ItemContado& operator=(const ItemContado&) = default;
    ~ItemContado() { --vivos; }
};

TEST(ListaDoDocumento, NewEAddAcrescentamNoFim)
{
    TNFe nfe;
    TautXMLCollectionItem& primeiro = nfe.autXML.Add();
    EXPECT_EQ(nfe.autXML.Count(), 1);
    // Comparing addresses, not contents, shows that Add returned the stored item itself and not a
    // copy of it.
    EXPECT_EQ(&nfe.autXML.Items(0), &primeiro);

    TDupCollectionItem& parcela = nfe.Cobr.Dup.New();
    EXPECT_EQ(nfe.Cobr.Dup.Count(), 1);
    // The index operator must reach the same object that New returned, just as Items does.
    EXPECT_EQ(&nfe.Cobr.Dup[0], &parcela);
    EXPECT_EQ(parcela.dVenc, DataHoraOrigem);
}

TEST(ListaDoDocumento, IndiceForaDosLimitesLevantaErroEDeixaAListaComoEstava)
{
    TNFe nfe;
    // In an empty list even index 0 is out of range.
    EXPECT_THROW(nfe.Det.Items(0), std::out_of_range);
    nfe.Det.New().Prod.cProd = "A";
    nfe.Det.New().Prod.cProd = "B";

    // With two items the valid indexes are 0 and 1, so 2 is the first one past the end and -1
    // covers the negative side.
    for (int indice : {2, -1}) {
        EXPECT_THROW(nfe.Det.Items(indice), std::out_of_range) << indice;
        EXPECT_THROW(nfe.Det.Delete(indice), std::out_of_range) << indice;
        EXPECT_THROW(nfe.Det.SetItem(indice, std::make_unique<TDetCollectionItem>()), std::out_of_range) << indice;
    }
    // Only the message is checked here, with the index in it; the loop above already requires
    // Items(2) to throw.
    try {
        nfe.Det.Items(2);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Índice fora dos limites da lista (2)");
    }
    // The rejected calls must not have added, removed or replaced anything. ASSERT stops the test
    // if the count is wrong, before the items are read.
    ASSERT_EQ(nfe.Det.Count(), 2);
    EXPECT_EQ(nfe.Det.Items(0).Prod.cProd, "A");
    EXPECT_EQ(nfe.Det.Items(1).Prod.cProd, "B");
}

TEST(ListaDoDocumento, SetItemTrocaEDescartaOAnterior)
{
    TListaPropria<ItemContado> lista;
    lista.New().valor = 1;
    lista.New().valor = 2;
    ASSERT_EQ(ItemContado::vivos, 2);

    auto novo = std::make_unique<ItemContado>();
    novo->valor = 9;
    // The address is noted before the move because novo is null afterwards; finding it again in
    // the list proves that the object itself was taken over.
    const ItemContado* endereco = novo.get();
    lista.SetItem(0, std::move(novo));
    EXPECT_EQ(ItemContado::vivos, 2);  // the replaced item was freed
    EXPECT_EQ(&lista.Items(0), endereco);
    EXPECT_EQ(lista.Items(0).valor, 9);
    EXPECT_EQ(lista.Items(1).valor, 2);
    // A null item is refused and position 1 keeps its old item, so the list never holds an empty
    // slot.
    EXPECT_THROW(lista.SetItem(1, nullptr), std::invalid_argument);
    EXPECT_EQ(lista.Items(1).valor, 2);

    // Deleting position 0 frees the item with 9, and the one with 2 moves from position 1 to
    // position 0.
    lista.Delete(0);
    EXPECT_EQ(ItemContado::vivos, 1);
    EXPECT_EQ(lista.Items(0).valor, 2);
    lista.Clear();
    EXPECT_EQ(ItemContado::vivos, 0);
    EXPECT_EQ(lista.Count(), 0);
}

TEST(ListaDoDocumento, ReferenciasSobrevivemAoCrescimento)
{
    TNFe nfe;
    // This reference and the two below are kept while their lists grow, so growth must not move
    // the items in memory.
    TDetCollectionItem& primeiro = nfe.Det.New();
    primeiro.Prod.cProd = "0001";
    TDICollectionItem& declaracao = primeiro.Prod.DI.New();
    TAdiCollectionItem& adicao = declaracao.adi.New();
    adicao.nAdicao = 1;
    // Enough additions to make the storage grow many times, both in the outer list and in the DI
    // list that holds the first declaration.
    for (int i = 0; i < 2000; ++i) {
        nfe.Det.New();
        primeiro.Prod.DI.New().adi.New();
    }
    EXPECT_EQ(&nfe.Det.Items(0), &primeiro);
    EXPECT_EQ(primeiro.Prod.cProd, "0001");
    EXPECT_EQ(&primeiro.Prod.DI.Items(0).adi.Items(0), &adicao);
    EXPECT_EQ(adicao.nAdicao, 1);
    // The first item plus the 2000 added in the loop.
    EXPECT_EQ(nfe.Det.Count(), 2001);
}

// ---- Deep copy ---------------------------------------------------------------------------

void preencher(TNFe& nfe)
{
    nfe.infNFe.ID = "NFe35230611222333000181650010000001231403020108";
    // Unlike the default 2.0, so a copy that loses the version is noticed; taHomologacao below
    // serves the same way against taProducao.
    nfe.infNFe.SetVersao(4.0);
    nfe.Ide.natOp = "VENDA";
    nfe.Ide.modelo = 65;
    nfe.Ide.dEmi = EncodeDateTime(2023, 6, 15, 10, 20, 30);
    nfe.Ide.tpAmb = taHomologacao;
    nfe.Ide.NFref.New().refNFe = "35230611222333000181550010000000011000000010";
    nfe.Emit.xNome = "Quorvix Demonstração Ltda";
    nfe.Emit.EnderEmit.xMun = "São Paulo";
    nfe.Dest.Email = "cliente@example.com";

    TDetCollectionItem& item = nfe.Det.New();
    item.Prod.cProd = "0001";
    item.Prod.setCFOP("5102");
    item.Prod.qCom = valor("2.5");
    item.Prod.vUnCom = 3.99;
    // Four decimals show that the copy keeps the full precision; rounded to two it would be 12.35.
    item.Prod.comb.pGLP = valor("12.3456");
    item.Prod.comb.pGNn = valor("1.5");
    item.Prod.comb.pGNi = valor("0.25");
    item.Prod.comb.vPart = valor("7.1");
    item.Prod.comb.encerrante.nBico = 3;
    TDICollectionItem& declaracao = item.Prod.DI.New();
    declaracao.nDi = "DI-1";
    // Two additions inside a declaration inside an item: the check then covers the count and the
    // order three lists deep.
    declaracao.adi.New().nAdicao = 1;
    declaracao.adi.New().nAdicao = 2;
    item.Imposto.ICMS.CST = cst60;
    item.Imposto.ICMS.vBCSTRet = valor("10.00");
    nfe.Det.New().Prod.cProd = "0002";

    TVolCollectionItem& volume = nfe.Transp.Vol.New();
    volume.qVol = 2;
    volume.Lacres.New().nLacre = "L-1";
    nfe.Cobr.Dup.New().vDup = valor("50.00");

    TpagCollectionItem& pagamento = nfe.pag.New();
    pagamento.tPag = fpCartaoCredito;
    pagamento.vPag = valor("100.00");
    // The change is a field of the payment list itself, not of a payment, so a copy that only went
    // through the items would lose it.
    nfe.pag.vTroco = valor("4.50");

    nfe.InfAdic.obsCont.New().xCampo = "Pedido";
    nfe.signature.DigestValue = "c2VtIGRpZ2VzdA==";
    nfe.procNFe.nProt = "135230000123456";
    nfe.procNFe.dhRecbto = EncodeDateTime(2023, 6, 15, 10, 20, 31);
}

// Checks a selection of what preencher sets; modelo and vPag, for example, are not compared. The
// ASSERT on a count guards the indexed reads after it, but it returns only from this function and
// the calling test goes on.
void verificaPreenchido(const TNFe& nfe)
{
    EXPECT_EQ(nfe.infNFe.ID, "NFe35230611222333000181650010000001231403020108");
    EXPECT_EQ(nfe.infNFe.GetVersao(), 4.0);
    EXPECT_EQ(nfe.Ide.natOp, "VENDA");
    EXPECT_EQ(nfe.Ide.dEmi, EncodeDateTime(2023, 6, 15, 10, 20, 30));
    EXPECT_EQ(nfe.Ide.tpAmb, taHomologacao);
    ASSERT_EQ(nfe.Ide.NFref.Count(), 1);
    EXPECT_EQ(nfe.Ide.NFref.Items(0).refNFe, "35230611222333000181550010000000011000000010");
    EXPECT_EQ(nfe.Emit.EnderEmit.xMun, "São Paulo");
    // preencher never sets this country, so 1058 is the document's default and must survive the
    // copy too.
    EXPECT_EQ(nfe.Emit.EnderEmit.cPais, 1058);

    ASSERT_EQ(nfe.Det.Count(), 2);
    const TDetCollectionItem& item = nfe.Det.Items(0);
    EXPECT_EQ(item.Prod.CFOP, "5102");
    EXPECT_EQ(item.Prod.qCom, valor("2.5"));
    EXPECT_EQ(item.Prod.vUnCom, 3.99);
    EXPECT_EQ(item.Prod.comb.pGLP, valor("12.3456"));
    EXPECT_EQ(item.Prod.comb.pGNn, valor("1.5"));
    EXPECT_EQ(item.Prod.comb.pGNi, valor("0.25"));
    EXPECT_EQ(item.Prod.comb.vPart, valor("7.1"));
    EXPECT_EQ(item.Prod.comb.encerrante.nBico, 3);
    ASSERT_EQ(item.Prod.DI.Count(), 1);
    ASSERT_EQ(item.Prod.DI.Items(0).adi.Count(), 2);
    EXPECT_EQ(item.Prod.DI.Items(0).adi.Items(1).nAdicao, 2);
    EXPECT_EQ(item.Imposto.ICMS.CST, cst60);
    EXPECT_EQ(nfe.Det.Items(1).Prod.cProd, "0002");

    ASSERT_EQ(nfe.Transp.Vol.Count(), 1);
    EXPECT_EQ(nfe.Transp.Vol.Items(0).Lacres.Items(0).nLacre, "L-1");
    EXPECT_EQ(nfe.Cobr.Dup.Items(0).vDup, valor("50.00"));
    ASSERT_EQ(nfe.pag.Count(), 1);
    EXPECT_EQ(nfe.pag.Items(0).tPag, fpCartaoCredito);
    // Also left at its default by preencher, which sets only tPag and vPag on the payment.
    EXPECT_EQ(nfe.pag.Items(0).indPag, ipNenhum);
    EXPECT_EQ(nfe.pag.vTroco, valor("4.50"));
    EXPECT_EQ(nfe.InfAdic.obsCont.Items(0).xCampo, "Pedido");
    EXPECT_EQ(nfe.signature.DigestValue, "c2VtIGRpZ2VzdA==");
    EXPECT_EQ(nfe.procNFe.nProt, "135230000123456");
    EXPECT_EQ(nfe.procNFe.dhRecbto, EncodeDateTime(2023, 6, 15, 10, 20, 31));
}

TEST(CopiaDoDocumento, ACopiaSobreviveAOriginalLiberado)
{
    // On the heap so that it can be destroyed before the check; anything the copy still shared
    // with it would then be gone.
    auto origem = std::make_unique<TNFe>();
    preencher(*origem);
    TNFe copia;
    copia.Assign(*origem);
    origem.reset();
    verificaPreenchido(copia);
}

TEST(CopiaDoDocumento, MudarACopiaNaoMudaOOriginal)
{
    TNFe origem;
    preencher(origem);
    TNFe copia;
    copia.Assign(origem);

    // The changes below go through plain fields, strings inside list items, nested lists and the
    // signature, by editing, deleting, clearing and adding, since each of these could reach the
    // source through a shared object.
    copia.Ide.natOp = "DEVOLUÇÃO";
    copia.Ide.NFref.Items(0).refNFe.clear();
    copia.Det.Items(0).Prod.comb.pGLP = valor("1");
    copia.Det.Items(0).Prod.DI.Items(0).adi.Delete(0);
    copia.Det.Delete(1);
    copia.Transp.Vol.Items(0).Lacres.Clear();
    copia.Cobr.Dup.New();
    copia.pag.Items(0).vPag = valor("1.00");
    copia.pag.vTroco = valor("0");
    copia.signature.Clear();
    copia.procNFe.nProt = "outro";

    verificaPreenchido(origem);
    // Checked separately because verificaPreenchido reads the first instalment but not how many
    // there are; a shared list would show 2.
    EXPECT_EQ(origem.Cobr.Dup.Count(), 1);
}

TEST(CopiaDoDocumento, ListasDoDestinoSaoSubstituidas)
{
    TNFe origem;
    preencher(origem);
    TNFe destino;
    // The destination starts with five items and two payments, so an Assign that appended would
    // end with 7 and 3 instead of the 2 and 1 of the source.
    for (int i = 0; i < 5; ++i)
        destino.Det.New().Prod.cProd = "antigo";
    destino.pag.New();
    destino.pag.New();
    destino.Assign(origem);
    verificaPreenchido(destino);

    // A copy of a list alone replaces the items and keeps the change of the payments.
    TpagCollection pagamentos;
    pagamentos.New();
    pagamentos.Assign(origem.pag);
    ASSERT_EQ(pagamentos.Count(), 1);
    EXPECT_EQ(pagamentos.Items(0).vPag, valor("100.00"));
    EXPECT_EQ(pagamentos.vTroco, valor("4.50"));

    // Assigning a document to itself must keep it: clearing the destination's lists before reading
    // the source would empty both.
    destino.Assign(destino);
    verificaPreenchido(destino);
}

TEST(CopiaDoDocumento, VersaoNuncaDefinidaECopiadaComo200)
{
    TNFe origem;
    TNFe destino;
    // Gives the destination a different version first, so the 2.0 read afterwards can only come
    // from the copy: a version never set still overwrites 4.0.
    destino.infNFe.SetVersao(4.0);
    destino.Assign(origem);
    EXPECT_EQ(destino.infNFe.GetVersao(), 2.0);
    EXPECT_EQ(destino.infNFe.GetVersaoStr(), "versao=\"2.00\"");
}

TEST(CopiaDoDocumento, OProtocoloCopiaTudoMenosOGerador)
{
    TProcNFe origem;
    // Each field gets a value that can be told apart from the others, so a field left out or
    // copied into the wrong place fails its own check below.
    origem.PathNFe = "a.xml";
    origem.PathRetConsReciNFe = "b.xml";
    origem.PathRetConsSitNFe = "c.xml";
    origem.tpAmb = taHomologacao;
    origem.verAplic = "SP_NFE_PL_009_V4";
    origem.chNFe = "35230611222333000181650010000001231403020108";
    origem.dhRecbto = EncodeDateTime(2023, 6, 15, 10, 20, 31);
    origem.nProt = "135230000123456";
    origem.digVal = "ZGln";
    origem.cStat = 100;
    origem.xMotivo = "Autorizado o uso da NF-e";
    origem.Versao = "4.00";
    origem.cMsg = 7;
    origem.xMsg = "mensagem";
    origem.XML_NFe = "<NFe/>";
    origem.XML_prot = "<protNFe/>";
    // Fills the source's generator, so that output or alerts carried over by Assign would be
    // visible in the copy.
    origem.Gerador().ArquivoFormatoXML = "saída anterior";
    origem.Gerador().ListaDeAlertas.push_back("alerta");

    TProcNFe copia;
    copia.Assign(origem);
    EXPECT_EQ(copia.PathNFe, "a.xml");
    EXPECT_EQ(copia.PathRetConsReciNFe, "b.xml");
    EXPECT_EQ(copia.PathRetConsSitNFe, "c.xml");
    EXPECT_EQ(copia.tpAmb, taHomologacao);
    EXPECT_EQ(copia.verAplic, "SP_NFE_PL_009_V4");
    EXPECT_EQ(copia.chNFe, "35230611222333000181650010000001231403020108");
    EXPECT_EQ(copia.dhRecbto, EncodeDateTime(2023, 6, 15, 10, 20, 31));
    EXPECT_EQ(copia.nProt, "135230000123456");
    EXPECT_EQ(copia.digVal, "ZGln");
    EXPECT_EQ(copia.cStat, 100);
    EXPECT_EQ(copia.xMotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(copia.Versao, "4.00");
    EXPECT_EQ(copia.cMsg, 7);
    EXPECT_EQ(copia.xMsg, "mensagem");
    EXPECT_EQ(copia.XML_NFe, "<NFe/>");
    EXPECT_EQ(copia.XML_prot, "<protNFe/>");
    EXPECT_EQ(copia.Gerador().ArquivoFormatoXML, "");
    EXPECT_TRUE(copia.Gerador().ListaDeAlertas.empty());
}

}  // namespace
}  // namespace qvx
