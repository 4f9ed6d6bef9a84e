/*
 * Routes modal dialogs through one process-wide handler, kept in a function-local static that
 * starts empty; while it is empty, exec() runs.
 */
#include "platform/modal.h"

namespace qvx {
namespace {

ModalHandler& current()
{
    static ModalHandler handler;
    return handler;
}

}  // namespace

int execModal(QDialog& dialog)
{
    if (current())
        return current()(dialog);
    return dialog.exec();
}

ModalHandler setModalHandler(ModalHandler handler)
{
    ModalHandler previous = std::move(current());
    current() = std::move(handler);
    return previous;
}

}  // namespace qvx
