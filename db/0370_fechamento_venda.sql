-- The sale closing: the route of the fiscal document a closing was written for, so that a
-- closing interrupted before its document is finished or undone by the sale's next closing.
alter table encerravenda add column if not exists rota_fiscal varchar(4);

-- Customer columns the closing reads, where the register has not added them.
alter table clientes
  add column if not exists id_situacao_spc integer not null default 1 check (id_situacao_spc between 1 and 5),
  add column if not exists dia_vencimento integer check (dia_vencimento between 1 and 31);

-- Company switches of the closing.
alter table empresas
  add column if not exists b_utiliza_controle_cliente boolean not null default false,
  add column if not exists b_permite_troco_todas_formas boolean not null default false;
