/*
 * Builds the sample events that the event tests write, sign and read back. Each entry of the
 * example list carries a function that fills a batch; prepararLote sets the batch fields and then
 * runs it. Those functions start from one common event and change only what their kind needs. All
 * keys, dates and amounts are constants, because the written XML is compared with stored files,
 * and changing a value here means changing the matching file.
 */
#include "evento_exemplos.h"

#include "fiscal/core/chave_acesso.h"
#include "fiscal/core/data_hora.h"
#include "fiscal/core/fuso_horario.h"

namespace qvx::test {

std::string chaveDeTeste(int modelo, int numero, int serie, const std::string& documento)
{
    // State, month and the remaining parts are fixed, so the same arguments describe the same
    // document in every test.
    return GerarChaveAcesso(35, EncodeDate(2026, 12, 1), documento, serie, numero, 1, 12345670, modelo);
}

namespace {

// Adds one event with the fields common to all examples and returns a reference to it inside the
// batch, so the caller goes on filling that same event. The CNPJ is given with punctuation on
// purpose of the output: reading the written request back yields digits only.
TInfEvento& base(TEventoNFe& lote, TpcnTpEvento tipo, int modelo)
{
    TInfEvento& e = lote.Evento.New().InfEvento;
    e.SetcOrgao(35);
    e.tpAmb = taHomologacao;
    e.CNPJ = "11.222.333/0001-81";
    e.chNFe = chaveDeTeste(modelo);
    e.dhEvento = EncodeDateTime(2026, 12, 15, 10, 30, 0);
    e.tpEvento = tipo;
    e.nSeqEvento = 1;
    e.versaoEvento = "1.00";
    return e;
}

void epec(TEventoNFe& lote, int modelo)
{
    TInfEvento& e = base(lote, teEPECNFe, modelo);
    // Replaces the 35 set by base(); the state stays in cOrgaoAutor below.
    e.SetcOrgao(91);
    TDetEvento& d = e.detEvento;
    d.cOrgaoAutor = 35;
    d.tpAutor = taEmpresaEmitente;
    d.verAplic = "Quorvix 1.0";
    d.dhEmi = EncodeDateTime(2026, 12, 15, 10, 25, 0);
    d.tpNF = tnSaida;
    d.IE = "110042490114";
    d.vNF = Amount::fromRaw(1234500);  // 123.45
    // Raw amounts carry four decimals, so this is 22.221, which the request writes as 22.22.
    d.vICMS = Amount::fromRaw(222210);
    d.vST = Amount::fromRaw(0);
    if (modelo == 55) {
        d.dest.UF = "RJ";
        d.dest.CNPJCPF = kCPFValido;
        d.dest.IE = "";
    } else {
        d.dest.UF = "SP";
        d.dest.CNPJCPF = "111.444.777-35";
    }
}

}  // namespace

void prepararLote(TEventoNFe& lote, const ExemploEvento& exemplo)
{
    // Offsets by the state, not by the machine running the test.
    TimeZoneConf().SetModoDeteccao(tzPCN);
    lote.idLote = 42;
    lote.Versao = "1.00";
    exemplo.preencher(lote);
}

const std::vector<ExemploEvento>& exemplosDeEvento()
{
    // Built once, on the first call. Tests pick examples by position (0, 1, 3 and 4), so new ones
    // belong at the end.
    static const std::vector<ExemploEvento> exemplos = {
        {"cce", "envCCe_v1.00.xsd",
         [](TEventoNFe& l) {
             TInfEvento& e = base(l, teCCe, 55);
             e.nSeqEvento = 2;
             e.detEvento.xCorrecao = "Endereço de entrega: Rua das Flores, 100 & fundos";
             e.detEvento.SetxCondUso("");
         }},
        {"cancelamento", "envEventoCancNFe_v1.00.xsd",
         [](TEventoNFe& l) {
             TInfEvento& e = base(l, teCancelamento, 65);
             e.detEvento.nProt = "135260000012345";
             e.detEvento.xJust = "Venda cancelada a pedido do cliente";
         }},
        {"manifestacao", "envConfRecebto_v1.00.xsd",
         [](TEventoNFe& l) {
             TInfEvento& e = base(l, teManifDestOperNaoRealizada, 55);
             e.SetcOrgao(91);
             e.CNPJ = "99.888.777/0001-00";
             e.detEvento.xJust = "Mercadoria devolvida sem entrada no estoque";
         }},
        {"epec55", "envEPEC_v1.00.xsd", [](TEventoNFe& l) { epec(l, 55); }},
        // The national EPEC schema describes the NF-e only; the NFC-e's has no official schema here.
        {"epec65", "", [](TEventoNFe& l) { epec(l, 65); }},
        {"cancsubst", "envEventoCancSubst_v1.00.xsd",
         [](TEventoNFe& l) {
             TInfEvento& e = base(l, teCancSubst, 65);
             e.detEvento.cOrgaoAutor = 35;
             e.detEvento.verAplic = "Quorvix 1.0";
             e.detEvento.nProt = "135260000012345";
             e.detEvento.xJust = "Emitida em duplicidade, substituida";
             e.detEvento.chNFeRef = chaveDeTeste(65, 1235);
         }},
    };
    return exemplos;
}

}  // namespace qvx::test
