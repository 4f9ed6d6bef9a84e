-- The issuer's record of a sale's NFC-e attempt, written before anything is sent, so that a
-- number is never given twice and a closing interrupted after the send finds its document.
-- A refused attempt is deleted (its number is used again); one whose outcome is unknown
-- stays pending and is resent under the same key.
create table if not exists nfce_emissao (
  id_empresa integer not null references empresas (emp_001),
  id_venda integer not null,
  serie integer not null,
  numero integer not null,
  chave varchar(44) not null,
  -- the online attempt's key that an offline issue of the same number replaced
  chave_anterior varchar(44),
  emissao timestamp not null,            -- dhEmi of the document
  tp_emis integer not null,              -- 1 normal, 9 offline
  estado varchar(10) not null check (estado in ('pendente', 'autorizada', 'offline')),
  gravada boolean not null default false, -- the sale rows hold the outcome
  primary key (id_empresa, id_venda),
  unique (id_empresa, serie, numero),
  unique (chave),
  foreign key (id_venda, id_empresa) references venda (ven_001, emp_001)
);

-- The sending state of a sale's fiscal document as the fiscal console and the cash closing
-- show it: 1 not applicable (ECF), 2 sent, 3 offline and not yet sent, 4 offline for 24
-- hours or more (too late to send), 5 cancelled.
create or replace function fn_status_envio_sefaz(p_sit_001 integer, p_tipofiscal varchar,
    p_contingencia boolean, p_enviada boolean, p_emissao timestamp) returns integer
language sql stable as $$
  select case
           when p_sit_001 = 2 then 5
           when p_tipofiscal = 'ECF' then 1
           when p_tipofiscal in ('SAT', 'MFE') then 2
           when p_tipofiscal = 'NFCE' and (not coalesce(p_contingencia, false) or coalesce(p_enviada, false)) then 2
           when p_tipofiscal = 'NFCE' and p_emissao > localtimestamp - interval '24 hours' then 3
           when p_tipofiscal = 'NFCE' then 4
         end
$$;
