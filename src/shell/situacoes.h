#pragma once
// State codes with the meanings every table shares (sit_001 / id_situacao); the display
// text of each comes from the server function fn_situacoes. Tables add codes of their
// own next to their records (the sale states, for instance).

namespace qvx::situacao {

inline constexpr int kEmDigitacao = 0;
inline constexpr int kFechado = 1;     // closed or posted
inline constexpr int kCancelado = 2;
inline constexpr int kInativo = 3;
inline constexpr int kAtivo = 4;       // active or open
inline constexpr int kPago = 7;        // receivables
inline constexpr int kPreFechada = 21; // a sale whose bill was printed, or a counter sale on hold

}  // namespace qvx::situacao
