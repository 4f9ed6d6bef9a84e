#pragma once
// The mail component a fiscal component sends its documents through. The program gives it an
// implementation over its own e-mail; how that connects, authenticates and sends (and whether
// on a thread of its own) is the implementation's business.

#include <istream>
#include <string>

#include "fiscal/core/component/qvx_component.h"

namespace qvx {

class TQvxMail : public TQvxComponent {
public:
    using TQvxComponent::TQvxComponent;

    // Forgets recipients, subject, bodies and attachments of the previous message.
    virtual void Clear() = 0;
    virtual void AddAddress(const std::string& email, const std::string& nome) = 0;
    virtual void AddCC(const std::string& email) = 0;
    virtual void AddReplyTo(const std::string& email) = 0;
    virtual void SetSubject(const std::string& assunto) = 0;
    virtual void SetBody(const std::string& corpo) = 0;
    // The plain-text alternative of the body.
    virtual void SetAltBody(const std::string& corpo) = 0;
    virtual void ClearAttachments() = 0;
    // An ordinary attachment named `nome` made of what the stream holds.
    virtual void AddAttachment(std::istream& dados, const std::string& nome) = 0;
    // The file at `caminho`, under its own name.
    virtual void AddAttachment(const std::string& caminho) = 0;
    virtual void Send() = 0;
};

}  // namespace qvx
