#pragma once
// Where a SAT component keeps the documents it exchanges: the folders of received sales,
// received cancellations and of what was sent, their subfolders by CNPJ, model and date,
// and the file-name prefixes.

#include <string>

#include "fiscal/core/component/qvx_component.h"
#include "fiscal/core/data_hora.h"

namespace qvx {

class TQvxSAT;

class TQvxSATConfigArquivos : public TQvxComponent {
public:
    // `AOwner` must be a TQvxSAT.
    explicit TQvxSATConfigArquivos(TQvxComponent* AOwner);

    bool SalvarCFe = false;
    bool SalvarCFeCanc = false;
    bool SalvarEnvio = false;
    bool SepararPorCNPJ = false;
    bool SepararPorModelo = false;
    bool SepararPorAno = false;
    std::string PrefixoArqCFe = "AD";
    std::string PrefixoArqCFeCanc = "ADC";

    // Turning days on turns months on; turning months off turns days off.
    bool SepararPorMes() const { return FSepararPorMes; }
    void SetSepararPorMes(bool AValue);
    bool SepararPorDia() const { return FSepararPorDia; }
    void SetSepararPorDia(bool AValue);

    // An empty folder reads as its default under the program's folder ("Vendas",
    // "Cancelamentos", "Enviado"), which it then keeps; a trailing delimiter is dropped when set.
    const std::string& PastaCFeVenda();
    void SetPastaCFeVenda(const std::string& AValue);
    const std::string& PastaCFeCancelamento();
    void SetPastaCFeCancelamento(const std::string& AValue);
    const std::string& PastaEnvio();
    void SetPastaEnvio(const std::string& AValue);

    // The folder of a document of `CNPJ` issued at `Data` under `APath` (the sale folder when
    // blank), with the subfolders the settings ask for, ending with a delimiter. Creates nothing.
    std::string CalcPath(const std::string& APath, const std::string& CNPJ, TDateTime Data);

    void Clear();

private:
    TQvxSAT& FSAT;
    bool FSepararPorMes = false;
    bool FSepararPorDia = false;
    std::string FPastaCFeVenda;
    std::string FPastaCFeCancelamento;
    std::string FPastaEnvio;
};

}  // namespace qvx
