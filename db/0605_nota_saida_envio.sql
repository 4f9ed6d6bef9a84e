-- The outgoing invoice's send in flight: the key of the document built for it and when it
-- was built, written before the request leaves, so that an unanswered send (a time-out, a
-- crash) is settled by querying that key instead of building and sending a second document.
alter table nota_saida add column if not exists chave_envio varchar(44);
alter table nota_saida add column if not exists emissao_envio timestamp;
