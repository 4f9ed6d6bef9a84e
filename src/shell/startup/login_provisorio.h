#pragma once
// PROVISIONAL: holds the login's place in the start-up until the login window is built,
// which then sets servicosMenu().chamaLogin to its own. It logs in to the first company of
// the database with no user (no user flags, so no administrator panels).

namespace qvx {

class TfrmMenu;

// False, after telling the user, when the database has no company.
bool loginProvisorio(TfrmMenu& menu);

}  // namespace qvx
