-- Quotes and the delivery platform's orders, which another program writes into the same
-- tables, with their items.
--
-- State id_situacao: 0 being typed, 4 pending quote, 11 closed as sale (waiting for the
-- point of sale, tipo_fechamento 'P', or the invoice module, 'N'), 1 done.
-- status_ifood: 'A' active, 'I' a cancelled platform order; lists show 'A' rows only.

-- The customer columns the quotes and returns read.
alter table clientes
  add column if not exists cli_002 varchar(80),   -- name
  add column if not exists cli_003 varchar(80),   -- search name, kept equal to the name
  add column if not exists cli_012 varchar(20),   -- phone 1
  add column if not exists cli_013 varchar(20),   -- phone 2
  add column if not exists sit_001 integer not null default 4;

create table orcamento (
  id_orcamento integer not null default nextval('orcamento_id_orcamento_seq'),
  id_empresa integer not null references empresas (emp_001),
  id_cliente integer,
  data timestamp,
  id_usuario integer,
  valor_total numeric(15, 2) not null default 0,
  valor_desconto numeric(15, 2) not null default 0,
  valor_acrescimo numeric(15, 2) not null default 0,
  observacao text,
  nome_retirada varchar(100),
  id_situacao integer not null default 0,
  parcelas integer,
  id_formapgto integer,
  data_validade date,
  status_ifood varchar(1) not null default 'A',
  tipo_fechamento varchar(1),
  primary key (id_orcamento, id_empresa)
);
create index orcamento_lista on orcamento (id_empresa, id_situacao, status_ifood, data);

create table orcamento_item (
  id_orcamento integer not null,
  id_empresa integer not null,
  item integer not null,                        -- quote's highest plus one
  id_material integer not null,
  quantidade numeric(15, 3) not null default 0,
  valor_unitario numeric(15, 2) not null default 0,
  valor_desconto numeric(15, 2) not null default 0,
  valor_acrescimo numeric(15, 2) not null default 0,
  valor_total numeric(15, 2) not null default 0,
  primary key (id_orcamento, id_empresa, item),
  foreign key (id_orcamento, id_empresa) references orcamento (id_orcamento, id_empresa),
  foreign key (id_material, id_empresa) references materiais (mat_001, emp_001)
);
