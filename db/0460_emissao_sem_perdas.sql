-- A sale's fiscal document is never lost nor issued twice, whichever terminal finishes an
-- interrupted closing.
--
-- The NFC-e attempt keeps the signed document itself, written before it is sent, so any
-- terminal resends the same bytes under the same key; once authorised it holds the
-- processed document, from which a terminal without the file prints or cancels it.
alter table nfce_emissao
  add column if not exists documento text;

-- The CF-e attempt of a sale: the session number is recorded, pending, before the device is
-- called, so that a closing interrupted after the device answered asks the device for that
-- session instead of issuing a second CF-e.
create table if not exists cfe_emissao (
  id_empresa integer not null references empresas (emp_001),
  id_venda integer not null,
  sessao integer not null,
  estado varchar(10) not null check (estado in ('pendente', 'autorizada')),
  primary key (id_empresa, id_venda),
  foreign key (id_venda, id_empresa) references venda (ven_001, emp_001)
);
