#pragma once
// A printout of NF-e documents that prints nothing: it records each call as one line, the
// operation and the key of the document given, or "(todos)" when none was given.

#include <string>
#include <vector>

#include "fiscal/core/texto_util.h"
#include "fiscal/nfe/componente/qvx_dfe_danfe_report.h"

namespace qvx::test {

class FakeDANFe : public TQvxDFeDANFeReport {
public:
    using TQvxDFeDANFeReport::TQvxDFeDANFeReport;

    std::vector<std::string> chamadas;

    void ImprimirDANFE(TNFe* NFe = nullptr) override { registrar("ImprimirDANFE", NFe); }
    void ImprimirDANFECancelado(TNFe* NFe = nullptr) override { registrar("ImprimirDANFECancelado", NFe); }
    void ImprimirDANFEResumido(TNFe* NFe = nullptr) override { registrar("ImprimirDANFEResumido", NFe); }
    void ImprimirDANFEPDF(TNFe* NFe = nullptr) override { registrar("ImprimirDANFEPDF", NFe); }
    void ImprimirDANFEResumidoPDF(TNFe* NFe = nullptr) override { registrar("ImprimirDANFEResumidoPDF", NFe); }
    void ImprimirEVENTO(TNFe* NFe = nullptr) override { registrar("ImprimirEVENTO", NFe); }
    void ImprimirEVENTOPDF(TNFe* NFe = nullptr) override { registrar("ImprimirEVENTOPDF", NFe); }
    void ImprimirINUTILIZACAO(TNFe* NFe = nullptr) override { registrar("ImprimirINUTILIZACAO", NFe); }
    void ImprimirINUTILIZACAOPDF(TNFe* NFe = nullptr) override { registrar("ImprimirINUTILIZACAOPDF", NFe); }
    std::string ClassName() const override { return "FakeDANFe"; }

private:
    void registrar(const std::string& operacao, const TNFe* NFe)
    {
        chamadas.push_back(operacao + "(" + (NFe ? OnlyNumber(NFe->infNFe.ID) : std::string("(todos)")) + ")");
    }
};

}  // namespace qvx::test
