-- Stock, customer-account and bank-account movements with the balances they keep.

-- Company switches read by every stock posting.
alter table empresas
  add column if not exists b_atualiza_custo_material_composicao boolean not null default false,
  add column if not exists b_considera_rendimento_entrada_composicao boolean not null default false;

-- Product movements. The quantity is as given; the direction is in tipo_movimento.
create table movimentoestoque (
  id_movimento integer generated always as identity,
  id_empresa integer not null,
  id_material integer not null,
  quantidade numeric not null,
  id_usuario integer,
  observacao text,
  tipo_movimento varchar(1) not null,         -- 'E' entry, anything else an exit
  data timestamp not null,
  id_fornecedor integer,
  valor_venda numeric not null default 0,     -- unit sale value, as given
  valor_custo numeric not null default 0,     -- unit cost, as given
  id_venda integer,
  id_vendaitem integer,
  id_setor integer,
  id_setor_destino integer,                   -- destination of a transfer (its exit leg)
  primary key (id_movimento, id_empresa),
  foreign key (id_material, id_empresa) references materiais (mat_001, emp_001)
);
create index movimentoestoque_venda on movimentoestoque (id_venda, id_empresa);
create index movimentoestoque_material on movimentoestoque (id_material, id_empresa);

-- Ingredient movements, the same columns with the ingredient.
create table movimento_estoque_composicao (
  id_movimento integer generated always as identity,
  id_empresa integer not null,
  id_composicao integer not null,
  quantidade numeric not null,
  id_usuario integer,
  observacao text,
  tipo_movimento varchar(1) not null,
  data timestamp not null,
  id_fornecedor integer,
  valor_venda numeric not null default 0,
  valor_custo numeric not null default 0,
  id_venda integer,
  id_vendaitem integer,
  id_setor integer,
  id_setor_destino integer,
  primary key (id_movimento, id_empresa),
  foreign key (id_composicao, id_empresa) references composicao (id_composicao, id_empresa)
);
create index movimento_estoque_composicao_venda on movimento_estoque_composicao (id_venda, id_empresa);

-- Balance of an ingredient per stock sector; may go negative. Recipes multiply
-- three-decimal quantities, so the balance keeps six.
create table setor_estoque_composicao (
  id_composicao integer not null,
  id_setor integer not null,
  id_empresa integer not null,
  quantidade numeric(18, 6),
  primary key (id_composicao, id_setor, id_empresa),
  foreign key (id_composicao, id_empresa) references composicao (id_composicao, id_empresa)
);

-- Customer current account: 'E' credit to the customer, 'S' debit; clientes.saldo_atual
-- is the running balance.
create table movimentocontacliente (
  id_movimento integer generated always as identity,
  id_empresa integer not null,
  id_cliente integer not null,
  id_usuario integer,
  valor numeric(15, 2) not null,
  tipo_movimento varchar(1) not null,
  observacao text,
  data timestamp not null,
  id_venda integer,
  lancamento_manual boolean not null default false,
  primary key (id_movimento, id_empresa),
  foreign key (id_cliente, id_empresa) references clientes (cli_001, emp_001)
);
create index movimentocontacliente_venda on movimentocontacliente (id_venda, id_empresa);

-- Bank-account movements; contacorrente.saldo is the running balance.
create table movimentocontacorrente (
  id_movimento integer generated always as identity,
  id_empresa integer not null,
  id_contacorrente integer not null,
  id_cpagar integer,
  id_creceber integer,
  valor numeric(15, 2) not null,
  tipo_movimento varchar(1) not null,
  id_usuario integer,
  observacao text,
  data timestamp not null,
  primary key (id_movimento, id_empresa),
  foreign key (id_contacorrente, id_empresa) references contacorrente (id_contacorrente, id_empresa)
);
