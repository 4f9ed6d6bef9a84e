#pragma once
// The month folders' XML files packed into a zip archive in process (deflate), as the
// archive sends them to the accountant.

#include <QString>
#include <stdexcept>

namespace qvx::issuing {

struct ErroCompactacao : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An "*.xml" of the folder that is not packed: not a regular file of the folder itself (a
// symbolic link, a FIFO, a device) or a name that cannot be stored safely in a zip (not
// UTF-8, or holding "\\", ":" or ".."). The message names the file.
struct ArquivoRecusado : ErroCompactacao {
    using ErroCompactacao::ErroCompactacao;
};

// Packs the folder's "*.xml" files (not those of its subfolders) into `arquivo`. An existing
// archive is updated as an archiver's "add" does: a file not yet in it is added, a file newer
// than its entry replaces it, and every other entry stays. The archive is written to a
// temporary file that replaces it only when complete, so a failure leaves the old archive as
// it was. Returns the number of XML files found: 0 touches nothing. Throws ErroCompactacao
// with the reason, ArquivoRecusado before anything is written when one of the files cannot
// be packed: a document is never left out in silence.
int CompactaXmlDaPasta(const QString& pasta, const QString& arquivo);

}  // namespace qvx::issuing
