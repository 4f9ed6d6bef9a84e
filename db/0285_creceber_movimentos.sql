-- Receivables of a customer's account: the customer history reads these columns and the
-- sale closing writes them.
alter table creceber
  add column if not exists data timestamp,
  add column if not exists id_cliente integer,
  add column if not exists id_conta integer,
  add column if not exists id_usuario integer,
  add column if not exists nota integer,
  add column if not exists descricao varchar(150),
  add column if not exists documento varchar(40),
  add column if not exists especie integer,
  add column if not exists valor_nota numeric(15, 2),
  add column if not exists valor numeric(15, 2),
  add column if not exists valor_pago numeric(15, 2) not null default 0,
  add column if not exists data_vencimento date,
  add column if not exists data_pagamento timestamp;
