-- The outgoing NF-e numbers the authority holds under a key that is none of the invoice's: found
-- when a send is answered that the number is taken (539 naming another key or none, 204 naming
-- another). Such a number is never given again and never voided (the authority holds a
-- document there), and it is kept with the answer that said so, so that every number of a
-- series is used, voided or held with its reason.
create table if not exists nfe_numero_na_sefaz (
  id_empresa integer not null references empresas (emp_001),
  serie integer not null,
  numero integer not null,
  chave varchar(44),            -- the key the authority named; null when its answer named none
  motivo text not null,         -- the authority's answer: its code and reason
  id_nota_saida integer,        -- the invoice that was sent under the number
  registrado_em timestamp not null default localtimestamp,
  primary key (id_empresa, serie, numero)
);
