#pragma once
// The restaurant's answers to what the sale screens ask of it (sales/servicos_restaurante.h).

namespace qvx::restaurante {

// Sets the item actions and the fractional item into the sales' entries and the kitchen
// print queue into the main window's timer; called at start-up by the program.
void registrarServicos();

}  // namespace qvx::restaurante
