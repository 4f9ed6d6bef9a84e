-- The signed document of the online attempt that an offline issue of the same number
-- replaced (its key is chave_anterior): when the authority turns out to hold that document,
-- the sale's stored document becomes it with its protocol, so that a reprint or a
-- cancellation from any terminal uses the document the authority authorised.
alter table nfce_emissao add column if not exists documento_anterior text;
