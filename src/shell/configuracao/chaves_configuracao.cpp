/*
 * Describes the settings form as data: a fixed table ties each of its keys to a page, a control
 * kind, a value column, a caption, the choices and the defaults. tabela() builds the table once,
 * on first use, and chavesConfiguracao() owns it for the rest of the run. The lookups by key and
 * by page hand out pointers into that one table, so its order and the identity of its entries
 * carry through to callers. The entry's own methods tell which page holds it, whether it is secret
 * and what to show when nothing is stored. Nothing changes once the table is built.
 */
#include "shell/configuracao/chaves_configuracao.h"

#include <QHash>
#include <algorithm>

#include "shell/settings/secret_settings.h"

namespace qvx::configuracao {
namespace {

using T = TipoControle;
using C = Coluna;

// Lists whose stored positions other parts of the system read: their order is fixed.
const QStringList kTSSLLib = {"libNone", "libOpenSSL", "libCapicom", "libCapicomDelphiSoap", "libWinCrypt", "libCustom"};
// CBNFCECRYPTLIB keeps a position in this list, and the `crypt` number that DefineSSLLib returns
// is a position in the same list: 1 means cryOpenSSL and 3 means cryWinCrypt. The positions do not
// line up with the SSLLib list above, where WinCrypt is 4, so a number from one list must not be
// used in the other.
const QStringList kTSSLCryptLib = {"cryNone", "cryOpenSSL", "cryCapicom", "cryWinCrypt"};
// The `http` position from DefineSSLLib and the value of CBNFCEHTTPLIB index this list. OpenSSL is
// at 3 here but at 1 in the crypt list, so one library kind gives a different number in each list.
// The three numbers therefore travel as separate fields and are stored under separate keys.
const QStringList kTSSLHttpLib = {"httpNone", "httpWinINet", "httpWinHttp", "httpOpenSSL", "httpIndy"};
// Indexed by CBNFCEXMLSIGNLIB and by the `xmlSign` position. Position 0 is the "none" choice, as
// in the two lists before it, and it is also the starting value of the three fields of
// BibliotecasSsl, so a default-built result means cryNone, httpNone and xsNone.
const QStringList kTSSLXmlSignLib = {"xsNone", "xsXmlSec", "xsMsXml", "xsMsXmlCapicom", "xsLibXml2"};
// Kept by position under CBSSLTYPE: 0 is LT_all and 5 is LT_TLSv1_2. A later protocol has to go
// after LT_SSHv2, even though it would read better beside the other TLS entries. Placed after
// LT_TLSv1_2 it would take position 6, and a stored 6 would stop meaning LT_SSHv2.
const QStringList kTSSLType = {"LT_all", "LT_SSLv2", "LT_SSLv3", "LT_TLSv1", "LT_TLSv1_1", "LT_TLSv1_2", "LT_SSHv2"};
// The position is not the emission code that goes into the NF-e XML. Codes there start at 1, so
// normal emission is position 0 here and code 1 there, and offline contingency is position 8 here
// and code 9 there. CBNFCEFORMAEMISSAO uses this list and is marked `desabilitado` in the table.
const QStringList kTpcnTipoEmissao = {"teNormal", "teContingencia", "teSCAN",  "teDPEC",   "teFSDA",
                                      "teSVCAN",  "teSVCRS",        "teSVCSP", "teOffLine"};
// CBNFCEVERSAODF keeps the position, so a stored 3 means ve400 and a stored 2 means ve310. The
// number must not be read as a layout version: a stored 3 is not version 3.00, which is ve300 at
// position 1.
const QStringList kTpcnVersaoDF = {"ve200", "ve300", "ve310", "ve400"};
// Shared by CBNFCETIPODANFE and CBNFETIPODANFE, which have the same caption on the same subpage
// and differ only by key. Changing an entry therefore affects both the NFC-e and the NF-e setting.
// Here the positions do agree with the print type codes of the NF-e layout, from 0 for no DANFE
// through 4 for NFC-e to 5 for electronic message, an agreement that reordering would lose.
const QStringList kTpcnTipoImpressao = {"tiSemGeracao",  "tiRetrato", "tiPaisagem",
                                        "tiSimplificado", "tiNFCe",   "tiMsgEletronica"};
// The first entry is the automatic detection.
// The lists stored by position show the models' names; the position is what is kept, so the
// captions are the user's words, never the drivers' internal names. The first entry of the
// fiscal printers is the automatic detection.
const QStringList kModelosECF = {"Procurar",  "Não fiscal", "Bematech",   "Sweda",   "Daruma",
                                 "Schalter",  "Mecaf",      "Yanco",      "DataRegis", "Urano",
                                 "ICash",     "Quattro",    "FiscNET",    "Epson",   "NCR",
                                 "Sweda STX", "Esc ECF",    "ECF Virtual"};
const QStringList kGerenciadoresTEF = {"Todos",       "TEF Dial",    "TEF Disc",   "HiperTEF",   "CliSiTef",
                                       "TEF GPU",     "VeSPague",    "Banese",     "TEF Auttar", "GoodCard",
                                       "FoxWin",      "CliDTEF",     "Petrocard",  "CrediShop",  "TicketCar",
                                       "ConvCard",    "Cappta"};
// Kept by position under CBMODELOIMPGAVETA, the cash drawer's printer, which is one of the entries
// marked `explicita`. The order is not alphabetical and related models are not adjacent: "ESC/POS
// Epson" is 1 while "ESC/POS Epson P2" is 6. Tidying the list would make a stored 6 select another
// command set.
const QStringList kModelosImpressora = {"Texto",         "ESC/POS Epson",  "ESC/POS Bematech", "ESC/POS Daruma",
                                        "ESC/POS Vox",   "ESC/POS Diebold", "ESC/POS Epson P2", "POS personalizada",
                                        "ESC/POS Star",  "ESC/POS ZJiang", "ESC/POS GPrinter"};
// Kept by position under CBBALANCAMODELO, with 0 for no scale. Variants of one model can be far
// apart, such as "Toledo 2090" at 3 and "Toledo 2090N" at 24, so a new model goes at the end and
// not beside its relatives. Captions may be reworded freely, since no key in the table keeps this
// list's text.
const QStringList kModelosBalanca = {"Nenhuma",            "Filizola",           "Toledo",
                                     "Toledo 2090",        "Toledo 2180",        "Urano",
                                     "LucasTec",           "Magna",              "Digitron",
                                     "Magellan",           "Urano POP",          "Líder",
                                     "Rinnert",            "Muller",             "Saturno",
                                     "AFTS",               "Genérica",           "Libratek",
                                     "Micheletti",         "Alfa",               "Toledo 9091/8530/8540",
                                     "Weightech WT1000",   "Marel CG62XL",       "Weightech WT3000 ABS",
                                     "Toledo 2090N",       "Toledo BCS21",       "Precision",
                                     "Digitron UL"};

// The choices of the seven CXMODOIMP groups, kept by position: 0 graphic, 1 ESC/POS, 2 production
// monitor. The keys of the printers are not the mode keys with another prefix: there is CAMIMPBAR1
// for a printer but CXMODOIMPBAR for a mode. Code that pairs the two must name both keys and not
// build one from the other.
const QStringList kModosImpressao = {"Modo gráfico", "ESC/POS (Serial)", "Monitor de Produção"};
// Used in two different ways. TAXAADICIONAL and TAXAADICIONALCOMANDA show it as an option group
// over a logical column, and there "Sim" sits at position 0, so a position converted straight to
// bool gives the opposite answer: 0 becomes false although it reads "Sim". CBINDRATISSQN and
// CBINDEXIGISSQN keep the text itself, so the exact spelling, with the accent in "Não", is part of
// the stored value.
const QStringList kSimNao = {"Sim", "Não"};
// The three data-bits keys, for the fiscal printer, the caller ID device and the scale, are lists
// kept by text. What is stored is therefore "8" and not its position 3, which is why the scale's
// valorReserva is written as the text "8". Reordering this list is harmless, but changing how an
// entry is written would leave stored values without a match.
const QStringList kBitsDados = {"5", "6", "7", "8"};
// Both the order and the words matter here. CBECFPARITY keeps the position, so "Even" is stored as
// 2, while CBPARIDADEIDCHAMADA keeps the text, so the same choice is stored as "Even". The scale
// does not use this list: it has its own Portuguese captions in the same order, so position 2
// means even parity there too. Translating this list would break the caller ID setting but not the
// fiscal printer's.
const QStringList kParidades = {"None", "Odd", "Even", "Mark", "Space"};
// Used by position for the scale and for the fiscal printer, so "RTS/CTS" is stored as 2 in both
// and the words can change. The caller ID device has a separate list of its own, kept by text with
// "Hardware" and "Software", so values cannot be carried from one kind of key to the other.
const QStringList kControlesFluxo = {"Nenhum", "XON/XOFF", "RTS/CTS", "DTR/DSR"};
// The 26 states and the Federal District, kept by text under CBNFCEUF, so the stored value is "SP"
// and not its place in the list. The order is only what the user sees. The key has no
// valorReserva, so exibidoSemChave() gives no state at all for it instead of suggesting the first
// one, "AC".
const QStringList kUnidadesFederativas = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO",
                                          "MA", "MG", "MS", "MT", "PA", "PB", "PE", "PI", "PR",
                                          "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};

// Builds the whole table by value; chavesConfiguracao() calls it once and keeps the result. It
// reads the lists above, which are filled during the program's static initialization, so the table
// must not be requested from a static initializer in another source file: the lists could still be
// empty then and the choices would stay empty for good. The order of the entries is significant,
// because chavesDaPagina() returns a page's entries in this order.
QVector<ChaveConfiguracao> tabela()
{
    // Each entry names only the fields it needs, and the rest keep their defaults. The language
    // requires the named fields to follow the order of their declaration, which is why `entradas`
    // comes before `faixa` and `valorReserva` before `padraoLeitor`. Kind and column go together:
    // check boxes are logical, spin edits and lists by position are integers, number edits are
    // reals, and the other edits and lists by text are text. Option groups are integers except the
    // two TAXAADICIONAL keys, which are logical. A new entry should keep to this pairing.
    QVector<ChaveConfiguracao> t = {
    // Written explicitly by the confirm.
    {.chave = "CAMIMPBALCAO", .pagina = "pgImpressao", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Balcão ", .explicita = true},
    {.chave = "CAMIMPCOZINHA", .pagina = "pgImpressao", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Cozinha", .explicita = true},
    {.chave = "CAMIMPCOZINHA2", .pagina = "pgImpressao", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Salão", .explicita = true},
    {.chave = "CAMIMPBAR1", .pagina = "pgImpressao", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Bar", .explicita = true},
    {.chave = "CAMIMPBAR2", .pagina = "pgImpressao", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Ambiente", .explicita = true},
    {.chave = "CAMIMPCAIXA", .pagina = "pgImpressao", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Caixa", .explicita = true},
    {.chave = "CAMIMPDELIVERY", .pagina = "pgImpressao", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Delivery", .explicita = true},
    {.chave = "TAXAADICIONAL", .pagina = "pgMesa", .tipo = T::GrupoOpcoes, .coluna = C::Logico, .entradas = kSimNao,
     .explicita = true},
    {.chave = "TAXAADICIONALCOMANDA", .pagina = "pgComanda", .tipo = T::GrupoOpcoes, .coluna = C::Logico,
     .entradas = kSimNao, .explicita = true},
    {.chave = "CBMODELOIMPGAVETA", .pagina = "pgGaveta", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .entradas = kModelosImpressora, .explicita = true},
    {.chave = "CBBALANCAMODELO", .pagina = "pgBalanca", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .entradas = kModelosBalanca, .explicita = true},
    {.chave = "CBBALANCAPARITY", .pagina = "pgBalanca", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .entradas = {"Nenhuma", "Ímpar", "Par", "Marca", "Espaço"}, .explicita = true},
    {.chave = "CBBALANCASTOPBITS", .pagina = "pgBalanca", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .entradas = {"1", "1,5", "2", ""}, .explicita = true},
    {.chave = "CBBALANCAHANDSHAKING", .pagina = "pgBalanca", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .entradas = kControlesFluxo, .explicita = true},

    // pgGeral
    {.chave = "CKIMPRIMEPEDIDOSCOZINHA", .pagina = "pgGeral", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Imprimir pedidos à cozinha a partir deste computador"},
    {.chave = "CKREPLICAIMPRESSAOCOZINHA", .pagina = "pgGeral", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Replicar impressão dos itens do pedido em todas as impressoras de produção "},
    {.chave = "EDQTDEVIASPRODUCAO", .pagina = "pgGeral", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Qtde. de vias de produção", .faixa = Faixa{0, 5}},
    {.chave = "CKIMPRESSAOPRODUCAOEXPANDIDO", .pagina = "pgGeral", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Usar fontes grandes na impressão (modo ESC/POS)"},
    {.chave = "CKFECHAMENTOCAIXAEMAIL", .pagina = "pgGeral", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Enviar fechamento do Caixa por email"},
    {.chave = "EDEMAILFECHAMENTOCAIXA", .pagina = "pgGeral", .tipo = T::Edit, .coluna = C::Texto},

    // pgSATNFC
    {.chave = "EDSATCODATIVACAO", .pagina = "pgSATNFC", .tipo = T::EditMascarado, .coluna = C::Texto,
     .legenda = "Código de ativação"},
    {.chave = "CBINDRATISSQN", .pagina = "pgSATNFC", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Ind. Rat. ISSQN", .entradas = kSimNao},
    {.chave = "CBINDEXIGISSQN", .pagina = "pgSATNFC", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Ind. Exig. ISSQN", .entradas = kSimNao},
    {.chave = "EDSWHCNPJ", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "CNPJ Sw. House"},
    {.chave = "EDASSSWH", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Assinatura Sw. House (344 caracteres)"},
    {.chave = "EDCAMINHODLLSAT", .pagina = "pgSATNFC", .tipo = T::EditArquivo, .coluna = C::Texto,
     .legenda = "Caminho DLL"},
    {.chave = "EDSATREDEIP", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "IP"},
    {.chave = "EDSATREDEMASK", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "Mask"},
    {.chave = "EDSATREDEGW", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "Gateway"},
    {.chave = "EDSATREDEDNS1", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "DNS1"},
    {.chave = "EDSATREDEDNS2", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "DNS2"},
    {.chave = "EDSATREDEUSUARIO", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "Usuario"},
    {.chave = "EDSATREDESENHA", .pagina = "pgSATNFC", .tipo = T::EditMascarado, .coluna = C::Texto,
     .legenda = "Senha"},
    {.chave = "EDSATREDESSID", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "SSID:"},
    {.chave = "CBSATREDESEG", .pagina = "pgSATNFC", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .legenda = "Seg:", .entradas = {"NONE", "WEP", "WPA-PERSONAL", "WPA-ENTERPRISE"}},
    {.chave = "EDSATREDECODIGO", .pagina = "pgSATNFC", .tipo = T::EditMascarado, .coluna = C::Texto,
     .legenda = "Senha"},
    {.chave = "CBSATREDEPROXY", .pagina = "pgSATNFC", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .entradas = {"0= Não usa proxy", "1= Proxy com configuração", "2= Proxy transparente"}},
    {.chave = "EDSATREDEPROXYIP", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "IP"},
    {.chave = "EDSATREDEPROXYUSER", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto, .legenda = "Usuario"},
    {.chave = "EDSATREDEPROXYSENHA", .pagina = "pgSATNFC", .tipo = T::EditMascarado, .coluna = C::Texto,
     .legenda = "Senha"},
    {.chave = "EDSATREDEPROXYPORTA", .pagina = "pgSATNFC", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Porta", .faixa = Faixa{0, 999999}},
    {.chave = "RGSATREDETIPOLAN", .pagina = "pgSATNFC", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .legenda = "  Tipo Rede  ", .entradas = {"DHCP", "PPPoE", "IPFIX"}},
    {.chave = "RGSATREDETIPOINTER", .pagina = "pgSATNFC", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .legenda = "Tipo Rede", .entradas = {"ETHE", "WIFI"}},
    {.chave = "EDSATDIRETORIOXML", .pagina = "pgSATNFC", .tipo = T::EditPasta, .coluna = C::Texto,
     .legenda = "Diretório XML (cupons)"},
    {.chave = "EDSATVERSAOLAYOUT", .pagina = "pgSATNFC", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Versão Layout", .valorReserva = "00.07"},
    {.chave = "EDMFETIMEOUT", .pagina = "pgSATNFC", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Timeout"},
    {.chave = "EDMFEINPUT", .pagina = "pgSATNFC", .tipo = T::EditPasta, .coluna = C::Texto,
     .legenda = "Pasta de Entrada"},
    {.chave = "EDMFEOUTPUT", .pagina = "pgSATNFC", .tipo = T::EditPasta, .coluna = C::Texto,
     .legenda = "Pasta de Saída"},
    {.chave = "RGTIPOSISSAT", .pagina = "pgSATNFC", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .legenda = "Sistema utilizado", .entradas = {"SAT", "MFE"}},
    {.chave = "CKUTILIZASAT", .pagina = "pgSATNFC", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utiliza SAT / MFE"},

    // pgNFCe / pgConfigNFCEQVXEmitente
    {.chave = "EDNFCEJUSTIFICATIVACONTINGENCIA", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmitente",
     .tipo = T::Edit, .coluna = C::Texto, .legenda = "Justificativa de contingência:"},
    {.chave = "CKNFCEEMITIREMCONTINGENCIA", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmitente",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico, .legenda = "Sempre emitir em contingência"},
    {.chave = "CKNFCESUGERIRCONTINGENCIA", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmitente",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Sugerir emitir em contingência na ocorrência de erros"},
    {.chave = "EDNFCENUMEROVIAS", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmitente", .tipo = T::SpinEdit,
     .coluna = C::NumeroInteiro, .legenda = "Número de vias na impressão:", .faixa = Faixa{1, 10}},

    // pgNFCe / pgConfigNFEQVXEmitente
    {.chave = "EDNFECFOPSAIDAPADRAO", .pagina = "pgNFCe", .subpagina = "pgConfigNFEQVXEmitente", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "CFOP de Saída padrão"},
    {.chave = "EDNFEINFOCOMPLEMENTARPADRAO", .pagina = "pgNFCe", .subpagina = "pgConfigNFEQVXEmitente",
     .tipo = T::Edit, .coluna = C::Texto, .legenda = "Informações complementares padrão"},
    {.chave = "EDTCNPJCONTABIL", .pagina = "pgNFCe", .subpagina = "pgConfigNFEQVXEmitente", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "CNPJ Contabil"},

    // pgNFCe / pgConfigNFCEQVXCertificado
    {.chave = "EDNFCESENHACERTIFICADO", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::EditMascarado, .coluna = C::Texto, .legenda = "Senha"},
    {.chave = "EDNFCENUMSERIECERTIFICADO", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::Edit, .coluna = C::Texto, .legenda = "Número de Série"},
    {.chave = "EDNFCECAMINHOCERTIFICADO", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::EditArquivo, .coluna = C::Texto, .legenda = "Caminho"},
    {.chave = "CKNFCEASSINAR", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico, .legenda = "Assinar"},
    {.chave = "EDNFCESHA256", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado", .tipo = T::Edit,
     .coluna = C::Texto},
    {.chave = "CBNFCETIPOEMISSAOSSLLIB", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro, .legenda = "Tipo de Emissão (SSLLib)",
     .entradas = kTSSLLib},
    {.chave = "CBNFCECRYPTLIB", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro, .legenda = "CryptLib", .entradas = kTSSLCryptLib},
    {.chave = "CBNFCEHTTPLIB", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro, .legenda = "HttpLib", .entradas = kTSSLHttpLib},
    {.chave = "CBNFCEXMLSIGNLIB", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXCertificado",
     .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro, .legenda = "XMLSignLib", .entradas = kTSSLXmlSignLib},

    // pgNFCe / pgConfigNFCEQVXGeral
    {.chave = "CKNFCESALVAR", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Salvar Arquivos de Envio e Resposta"},
    {.chave = "CKNFCEATUALIZARXML", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Atualizar XML"},
    {.chave = "CKNFCEEXIBIRERROSCHEMA", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico, .legenda = "Exibir Erro Schema"},
    {.chave = "EDNFCEFORMATOALERTA", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Formato Alerta",
     .valorReserva = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."},
    {.chave = "CBNFCEFORMAEMISSAO", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral",
     .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro, .legenda = "Forma de Emissão",
     .entradas = kTpcnTipoEmissao, .desabilitado = true},
    {.chave = "CKNFCERETIRARACENTOS", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico, .legenda = "Retirar Acentos dos XMLs enviados"},
    {.chave = "CBNFCEVERSAODF", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "Versão Documento Fiscal", .entradas = kTpcnVersaoDF},
    {.chave = "EDNFCEIDTOKEN", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "IdToken/IdCSC"},
    {.chave = "EDNFCETOKEN", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::EditMascarado,
     .coluna = C::Texto, .legenda = "Token/CSC"},
    {.chave = "EDNFCEPATHLOGS", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::EditPasta,
     .coluna = C::Texto},
    {.chave = "EDNFCEPATHSCHEMAS", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXGeral", .tipo = T::EditPasta,
     .coluna = C::Texto, .legenda = "Diretórios com os arquivos XSD(Schemas)"},

    // pgNFCe / pgConfigNFCEQVXWebservice
    {.chave = "CKNCFEVISUALIZAR", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico, .legenda = "Visualizar Mensagem"},
    {.chave = "CBNFCEUF", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::ListaPorTexto,
     .coluna = C::Texto, .legenda = "Selecione UF de Destino:", .entradas = kUnidadesFederativas},
    {.chave = "CKNCFESALVARSOAP", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico, .legenda = "Salvar envelope SOAP"},
    {.chave = "RGNFCETIPOAMB", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::GrupoOpcoes,
     .coluna = C::NumeroInteiro, .legenda = "Selecione o Ambiente de Destino",
     .entradas = {"Produção", "Homologação"}},
    {.chave = "EDNFCETIMEOUT", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Timeout (segundos)", .valorReserva = "20"},
    {.chave = "CBSSLTYPE", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "SSLType", .entradas = kTSSLType},
    {.chave = "EDNFCEPROXYHOST", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Host"},
    {.chave = "EDNFCEPROXYPORTA", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Porta"},
    {.chave = "EDNFCEPROXYUSER", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Usuário"},
    {.chave = "EDNFCEPROXYSENHA", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice",
     .tipo = T::EditMascarado, .coluna = C::Texto, .legenda = "Senha"},
    {.chave = "CKNCFEAJUSTARAUT", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice",
     .tipo = T::CaixaMarcacao, .coluna = C::Logico, .legenda = "Ajustar Automaticamente prop. "},
    {.chave = "EDNFCETENTATIVAS", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Tentativas", .valorReserva = "5"},
    {.chave = "EDNFCEINTERVALO", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Intervalo (segundos)", .valorReserva = "1"},
    {.chave = "EDNFCEAGUARDAR", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXWebservice", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Aguardar (segundos)", .valorReserva = "1"},

    // pgNFCe / pgConfigNFCEQVXEmail
    {.chave = "EDTSMTPHOST", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmail", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Servidor SMTP", .nomeControle = "edtSmtpHost"},
    {.chave = "EDTSMTPPORT", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmail", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Porta", .padraoLeitor = 587, .nomeControle = "edtSmtpPort"},
    {.chave = "EDTSMTPUSER", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmail", .tipo = T::Edit,
     .coluna = C::Texto, .legenda = "Usuário", .nomeControle = "edtSmtpUser"},
    {.chave = "EDTSMTPPASS", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXEmail", .tipo = T::EditMascarado,
     .coluna = C::Texto, .legenda = "Senha", .nomeControle = "edtSmtpPass"},

    // pgNFCe / pgConfigNFCEQVXDANFE
    {.chave = "CBNFCETIPODANFE", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXDANFE", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "Tipo de DANFe", .entradas = kTpcnTipoImpressao},
    {.chave = "CBNFETIPODANFE", .pagina = "pgNFCe", .subpagina = "pgConfigNFCEQVXDANFE", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "Tipo de DANFe", .entradas = kTpcnTipoImpressao},

    // pgNFCe
    {.chave = "CKUTILIZANFE", .pagina = "pgNFCe", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utiliza NFe / NFCe"},

    // pgEcf / TabSheet4
    {.chave = "CKECFTENTARNOVAMENTE", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Tentar Novamente"},
    {.chave = "CKECFBLOQUEIAMOUSETECLADO", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Bloqueia Mouse Teclado"},
    {.chave = "CKECFEXIBEMSG", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Exibe Msg Aguarde..."},
    {.chave = "CKECFARREDONDAPORQTD", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Arredondamento por Quantidade"},
    {.chave = "EDECFMSGTRABALHANDO", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Mensagem Trabalhando..."},
    {.chave = "CKECFARREDONDAMENTOITEMMFD", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Arredondamento Item MFD"},
    {.chave = "EDECFMSGAGUARDE", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Mensagem Aguarde..."},
    {.chave = "CKECFINDICEFORMAPAGDUASCASAS", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Índice de forma de pagamento com duas casas"},
    {.chave = "CBECFBAUD", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "&Baud rate",
     .entradas = {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600", "115200"}},
    {.chave = "CBECFDATABITS", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::ListaPorTexto,
     .coluna = C::Texto, .legenda = "&Data Bits", .entradas = kBitsDados},
    {.chave = "CBECFPARITY", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "&Parity", .entradas = kParidades},
    {.chave = "CBECFSTOPBITS", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "&Stop Bits", .entradas = {"1", "1,5", "2"}},
    {.chave = "CBECFHANDSHAKING", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "&Handshaking ", .entradas = kControlesFluxo},
    {.chave = "CBECFPORTA", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Porta", .aceitaDigitado = true},
    {.chave = "CBECFMODELO", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::ListaPorPosicao,
     .coluna = C::NumeroInteiro, .legenda = "Modelo", .entradas = kModelosECF},
    {.chave = "EDECFTIMEOUT", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::SpinEdit,
     .coluna = C::NumeroInteiro, .legenda = "TimeOut", .faixa = Faixa{1, 100}},
    {.chave = "EDECFINTERVALOAPOSCOMANDO", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::SpinEdit,
     .coluna = C::NumeroInteiro, .legenda = "Intervalo", .faixa = Faixa{0, 1000}},
    {.chave = "EDECFLINBUF", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::SpinEdit,
     .coluna = C::NumeroInteiro, .legenda = "Linhas Buffer", .faixa = Faixa{0, 1000}},
    {.chave = "EDECFPAGINACODIGO", .pagina = "pgEcf", .subpagina = "TabSheet4", .tipo = T::SpinEdit,
     .coluna = C::NumeroInteiro, .legenda = "Página de Código:", .faixa = Faixa{0, 9999999}},

    // pgEcf
    {.chave = "CKUTILIZAECF", .pagina = "pgEcf", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utiliza ECF"},

    // pgMesa
    {.chave = "EDMENSAGEMTXSERVICO", .pagina = "pgMesa", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Mensagem para taxa de serviço (10% do garçom)", .limiteTexto = 40},
    {.chave = "CKCOUVERTMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ativar couvert na mesa"},
    {.chave = "EDMENSAGEMCOUVERTMESA", .pagina = "pgMesa", .tipo = T::Edit, .coluna = C::Texto, .limiteTexto = 40},
    {.chave = "EDVALORCOUVERTFEM", .pagina = "pgMesa", .tipo = T::EditNumero, .coluna = C::NumeroReal,
     .legenda = "Feminino"},
    {.chave = "EDVALORCOUVERTMASC", .pagina = "pgMesa", .tipo = T::EditNumero, .coluna = C::NumeroReal,
     .legenda = "Masculino"},
    {.chave = "CKEXIGIRGARCOMLANCARITEM", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Solicitar senha para garçom lançar item na mesa"},
    {.chave = "CKEXIGIRSENHACANCELAMENTOITENS", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para cancelar item"},
    {.chave = "CKEXIGIRSENHATRANSFMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para transferir mesa"},
    {.chave = "CKHABILITARALTERARVALORUNITARIO", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Habilitar valor unitário para venda"},
    {.chave = "CKAGRUPARITENSIGUAISMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Agrupar itens com mesmo código na mesa"},
    {.chave = "CKEXIGEPREFECHAMENTOMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir a impressão do cupom de pré fechamento"},
    {.chave = "CKIMPRIMIRINGREDIENTESCOZINHAMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Imprimir lista de ingredientes para cozinha"},
    {.chave = "CKFACIONADOMAIORVALORMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Cobrar maior valor para Item Fracionado"},
    {.chave = "CKIMPRIMIRCUPOMCANCELAMENTOITEMMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Imprimir cupom ao cancelar item"},
    {.chave = "CKLIBERACAOPOSFECHAMENTOMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Aguardar liberação após o fechamento (limpeza)"},
    {.chave = "CKEXIGIRSENHAREABRIRMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para reabrir mesa"},
    {.chave = "CKCEDERTROCOGARCOMMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ceder troco da venda ao garçom (caixinha)"},
    {.chave = "CKOCULTARVALORESMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ocultar valores da venda na Tela de Mesa"},
    {.chave = "CKAVISAESTOQUEMINIMOMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Emitir aviso de estoque mínimo ao lançar item"},
    {.chave = "CKEXIGEJUSTIFICATIVACANCITEMMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir justificativa ao cancelar item"},
    {.chave = "CKEXIGIRSENHAFECHAMENTOMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha no fechamento da mesa"},
    {.chave = "CKEXIGIRSENHAPREFECHAMENTOMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha no pré fechamento da mesa"},
    {.chave = "CKIMPRIMIRVARIASVIASCUPOMMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite escolher a quantidade de vias a imprimir no fechamento"},
    {.chave = "CKEXIGIRSENHAJUNTARMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para juntar mesas"},
    {.chave = "CKEXIGIR70PCVALORUNITMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir valor mínimo de 70% do valor unitário"},
    {.chave = "CKFRACIONADO70PCCATDIFFMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Cobrar 70% do valor quando fracionado de categorias diferentes"},
    {.chave = "CKNAOPERMITIRALTERARQTDMESATOUCH", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Não permitir alterar quantidade  do item (apenas modo touch)"},
    {.chave = "CKHABILITARALTERARVALORUNITARIOCOUVERTMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permitir alterar valor unitário no couvert artístico"},
    {.chave = "CKEXIGIRSENHACANCELARMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para cancelar mesa"},
    {.chave = "CKEXIGIRSENHATRANSFERIRITEM", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para transferir Item"},
    {.chave = "CKEXIGIRNOMEMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir nome na abertura da mesa "},
    {.chave = "CKAGRUPARITENSIGUAISIMPRESSAOMESA", .pagina = "pgMesa", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Agrupar itens iguais na impressão do pré fechamento"},

    // pgDelivery
    {.chave = "CKHABILITARALTERARVALORUNITARIODL", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Habilitar valor unitário para venda"},
    {.chave = "EDMENSAGEMCUPOMDELIVERY", .pagina = "pgDelivery", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Mensagem no cupom de fechamento", .limiteTexto = 40},
    {.chave = "CKIMPRIMIRINGREDIENTESCOZINHADELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Imprimir lista de ingredientes para cozinha"},
    {.chave = "CKFACIONADOMAIORVALORDELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Cobrar maior valor para Item Fracionado"},
    {.chave = "CKNUMEROVENDAPORCAIXADELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Zerar número de pedido (venda) ao fechar o caixa"},
    {.chave = "CKIMPRIMIRCUPOMFECHAMENTODELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Imprimir cupom não fiscal no fechamento"},
    {.chave = "CKCEDERTROCOENTREGADORDELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ceder troco da venda ao entregador (caixinha)"},
    {.chave = "CKSUPRIMIRCABECALHORODAPEDELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Não imprimir cabeçalho e rodapé no cupom"},
    {.chave = "CKAVISAESTOQUEMINIMODELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Emitir aviso de estoque mínimo ao lançar item"},
    {.chave = "CKPERMITEALTERARTAXADELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite alterar a taxa de delivery no momento da venda"},
    {.chave = "CKNAOIMPRIMIRCOZINHADELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Não enviar itens para impressora de produção (cozinha)"},
    {.chave = "CKFRACIONADO70PCCATDIFFDELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Cobrar 70% do valor quando fracionado de categorias diferentes"},
    {.chave = "CKEXIGIR70PCVALORUNITDELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir valor mínimo de 70% do valor unitário"},
    {.chave = "CKIMPRIMIRDADOSENDCLIENTECOZINHADELIVERY", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Imprimir endereço do cliente na impressão de produção (cozinha)"},
    {.chave = "CKUTILIZAIDCHAMADA", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utiliza identificador de chamada"},
    {.chave = "EDPORTAIDCHAMADA", .pagina = "pgDelivery", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Porta COM"},
    {.chave = "CBBAUDIDCHAMADA", .pagina = "pgDelivery", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Baud Rate", .entradas = {"9600"}},
    {.chave = "CBDATABIDCHAMADA", .pagina = "pgDelivery", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Data bits", .entradas = kBitsDados},
    {.chave = "CBSTOPIDCHAMADA", .pagina = "pgDelivery", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Stop bit", .entradas = {"1", "1.5", "2"}},
    {.chave = "CBPARIDADEIDCHAMADA", .pagina = "pgDelivery", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Paridade", .entradas = kParidades},
    {.chave = "CBFLOWCONTROLIDCHAMADA", .pagina = "pgDelivery", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Flow control", .entradas = {"None", "Hardware", "Software", "Custom"}},
    {.chave = "CKIGNORADDDIDCHAMADA", .pagina = "pgDelivery", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ignorar DDD (dois primeiros dígitos) ao identificar"},

    // pgPDV
    {.chave = "CKALTERARVALORUNITARIOPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite alterar valor unitário do item"},
    {.chave = "CKALTERARQTDPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite alterar quantidade  do item"},
    {.chave = "CKPERMITEDESCONTOFECHAMENTOPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite desconto no fechamento"},
    {.chave = "CKPERMITEDESCONTOITEMPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite desconto no item"},
    {.chave = "CKEXIGIRSENHACANCELAMENTOITENSPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Solicitar senha para cancelamento do item"},
    {.chave = "CKEXIGIRSENHACANCELAMENTOVENDAPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Solicitar senha para cancelamento da venda"},
    {.chave = "CKSOLICITARCLIENTEVENDAPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Solicitar cliente na abertura da venda"},
    {.chave = "CKUTILIZAPRECOAPRAZOPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utilizar preço a vista/prazo na venda (Ex.: bebida quente/gelada)"},
    {.chave = "CKEXIGEVENDEDORPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir vendedor para iniciar a venda"},
    {.chave = "CKAVISAESTOQUEMINIMOPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Emitir aviso de estoque mínimo ao lançar item"},
    {.chave = "CKEXIGEJUSTIFICATIVACANCITEMPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir justificativa ao cancelar item"},
    {.chave = "CKIMPRIMIRVARIASVIASCUPOMPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite escolher a quantidade de vias a imprimir no fechamento"},
    {.chave = "CKPERMITEALTERARQUANTIDADEBALANCAPDV", .pagina = "pgPDV", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite alterar peso (quantidade) obtido da balança"},

    // pgBalcao
    {.chave = "CKFACIONADOMAIORVALORBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Cobrar maior valor para Item Fracionado"},
    {.chave = "CKUTILIZAPAINELSENHABALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utiliza painel de senha"},
    {.chave = "CKALTERARVALORUNITARIOBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite alterar valor unitário do item"},
    {.chave = "CKEXIGIRSENHACANCELAMENTOITENSBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Solicitar senha para cancelamento do item"},
    {.chave = "CKSOLICITARCLIENTEVENDABALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Solicitar cliente na abertura da venda"},
    {.chave = "CKEXIGIRSENHACANCELAMENTOVENDABALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Solicitar senha para cancelamento da venda"},
    {.chave = "CKPERMITEDESCONTOFECHAMENTOBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite desconto no fechamento"},
    {.chave = "CKBALCAOMODOTOUCH", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utilizar a venda em Balcão no modo Touch"},
    {.chave = "CKEMITEFISCALBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Emite Fiscal"},
    {.chave = "CKEXIBECODPRODUTOBALCAOTOUCH", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Habilitar campo de código do produto para busca (Touch)"},
    {.chave = "CKOCULTAOBSTECLADOBALCAOTOUCH", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ocultar campo de observações e teclado (Touch)"},
    {.chave = "CKEXIGEVENDEDORBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir vendedor para iniciar a venda"},
    {.chave = "CKAVISAESTOQUEMINIMOBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Emitir aviso de estoque mínimo ao lançar item"},
    {.chave = "CKEXIGEJUSTIFICATIVACANCITEMBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Exigir justificativa ao cancelar item"},
    {.chave = "CKIMPRIMIRVARIASVIASCUPOMBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Permite escolher a quantidade de vias a imprimir no fechamento"},
    {.chave = "CKIMPRIMIRDUASVIASCUPOMBALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Sempre imprimir duas vias no fechamento"},
    {.chave = "CKNAOIMPRIMIRCOZINHABALCAO", .pagina = "pgBalcao", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Não enviar itens para impressora de produção (cozinha)"},

    // pgComanda
    {.chave = "CKEXIGIRGARCOMLANCARITEMCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Solicitar senha para garçom lançar item na comanda"},
    {.chave = "CKEXIGIRSENHACANCELAMENTOITENSCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Exigir senha para cancelar item"},
    {.chave = "CKHABILITARALTERARVALORUNITARIOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Habilitar valor unitário para venda"},
    {.chave = "CKAGRUPARITENSIGUAISCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Agrupar itens com mesmo código na comanda "},
    {.chave = "CKEXIGEPREFECHAMENTOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir a impressão do cupom de pré fechamento"},
    {.chave = "CKIMPRIMIRINGREDIENTESCOZINHACOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Imprimir lista de ingredientes para cozinha"},
    {.chave = "CKFACIONADOMAIORVALORCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Cobrar maior valor para Item Fracionado"},
    {.chave = "CKEXIGIRSENHACANCELAMENTOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Exigir senha para cancelar comanda"},
    {.chave = "CKIMPRIMIRCUPOMCANCELAMENTOITEMCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Imprimir cupom ao cancelar item"},
    {.chave = "CKLIBERACAOPOSFECHAMENTOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Aguardar liberação após o fechamento (limpeza)"},
    {.chave = "CKEXIGIRSENHAREABRIRCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para reabrir comanda"},
    {.chave = "CKCEDERTROCOGARCOMCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ceder troco da venda ao garçom (caixinha)"},
    {.chave = "CKOCULTARVALORESCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ocultar valores da venda na Tela de Comanda"},
    {.chave = "CKAVISAESTOQUEMINIMOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Emitir aviso de estoque mínimo ao lançar item"},
    {.chave = "CKEXIGEJUSTIFICATIVACANCITEMCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Exigir justificativa ao cancelar item"},
    {.chave = "CKEXIGIRSENHAPREFECHAMENTOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Exigir senha no pré fechamento da comanda"},
    {.chave = "CKEXIGIRSENHAFECHAMENTOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha no fechamento da comanda"},
    {.chave = "CKIMPRIMIRVARIASVIASCUPOMCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite escolher a quantidade de vias a imprimir no fechamento"},
    {.chave = "CKEXIGIRSENHAJUNTARCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir senha para juntar comandas"},
    {.chave = "CKEXIGIR70PCVALORUNITCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Exigir valor mínimo de 70% do valor unitário"},
    {.chave = "CKFRACIONADO70PCCATDIFFCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Cobrar 70% do valor quando fracionado de categorias diferentes"},
    {.chave = "CKNAOPERMITIRALTERARQTDCOMANDATOUCH", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Não permitir alterar quantidade  do item (apenas modo touch)"},
    {.chave = "CKHABILITARALTERARVALORUNITARIOCOUVERTCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permitir alterar valor unitário no couvert artístico"},
    {.chave = "CKAGRUPARITENSIGUAISIMPRESSAOCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Agrupar itens iguais na impressão do pré fechamento"},
    {.chave = "EDMENSAGEMTXSERVICOCOMANDA", .pagina = "pgComanda", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Mensagem para taxa de serviço (10% do garçom)", .limiteTexto = 40},
    {.chave = "CKCOUVERTCOMANDA", .pagina = "pgComanda", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Ativar couvert na comanda"},
    {.chave = "EDMENSAGEMCOUVERTCOMANDA", .pagina = "pgComanda", .tipo = T::Edit, .coluna = C::Texto,
     .limiteTexto = 40},
    {.chave = "EDVALORCOUVERTFEMCOMANDA", .pagina = "pgComanda", .tipo = T::EditNumero, .coluna = C::NumeroReal,
     .legenda = "Feminino"},
    {.chave = "EDVALORCOUVERTMASCCOMANDA", .pagina = "pgComanda", .tipo = T::EditNumero, .coluna = C::NumeroReal,
     .legenda = "Masculino"},

    // pgImpressao
    {.chave = "CXMODOIMPCOZINHA2", .pagina = "pgImpressao", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .entradas = kModosImpressao, .nomeControle = "cxModoImpCozinha2"},
    {.chave = "CXMODOIMPBALCAO", .pagina = "pgImpressao", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .entradas = kModosImpressao, .nomeControle = "cxModoImpBalcao"},
    {.chave = "CXMODOIMPCOZINHA", .pagina = "pgImpressao", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .entradas = kModosImpressao, .nomeControle = "cxModoImpCozinha"},
    {.chave = "CXMODOIMPBAR", .pagina = "pgImpressao", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .entradas = kModosImpressao, .nomeControle = "cxModoImpBar"},
    {.chave = "CXMODOIMPCAIXA", .pagina = "pgImpressao", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .entradas = kModosImpressao, .nomeControle = "cxModoImpCaixa"},
    {.chave = "CXMODOIMPDELIVERY", .pagina = "pgImpressao", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .entradas = kModosImpressao, .nomeControle = "cxModoImpDelivery"},
    {.chave = "CXMODOIMPBAR2", .pagina = "pgImpressao", .tipo = T::GrupoOpcoes, .coluna = C::NumeroInteiro,
     .entradas = kModosImpressao, .nomeControle = "cxModoImpBar2"},

    // pgGaveta
    {.chave = "CBPORTAIMPGAVETA", .pagina = "pgGaveta", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Compartilhamento / Porta", .aceitaDigitado = true},
    {.chave = "CKUTILIZAGAVETA", .pagina = "pgGaveta", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utiliza gaveta de dinheiro"},

    // pgBalanca
    {.chave = "CKUTILIZABALANCA", .pagina = "pgBalanca", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Utiliza balança"},
    {.chave = "CBBALANCAPORTASERIAL", .pagina = "pgBalanca", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Porta Serial", .entradas = {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"},
     .valorReserva = "COM1", .aceitaDigitado = true},
    {.chave = "CBBALANCABAUD", .pagina = "pgBalanca", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Baud rate",
     .entradas = {"110", "300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "38400", "56000", "57600"},
     .valorReserva = "9600"},
    {.chave = "CBBALANCADATABITS", .pagina = "pgBalanca", .tipo = T::ListaPorTexto, .coluna = C::Texto,
     .legenda = "Data Bits", .entradas = kBitsDados, .valorReserva = "8"},
    {.chave = "EDBALANCATIMEOUT", .pagina = "pgBalanca", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "TimeOut", .faixa = Faixa{0, 5000}},
    {.chave = "EDBALANCALARGURACODIGOBARRAS", .pagina = "pgBalanca", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Largura do código de barras (A)", .faixa = Faixa{12, 150}},
    {.chave = "EDBALANCACODIGOBARRASDIGITOINICIAL", .pagina = "pgBalanca", .tipo = T::SpinEdit,
     .coluna = C::NumeroInteiro, .legenda = "Dígito inicial (C)", .faixa = Faixa{0, 9}},
    {.chave = "EDBALANCALARGURACODIGOPRODUTO", .pagina = "pgBalanca", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Largura do código do produto (B)", .faixa = Faixa{4, 6}},

    // pgOrcamento
    {.chave = "CKPERMITEALTERARVALORUNITARIOORCAMENTO", .pagina = "pgOrcamento", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite alterar valor unitário do item"},
    {.chave = "CKPERMITEDESCONTOFECHAMENTOORCAMENTO", .pagina = "pgOrcamento", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite desconto no fechamento"},
    {.chave = "CKPERMITEDESCONTOITEMORCAMENTO", .pagina = "pgOrcamento", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite desconto no item"},
    {.chave = "CKIMPRIMIRVARIASVIASCUPOMORCAMENTO", .pagina = "pgOrcamento", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite escolher a quantidade de vias a imprimir no fechamento"},
    {.chave = "CKPERMITEACRESCIMOFECHAMENTOORCAMENTO", .pagina = "pgOrcamento", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Permite acréscimo no fechamento"},
    {.chave = "CKIMPRIMIRFANTASIAORCAMENTO", .pagina = "pgOrcamento", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Imprimir nome fantasia da empresa na impressão do orçamento"},
    {.chave = "EDORCAMENTODIASVALIDADE", .pagina = "pgOrcamento", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Dias padrão para validade", .padraoLeitor = 30},

    // pgTEF
    // One key per setting: the coupon, the ECF menu and the page's console all read these.
    {.chave = "CBTEFGP", .pagina = "pgTEF", .tipo = T::ListaPorPosicao, .coluna = C::NumeroInteiro,
     .legenda = "Selecionar o G.P.", .entradas = kGerenciadoresTEF, .padraoLeitor = 1},
    {.chave = "EDTEFESPERASLEEP", .pagina = "pgTEF", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Pausa entre leituras (ms)", .faixa = Faixa{0, 60000},
     .padraoLeitor = 250},
    {.chave = "EDTEFESPERASTS", .pagina = "pgTEF", .tipo = T::SpinEdit, .coluna = C::NumeroInteiro,
     .legenda = "Espera pelo arquivo de status (s)", .faixa = Faixa{0, 600},
     .padraoLeitor = 7},
    {.chave = "EDTEFVALORMAXSAQUE", .pagina = "pgTEF", .tipo = T::EditNumero, .coluna = C::NumeroReal,
     .legenda = "Valor máximo de saque"},
    {.chave = "CKTEFSUPORTASAQUE", .pagina = "pgTEF", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Suporta saque", .padraoLeitor = true},
    {.chave = "CKTEFSUPORTADESCONTO", .pagina = "pgTEF", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Suporta desconto", .padraoLeitor = true},

    // pgQuorvix
    {.chave = "EDCAMINHOPGDUMP", .pagina = "pgQuorvix", .tipo = T::EditArquivo, .coluna = C::Texto,
     .legenda = "Caminho pg_dump.exe"},
    {.chave = "EDREPOSITORIOBKP", .pagina = "pgQuorvix", .tipo = T::EditPasta, .coluna = C::Texto,
     .legenda = "Diretório de backup"},
    {.chave = "EDREPOSITORIOBKP2", .pagina = "pgQuorvix", .tipo = T::EditPasta, .coluna = C::Texto,
     .legenda = "Diretório de backup 2 (cópia)"},
    {.chave = "CKBACKUPAUTOMATICO", .pagina = "pgQuorvix", .tipo = T::CaixaMarcacao, .coluna = C::Logico,
     .legenda = "Executar backup automaticamente neste computador"},
    {.chave = "CKBACKUPAUTOMATICOEXCLUIRANTIGOS", .pagina = "pgQuorvix", .tipo = T::CaixaMarcacao,
     .coluna = C::Logico, .legenda = "Excluir arquivos de backup antigos (mantém os 4 mais novos)"},
    {.chave = "EDTRESPTECCNPJ", .pagina = "pgQuorvix", .tipo = T::Edit, .coluna = C::Texto, .legenda = "CNPJ"},
    {.chave = "EDTRESPTECCONTATO", .pagina = "pgQuorvix", .tipo = T::Edit, .coluna = C::Texto, .legenda = "Contato"},
    {.chave = "EDTRESPTECEMAIL", .pagina = "pgQuorvix", .tipo = T::Edit, .coluna = C::Texto, .legenda = "Email"},
    {.chave = "EDTRESPTECTELEFONE", .pagina = "pgQuorvix", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Telefone"},
    {.chave = "EDTRESPTECCSRT", .pagina = "pgQuorvix", .tipo = T::Edit, .coluna = C::Texto,
     .legenda = "Identificador do CSRT"},
    };
    // Gives each entry a control name while the table can still be changed, since callers only see
    // it as const. The four SMTP fields and the seven CXMODOIMP groups bring a name in their own
    // mix of upper and lower case, and those are kept: EDTSMTPHOST stays with "edtSmtpHost". The
    // others take the key itself, so CAMIMPCAIXA is also its control's name. The loop needs a
    // non-const reference, because with a copy the names would be lost at the end of each turn.
    for (ChaveConfiguracao& c : t)
        if (c.nomeControle.isEmpty())
            c.nomeControle = c.chave;
    // From here on nomeControle is never empty as long as each entry has a key, so readers can use
    // it without falling back to the key themselves.
    return t;
}

}  // namespace

// Secrecy is decided by the settings module from the key alone, not by the control kind.
// EditMascarado only says which kind of control the entry has; giving an entry that kind does not
// make this true, and changing a masked field to a plain Edit does not make it false. When adding
// a password or token, the kind here and the answer of isSecretSetting have to be checked
// separately.
bool ChaveConfiguracao::secreta() const { return settings::isSecretSetting(chave); }

// Gives the value a control shows when its key has no stored value. An explicit valorReserva comes
// first, and otherwise the control kind decides. The result's type follows the kind, so a caller
// gets a bool, a string, a double or an int, or an invalid QVariant where there is nothing to
// propose. padraoLeitor takes no part in this: for EDTEFESPERASTS, whose entry has padraoLeitor 7,
// the result is 0. Code that needs the other default must read that field itself.
QVariant ChaveConfiguracao::exibidoSemChave() const
{
    // Tested before the kind, so it replaces the neutral value of whatever control the entry has.
    // The entries that set it are plain edits and lists by text, for which a string is the right
    // type: EDNFCETIMEOUT gives "20" and CBBALANCAPORTASERIAL gives "COM1". On a spin edit or a
    // list by position it would hand back text where the code below returns an int, and it would
    // also skip the range clamp. An empty valorReserva counts as none.
    if (!valorReserva.isEmpty())
        return valorReserva;
    // There is no default branch, so a compiler that checks switches over enumerations can point
    // out a kind added later and not handled here. Until it is handled, such a kind reaches the
    // end of the method and yields an invalid QVariant, like a list by text.
    switch (tipo) {
    // A check box with no stored value shows as unchecked, even where the entry has padraoLeitor
    // true, as CKTEFSUPORTASAQUE and CKTEFSUPORTADESCONTO do.
    case T::CaixaMarcacao:
        return false;
    // The four kinds of text field differ in how they are edited, not in what they hold, so they
    // share one result. It is a valid QVariant holding an empty string, which isValid() tells
    // apart from the invalid one returned for a list by text: the first says to show an empty
    // field, the second says there is no value to show.
    case T::Edit:
    case T::EditMascarado:
    case T::EditArquivo:
    case T::EditPasta:
        return QString();
    // The literal is a double on purpose: 0 would produce an int QVariant, while the number edits,
    // such as EDVALORCOUVERTFEM and EDTEFVALORMAXSAQUE, are all paired with the real column.
    case T::EditNumero:
        return 0.0;
    case T::SpinEdit:
        // Zero is the neutral value, moved to the nearest limit when the entry's range leaves it
        // out. EDNFCENUMEROVIAS with 1 to 10 gives 1, EDBALANCALARGURACODIGOBARRAS with 12 to 150
        // gives 12, and EDBALANCATIMEOUT with 0 to 5000 stays at 0. An entry without a range, such
        // as EDMFETIMEOUT, gives plain 0. The minimum must not exceed the maximum in any range
        // written in the table, because std::clamp has undefined behaviour then.
        return faixa ? std::clamp(0, faixa->minimo, faixa->maximo) : 0;
    // Both kinds hold a position, so 0 stands for the first choice: "NONE" for CBSATREDESEG,
    // "DHCP" for RGSATREDETIPOLAN and "Produção" for RGNFCETIPOAMB. The first entry of a list is
    // thus also what an unconfigured computer shows, one more reason not to put a new choice at
    // the top.
    case T::GrupoOpcoes:
    case T::ListaPorPosicao:
        return 0;
    // A list by text has no neutral choice: its first entry would be an arbitrary suggestion, and
    // some lists, such as the printers under the CAMIMP keys, have no choices in the table at all.
    // Only a valorReserva gives this kind a value, as with CBBALANCABAUD, which has already
    // returned "9600" above. CBECFBAUD has none and arrives here.
    case T::ListaPorTexto:
        break;
    }
    // An invalid QVariant, meaning that nothing is proposed. Callers should test isValid() before
    // converting, since toString() would turn it into an empty string and hide the difference from
    // an empty text field.
    return {};
}

// An entry belongs to its innermost container only. With a subpage set, the page name no longer
// matches: EDNFCETOKEN is in "pgConfigNFCEQVXGeral" and not in "pgNFCe", while CKUTILIZANFE, which
// has no subpage, is in "pgNFCe". Asking for an outer page therefore does not gather what lies in
// its subpages, and a caller that wants both has to ask for each name. The comparison is exact,
// including upper and lower case.
bool ChaveConfiguracao::estaEm(const QString& nome) const
{
    return subpagina.isEmpty() ? pagina == nome : subpagina == nome;
}

// The single owner of the table. The other lookups return addresses of elements inside this
// vector, which stay valid for the rest of the run because the vector is const and never grows or
// reallocates. Callers should bind the result to a reference, so that the entries they walk are
// the same objects those pointers refer to.
const QVector<ChaveConfiguracao>& chavesConfiguracao()
{
    // Built at the first call and not at program start, which lets the choice lists at the top be
    // filled first. The language guarantees that the initialization runs once even when two
    // threads make the first call together, so no lock is needed here or in the lookups that
    // depend on it.
    static const QVector<ChaveConfiguracao> chaves = tabela();
    return chaves;
}

// Finds an entry by its exact key, in constant time on average, and returns null when the table
// has no such key, so callers must check before using the result. The match is case-sensitive:
// "CBTEFGP" is found and "cbtefgp" is not. It searches keys and not control names, so
// "edtSmtpHost" gives null while "EDTSMTPHOST" finds the entry. The pointer belongs to the table
// and must not be deleted.
const ChaveConfiguracao* chaveConfiguracao(const QString& chave)
{
    // The index is filled by a lambda that runs once, at the first lookup, and is const
    // afterwards, so later calls only read it. Filling it calls chavesConfiguracao(), which
    // completes the table before the index, so the index never points at entries that do not exist
    // yet. At exit the statics are destroyed in the reverse order, the index before the table.
    static const QHash<QString, const ChaveConfiguracao*> porChave = [] {
        QHash<QString, const ChaveConfiguracao*> h;
        // The loop variable has to be a reference, because its address is what gets stored. With a
        // copy, each pointer would refer to a loop variable that is gone by the next turn.
        for (const ChaveConfiguracao& c : chavesConfiguracao())
            h.insert(c.chave, &c);
        // Keys must be unique in the table. QHash::insert replaces the value of a key it already
        // holds, so with a repeated key the later entry would be the one found here, while
        // chavesDaPagina() would still list both and the form's pages could disagree with the
        // lookup.
        return h;
    }();
    return porChave.value(chave, nullptr);
}

// Lists the entries placed directly in a page or subpage, in table order. For "pgMesa" the first
// is TAXAADICIONAL and the next EDMENSAGEMTXSERVICO, because the entries marked `explicita` are
// grouped at the top of the table whatever their page. For "pgNFCe" the result is just
// CKUTILIZANFE, since that page's other entries lie in subpages. An unknown name gives an empty
// list and no error, so a misspelt page looks like a page without settings.
QVector<const ChaveConfiguracao*> chavesDaPagina(const QString& pagina)
{
    QVector<const ChaveConfiguracao*> linhas;
    // Each call goes through the whole table; there is no index by page as there is by key. The
    // reference matters here too, because the addresses kept in the result must be those of the
    // table's own entries. An entry found this way and the same one found by chaveConfiguracao()
    // are thus the same pointer and can be compared directly.
    for (const ChaveConfiguracao& c : chavesConfiguracao())
        if (c.estaEm(pagina))
            linhas.append(&c);
    // The caller owns the list but not the entries. It may sort or filter its copy without
    // touching the table, and the pointers remain usable after the list itself is gone.
    return linhas;
}

}  // namespace qvx::configuracao
