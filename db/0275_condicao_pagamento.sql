-- Payment conditions: instalment plans offered to store-credit sales.
create table condicaopagamento (
  id_condicaopagamento integer not null,
  id_empresa integer not null references empresas (emp_001),
  descricao varchar(100) not null,
  numero_parcelas integer not null default 1 check (numero_parcelas >= 1),
  periodicidade integer not null default 30 check (periodicidade >= 0),  -- days between due dates
  periodicidade_inicio integer not null default 0,
  possui_entrada boolean not null default false,  -- the first instalment falls due on the sale's day
  id_situacao integer not null default 4,         -- 4 active, 3 inactive
  primary key (id_condicaopagamento, id_empresa)
);

-- One row per instalment: days from the sale to its due date. They live and die with
-- their condition.
create table condicaopagamentoparcela (
  id_condicaopagamento integer not null,
  id_empresa integer not null,
  nro_parcela integer not null check (nro_parcela >= 1),
  dias_prazo integer not null check (dias_prazo >= 0),
  primary key (id_condicaopagamento, id_empresa, nro_parcela),
  foreign key (id_condicaopagamento, id_empresa)
    references condicaopagamento (id_condicaopagamento, id_empresa) on delete cascade
);
